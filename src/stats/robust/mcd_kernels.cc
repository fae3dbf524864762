// The FAST-MCD kernels (see mcd_kernels.h).  None keeps state or reports
// an error; a count of zero or less leaves its loop empty.
#include "stats/robust/mcd_kernels.h"

#include <cmath>
#include <utility>

#include "ffi/ffi_types.h"
#include "stats/robust/select_kth.h"
#include "stats/robust/subset_kernels.h"

// Accumulates observations into a matrix of sums and products and turns it into means and
// covariances, with the sorting, selection and distance helpers around that. Rows enter through
// vexaladmit_ and vexalcovar_ reads the totals, so sscp has to be cleared before the first row.
// vexalexact_ runs that whole chain over the points whose distance to a hyperplane, as vexaldis_
// computes it, is almost zero. transfo_ comes last, taking a fit on standardised data back to the
// original units. All matrices are stored by columns.
KELB_ARG_SIGNATURES(robust_mcd_kernel_signatures) = {
    {"vexaladmit_", "row:dbl[p] p:int p1:int sscp:dbl[p1*p1]"},
    {"vexalcovar_", "m:int p:int p1:int sscp:dbl[p1*p1] cov:dbl[p*p] mean:dbl[p] sd:dbl[p]"},
    {"vexalcorrel_", "p:int cov:dbl[p*p] cor:dbl[p*p] sd:dbl[p]"},
    {"vexalcovmult_", "a:dbl[r*c] r:int c:int f:dbl[1]"},
    {"vexalmahad_", "row:dbl[p] p:int mean:dbl[p] ainv:dbl[p*p]"},
    {"vexalfindq_", "a:dbl[n] n:int k:int{1:n} idx:int[n]"},
    {"vexalshsort_", "a:dbl[n] n:int"},
    {"vexalishsort_", "a:int[n] n:int"},
    {"vexalodd_", "n:int[1]"},
    {"vexalnbreak_", "h:int[1] n:int[1] p:int[1]"},
    // len windows of h values each: y holds len + h - 1 of them.
    {"vexalmcduni_", "y:dbl[max(n,len+h-1)] n:int h:int{1:n} sums:dbl[len] scale:dbl[1] aw:dbl[len] aw2:dbl[len] "
                     "factor:dbl[1] len:int"},
    {"vexaldis_", "x:dbl[ldx*p] z:dbl[p] d:dbl[nc] ldx:int ldz:int[1] nc:int p:int mean:dbl[p]"},
    {"vexalexact_", "count:int[1] n:int d:dbl[n] z:any ldz:int[1] ldz1:int[1] p:int sscp:dbl[p1*p1] row:dbl[p] "
                    "x:dbl[n*p] lwork:int[1] cov:dbl[p*p] mean:dbl[p] sd:dbl[p] p1:int weights:int[n]"},
    {"transfo_", "cov:dbl[p*p] mean:dbl[p] x:dbl[n*p] med:dbl[p] mad:dbl[p] p:int n:int"},
};

namespace {

constexpr double ON_PLANE = 1e-7;  // a distance below it lies on the hyperplane

template <typename T>
void shell_sort(T *a, int32_t n) {
    T *v = a - 1;  // one-based
    // Gaps halve down to 1 (n = 10 gives 5, 2, 1). The last pass is a plain insertion sort, so the
    // order is complete whatever the earlier passes left.
    for (int32_t gap = n / 2; gap > 0; gap /= 2)
        for (int32_t i = 1; i <= n - gap; i++)
            for (int32_t j = i; j > 0 && v[j] > v[j + gap]; j -= gap) std::swap(v[j], v[j + gap]);
}

}  // namespace

extern "C" {

void vexaladmit_(const double *row, const int32_t *p, const int32_t *p1, double *sscp) {
    const int64_t ld = *p1;
    // Entry (0,0) is the count, row and column 0 hold the sums, and the rest the cross products.
    // From a cleared matrix the row (2, 3) gives a first row 1, 2, 3 and a product block 4, 6, 6,
    // 9.
    auto at = [&](int64_t i, int64_t j) -> double & { return sscp[i + j * ld]; };
    at(0, 0) += 1;
    for (int64_t j = 0; j < *p; j++) {
        at(0, j + 1) += row[j];
        at(j + 1, 0) = at(0, j + 1);
    }
    for (int64_t j = 0; j < *p; j++)
        for (int64_t k = 0; k < *p; k++) at(j + 1, k + 1) += row[j] * row[k];
}

void vexalcovar_(const int32_t *m_, const int32_t *p_, const int32_t *p1, const double *sscp, double *cov,
                 double *mean, double *sd) {
    const int64_t ld = *p1, p = *p_;
    // m must equal the number of rows admitted and be at least 2, because the divisor is m - 1.
    // The values 1, 2, 3 have s = 6 and q = 14, so the variance is (14 - 12) / 2 = 1.
    const double m = *m_;
    auto at = [&](int64_t i, int64_t j) { return sscp[i + j * ld]; };
    for (int64_t j = 0; j < p; j++) {
        const double s = at(0, j + 1), q = at(j + 1, j + 1);
        const double v = (q - s * s / m) / (m - 1);
        // Rounding can push the variance of a constant column just below zero; the test yields 0
        // instead of a NaN.
        sd[j] = v > 0 ? std::sqrt(v) : 0;
        mean[j] = s / m;
    }
    for (int64_t i = 0; i < p; i++)
        for (int64_t j = 0; j < p; j++) cov[i + j * p] = (at(i + 1, j + 1) - m * mean[i] * mean[j]) / (m - 1);
}

void vexalcorrel_(const int32_t *p_, const double *cov, double *cor, double *sd) {
    const int64_t p = *p_;
    // sd is left holding reciprocals of the standard deviations, unlike the sd that vexalcovar_
    // writes. A zero variance makes its entry infinite.
    for (int64_t j = 0; j < p; j++) sd[j] = 1 / std::sqrt(cov[j + j * p]);
    for (int64_t i = 0; i < p; i++)
        for (int64_t j = 0; j < p; j++) cor[i + j * p] = i == j ? 1 : cov[i + j * p] * sd[i] * sd[j];
}

void vexalcovmult_(double *a, const int32_t *r, const int32_t *c, const double *f) { vexalcovmulmat_(a, r, c, f); }

// The result is the squared distance; no root is taken, so cutoffs must be on the squared scale.
double vexalmahad_(const double *row, const int32_t *p_, const double *mean, const double *ainv) {
    const int64_t p = *p_;
    double d = 0;
    for (int64_t i = 0; i < p; i++)
        for (int64_t j = 0; j < p; j++) d += (row[j] - mean[j]) * (row[i] - mean[i]) * ainv[i + j * p];
    return d;
}

double vexalfindq_(double *a, const int32_t *n, const int32_t *k, int32_t *idx) {
    int32_t *ix = idx - 1;
    for (int32_t i = 1; i <= *n; i++) ix[i] = i;
    // Every exchange select_kth makes in a is repeated in ix, so each value keeps its original
    // position beside it.
    return select_kth(a - 1, *n, *k, [ix](int64_t i, int64_t j) { std::swap(ix[i], ix[j]); });
}

void vexalshsort_(double *a, const int32_t *n) { shell_sort(a, *n); }

void vexalishsort_(int32_t *a, const int32_t *n) { shell_sort(a, *n); }

// Odd gives -1, not 1: for 5, 2 * (5 / 2) = 4 differs from 5.
int32_t vexalodd_(const int32_t *n) { return 2 * (*n / 2) != *n ? -1 : 0; }

int32_t vexalnbreak_(const int32_t *h, const int32_t *n, const int32_t *p) {
    if (*n <= 0) return 0;
    // A whole percentage, truncated by integer division. For n = 20, p = 2 the switch is at 11: h
    // = 11 gives 100 * 9 / 20 = 45 and h = 15 gives 100 * 6 / 20 = 30.
    if (*h <= (*n + *p + 1) / 2) return 100 * (*h - *p) / *n;
    return 100 * (*n - *h + 1) / *n;
}

void vexalmcduni_(const double *y, const int32_t *n, const int32_t *h_, double *sums, double *scale, double *aw,
                  double *aw2, const double *factor, const int32_t *len_) {
    const int64_t h = *h_, len = *len_;
    (void)n;
    for (int64_t j = 0; j < len; j++) sums[j] = 0;
    double ss = 0, ssmin = 0;
    int64_t t = 1;
    for (int64_t j = 0; j < len; j++) {
        double s = 0;
        for (int64_t i = j; i < j + h; i++) s += y[i];
        aw[j] = s;
        aw2[j] = s * s / h;
        if (j == 0) {
            double q = 0;
            for (int64_t i = 0; i < h; i++) q += y[i] * y[i];
            ss = ssmin = q - aw2[0];
            sums[0] = aw[0];
            continue;
        }
        // Slides the window's sum of squared deviations by one place: drop the leaving square, add
        // the entering one and exchange the mean corrections. For y = 1, 2, 4 and h = 2, 0.5 - 1 +
        // 16 - 18 + 4.5 = 2, which is the spread of 2 and 4.
        ss = ss - y[j - 1] * y[j - 1] + y[j + h - 1] * y[j + h - 1] - aw2[j] + aw2[j - 1];
        if (ss < ssmin) {
            t = 1;
            sums[0] = aw[j];
            ssmin = ss;
        } else if (ss == ssmin) {
            // Ties are exact equalities. t never exceeds the number of windows seen, so len places
            // are enough.
            sums[t++] = aw[j];
        }
    }
    // Takes the middle tied sum, the lower middle for an even count (t = 4 picks the second), and
    // divides by h to leave the location in sums[0].
    sums[0] = sums[(t + 1) / 2 - 1] / h;
    *scale = *factor * std::sqrt(ssmin / h);
}

void vexaldis_(const double *x, const double *z, double *d, const int32_t *ldx, const int32_t *, const int32_t *nc,
               const int32_t *p, const double *mean) {
    const int64_t ld = *ldx;
    for (int64_t i = 0; i < *nc; i++) {
        double s = 0;
        // The projection is a true distance to the hyperplane only when z has unit length.
        for (int64_t j = 0; j < *p; j++) s += (x[i + j * ld] - mean[j]) * z[j];
        d[i] = std::fabs(s);
    }
}

void vexalexact_(int32_t *count, const int32_t *n, const double *d, const double *, const int32_t *, const int32_t *,
                 const int32_t *p, double *sscp, double *row, const double *x, const int32_t *, double *cov,
                 double *mean, double *sd, const int32_t *p1, int32_t *weights) {
    vexalcovinit_(sscp, p1, p1);
    *count = 0;
    const int64_t nn = *n;
    for (int64_t i = 0; i < nn; i++) {
        // weights becomes 1 for a point on the plane and 0 otherwise; a NaN distance compares
        // false and is left out.
        weights[i] = std::fabs(d[i]) < ON_PLANE;
        if (!weights[i]) continue;
        ++*count;
        for (int64_t j = 0; j < *p; j++) row[j] = x[i + j * nn];
        vexaladmit_(row, p, p1, sscp);
    }
    vexalcovar_(count, p, p1, sscp, cov, mean, sd);
}

void transfo_(double *cov, double *mean, double *x, const double *med, const double *mad, const int32_t *p_,
              const int32_t *n_) {
    const int64_t p = *p_, n = *n_;
    for (int64_t j = 0; j < p; j++) {
        // Works in place, so a second call would rescale again. With mad 2 and med 10 a mean of
        // 0.5 becomes 11, and a covariance takes the product of both variables' mad.
        mean[j] = mean[j] * mad[j] + med[j];
        for (int64_t i = 0; i < p; i++) cov[j + i * p] *= mad[j] * mad[i];
        for (int64_t i = 0; i < n; i++) x[i + j * n] = x[i + j * n] * mad[j] + med[j];
    }
}

}  // extern "C"
