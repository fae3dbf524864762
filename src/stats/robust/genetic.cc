// The genetic subset searches for least trimmed squares and the minimum
// volume ellipsoid: random immigrants replace the worst member, a child of
// two parents replaces the worse parent.  The population (lists, sizes,
// objectives) is the only result; the caller picks the best member.
#include "stats/robust/genetic.h"

#include <cmath>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "stats/distributions/distributions.h"
#include "stats/robust/subset_kernels.h"

// Evolves a fixed-size population of variable-length observation subsets, scored by the mean of
// the smallest squared residuals or by the size of a covering ellipsoid. The two search entries
// validate their input, wrap one objective in a lambda and pass it to genetic_search, which calls
// back into getrandind_ for random subsets and marriage_ for children. Work arrays belong to the
// caller and are overwritten by each evaluation, so nothing in them carries over to the next. The
// drawing routines use the evaluator's generator without loading or storing its seed;
// genetic_search does that around the whole run.
KELB_ARG_SIGNATURES(robust_genetic_signatures) = {
    {"sampl1_", "k:int[1] w:dbl[k]"},
    {"sampln_", "m:int[1] w:dbl[1] flags:int[m]"},
    {"getrandind_", "n:int lo:int hi:int ind:int[hi] m:int[1]"},
    {"marriage_",
     "pop:int[hi*npop] hi:int npop:int csel:dbl[npop] size:int[npop] prob:dbl[4] child:int[hi] m:int[1] "
     "n:int lo:int parents:int[2] flags:int[2*hi]"},
    {"dqrlsg_",
     "x:dbl[ldx*p] ldx:int n:int p:int jpvt:int[p] qraux:dbl[p] y:dbl[n] b:dbl[p] rsd:dbl[n] qty:dbl[n] "
     "tol:dbl[1] work:dbl[2*p] rank:int[1]"},
    {"gtobjlts_",
     "x:dbl[p*n] y:dbl[n] ind:int[m] m:int q:dbl[1] n:int p:int h:int xs:dbl[hi*p] ys:dbl[hi] hi:int "
     "jpvt:int[p] qraux:dbl[p] qty:dbl[hi] b:dbl[p] r2:dbl[n] work:dbl[2*p] a:any b2:any"},
    {"gtobjmve_",
     "x:dbl[n*p] ind:int[m] m:int n:int p:int k:int bad:dbl[1] cov:dbl[p*p] center:dbl[p] cinv:dbl[p*p] "
     "tol:dbl[1] row:dbl[p] d:dbl[n] xs:dbl[m*p]"},
    {"ltsreg_",
     "x:dbl[p*n] y:dbl[n] n:int p:int npop:int prob:dbl[4] nimm:int ngen:int pop:int[hi*npop] hi:int "
     "obj:dbl[npop] size:int[npop] nstart:int a:any cand:int[hi] r2:dbl[n] csel:dbl[npop] xs:dbl[hi*p] "
     "qty:dbl[hi] jpvt:int[p] qraux:dbl[p] ys:dbl[hi] b:dbl[p] work:dbl[2*p] a2:any flags:int[2*hi] h:int"},
    {"mvegen_",
     "x:dbl[n*p] n:int p:int npop:int prob:dbl[4] nimm:int ngen:int pop:int[hi*npop] hi:int obj:dbl[npop] "
     "size:int[npop] nstart:int cand:int[hi] csel:dbl[npop] k:int cov:dbl[p*p] center:dbl[p] "
     "cinv:dbl[p*p] tol:dbl[1] row:dbl[p] d:dbl[n] xs:dbl[hi*p] flags:int[2*hi] nevals:int[1] "
     "nsing:int[1]"},
};

namespace {

// Must be returned exactly, because genetic_search counts singular subsets by testing for
// equality. Being large and finite, it loses ordinary comparisons without a special case.
constexpr double lts_singular = 1e36;  // objective of a rank-deficient subset
constexpr double mve_singular = 1e100; // objective of a singular ellipsoid subset
// Serves twice: it keeps residuals tied with the trimming quantile despite rounding, and it lets
// genetic_search accept a child that merely equals a parent.
constexpr double lts_slack = 1.00000000000001;

double uniform() { return unif_rand(S_evaluator); }

// Zero-based: uniform in 0..w(1)-1 when c = 1, else the first cumulative
// value at least u (c - 1 when u passes every earlier value).
int32_t draw_index(const double *w, int32_t c) {
    const double u = uniform();
    // The count 1 is a switch, not a one-entry table: w[0] is then a population size. With w[0] =
    // 10 and u = 0.37 the index is 3.
    if (c == 1) return static_cast<int32_t>(std::floor(u * w[0]));
    // Bisection keeps the answer in (lo, up], and w[c - 1] is never read, so a last cumulative
    // value just below 1 does no harm. For w = 0.2, 0.5, 1 and u = 0.4, mid 0 raises lo to 0, mid
    // 1 lowers up to 1, and index 1 is returned.
    int32_t lo = -1, up = c - 1;
    while (up - lo > 1) {
        const int32_t mid = (lo + up) / 2;
        if (u <= w[mid]) up = mid;
        else lo = mid;
    }
    return up;
}

int32_t uniform_in(int32_t count) {
    // A count of 1 selects the uniform branch of draw_index, so the result lies in 1..count.
    int32_t k = 1;
    const double w = count;
    sampl1_(&k, &w);
    return k;
}

double lts_objective(const double *x, const double *y, const int32_t *ind, int32_t m, double *q, int32_t n,
                     int32_t p, int32_t h, double *xs, double *ys, int32_t hi, int32_t *jpvt, double *qraux,
                     double *qty, double *b, double *r2, double *work) {
    // x holds one observation per column (p by n), while xs needs one per row with leading
    // dimension hi; the copy transposes. It is also needed because the factorisation overwrites
    // its input.
    for (int64_t l = 0; l < m; l++) {
        const int64_t obs = ind[l] - 1;
        for (int64_t j = 0; j < p; j++) xs[j * hi + l] = x[obs * p + j];
        ys[l] = y[obs];
    }
    for (int32_t j = 0; j < p; j++) jpvt[j] = j + 1;
    const double tol = 1e-7;
    int32_t rank = 0;
    // r2 is borrowed here for the m subset residuals and refilled below for all n observations.
    dqrlsg_(xs, &hi, &m, &p, jpvt, qraux, ys, b, r2, qty, &tol, work, &rank);
    // b is not set when the rank is short, so this test must precede its use. A subset with fewer
    // than p distinct observations always ends here.
    if (rank < p) return lts_singular;
    const int one = 1;
    for (int64_t i = 0; i < n; i++) {
        // b is applied in the original column order without consulting jpvt, which relies on a
        // full-rank factorisation leaving the columns in place. No intercept is added; it must be
        // a column of x if wanted.
        const double r = y[i] - ddot_(&p, b, &one, const_cast<double *>(x + i * p), &one);
        r2[i] = r * r;
    }
    vexalfindqs_(r2, &n, &h, q);
    const double cut = *q * lts_slack;
    double s = 0;
    int64_t kept = 0;
    // Ties at the quantile all enter, so the divisor is the number kept, not h. With r2 = 1, 2, 2,
    // 9 and q = 2 the result is 5/3. An exact fit with q = 0 still keeps the zeros and gives 0.
    for (int64_t i = 0; i < n; i++)
        if (r2[i] <= cut) {
            s += r2[i];
            kept++;
        }
    return s / kept;
}

double mve_objective(const double *x, const int32_t *ind, int32_t m, int32_t n, int32_t p, int32_t k, double bad,
                     double *cov, double *center, double *cinv, double tol, double *row, double *d, double *xs) {
    // Unlike the least squares objective, x is n by p here, and xs is packed with leading
    // dimension m rather than hi.
    for (int64_t j = 0; j < p; j++)
        for (int64_t l = 0; l < m; l++) xs[j * m + l] = x[j * n + ind[l] - 1];
    const double f = 1.0 / m;
    covari_(xs, &m, &p, cov, center, &f);
    vexalcovcopy_(cov, cinv, &p, &p);
    double det = 1;
    for (int32_t j = 1; j <= p; j++) {
        // The pivot must be read before its sweep changes it; the product of successive pivots is
        // the determinant. For rows (4, 2) and (2, 3) the pivots are 4 and 3 - 2*2/4 = 2, giving
        // 8.
        const double pivot = cinv[(j - 1) * static_cast<int64_t>(p) + j - 1];
        if (pivot < tol) return bad;
        det *= pivot;
        vexalcovsweep_(cinv, &p, &j);
    }
    for (int64_t i = 0; i < n; i++) {
        for (int64_t j = 0; j < p; j++) row[j] = x[j * n + i];
        mahads_(row, &p, center, cinv, d + i);
    }
    double q;
    vexalfindqs_(d, &n, &k, &q);
    // This is q^p * det, the determinant of the covariance scaled by q, which orders ellipsoids as
    // their volume does. With p = 2, q = 3 and det = 2 it is 18.
    return std::exp(p * std::log(q)) * det;
}

// Guards the directly callable objectives, which index x by ind. The searches skip it per
// evaluation, since check_genetic_search covers supplied members and drawn numbers lie in 1..n by
// construction.
void check_subset(const char *routine, const int32_t *ind, int32_t m, int32_t n, int32_t rank) {
    evaluator_record *ev = S_evaluator;
    if (m < 1) s_error(ev, "%s: empty subset", routine);
    if (rank < 1 || rank > n) s_error(ev, "%s: trimming rank %d must lie in 1..%d", routine, rank, n);
    for (int32_t i = 0; i < m; i++)
        if (ind[i] < 1 || ind[i] > n)
            s_error(ev, "%s: subset holds %d, not an observation number in 1..%d", routine, ind[i], n);
}

}  // namespace

// The checks the routines above trust: sizes, ranks and every supplied
// member's numbers, once, before the search starts.
void check_genetic_search(const char *routine, int32_t n, int32_t lo, int32_t hi, int32_t rank,
                          int32_t npop, int32_t nstart, const int32_t *pop, const int32_t *size) {
    evaluator_record *ev = S_evaluator;
    // hi >= lo keeps the size range in getrandind_ and marriage_ from being negative.
    if (hi < lo || hi > n)
        s_error(ev, "%s: largest subset size %d must lie in %d..%d", routine, hi, lo, n);
    if (rank < 1 || rank > n) s_error(ev, "%s: trimming rank %d must lie in 1..%d", routine, rank, n);
    if (npop < 1 || nstart < 0 || nstart > npop)
        s_error(ev, "%s: %d supplied members for a population of %d", routine, nstart, npop);
    // Only the first nstart columns are read; the rest of pop may be uninitialised. Supplied sizes
    // may lie below lo, and the 64-bit index keeps l * hi from overflowing.
    for (int64_t l = 0; l < nstart; l++) {
        if (size[l] < 1 || size[l] > hi)
            s_error(ev, "%s: member %ld has size %d, not in 1..%d", routine, static_cast<long>(l + 1), size[l], hi);
        for (int64_t i = 0; i < size[l]; i++) {
            const int32_t obs = pop[l * hi + i];
            if (obs < 1 || obs > n)
                s_error(ev, "%s: member %ld holds %d, not an observation number in 1..%d", routine,
                        static_cast<long>(l + 1), obs, n);
        }
    }
}

extern "C" {

void sampl1_(int32_t *k, const double *w) { *k = draw_index(w, *k) + 1; }

void sampln_(int32_t *m, const double *w, int32_t *flags) {
    // Equality is refused too, so a full sample is an error. The caller must also leave at least m
    // flags at zero, or the loop below cannot finish.
    if (*m >= w[0])
        s_error(S_evaluator, "sample size %d at least as large as population %f", static_cast<int>(*m), w[0]);
    while (*m != 0) {
        // An index already flagged is simply drawn again without counting m down, which makes the
        // sample distinct.
        const int32_t j = draw_index(w, 1);
        if (flags[j] == 0) {
            flags[j] = 1;
            --*m;
        }
    }
}

void getrandind_(const int32_t *n, const int32_t *lo, const int32_t *hi, int32_t *ind, int32_t *m) {
    // Cubing u pulls sizes towards lo: with lo = 3, hi = 13 and u = 0.5, 10 * 0.125 truncates to 1
    // and m is 4.
    const double u = uniform();
    *m = *lo + static_cast<int32_t>((*hi - *lo) * u * u * u);
    // Drawn with replacement, so a subset may hold the same observation twice.
    for (int32_t i = 0; i < *m; i++) ind[i] = uniform_in(*n);
}

void marriage_(const int32_t *pop, const int32_t *hi, const int32_t *npop, const double *csel, const int32_t *size,
               const double *prob, int32_t *child, int32_t *m, const int32_t *n, const int32_t *lo,
               int32_t *parents, int32_t *flags) {
    int32_t p1 = *npop, p2 = *npop;
    // The two draws are independent, so both parents may be the same member.
    sampl1_(&p1, csel);
    sampl1_(&p2, csel);
    parents[0] = p1;
    parents[1] = p2;
    const int32_t *l1 = pop + static_cast<int64_t>(p1 - 1) * *hi, *l2 = pop + static_cast<int64_t>(p2 - 1) * *hi;
    const int32_t s1 = size[p1 - 1], s = s1 + size[p2 - 1];

    // One draw chooses among shrink, grow, redraw and keep. With prob(2..4) = 0.2, 0.3, 0.1 and s1
    // strictly between the limits, u = 0.1 shrinks, 0.45 grows, 0.55 redraws the size and 0.7
    // keeps it. At s1 = hi the growing share redraws instead.
    double u = uniform();
    int32_t want;
    if (u < prob[1] && s1 > *lo) {
        want = s1 - 1;
    } else {
        u -= prob[1];  // below prob(2) with s1 = lo this is negative and grows the child
        if (u < prob[2] && s1 < *hi) want = s1 + 1;
        else if (u < prob[2] + prob[3]) want = *lo + static_cast<int32_t>((*hi - *lo) * uniform());
        else want = s1;
    }

    if (s > want) {
        // The pooled parents can reach 2 * hi positions, which is why flags has that length. Stale
        // flags from an earlier child would spoil the count, hence the clearing.
        for (int32_t i = 0; i < s; i++) flags[i] = 0;
        // sampln_ counts its argument down to 0, so it gets a copy and want survives for the
        // child's size.
        int32_t count = want;
        const double ws = s;
        sampln_(&count, &ws, flags);
        int32_t c = 0;
        // Positions are sampled, not observation numbers, so an observation held by both parents
        // can enter the child twice.
        for (int32_t i = 0; i < s; i++)
            if (flags[i]) child[c++] = i < s1 ? l1[i] : l2[i - s1];
        *m = want;
    } else {
        // Too few pooled entries: the child takes them all and is shorter than or equal to want,
        // so it still fits in hi.
        for (int32_t i = 0; i < s1; i++) child[i] = l1[i];
        for (int32_t i = s1; i < s; i++) child[i] = l2[i - s1];
        *m = s;
    }

    // Mutation replaces one random position; the new number may repeat one already in the child.
    if (uniform() < prob[0]) {
        const int32_t at = uniform_in(*m);
        child[at - 1] = uniform_in(*n);
    }
}

void dqrlsg_(double *x, const int32_t *ldx, const int32_t *n, const int32_t *p, int32_t *jpvt, double *qraux,
             double *y, double *b, double *rsd, double *qty, const double *tol, double *work, int32_t *rank) {
    dqrdca_(x, ldx, n, p, qraux, jpvt, work, rank, tol);
    if (*rank != *p) return;
    // This job asks dqrsl_ for the coefficients and residuals, and qty is formed on the way.
    const int job = 110;
    int info = 0;
    // qy and xb are not referenced under this job.
    dqrsl_(x, ldx, n, p, qraux, y, rsd, qty, b, rsd, rsd, &job, &info);
}

double gtobjlts_(const double *x, const double *y, const int32_t *ind, const int32_t *m, double *q,
                 const int32_t *n, const int32_t *p, const int32_t *h, double *xs, double *ys, const int32_t *hi,
                 int32_t *jpvt, double *qraux, double *qty, double *b, double *r2, double *work, void *, void *) {
    check_subset("gtobjlts", ind, *m, *n, *h);
    // A larger subset would run past ys and spill rows into the next column of xs.
    if (*m > *hi) s_error(S_evaluator, "gtobjlts: subset size %d above the leading dimension %d", *m, *hi);
    return lts_objective(x, y, ind, *m, q, *n, *p, *h, xs, ys, *hi, jpvt, qraux, qty, b, r2, work);
}

double gtobjmve_(const double *x, const int32_t *ind, const int32_t *m, const int32_t *n, const int32_t *p,
                 const int32_t *k, const double *bad, double *cov, double *center, double *cinv, const double *tol,
                 double *row, double *d, double *xs) {
    check_subset("gtobjmve", ind, *m, *n, *k);
    return mve_objective(x, ind, *m, *n, *p, *k, *bad, cov, center, cinv, *tol, row, d, xs);
}

void ltsreg_(const double *x, const double *y, const int32_t *n, const int32_t *p, const int32_t *npop,
             const double *prob, const int32_t *nimm, const int32_t *ngen, int32_t *pop, const int32_t *hi,
             double *obj, int32_t *size, const int32_t *nstart, void *, int32_t *cand, double *r2,
             const double *csel, double *xs, double *qty, int32_t *jpvt, double *qraux, double *ys, double *b,
             double *work, void *, int32_t *flags, const int32_t *h) {
    check_genetic_search("ltsreg", *n, *p, *hi, *h, *npop, *nstart, pop, size);
    auto objective = [&](const int32_t *ind, int32_t m) {
        double q;
        return lts_objective(x, y, ind, m, &q, *n, *p, *h, xs, ys, *hi, jpvt, qraux, qty, b, r2, work);
    };
    // The template needs counters, but this interface has no arguments for them, so both are
    // dropped.
    int32_t nevals = 0, nsing = 0;
    genetic_search(objective, lts_slack, lts_singular, *n, *p, *hi, *npop, prob, *nimm, *ngen, pop, obj, size,
                   *nstart, cand, csel, flags, &nevals, &nsing);
}

void mvegen_(const double *x, const int32_t *n, const int32_t *p, const int32_t *npop, const double *prob,
             const int32_t *nimm, const int32_t *ngen, int32_t *pop, const int32_t *hi, double *obj, int32_t *size,
             const int32_t *nstart, int32_t *cand, const double *csel, const int32_t *k, double *cov,
             double *center, double *cinv, const double *tol, double *row, double *d, double *xs, int32_t *flags,
             int32_t *nevals, int32_t *nsing) {
    // The lower size is p + 1 because the covariance of p or fewer points in p variables is
    // singular.
    check_genetic_search("mvegen", *n, *p + 1, *hi, *k, *npop, *nstart, pop, size);
    auto objective = [&](const int32_t *ind, int32_t m) {
        return mve_objective(x, ind, m, *n, *p, *k, mve_singular, cov, center, cinv, *tol, row, d, xs);
    };
    *nevals = 0;
    *nsing = 0;
    // A slack of 1 demands strict improvement on a parent, so ties are rejected here, unlike in
    // ltsreg_.
    genetic_search(objective, 1.0, mve_singular, *n, *p + 1, *hi, *npop, prob, *nimm, *ngen, pop, obj, size,
                   *nstart, cand, csel, flags, nevals, nsing);
}

}  // extern "C"
