// The shared kernels of the robust subset searches (see subset_kernels.h).
// None tests its arguments beyond the loop bounds: a count of zero or less
// leaves its loop empty.
#include "stats/robust/subset_kernels.h"

#include <utility>

#include "ffi/ffi_types.h"
#include "stats/robust/select_kth.h"

// Dense matrix kernels that work in place on column-major arrays with one-based counts passed by
// address. covari_ builds a covariance by chaining the fill and scale kernels around its own
// accumulation, and mahads_ measures one row against such a mean and an already inverted matrix.
// Sweeping a matrix on each pivot in turn gives that inverse. Nothing is kept between calls.
KELB_ARG_SIGNATURES(robust_subset_kernel_signatures) = {
    {"vexalcovinit_", "a:dbl[n*m] n:int m:int"},
    {"vexalcovcopy_", "a:dbl[n*m] b:dbl[n*m] n:int m:int"},
    {"vexalcovmulmat_", "a:dbl[n*m] n:int m:int f:dbl[1]"},
    {"vexalcovsweep_", "a:dbl[n*n] n:int k:int{1:n}"},
    {"vexalfindqs_", "a:dbl[n] n:int k:int{1:n} q:dbl[1]"},
    {"covari_", "x:dbl[n*p] n:int p:int c:dbl[p*p] mean:dbl[p] f:dbl[1]"},
    {"mahads_", "x:dbl[p] p:int mean:dbl[p] a:dbl[p*p] d:dbl[1]"},
};

extern "C" {

void vexalcovinit_(double *a, const int32_t *n, const int32_t *m) {
    for (int64_t j = 0; j < *m; j++)
        for (int64_t i = 0; i < *n; i++) a[j * *n + i] = 0;
}

void vexalcovcopy_(const double *a, double *b, const int32_t *n, const int32_t *m) {
    for (int64_t j = 0; j < *m; j++)
        for (int64_t i = 0; i < *n; i++) b[j * *n + i] = a[j * *n + i];
}

void vexalcovmulmat_(double *a, const int32_t *n, const int32_t *m, const double *f) {
    for (int64_t j = 0; j < *m; j++)
        for (int64_t i = 0; i < *n; i++) a[j * *n + i] *= *f;
}

void vexalcovsweep_(double *a, const int32_t *n, const int32_t *k) {
    const int64_t nn = *n, kk = *k - 1;
    auto at = [&](int64_t i, int64_t j) -> double & { return a[j * nn + i]; };
    // The pivot is saved first because the division below turns a(k, k) into 1. Sweeping (4 2; 2
    // 3) on k = 1 gives (0.25 0.5; -0.5 2), and a second sweep on k = 2 gives the inverse (0.375
    // -0.25; -0.25 0.5).
    const double d = at(kk, kk);
    for (int64_t j = 0; j < nn; j++) at(kk, j) /= d;
    for (int64_t i = 0; i < nn; i++) {
        if (i == kk) continue;
        // Copied before the row update, which reduces a(i, k) itself to about 0.
        const double b = at(i, kk);
        for (int64_t j = 0; j < nn; j++) at(i, j) -= b * at(kk, j);
        at(i, kk) = -b / d;
    }
    at(kk, kk) = 1 / d;
}

void vexalfindqs_(double *a, const int32_t *n, const int32_t *k, double *q) {
    *q = select_kth(a - 1, *n, *k, [](int64_t, int64_t) {});
}

void covari_(double *x, const int32_t *n, const int32_t *p, double *c, double *mean, const double *f) {
    const int64_t nn = *n, pp = *p;
    for (int64_t j = 0; j < pp; j++) {
        double s = 0;
        for (int64_t i = 0; i < nn; i++) s += x[j * nn + i];
        mean[j] = s / nn;
        for (int64_t i = 0; i < nn; i++) x[j * nn + i] -= mean[j];
    }
    // The products are added to c, so it has to be cleared first; only j <= l is accumulated, and
    // the last loop mirrors it.
    vexalcovinit_(c, p, p);
    for (int64_t i = 0; i < nn; i++)
        for (int64_t j = 0; j < pp; j++)
            for (int64_t l = j; l < pp; l++) c[l * pp + j] += x[j * nn + i] * x[l * nn + i];
    vexalcovmulmat_(c, p, p, f);
    for (int64_t l = 1; l < pp; l++)
        for (int64_t m = 0; m < l; m++) c[m * pp + l] = c[l * pp + m];
}

void mahads_(const double *x, const int32_t *p, const double *mean, const double *a, double *d) {
    // The form is returned squared, without a root.
    const int64_t pp = *p;
    double s = 0;
    for (int64_t i = 0; i < pp; i++)
        for (int64_t j = 0; j < pp; j++) s += (x[j] - mean[j]) * (x[i] - mean[i]) * a[j * pp + i];
    *d = s;
}

}  // extern "C"
