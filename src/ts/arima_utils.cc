// Vector, polynomial and matrix helpers of the ARIMA code, and the
// Durbin-Levinson map between coefficients and unconstrained values.
#include "ts/arima_utils.h"

#include <cmath>

#include "storage/allocation.h"
#include "ts/arima.h"

double *m2poly(const double *a, int32_t na, const double *b, int32_t nb) {
    const long n = static_cast<long>(na) + nb - 1;
    double *c = static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
    for (long i = 0; i < na; i++)
        for (long j = 0; j < nb; j++) c[i + j] += a[i] * b[j];
    return c;
}

double *arima_zeroed(long n) {
    return static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
}

void predst_(int32_t r, double *a, int32_t p, const double *phi) {
    const double a0 = a[0];
    for (int32_t i = 0; i < r - 1; i++) a[i] = a[i + 1];
    a[r - 1] = 0;
    for (int32_t i = 0; i < p; i++) a[i] += a0 * phi[i];
}

double *combined_phi(const arimamod *mod, int32_t *p) {
    double *c = m2poly(mod->ar, mod->n_ar, mod->diff, mod->n_diff);
    *p = mod->n_ar + mod->n_diff - 2;
    for (int32_t i = 1; i <= *p; i++) c[i] = -c[i];
    return c + 1;
}

void vec_vec(const double *src, double *dst, int32_t n) {
    for (int32_t i = 0; i < n; i++) dst[i] = src[i];
}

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

extern "C" void trpc_(const int32_t *p, const double *coef, double *out, int32_t *ier) {
    *ier = 0;
    const long n = *p;
    for (long i = 0; i < n; i++) out[i] = coef[i];
    for (long k = n; k >= 1; k--) {
        const double a = out[k - 1];
        if (a * a >= 1.0) {
            *ier = 1;
            return;
        }
        const double d = 1 - a * a;
        for (long j = 1; j <= k / 2 && k > 1; j++) {
            const long l = k - j;
            if (l > j) {
                const double oj = out[j - 1], ol = out[l - 1];
                out[j - 1] = (oj + a * ol) / d;
                out[l - 1] = (ol + a * oj) / d;
            } else if (l == j) {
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
            for (long j = 1; j < k; j++) out[j - 1] = work[j - 1] - a * work[k - j - 1];
            for (long j = 1; j < k; j++) work[j - 1] = out[j - 1];
        }
    }
}
