// Vector, polynomial and matrix helpers of the ARIMA code, and the
// Durbin-Levinson map between coefficients and unconstrained values.
#include "ts/arima_utils.h"

#include <cmath>
#include <vector>

#include "ffi/arg_signatures.h"
#include "linpack/linpack.h"
#include "storage/allocation.h"
#include "ts/arima.h"

// Polynomial, matrix and state-space helpers for ARIMA models, working on column-major arrays in
// the double loops of the .C entries. m2poly multiplies two polynomials, and combined_phi uses it
// to fold differencing into the autoregression. trpc_ and untrpc_ are inverse maps between
// coefficients and unconstrained values. icov_ builds a covariance matrix by repeated products
// with the transition matrix, which mulphi forms in place, and leaves the linear solve to LINPACK.
double *m2poly(const double *a, int32_t na, const double *b, int32_t nb) {
    const long n = static_cast<long>(na) + nb - 1;
    // The loop below only adds, so it relies on S_alloc handing back zeroed memory; the product
    // has na + nb - 1 coefficients.
    double *c = static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
    for (long i = 0; i < na; i++)
        for (long j = 0; j < nb; j++) c[i + j] += a[i] * b[j];
    return c;
}

KELB_ARG_SIGNATURES(ts_arima_util_signatures) = {
    {"invpoly", "a:dbl[n] n:int psi:dbl m:int unused:any"},
    {"trpc", "p:int coef:dbl[p] out:dbl[p] ier:int[1]"},
    {"untrpc", "p:int u:dbl[p] out:dbl[p] work:dbl[p]"},
    {"dmatmul", "lda:int m:int k:int a:dbl[lda*k] ldb:int n:int b:dbl[ldb*n] ldc:int c:dbl[ldc*n]"},
    {"dmatout", "lda:int m:int k:int a:dbl[lda*k] ldb:int n:int b:dbl[ldb*k] ldc:int c:dbl[ldc*n]"},
    {"icov", "c:dbl[n*n] n:int phi:dbl[n] p:int theta:dbl[n] q:int w1:dbl[n*n] w2:dbl[n*n] "
             "work:dbl[2*n] ier:int[1]"},
};

double *arima_zeroed(long n) {
    return static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
}

void predst_(int32_t r, double *a, int32_t p, const double *phi) {
    // Saved first, because the shift overwrites a[0] and every phi term needs the old value. With
    // r = 3, p = 1 and phi = 0.5, (2, 3, 4) becomes (4, 4, 0). p must not exceed r.
    const double a0 = a[0];
    for (int32_t i = 0; i < r - 1; i++) a[i] = a[i + 1];
    a[r - 1] = 0;
    for (int32_t i = 0; i < p; i++) a[i] += a0 * phi[i];
}

// Both polynomials carry their leading coefficient, hence the 2 taken off the order. An ar of (1,
// -0.5) and a diff of (1, -1) multiply to (1, -1.5, 0.5), giving p = 2 and (1.5, -0.5). The result
// points one past the start of its block, so it must not be freed as a block.
double *combined_phi(const arimamod *mod, int32_t *p) {
    double *c = m2poly(mod->ar, mod->n_ar, mod->diff, mod->n_diff);
    *p = mod->n_ar + mod->n_diff - 2;
    for (int32_t i = 1; i <= *p; i++) c[i] = -c[i];
    return c + 1;
}

void vec_vec(const double *src, double *dst, int32_t n) {
    for (int32_t i = 0; i < n; i++) dst[i] = src[i];
}

// Computes x'Ax from the diagonal and one triangle, doubling each off-diagonal term; the entries
// a[i * n + j] with j > i are never read.
double quad_norm_sym(const double *a, const double *x, int32_t n) {
    double s = 0;
    for (long i = 0; i < n; i++) {
        s += x[i] * x[i] * a[i * n + i];
        for (long j = 0; j < i; j++) s += 2 * a[i * n + j] * x[i] * x[j];
    }
    return s;
}

namespace {

// C = A op(B), op(B)(l, j) = B(l, j) or B(j, l).
void product(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
             const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc, double *c,
             bool transpose) {
    // Each element of c is stored while a and b are still being read, so c must not overlap
    // either.
    for (long j = 0; j < *n; j++)
        for (long i = 0; i < *m; i++) {
            double s = 0;
            for (long l = 0; l < *k; l++)
                s += a[i + l * *lda] * (transpose ? b[j + l * *ldb] : b[l + j * *ldb]);
            c[i + j * *ldc] = s;
        }
}

}  // namespace

extern "C" void dmatmul_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                         const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                         double *c) {
    product(lda, m, k, a, ldb, n, b, ldc, c, false);
}

extern "C" void dmatout_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                         const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                         double *c) {
    product(lda, m, k, a, ldb, n, b, ldc, c, true);
}

// Runs the Durbin-Levinson recursion downwards: the last coefficient at order k is the partial
// autocorrelation, which is removed to get order k - 1 and then mapped to the whole real line. For
// (0.5, 0.3), a = 0.3 turns 0.5 into 0.5 / 0.7 = 5/7, and the results are log 6 and log(1.3 /
// 0.7).
extern "C" void trpc_(const int32_t *p, const double *coef, double *out, int32_t *ier) {
    *ier = 0;
    const long n = *p;
    for (long i = 0; i < n; i++) out[i] = coef[i];
    for (long k = n; k >= 1; k--) {
        const double a = out[k - 1];
        // A partial of size 1 or more has no finite image and marks a non-stationary model; out is
        // left partly converted.
        if (a * a >= 1.0) {
            *ier = 1;
            return;
        }
        const double d = 1 - a * a;
        for (long j = 1; j <= k / 2 && k > 1; j++) {
            const long l = k - j;
            // Entries j and k - j depend on each other's old values, so they are updated as a
            // pair.
            if (l > j) {
                const double oj = out[j - 1], ol = out[l - 1];
                out[j - 1] = (oj + a * ol) / d;
                out[l - 1] = (ol + a * oj) / d;
            } else if (l == j) {
                // The middle entry pairs with itself: (o + a o) / (1 - a * a) reduces to o / (1 -
                // a).
                out[j - 1] /= 1 - a;
            }
        }
        out[k - 1] = std::log((1 + a) / (1 - a));
    }
}

extern "C" void untrpc_(const int32_t *p, const double *u, double *out, double *work) {
    for (long k = 1; k <= *p; k++) {
        // (1 - e^-u)/(1 + e^-u), without the overflow of e^-u for large -u.
        const double a = std::tanh(u[k - 1] / 2);
        out[k - 1] = a;
        work[k - 1] = a;
        if (k > 1) {
            // work holds the coefficients of order k - 1, since out is overwritten while its
            // mirror entries are still needed. Undoing the example of trpc_, 5/7 - 0.3 * 5/7 gives
            // back 0.5.
            for (long j = 1; j < k; j++) out[j - 1] = work[j - 1] - a * work[k - j - 1];
            for (long j = 1; j < k; j++) work[j - 1] = out[j - 1];
        }
    }
}

// Expands 1 / (1 - a1 B - ...) term by term, each psi from those before it: a = (0.5) with m = 3
// gives 0.5, 0.25, 0.125. The first loop writes n values whatever m is, so psi needs room for the
// larger of the two.
extern "C" void invpoly_(const double *a, const int32_t *n, double *psi, const int32_t *m, const void *) {
    const long N = *n, M = *m;
    for (long k = 1; k <= N; k++) {
        double s = a[k - 1];
        for (long j = 1; j < k; j++) s += a[j - 1] * psi[k - j - 1];
        psi[k - 1] = s;
    }
    for (long k = N + 1; k <= M; k++) {
        double s = 0;
        for (long j = 1; j <= N; j++) s += a[j - 1] * psi[k - j - 1];
        psi[k - 1] = s;
    }
}

namespace {

// A := A T for the transition T (T(i,1) = phi(i), T(i,i+1) = 1), n by n.
void mulphi(long n, double *A, long p, const double *phi) {
    for (long i = 0; i < n; i++) {
        double first = 0;
        for (long k = 0; k < p; k++) first += A[i + k * n] * phi[k];
        // Columns move right from the last one down, so none is overwritten before it is copied;
        // the new first column was formed beforehand from the old row.
        for (long k = n - 1; k >= 1; k--) A[i + k * n] = A[i + (k - 1) * n];
        A[i] = first;
    }
}

}  // namespace

// phi and theta are read up to entry n, so both must be padded with zeros beyond p and q.
extern "C" void icov_(double *c, const int32_t *n, const double *phi, const int32_t *p,
                      const double *theta, const int32_t *q, double *w1, double *w2, double *work,
                      int32_t *ier) {
    const long N = *n;
    *ier = 0;
    for (long i = 0; i < N * N; i++) w1[i] = w2[i] = c[i] = 0;
    for (long i = 0; i < N; i++) w1[i + i * N] = w2[i + i * N] = 1;
    double *u = work + N;
    for (long i = 1; i <= N; i++) {
        for (long r = 0; r < N; r++) {
            double s = 0;
            for (long k = 0; k < *q; k++) s += w1[r + k * N] * theta[k];
            u[r] = s;
        }
        for (long k = 1; k <= N - i + 1; k++)
            for (long r = 0; r < N; r++) c[r + (k - 1) * N] += theta[i + k - 2] * u[r];
        mulphi(N, w1, *p, phi);
        if (phi[i - 1] != 0)
            for (long r = 0; r < N * N; r++) w2[r] -= phi[i - 1] * w1[r];
    }
    std::vector<int32_t> pivots(static_cast<size_t>(N));
    int32_t info = 0;
    dgefa_(w2, n, n, pivots.data(), &info);
    if (info != 0) {
        *ier = info;
        return;
    }
    double det[2];
    const int32_t job = 1;
    // Job 1 asks for the inverse alone, so det is not filled.
    dgedi_(w2, n, n, pivots.data(), det, work + N, &job);
    std::vector<double> v(static_cast<size_t>(N)), t(static_cast<size_t>(N));
    for (long r = 0; r < N; r++) {
        double s = 0;
        for (long k = 0; k < N; k++) s += w2[r + k * N] * c[k];
        v[r] = s;
    }
    for (long i = 0; i < N * N; i++) w1[i] = 0;
    // Horner's scheme from the top: at k, w1 is the sum over m >= k of phi(m) T^(m-k+1), and its
    // product with the solved first column v completes column k.
    for (long k = N; k >= 2; k--) {
        for (long j = 0; j < N; j++) {
            w1[j] += phi[k - 1] * phi[j];
            if (j + 1 < N) w1[j + (j + 1) * N] += phi[k - 1];
        }
        for (long r = 0; r < N; r++) {
            double s = 0;
            for (long l = 0; l < N; l++) s += w1[r + l * N] * v[l];
            t[r] = s;
        }
        for (long r = 0; r < N; r++) c[r + (k - 1) * N] += t[r];
        mulphi(N, w1, *p, phi);
    }
    for (long r = 0; r < N; r++) c[r] = v[r];
}
