// The linear mixed-effects likelihood: observations ordered by group are
// reduced once, group by group, by QR decompositions to factors whose size
// does not depend on the number of rows; each trial variance factor then
// costs O(M q^3 + M q p^2), whatever N is.
#include "stats/models/mixed_effects.h"

#include <cmath>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

// The tolerance of every QR decomposition here: the square root of 2^-52.
// A constant, so there is nothing to remember between calls.
constexpr double qr_tolerance = 0x1p-26;

// QR of an n x p block with the pivots reset to 0 .. p-1; returns the rank.
int decompose(double *x, int ld, int n, int p, std::vector<double> &qraux, std::vector<int> &pivot) {
    // The buffers hold at least one element even when p is 0. They are reused from group to group,
    // so each call sets them up again.
    qraux.assign(p > 0 ? p : 1, 0.0);
    pivot.resize(p > 0 ? p : 1);
    // On return, pivot[j] is the original index of the column now at position j. Callers use it to
    // undo the column exchanges.
    for (int j = 0; j < p; ++j) pivot[j] = j;
    std::vector<double> work(2 * (p > 0 ? p : 1));
    int rank = 0;
    dqrdca_(x, &ld, &n, &p, qraux.data(), pivot.data(), work.data(), &rank, &qr_tolerance);
    return rank;
}

// Q'y in place for the first k Householder transformations.
void rotate(double *x, int ld, int n, int k, double *qraux, double *y) {
    // With no transformations y is already right. This also covers an empty group, for which
    // decompose was not run and qraux holds nothing that belongs to it.
    if (k < 1) return;
    // In LINPACK's job code 1000 asks for Q'y alone. y is passed as both input and result, which
    // makes the rotation in place.
    int job = 1000, info = 0;
    dqrsl_(x, &ld, &n, &k, qraux, y, nullptr, y, nullptr, nullptr, nullptr, &job, &info);
}

double sum_squares(const double *x, long n) { return strided_dot(x, 1, x, 1, n); }

}  // namespace

void block_copy(double *dst, long ldd, const double *src, long lds, long nrow, long ncol) {
    for (long j = 0; j < ncol; ++j)
        for (long i = 0; i < nrow; ++i) dst[j * ldd + i] = src[j * lds + i];
}

void block_copy_transposed(double *dst, long ldd, const double *src, long lds, long nr, long nc) {
    for (long j = 0; j < nc; ++j)
        for (long i = 0; i < nr; ++i) dst[i * ldd + j] = src[j * lds + i];
}

// A stride equal to the leading dimension walks along a row of a column-major matrix, and a stride
// of 1 walks down a column.
double strided_dot(const double *x, long incx, const double *y, long incy, long n) {
    double s = 0;
    for (long i = 0; i < n; ++i) s += x[i * incx] * y[i * incy];
    return s;
}

// When nrow is smaller than ncol, the columns from nrow on have nothing below the diagonal and
// stay as they are.
void clear_lower_triangle(double *a, long lda, long nrow, long ncol) {
    for (long j = 0; j < ncol; ++j)
        for (long i = j + 1; i < nrow; ++i) a[j * lda + i] = 0;
}

// The matrices are packed, with leading dimensions nrow for a and c and ninner for b. c must not
// overlap a or b, because it is written while they are still being read.
void matrix_product(double *c, long nrow, long ncol, const double *a, long ninner, const double *b) {
    for (long j = 0; j < ncol; ++j)
        for (long i = 0; i < nrow; ++i) c[j * nrow + i] = strided_dot(a + i, nrow, b + j * ninner, 1, ninner);
}

void cross_product(double *c, long nrow, long ncol, const double *a, long ninner, const double *b) {
    for (long j = 0; j < ncol; ++j)
        for (long i = 0; i < nrow; ++i)
            c[j * nrow + i] = strided_dot(a + i * ninner, 1, b + j * ninner, 1, ninner);
}

// Every block size below is a product of dims; the signatures form them in
// 64 bits and hold each array to them before the routine reads a word.
KELB_ARG_SIGNATURES(mixed_effects_signatures) = {
    {"make_cluster_seq", "codes:int[n] n:int nclust:int sizes:int[nclust] offsets:int[nclust] maxsize:int[1]"},
    {"lme_dcomp", "x:dbl[dims@3*(dims@1+dims@2)] y:dbl[dims@3] ng:int[dims@4] og:int[dims@4] unused:any "
                  "dims:int[4] r11t:dbl[dims@4*dims@2*dims@2] r10:dbl[dims@4*dims@2*dims@1] "
                  "c1:dbl[dims@4*dims@2] r00:dbl[dims@1*dims@1] c0:dbl[dims@1] rss0:dbl[1] k:int[dims@4] "
                  "ext:int[1]"},
    {"lme_loglik", "L:dbl[dims@2*dims@2] dims:int[5] r11t:dbl[dims@4*dims@2*dims@2] "
                   "r10:dbl[dims@4*dims@2*dims@1] c1:dbl[dims@4*dims@2] r00:dbl[dims@1*dims@1] "
                   "c0:dbl[dims@1] rss0:dbl[1] k:int[dims@4] estimates:int[1] beta:dbl[dims@1] "
                   "rbeta:dbl[dims@1*dims@1] resid:dbl[dims@4*dims@2+ext] sigma:dbl[1] objective:dbl[1] "
                   "ext:int"},
    {"lme_Cholesky", "L:dbl[q*q] q:int par:dbl[q*(q+1)/2]"},
    {"lme_logCholesky", "L:dbl[q*q] q:int par:dbl[q*(q+1)/2]"},
    {"lme_spherical", "L:dbl[q*q] q:int par:dbl[q*(q+1)/2]"},
    {"lme_matrixlog", "L:dbl[q*q] q:int par:dbl[q*(q+1)/2]"},
    {"lme_Givens", "L:dbl[q*q] q:int par:dbl[q*(q+1)/2]"},
};

extern "C" {

// Groups are runs of equal codes, so rows of one group must be adjacent. Codes 5 5 7 7 7 with
// nclust 2 give sizes 2 3, offsets 0 2 and maxsize 3, while 1 1 2 1 counts as three groups.
void make_cluster_seq(const int32_t *codes, const int32_t *n, const int32_t *nclust, int32_t *sizes,
                      int32_t *offsets, int32_t *maxsize) {
    evaluator_record *ev = S_evaluator;
    const char *bad = "cluster is not consistent with no. of clusters";
    if (*nclust < 1 || *n < 1) s_error(ev, "%s", bad);
    offsets[0] = 0;
    *maxsize = 0;
    int32_t current = codes[0], g = 0, run = 0;
    for (int32_t i = 0; i < *n; ++i) {
        if (codes[i] != current) {
            sizes[g] = run;
            if (g + 1 < *nclust) offsets[g + 1] = offsets[g] + run;
            if (run > *maxsize) *maxsize = run;
            run = 0;
            current = codes[i];
            // Checked before the next run can be stored, so sizes is never written past nclust
            // entries.
            if (++g >= *nclust) s_error(ev, "%s", bad);
        }
        ++run;
    }
    // Too few runs is an error as well. The last run is closed here because no change of code
    // follows it.
    if (g != *nclust - 1) s_error(ev, "%s", bad);
    sizes[g] = run;
    if (run > *maxsize) *maxsize = run;
}

// x holds the q random-effects columns first, then the p fixed-effects columns. Both x and y are
// overwritten by the decompositions. Each group's results go into slots of fixed size, q*q in
// r11t, q*p in r10 and q in c1, even when the group fills less.
void lme_dcomp(double *x, double *y, const int32_t *ng, const int32_t *og, void *, const int32_t *dims,
               double *r11t, double *r10, double *c1, double *r00, double *c0, double *rss0, int32_t *k,
               int32_t *ext) {
    const int p = dims[0], q = dims[1], N = dims[2], M = dims[3], pq = p + q;
    for (int g = 0; g < M; ++g)
        if (ng[g] < 0 || og[g] < 0 || long(og[g]) + ng[g] > N)
            s_error(S_evaluator, "group %d's rows lie outside the %d observations", g + 1, N);
    *rss0 = 0;
    const long Mp = long(M) * p;
    // P stacks p rows for each group and d holds the matching responses. Rows that a group does
    // not fill stay zero and add nothing to the second decomposition.
    std::vector<double> P(Mp * p > 0 ? Mp * p : 1, 0.0), d(Mp > 0 ? Mp : 1, 0.0);
    std::vector<double> qraux, scratch;
    std::vector<int> pivot;
    bool pooled = false;
    for (int g = 0; g < M; ++g) {
        const int n = ng[g];
        double *xg = x + og[g], *yg = y + og[g];
        int r = 0;
        if (n > 0) r = decompose(xg, N, n, pq, qraux, pivot);
        else {
            // An empty group still needs valid pivots, since the loop that restores column order
            // reads them.
            pivot.resize(pq);
            for (int j = 0; j < pq; ++j) pivot[j] = j;
        }
        rotate(xg, N, n, r, qraux.data(), yg);
        // The space below R holds the Householder vectors. They may be cleared only after rotate
        // has used them, and must be cleared before R is copied out.
        clear_lower_triangle(xg, N, n, pq);
        const int m = n < pq ? n : pq;
        scratch.assign(long(m > 0 ? m : 1) * pq, 0.0);
        // Position j of R goes back to column pivot[j], so the random and fixed columns can be
        // split at q again.
        for (int j = 0; j < pq; ++j) block_copy(scratch.data() + long(pivot[j]) * m, m, xg + long(j) * N, N, m, 1);
        const int kg = n < q ? n : q;
        k[g] = kg;
        // Only kg rows carry information about the random effects. r11t gets them transposed, as a
        // q x kg block, while r10 is packed with leading dimension kg, so lme_loglik must read it
        // with k[g].
        block_copy_transposed(r11t + long(g) * q * q, q, scratch.data(), m, kg, q);
        block_copy(r10 + long(g) * q * p, kg, scratch.data() + long(q) * m, m, kg, p);
        block_copy(c1 + long(g) * q, kg, yg, n, kg, 1);
        // Rows q to r-1 go to the pooled part, and the remaining rotated responses to the residual
        // sum. With n = 10, q = 2, p = 3 and r = 5, rows 0-1 go to c1, rows 2-4 to d and rows 5-9
        // into rss0.
        if (r > q) {
            block_copy(P.data() + long(g) * p, Mp, scratch.data() + long(q) * m + q, m, r - q, p);
            block_copy(d.data() + long(g) * p, Mp, yg + q, n, r - q, 1);
            pooled = true;
        }
        const int kept = r > q ? r : q;
        if (kept < n) *rss0 += sum_squares(yg + kept, n - kept);
    }
    // With nothing pooled, r00 and c0 are zeroed and ext is 0, which tells lme_loglik to add no
    // pooled rows.
    if (!pooled || p == 0) {
        for (long i = 0; i < long(p) * p; ++i) r00[i] = 0;
        for (int i = 0; i < p; ++i) c0[i] = 0;
        *ext = 0;
        return;
    }
    const int rows = int(Mp);
    // A second QR shrinks the M*p pooled rows to p. The rotated responses below row p do not
    // depend on the coefficients, so their squares join rss0 for good.
    const int r = decompose(P.data(), rows, rows, p, qraux, pivot);
    rotate(P.data(), rows, rows, r, qraux.data(), d.data());
    clear_lower_triangle(P.data(), rows, rows, p);
    for (int j = 0; j < p; ++j) block_copy(r00 + long(pivot[j]) * p, p, P.data() + long(j) * rows, rows, p, 1);
    block_copy(c0, p, d.data(), rows, p, 1);
    if (M > 1) *rss0 += sum_squares(d.data() + p, Mp - p);
    *ext = p;
}

// Whitens each group's reduced rows for the trial L, solves one least-squares problem for beta
// over all of them, and profiles sigma out of the likelihood. A collects the log-determinant
// terms.
void lme_loglik(const double *L, const int32_t *dims, const double *r11t, const double *r10, const double *c1,
                const double *r00, const double *c0, const double *rss0, const int32_t *k,
                const int32_t *estimates, double *beta, double *rbeta, double *resid, double *sigma,
                double *objective, const int32_t *ext) {
    evaluator_record *ev = S_evaluator;
    const int p = dims[0], q = dims[1], N = dims[2], M = dims[3];
    const bool reml = dims[4] != 0;
    const int e = *ext;
    if (e != 0 && e != p) s_error(ev, "the pooled part has %d rows where %d or 0 were expected", e, p);
    for (int i = 0; i < M; ++i)
        if (k[i] < 0 || k[i] > q) s_error(ev, "group %d keeps %d rows of at most %d", i + 1, k[i], q);
    // Each group owns q rows of G and cvec even when k[i] is smaller; the spare rows stay zero.
    // With M = 3, q = 2 and e = 4 there are 10 rows, the last four being the pooled part.
    const long rows = long(M) * q + e;
    std::vector<double> G(rows * p, 0.0), cvec(rows, 0.0), T(long(M) * q * q, 0.0);
    std::vector<double> W, aug, inv, qraux, u;
    std::vector<int> pivot;
    double A = 0;
    for (int i = 0; i < M; ++i) {
        const int ki = k[i];
        if (ki == 0) continue;
        W.assign(long(q) * ki, 0.0);
        // W is L times the transposed R11 of the group, a q x ki block.
        matrix_product(W.data(), q, ki, L, q, r11t + long(i) * q * q);
        // Stacking W on an identity gives a matrix whose cross-product is I + W'W, the variance of
        // the group's ki reduced rows divided by sigma^2. Its triangular factor R is thus found
        // without forming that product, and the identity keeps the columns independent even when L
        // is singular.
        const int ar = q + ki;
        aug.assign(long(ar) * ki, 0.0);
        for (int j = 0; j < ki; ++j) {
            block_copy(aug.data() + long(j) * ar, ar, W.data() + long(j) * q, q, q, 1);
            aug[long(j) * ar + q + j] = 1;
        }
        if (decompose(aug.data(), ar, ar, ki, qraux, pivot) < ki)
            s_error(ev, "QR decomposition returned impossible result");
        double *Ti = T.data() + long(i) * q * q;  // k_i x k_i, leading dimension k_i
        // dbksl_ gives the right-hand sides the factor's leading dimension.
        inv.assign(long(ar) * ki, 0.0);
        for (int j = 0; j < ki; ++j) {
            // The sum of the logs of |R[j,j]| is half the log-determinant of the group's scaled
            // variance.
            A += std::log(std::fabs(aug[long(j) * ar + j]));
            // The right-hand sides start as the identity, so the back-substitution leaves the
            // inverse of R in the top ki rows.
            inv[long(j) * ar + j] = 1;
        }
        int info = 0;
        dbksl_(aug.data(), &ar, &ki, inv.data(), &ki, &info);
        if (info != 0) s_error(ev, "T(11)i Matrix could not be inverted");
        block_copy(Ti, ki, inv.data(), ar, ki, ki);
        // Multiplying by the transposed inverse of R gives the reduced responses unit variance, up
        // to sigma^2, and no correlation. The r10 block gets the same treatment below, so ordinary
        // least squares applies.
        cross_product(cvec.data() + long(i) * q, ki, 1, Ti, ki, c1 + long(i) * q);
        u.assign(long(ki) * p, 0.0);
        cross_product(u.data(), ki, p, Ti, ki, r10 + long(i) * q * p);
        block_copy(G.data() + long(i) * q, rows, u.data(), ki, ki, p);
    }
    if (e != 0) {
        // The pooled rows involve no random effects, so they enter without whitening.
        block_copy(G.data() + long(M) * q, rows, r00, p, p, p);
        block_copy(cvec.data() + long(M) * q, rows, c0, p, p, 1);
    }
    double Abeta = 0;
    if (p > 0) {
        const int gr = int(rows);
        if (gr < p || decompose(G.data(), gr, gr, p, qraux, pivot) < p)
            s_error(ev, "G(1) matrix not invertible");
        for (int j = 0; j < p; ++j) {
            // Only the upper triangle of rbeta is written; entries below the diagonal keep what
            // the caller had there.
            block_copy(rbeta + long(j) * p, p, G.data() + long(j) * gr, gr, j + 1, 1);
            Abeta += std::log(std::fabs(G[long(j) * gr + j]));
        }
        std::vector<double> b(p);
        // Job 100 asks for the coefficients. cvec is overwritten with Q'y on the way, which is why
        // the residuals below are computed again from r10 and c1.
        int job = 100, info = 0;
        dqrsl_(G.data(), &gr, &gr, &p, qraux.data(), cvec.data(), nullptr, cvec.data(), b.data(), nullptr,
               nullptr, &job, &info);
        // The pivots put the coefficients back in column order.
        for (int j = 0; j < p; ++j) beta[pivot[j]] = b[j];
    }
    double rss = *rss0;
    for (int i = 0; i < M; ++i) {
        const int ki = k[i];
        u.assign(ki > 0 ? ki : 1, 0.0);
        // The sign is fitted minus observed, here and in the pooled part.
        for (int r = 0; r < ki; ++r)
            u[r] = strided_dot(r10 + long(i) * q * p + r, ki, beta, 1, p) - c1[long(i) * q + r];
        cross_product(resid + long(i) * q, ki, 1, T.data() + long(i) * q * q, ki, u.data());
        // Zeros fill the unused tail, so group i always starts at i*q in resid.
        for (int r = ki; r < q; ++r) resid[long(i) * q + r] = 0;
        rss += sum_squares(resid + long(i) * q, ki);
    }
    if (e != 0)
        for (int r = 0; r < p; ++r) {
            double v = strided_dot(r00 + r, p, beta, 1, p) - c0[r];
            resid[long(M) * q + r] = v;
            rss += v * v;
        }
    // With N = 20 and p = 3, the restricted likelihood uses 17 degrees of freedom and the full one
    // 20. The restricted form also adds the log-determinant of the fixed-effects factor. The
    // objective is added to, not set, so the caller's starting value counts.
    const double df = reml ? N - p : N;
    if (reml) A += Abeta;
    *objective += df * std::log(rss) / 2 + A;
    // Without estimates, sigma is left untouched and resid keeps the whitened residuals.
    if (*estimates == 0) return;
    *sigma = std::sqrt(rss / df);
    // Replaces each group's whitened residuals by R11' T T'(R10 beta - c1), of length q.
    // Multiplying this by -L'L would give the predicted random effects. tw must be complete before
    // resid is overwritten, because both use the same slot. The pooled residuals at the end of
    // resid stay.
    std::vector<double> tw(q);
    for (int i = 0; i < M; ++i) {
        const int ki = k[i];
        const double *Ti = T.data() + long(i) * q * q;
        for (int r = 0; r < ki; ++r) tw[r] = strided_dot(Ti + r, ki, resid + long(i) * q, 1, ki);
        for (int r = 0; r < q; ++r) resid[long(i) * q + r] = strided_dot(r11t + long(i) * q * q + r, q, tw.data(), 1, ki);
    }
}

}  // extern "C"
