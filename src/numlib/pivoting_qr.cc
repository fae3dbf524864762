// QR by Householder reflections with limited pivoting: the columns are taken
// in their given order and one whose remaining norm has become negligible
// against its norm on entry moves to the right-hand end; the columns kept
// are the rank.  Reflections, norm downdating and layout are LINPACK dqrdc's,
// so dqrsl_ applies the result.
#include <algorithm>
#include <cmath>

#include "linpack/blas_calls.h"
#include "numlib/linear.h"

using linpack::at;

namespace {

// Rotates elements l..k (from 1) of v one place left, the old v(l) last.
template <typename T>
void rotate_left(T *v, int l, int k) {
    if (k > l) std::rotate(v + l - 1, v + l, v + k);
}

}  // namespace

extern "C" {

void dshift_(double *x, const int *ldx, const int *n, const int *l, const int *k) {
    if (*k <= *l) return;
    for (int i = 1; i <= *n; i++) {
        double saved = at(x, *ldx, i, *l);
        for (int j = *l; j < *k; j++) at(x, *ldx, i, j) = at(x, *ldx, i, j + 1);
        at(x, *ldx, i, *k) = saved;
    }
}

void dqrdca_(double *x, const int *ldx, const int *n, const int *p, double *qraux, int *jpvt,
             double *work, int *rank, const double *tol) {
    const int N = *n, P = *p, ld = *ldx;
    if (N <= 0 || P <= 0) {
        *rank = 0;
        return;
    }
    for (int j = 1; j <= P; j++) {
        double norm = linpack::nrm2(N, &at(x, ld, 1, j));
        qraux[j - 1] = norm;
        work[j - 1] = norm;
        work[P + j - 1] = norm;
    }
    int l = 1, m = std::min(N, P), k = P;
    while (l <= m) {
        qraux[l - 1] = 0;
        double nrmxl = linpack::nrm2(N - l + 1, &at(x, ld, l, l));
        double entry = work[P + l - 1];
        double r = entry > 0 ? nrmxl / entry : entry;
        if (r < *tol || r == 0) {
            dshift_(x, ldx, n, &l, &k);
            rotate_left(jpvt, l, k);
            rotate_left(qraux, l, k);
            rotate_left(work, l, k);
            rotate_left(work + P, l, k);
            k--;
            m = std::min(m, k);
            continue;
        }
        if (l == N) break;
        double &xll = at(x, ld, l, l);
        if (xll != 0) nrmxl = std::copysign(std::fabs(nrmxl), xll);
        linpack::scal(N - l + 1, 1.0 / nrmxl, &xll);
        xll = 1.0 + xll;
        for (int j = l + 1; j <= k; j++) {
            double *xj = &at(x, ld, l, j);
            double t = -linpack::dot(N - l + 1, &xll, xj) / xll;
            linpack::axpy(N - l + 1, t, &xll, xj);
            if (qraux[j - 1] != 0) {
                double ratio = std::fabs(*xj) / qraux[j - 1];
                double s = std::max(0.0, 1.0 - ratio * ratio);
                double scale = qraux[j - 1] / work[j - 1];
                volatile double u = 1.0 + 0.05 * s * scale * scale;
                if (u == 1.0) {
                    qraux[j - 1] = linpack::nrm2(N - l, xj + 1);
                    work[j - 1] = qraux[j - 1];
                } else {
                    qraux[j - 1] *= std::sqrt(s);
                }
            }
        }
        qraux[l - 1] = xll;
        xll = -nrmxl;
        l++;
    }
    *rank = m;
}

void dqr_(double *x, const int *dims, int *jpvt, double *qraux, const double *tol, double *work,
          int *rank) {
    dqrdca_(x, &dims[0], &dims[0], &dims[1], qraux, jpvt, work, rank, tol);
}

}  // extern "C"
