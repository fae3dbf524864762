// Cholesky factorisation R'R of a symmetric positive semidefinite matrix by
// columns, moving each column whose pivot falls to eps^2 times its own
// diagonal element to the end and lowering the order; then LINPACK dpoco's
// estimate of the reciprocal condition number of the kept factor.
#include <cmath>

#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"

using linpack::at;

namespace {

void scale_all(int n, double s, double *z) { linpack::scal(n, s, z); }

// Solves R y = z in place, rescaling against overflow; every rescaling
// also scales *ynorm when it is given.
void solve_upper(double *a, int lda, int n, double *z, double *ynorm) {
    for (int k = n; k >= 1; k--) {
        double rkk = at(a, lda, k, k);
        if (std::fabs(z[k - 1]) > rkk) {
            double s = rkk / std::fabs(z[k - 1]);
            scale_all(n, s, z);
            if (ynorm) *ynorm *= s;
        }
        z[k - 1] /= rkk;
        linpack::axpy(k - 1, -z[k - 1], &at(a, lda, 1, k), z);
    }
}

}  // namespace

extern "C" {

void dpofa1_(double *a, const int *lda, const int *n, const int *m, const double *tol,
             int *info) {
    // A pivot at or below its tolerance is kept (0 when not positive) and
    // stops the factor at its column.
    const linpack::full_triangle<double> A{a, *lda};
    *info = linpack::cholesky_columns(*m, *n, A, A, linpack::blas_dot{}, [&](int j, double s) {
        A(j, j) = s > 0 ? std::sqrt(s) : 0;
        return !(s <= tol[j - 1]);
    });
}

void sshift_(double *a, const int *lda, const int *n, const int *k, int *jpvt) {
    const int ld = *lda, N = *n, K = *k;
    if (K >= N) return;
    int moved = jpvt[K - 1];
    for (int j = K; j < N; j++) jpvt[j - 1] = jpvt[j];
    jpvt[N - 1] = moved;
    for (int i = 1; i < K; i++) {
        double saved = at(a, ld, i, K);
        for (int j = K; j < N; j++) at(a, ld, i, j) = at(a, ld, i, j + 1);
        at(a, ld, i, N) = saved;
    }
    at(a, ld, K, N) = at(a, ld, K, K);
    for (int j = K + 1; j <= N; j++) {
        for (int c = j; c <= N; c++) at(a, ld, j - 1, c - 1) = at(a, ld, j, c);
        at(a, ld, j, N) = 0;
    }
}

void dpocp_(double *a, const int *lda, int *n, double *rcond, double *z, double *tol,
            const float *eps, int *info, int *jpvt) {
    const int ld = *lda;
    const double e = *eps;
    for (int j = 1; j <= *n; j++) {
        jpvt[j - 1] = j;
        tol[j - 1] = e * at(a, ld, j, j) * e;
        z[j - 1] = linpack::asum(j, &at(a, ld, 1, j));
        for (int i = 1; i < j; i++) {
            z[i - 1] += std::fabs(at(a, ld, i, j));
            at(a, ld, j, i) = 0;
        }
    }
    double anorm = 0;
    for (int j = 0; j < *n; j++) anorm = std::max(anorm, z[j]);
    // The tolerance stays with its position: a column moving forward is
    // tested against the value of the position it takes.
    int m = 1;
    while (m <= *n) {
        dpofa1_(a, lda, n, &m, tol, info);
        if (*info == 0) break;
        m = *info;
        *info = 0;
        if (m < *n) sshift_(a, lda, n, &m, jpvt);
        (*n)--;
    }
    *info = 0;
    const int N = *n;
    // R'w = e, with e chosen to make w large.
    double ek = 1;
    for (int j = 0; j < N; j++) z[j] = 0;
    for (int k = 1; k <= N; k++) {
        double rkk = at(a, ld, k, k);
        if (z[k - 1] != 0) ek = std::copysign(std::fabs(ek), -z[k - 1]);
        if (std::fabs(ek - z[k - 1]) > rkk) {
            double s = rkk / std::fabs(ek - z[k - 1]);
            scale_all(N, s, z);
            ek *= s;
        }
        double wk = ek - z[k - 1], wkm = -ek - z[k - 1];
        double s = std::fabs(wk), sm = std::fabs(wkm);
        wk /= rkk;
        wkm /= rkk;
        if (k < N) {
            for (int j = k + 1; j <= N; j++) {
                sm += std::fabs(z[j - 1] + wkm * at(a, ld, k, j));
                z[j - 1] += wk * at(a, ld, k, j);
                s += std::fabs(z[j - 1]);
            }
            if (s < sm) {
                double t = wkm - wk;
                wk = wkm;
                for (int j = k + 1; j <= N; j++) z[j - 1] += t * at(a, ld, k, j);
            }
        }
        z[k - 1] = wk;
    }
    scale_all(N, 1.0 / linpack::asum(N, z), z);
    solve_upper(a, ld, N, z, nullptr);
    scale_all(N, 1.0 / linpack::asum(N, z), z);
    double ynorm = 1;
    for (int k = 1; k <= N; k++) {
        double rkk = at(a, ld, k, k);
        z[k - 1] -= linpack::dot(k - 1, &at(a, ld, 1, k), z);
        if (std::fabs(z[k - 1]) > rkk) {
            double s = rkk / std::fabs(z[k - 1]);
            scale_all(N, s, z);
            ynorm *= s;
        }
        z[k - 1] /= rkk;
    }
    double s = 1.0 / linpack::asum(N, z);
    scale_all(N, s, z);
    ynorm *= s;
    solve_upper(a, ld, N, z, &ynorm);
    s = 1.0 / linpack::asum(N, z);
    scale_all(N, s, z);
    ynorm *= s;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

}  // extern "C"
