// S_agexact: the rows come by stratum, ascending stop time, events before
// censored rows at a tie; the covariates are fitted uncentred (the means
// are returned for the caller only).  The Newton loop is the other Cox
// fits' one; a maxiter of 0 reports flag 0.
#include "stats/survival/agexact.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi_types.h"
#include "S.h"
#include "stats/survival/cox_newton.h"

KELB_ARG_SIGNATURES(survival_agexact_signatures) = {
    {"S_agexact",
     "maxiter:int n:int p:int start:dbl[n] stop:dbl[n] event:int[n]{0:1} x:dbl[n*p] offset:dbl[n] strata:int[n] "
     "means:dbl[p] beta:dbl[p] u:dbl[p] imat:dbl[p*p] loglik:dbl[2] flag:int[1] work:dbl[p*p+3*p+n] "
     "work2:int[2*n] eps:dbl[1] toler:dbl[1] sctest:dbl[1]"},
};

exact_sums exact_tied_sums(int32_t r, int32_t d, int32_t p, const double *s, const double *const *x,
                           const int32_t *members, double *a, double *cmat, double *buf) {
    const int64_t pp = static_cast<int64_t>(p) * p;
    double *B = buf, *A = buf + (d + 1), *C = A + static_cast<int64_t>(d + 1) * p;
    for (int64_t i = 0; i < (d + 1) * (1 + p + pp); i++) buf[i] = 0;
    B[0] = 1;
    double log_scale = 0;
    // B[j], A[j], C[j]: the sums over the j-subsets of the members seen so
    // far; a member k adds s_k times the (j - 1)-sums with k joined.
    for (int32_t m = 0; m < r; m++) {
        const int32_t k = members[m];
        const double sk = s[k];
        const int32_t top = m + 1 < d ? m + 1 : d;
        for (int32_t j = top; j >= 1; j--) {
            const double *Aj1 = A + static_cast<int64_t>(j - 1) * p;
            double *Aj = A + static_cast<int64_t>(j) * p;
            const double *Cj1 = C + (j - 1) * pp;
            double *Cj = C + j * pp;
            for (int32_t q = 0; q < p; q++) {
                const double xq = x[q][k];
                for (int32_t l = 0; l <= q; l++) {
                    const double xl = x[l][k];
                    Cj[q * p + l] += sk * (Cj1[q * p + l] + xq * Aj1[l] + xl * Aj1[q] + xq * xl * B[j - 1]);
                }
            }
            for (int32_t q = 0; q < p; q++) Aj[q] += sk * (Aj1[q] + x[q][k] * B[j - 1]);
            B[j] += sk * B[j - 1];
        }
        // Keep the sums in range: they are homogeneous, so one common
        // factor leaves every ratio the fit uses unchanged.
        double big = 0;
        for (int32_t j = 0; j <= d; j++) big = std::fmax(big, B[j]);
        if (big > 1e100 || (big > 0 && big < 1e-100)) {
            const double f = 1 / big;
            for (int64_t i = 0; i < (d + 1) * (1 + p + pp); i++) buf[i] *= f;
            log_scale += std::log(big);
        }
    }
    for (int32_t q = 0; q < p; q++) {
        a[q] = A[static_cast<int64_t>(d) * p + q];
        for (int32_t l = 0; l <= q; l++) cmat[q * p + l] = C[d * pp + q * p + l];
    }
    return {B[d], log_scale};
}

void S_init_doloop(doloop_state &st, int32_t low, int32_t high) {
    st.first = 1;
    st.depth = 1;
    st.low = low;
    st.high = high;
}

int32_t S_doloop(doloop_state &st, int32_t nloops, int32_t *index) {
    if (st.first) {
        for (int32_t i = 0; i < nloops; i++) index[i] = st.low + i;
        st.first = 0;
        return st.low + nloops > st.high ? st.low - 1 : st.low + nloops - 1;
    }
    const int32_t q = nloops - 1;
    index[q]++;
    if (index[q] <= st.high - st.depth) return index[q];
    if (q == 0) return st.low - st.depth;
    st.depth++;
    index[q] = S_doloop(st, q, index) + 1;
    st.depth--;
    return index[q];
}

namespace {

struct exact_data {
    int32_t n, p;
    const double *start, *stop;
    const int32_t *event;
    double **x;
    const double *offset;
    const int32_t *strata;
    double *cmat, *a, *score;  // cmat row-major p x p, lower part
    int32_t *atrisk;
    double *buf;
};

double exact_pass(const exact_data &c, const double *b, double *u, double **imat) {
    const int32_t n = c.n, p = c.p;
    for (int32_t i = 0; i < n; i++) {
        double eta = c.offset[i];
        for (int32_t q = 0; q < p; q++) eta += b[q] * c.x[q][i];
        c.score[i] = std::exp(eta);
    }
    for (int32_t q = 0; q < p; q++) {
        u[q] = 0;
        for (int32_t l = 0; l < p; l++) imat[q][l] = 0;
    }
    double L = 0;
    int32_t person = 0;
    while (person < n) {
        if (c.event[person] == 0) {
            person++;
            continue;
        }
        const double time = c.stop[person];
        int32_t nrisk = 0, deaths = 0;
        for (int32_t k = person; k < n; k++) {
            if (c.stop[k] == time) deaths += c.event[k];
            if (c.start[k] < time) c.atrisk[nrisk++] = k;
            if (c.strata[k] == 1) break;
        }
        const exact_sums es = exact_tied_sums(nrisk, deaths, p, c.score, c.x, c.atrisk, c.a, c.cmat, c.buf);
        const double denom = es.denom;
        L -= std::log(denom) + es.log_scale;
        // ratios first: the scaled sums' products could overflow
        for (int32_t q = 0; q < p; q++) {
            const double mq = c.a[q] / denom;
            u[q] -= mq;
            for (int32_t l = 0; l <= q; l++) imat[l][q] += c.cmat[q * p + l] / denom - mq * (c.a[l] / denom);
        }
        for (int32_t k = person; k < n && c.stop[k] == time;) {
            if (c.event[k] == 1) {
                L += std::log(c.score[k]);
                for (int32_t q = 0; q < p; q++) u[q] += c.x[q][k];
            }
            person++;
            if (c.strata[k++] == 1) break;
        }
    }
    return L;
}

}  // namespace

void S_agexact(int32_t *maxiter, const int32_t *np, const int32_t *pp, const double *start, const double *stop,
               const int32_t *event, double *covar, const double *offset, const int32_t *strata, double *means,
               double *beta, double *u, double *imat_data, double *loglik, int32_t *flag, double *work,
               int32_t *work2, const double *eps, const double *toler, double *sctest) {
    const int32_t n = *np, p = *pp;
    const int64_t p2 = static_cast<int64_t>(p) * p;
    double **x = S_dmatrix(covar, n, p);
    for (int32_t q = 0; q < p; q++) {
        double s = 0;
        for (int32_t i = 0; i < n; i++) s += x[q][i];
        means[q] = n > 0 ? s / n : 0;
    }
    // The largest tied set sizes the recursion's buffer.
    // The most deaths at one time, counted as exact_pass counts them, so
    // that the sums' buffer holds them also for data out of time order.
    int32_t dmax = 1;
    for (int32_t person = 0; person < n;) {
        if (event[person] == 0) {
            person++;
            continue;
        }
        const double time = stop[person];
        int32_t deaths = 0;
        for (int32_t k = person; k < n; k++) {
            if (stop[k] == time) deaths += event[k];
            if (strata[k] == 1) break;
        }
        dmax = std::max(dmax, deaths);
        for (int32_t k = person; k < n && stop[k] == time;) {
            person++;
            if (strata[k++] == 1) break;
        }
    }
    auto *buf = static_cast<double *>(S_alloc((dmax + 1) * (1 + p + p2), sizeof(double), S_evaluator));
    exact_data c{n, p, start, stop, event, x, offset, strata, work, work + p2, work + p2 + 2 * p, work2 + n, buf};
    double **imat = S_dmatrix(imat_data, p, p);
    const bool no_steps = *maxiter == 0;
    cox_newton([&](const double *b, double *uu, double **im) { return exact_pass(c, b, uu, im); }, p, maxiter,
               beta, work + p2 + p, c.a, u, imat, loglik, flag, *eps, *toler, sctest);
    if (no_steps) *flag = 0;
}
