// The S-estimate starts of MM regression (see mm_sestimate.h).  Every
// candidate is a fit to a few rows; its objective is the M-scale of all n
// residuals, solved from a start that the scale equation's left side
// brings below its right.
#include "stats/robust/mm_sestimate.h"

#include <cmath>
#include <limits>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"
#include "stats/robust/genetic.h"
#include "stats/robust/mm_householder.h"
#include "stats/robust/mm_losses.h"
#include "stats/robust/mm_scale.h"
#include "stats/robust/robust_state.h"

KELB_ARG_SIGNATURES(robust_mm_sestimate_signatures) = {
    {"s_hsesmm_",
     "x:dbl[mdx*np] y:dbl[n] n:int np:int nq:int mdx:int a:any "
     "b:any isamp:int[1] intch:int[1] nrep:int[1] "
     "tols:dbl[1] tolr:dbl[1] tau:dbl[1] maxs1:int[1] "
     "iseed:int[1] ierr:int[1] smin:dbl[1] theta:dbl[np] "
     "rs:dbl[n] it1:int[nq] work:dbl[np*nq+2*nq+3*np+n] "
     "iwork:int[np+nq] ipsi:int[1] c:dbl[1] b:dbl[1] "
     "bet0:dbl[1]"},
    {"s_hse2mm_",
     "x:dbl[mdx*np] y:dbl[n] n:int np:int nq:int mdx:int "
     "isamp:int[1] intch:int[1] nrep:int[1] tols:dbl[1] "
     "tolr:dbl[1] tau:dbl[1] maxs1:int[1] iseed:int[1] "
     "ierr:int[1] smin:dbl[1] theta:dbl[np] rs:dbl[n] "
     "it1:int[nq] xx:dbl[nq*np] yy:dbl[nq] fit:dbl[nq] sf:dbl[np] "
     "sg:dbl[np] sh:dbl[np] sz:dbl[n] ip:int[np] "
     "it:int[nq] ipsi:int[1] c:dbl[1] b:dbl[1] bet0:dbl[1]"},
    {"s_rndmm_", "iseed:int[1] u:dbl[1]"},
    {"s_ncommm_", "n:int nq:int it:int[nq]"},
    {"s_genemm_",
     "x:dbl[n*np] y:dbl[n] n:int np:int npop:int prob:dbl[4] "
     "nimm:int ngen:int pop:int[hi*npop] hi:int "
     "obj:dbl[npop] flags:int[2*hi] size:int[npop] nstart:int "
     "csel:dbl[npop] intch:int[1] tolr:dbl[1] "
     "tau:dbl[1] maxs1:int[1] smin:dbl[1] theta:dbl[np] rs:dbl[n] "
     "sz:dbl[n] ip:int[np] sg:dbl[np] sf:dbl[np] "
     "fit:dbl[hi] yy:dbl[hi] sh:dbl[np] xx:dbl[hi*np] "
     "cand:int[hi] ipsi:int[1] c:dbl[1] b:dbl[1] bet0:dbl[1]"},
    {"s_gen2mm_",
     "x:dbl[n*np] y:dbl[n] ind:int[m]{1:n} m:int{0:hi} n:int np:int hi:int "
     "xx:dbl[hi*np] yy:dbl[hi] fit:dbl[hi] "
     "rs:dbl[n] sigma:dbl[1] sf:dbl[np] sg:dbl[np] sh:dbl[np] "
     "ip:int[np] sz:dbl[n] intch:int[1] tolr:dbl[1] "
     "tau:dbl[1] maxs1:int[1] itype:int[1] ipsi:int[1] c:dbl[1] "
     "b:dbl[1] bet0:dbl[1]"},
    {"s_gmaxmm_", "gmax:dbl[1] imax:int[1] n:int g:dbl[n]"},
};

namespace {

constexpr double RANK_SHORT = 1e36;  // objective of a subset fit short of full rank

// The generator's step in 64 bits, the remainder made non-negative: the
// stream of a seed in 0..65535 as the 32-bit form gives it, and a defined
// stream for every other seed.
int64_t next_seed(int64_t s) {
    const int64_t r = (5761 * s + 999) % 65536;
    return r < 0 ? r + 65536 : r;
}

// Rows ind(1..m) of x and y into xx (leading dimension ldxx) and yy, the
// least-squares fit of yy on xx by the Householder kernels, and the
// residuals of all n rows.  False, with nothing else done, when the subset's
// design is short of full rank (an all-zero design is that too, and never
// reaches the factorisation's fatal report).
bool fit_subset(const double *x, const double *y, int32_t n, int32_t np, int32_t mdx, const int32_t *ind, int32_t m,
                double *xx, int32_t ldxx, double *yy, double *fit, double *rs, double *sf, double *sg, double *sh,
                int32_t *ip, int32_t intch, double tau) {
    bool nonzero = false;
    for (int64_t l = 0; l < m; l++) {
        for (int64_t j = 0; j < np; j++) {
            const double v = x[(ind[l] - 1) + j * static_cast<int64_t>(mdx)];
            xx[l + j * ldxx] = v;
            nonzero = nonzero || v != 0;
        }
        yy[l] = y[ind[l] - 1];
    }
    if (!nonzero) return false;
    int32_t k = 0;
    s_rmtrmm_(xx, &m, &np, &ldxx, &intch, &tau, &k, sf, sg, sh, ip);
    if (k < np) return false;
    s_riclmm_(xx, yy, &m, &np, &ldxx, fit, sh, ip);
    s_resdmm_(x, y, fit, &n, &np, &mdx, rs);
    return true;
}

// The first trial scale of a search: twice the (n/2 + 1)-th smallest
// absolute residual, or the smallest nonzero one when that is 0 (some
// residual is not 0: the caller has ruled out an exact fit).
double start_scale(const double *rs, double *sz, int32_t n) {
    double mn = std::numeric_limits<double>::infinity();
    for (int64_t i = 0; i < n; i++) {
        sz[i] = std::fabs(rs[i]);
        if (sz[i] != 0 && sz[i] < mn) mn = sz[i];
    }
    const int32_t k = n / 2 + 1;
    double s0 = 0;
    s_stormm_(sz, &n, &k, &s0);
    s0 *= 2;
    return s0 == 0 ? mn : s0;
}

// True when so many residuals are 0 that the scale equation's only root is
// 0: the others, at the bound of chi, cannot reach d.  The subset then fits
// the data exactly as far as the S-estimate can tell (the iteration would
// collapse instead of converging).
bool exact_fit(const double *rs, int32_t n, double d, const int32_t *ipsi, const double *c) {
    const double far = std::numeric_limits<double>::max();
    const double bound = s_chimm_(&far, ipsi, c);
    int64_t nonzero = 0;
    for (int64_t i = 0; i < n; i++) nonzero += rs[i] != 0;
    return static_cast<double>(nonzero) * bound <= d;
}

double chi_sum(const double *rs, int32_t n, double s, const int32_t *ipsi, const double *c) {
    double sum = 0;
    for (int64_t i = 0; i < n; i++) {
        const double u = rs[i] / s;
        sum += s_chimm_(&u, ipsi, c);
    }
    return sum;
}

}  // namespace

int64_t mm_subset_count(int64_t n, int64_t nq) {
    if (nq < 0 || nq > n) return 0;
    if (nq > n - nq) nq = n - nq;
    // C(n, i) = C(n, i - 1) (n - i + 1) / i stays an integer at every step.
    __int128 count = 1;
    for (int64_t i = 1; i <= nq; i++) {
        count = count * (n - i + 1) / i;
        if (count > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(count);
}

extern "C" {

void s_rndmm_(int32_t *iseed, double *u) {
    robust_state &st = robust_st();
    int64_t s = *iseed;
    if (st.mm_last_seed == 0 || st.mm_last_seed != *iseed) {
        s -= 65336 * (s / 65536);  // 65336: the reduction as the generator has always made it
        for (double &slot : st.mm_shuffle) {
            s = next_seed(s);
            slot = static_cast<double>(s) / 65536;
        }
    }
    s = next_seed(s);
    const int64_t j = 128 * s / 65536;
    *u = st.mm_shuffle[j];
    s = next_seed(s);
    *iseed = static_cast<int32_t>(s);
    st.mm_last_seed = static_cast<int32_t>(s);
    st.mm_shuffle[j] = static_cast<double>(s) / 65536;
}

void s_ncommm_(const int32_t *n, const int32_t *nq, int32_t *it) {
    int32_t k = *nq;
    it[k - 1]++;
    while (k > 1 && it[k - 1] > *n - *nq + k) {
        k--;
        it[k - 1]++;
    }
    for (int32_t i = k + 1; i <= *nq; i++) it[i - 1] = it[i - 2] + 1;
}

void s_hse2mm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *nq,
               const int32_t *mdx, const int32_t *isamp, const int32_t *intch, const int32_t *nrep, const double *tols,
               const double *tolr, const double *tau, const int32_t *maxs1, int32_t *iseed, int32_t *ierr, double *smin,
               double *theta, double *rs, int32_t *it1, double *xx, double *yy, double *fit, double *sf, double *sg,
               double *sh, double *sz, int32_t *ip, int32_t *it, const int32_t *ipsi, const double *c, const double *b,
               const double *bet0) {
    *ierr = MM_SEARCH_NO_SUBSET;
    *smin = 0;
    const double d = static_cast<double>(*n - *np) * *b;
    // No degrees of freedom, a subset too small to fit, or a scale equation
    // without a root: nothing to search.
    if (*n <= *np || *nq < *np || *nq > *n || !(d > 0)) return;
    const bool all = *isamp == 3;
    int64_t reps = *nrep;
    if (all) reps = std::min<int64_t>(reps, mm_subset_count(*n, *nq));
    double s0 = 0;
    for (int64_t rep = 0; rep < reps; rep++) {
        if (all) {
            if (rep == 0)
                for (int32_t l = 0; l < *nq; l++) it[l] = l + 1;
            else
                s_ncommm_(n, nq, it);
        } else {
            for (int32_t k = 0; k < *nq; k++) {
                int32_t j = 0;
                bool again = true;
                while (again) {
                    double u = 0;
                    s_rndmm_(iseed, &u);
                    j = static_cast<int32_t>(*n * u + 1);
                    again = false;
                    for (int32_t l = 0; l < k && !again; l++) again = it[l] == j;
                }
                it[k] = j;
            }
        }
        bool zero = true;
        for (int32_t l = 0; l < *nq && zero; l++) zero = y[it[l] - 1] == 0;
        if (zero) continue;
        if (!fit_subset(x, y, *n, *np, *mdx, it, *nq, xx, *nq, yy, fit, rs, sf, sg, sh, ip, *intch, *tau)) continue;
        if (exact_fit(rs, *n, d, ipsi, c)) {
            *smin = 0;
            *ierr = MM_SEARCH_EXACT;
            for (int32_t j = 0; j < *np; j++) theta[j] = fit[j];
            for (int32_t l = 0; l < *nq; l++) it1[l] = it[l];
            break;
        }
        double trial = *smin;
        if (*smin == 0) {
            s0 = start_scale(rs, sz, *n);
            while (chi_sum(rs, *n, s0, ipsi, c) > d) s0 *= 1.5;
            trial = s0;
        } else if (chi_sum(rs, *n, *smin, ipsi, c) > d) {
            continue;  // its scale would exceed the least so far
        }
        const int32_t itype = 1, isigma = 1;
        int32_t steps = 0;
        s_rsigmm_(rs, sz, &s0, n, np, tolr, &itype, &isigma, maxs1, &steps, &trial, sz, sz, ipsi, c, b, bet0);
        *smin = trial;
        s0 = trial;
        *ierr = MM_SEARCH_FOUND;
        for (int32_t j = 0; j < *np; j++) theta[j] = fit[j];
        for (int32_t l = 0; l < *nq; l++) it1[l] = it[l];
        if (*smin <= *tols) {
            *ierr = MM_SEARCH_EXACT;
            break;
        }
    }
    if (*ierr != MM_SEARCH_NO_SUBSET) s_resdmm_(x, y, theta, n, np, mdx, rs);
}

void s_hsesmm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *nq,
               const int32_t *mdx, const int32_t *, const int32_t *, const int32_t *isamp, const int32_t *intch,
               const int32_t *nrep, const double *tols, const double *tolr, const double *tau, const int32_t *maxs1,
               int32_t *iseed, int32_t *ierr, double *smin, double *theta, double *rs, int32_t *it1, double *work,
               int32_t *iwork, const int32_t *ipsi, const double *c, const double *b, const double *bet0) {
    const int64_t p = *np, q = *nq;
    double *xx = work, *yy = xx + p * q, *fit = yy + q, *sf = fit + q, *sg = sf + p, *sh = sg + p, *sz = sh + p;
    s_hse2mm_(x, y, n, np, nq, mdx, isamp, intch, nrep, tols, tolr, tau, maxs1, iseed, ierr, smin, theta, rs, it1, xx,
              yy, fit, sf, sg, sh, sz, iwork, iwork + p, ipsi, c, b, bet0);
}

void s_gmaxmm_(double *gmax, int32_t *imax, const int32_t *n, const double *g) {
    *imax = 1;
    *gmax = g[0];
    for (int32_t i = 2; i <= *n; i++)
        if (g[i - 1] > *gmax) {
            *gmax = g[i - 1];
            *imax = i;
        }
}

void s_gen2mm_(const double *x, const double *y, const int32_t *ind, const int32_t *m, const int32_t *n,
               const int32_t *np, const int32_t *hi, double *xx, double *yy, double *fit, double *rs, double *sigma,
               double *sf, double *sg, double *sh, int32_t *ip, double *sz, const int32_t *intch, const double *tolr,
               const double *tau, const int32_t *maxs1, const int32_t *itype, const int32_t *ipsi, const double *c,
               const double *b, const double *bet0) {
    if (!fit_subset(x, y, *n, *np, *n, ind, *m, xx, *hi, yy, fit, rs, sf, sg, sh, ip, *intch, *tau)) {
        *sigma = RANK_SHORT;
        return;
    }
    const double d = static_cast<double>(*n - *np) * *b;
    if (!(d > 0)) {
        *sigma = RANK_SHORT;  // no degrees of freedom: no scale
        return;
    }
    // An exact fit has the least scale there is.
    if (exact_fit(rs, *n, d, ipsi, c)) {
        *sigma = 0;
        return;
    }
    double s0 = start_scale(rs, sz, *n);
    while (chi_sum(rs, *n, s0, ipsi, c) > d) s0 *= 1.5;
    *sigma = s0;
    const int32_t isigma = 1;
    int32_t steps = 0;
    s_rsigmm_(rs, sz, &s0, n, np, tolr, itype, &isigma, maxs1, &steps, sigma, sz, sz, ipsi, c, b, bet0);
}

void s_genemm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *npop,
               const double *prob, const int32_t *nimm, const int32_t *ngen, int32_t *pop, const int32_t *hi,
               double *obj, int32_t *flags, int32_t *size, const int32_t *nstart, const double *csel,
               const int32_t *intch, const double *tolr, const double *tau, const int32_t *maxs1, double *smin,
               double *theta, double *rs, double *sz, int32_t *ip, double *sg, double *sf, double *fit, double *yy,
               double *sh, double *xx, int32_t *cand, const int32_t *ipsi, const double *c, const double *b,
               const double *bet0) {
    check_genetic_search("s_genemm", *n, *np, *hi, *n, *npop, *nstart, pop, size);
    const int32_t itype = 1;
    auto objective = [&](const int32_t *ind, int32_t m) {
        double sigma = 0;
        s_gen2mm_(x, y, ind, &m, n, np, hi, xx, yy, fit, rs, &sigma, sf, sg, sh, ip, sz, intch, tolr, tau, maxs1,
                  &itype, ipsi, c, b, bet0);
        return sigma;
    };
    int32_t nevals = 0, nsing = 0;
    genetic_search(objective, 1.0, RANK_SHORT, *n, *np, *hi, *npop, prob, *nimm, *ngen, pop, obj, size, *nstart, cand,
                   csel, flags, &nevals, &nsing);
    int32_t best = -1;
    for (int32_t l = 0; l < *npop; l++)
        if (obj[l] < RANK_SHORT && (best < 0 || obj[l] < obj[best])) best = l;
    if (best < 0) s_error(S_evaluator, "every subset of the genetic search is rank deficient");
    const int32_t m = size[best];
    for (int32_t i = 0; i < m; i++) cand[i] = pop[static_cast<int64_t>(best) * *hi + i];
    *smin = objective(cand, m);
    for (int32_t j = 0; j < *np; j++) theta[j] = fit[j];
    s_resdmm_(x, y, theta, n, np, n, rs);
}

}  // extern "C"
