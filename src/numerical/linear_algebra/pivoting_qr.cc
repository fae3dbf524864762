// QR by Householder reflections with limited pivoting: the columns are taken
// in their given order and one whose remaining norm has become negligible
// against its norm on entry moves to the right-hand end; the columns kept
// are the rank.  Reflections, norm downdating and layout are LINPACK dqrdc's,
// so dqrsl_ applies the result; the complex twin, the same steps on complex
// elements, is applied by zqrsl_.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/blas_calls.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/linear.h"
#include "numerical/linear_algebra/textbook.h"

using linpack::at;
using numlib::plain_modulus;
using numlib::textbook_quot;

namespace {

// Rotates elements l..k (from 1) of v one place left, the old v(l) last.
template <typename T>
void rotate_left(T *v, int l, int k) {
    if (k > l) std::rotate(v + l - 1, v + l, v + k);
}

// Column l moved to position k, columns l+1..k one place left.
template <typename T>
void shift_column(T *x, int ldx, int n, int l, int k) {
    if (k <= l) return;
    for (int i = 1; i <= n; i++) {
        T saved = at(x, ldx, i, l);
        for (int j = l; j < k; j++) at(x, ldx, i, j) = at(x, ldx, i, j + 1);
        at(x, ldx, i, k) = saved;
    }
}

// |norm| with the sign, or the phase, of a nonzero x.
double with_phase_of(double norm, double x) { return std::copysign(std::fabs(norm), x); }
linpack::complex16 with_phase_of(double norm, linpack::complex16 x) {
    return std::fabs(norm) * textbook_quot(x, linpack::complex16(plain_modulus(x)));
}

// The decomposition for real and complex elements; the norms kept in qraux
// and work are real (imaginary part 0 for complex elements), and the
// reflection of column l takes the phase of x(l, l).
template <typename T>
void limited_pivoting_qr(T *x, int ld, int N, int P, T *qraux, int *jpvt, T *work, int *rank,
                         double tol) {
    using linpack::mag;
    using linpack::re;
    if (N <= 0 || P <= 0) {
        *rank = 0;
        return;
    }
    for (int j = 1; j <= P; j++) {
        T norm = linpack::nrm2(N, &at(x, ld, 1, j));
        qraux[j - 1] = norm;
        work[j - 1] = norm;
        work[P + j - 1] = norm;
    }
    int l = 1, m = std::min(N, P), k = P;
    while (l <= m) {
        qraux[l - 1] = 0;
        double nrm = linpack::nrm2(N - l + 1, &at(x, ld, l, l));
        T entry = work[P + l - 1];
        T r = mag(entry) > 0 ? textbook_quot(T(nrm), entry) : entry;
        if (mag(r) < tol || mag(r) == 0) {
            shift_column(x, ld, N, l, k);
            rotate_left(jpvt, l, k);
            rotate_left(qraux, l, k);
            rotate_left(work, l, k);
            rotate_left(work + P, l, k);
            k--;
            m = std::min(m, k);
            continue;
        }
        if (l == N) break;
        T &xll = at(x, ld, l, l);
        T nrmxl = nrm;
        if (mag(xll) != 0) nrmxl = with_phase_of(nrm, xll);
        linpack::scal(N - l + 1, textbook_quot(T(1), nrmxl), &xll);
        xll = T(1) + xll;
        for (int j = l + 1; j <= k; j++) {
            numlib_check_interrupt();  // O(n) work apart
            T *xj = &at(x, ld, l, j);
            T t = -textbook_quot(linpack::dot(N - l + 1, &xll, xj), xll);
            linpack::axpy(N - l + 1, t, &xll, xj);
            if (mag(qraux[j - 1]) != 0) {
                double ratio = plain_modulus(*xj) / re(qraux[j - 1]);
                double s = std::max(0.0, 1.0 - ratio * ratio);
                double scale = re(qraux[j - 1]) / re(work[j - 1]);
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

}  // namespace

extern "C" {

void dshift_(double *x, const int *ldx, const int *n, const int *l, const int *k) {
    shift_column(x, *ldx, *n, *l, *k);
}

void zshift_(blas_complex16 *x, const int *ldx, const int *n, const int *l, const int *k) {
    shift_column(x, *ldx, *n, *l, *k);
}

void dqrdca_(double *x, const int *ldx, const int *n, const int *p, double *qraux, int *jpvt,
             double *work, int *rank, const double *tol) {
    limited_pivoting_qr(x, *ldx, *n, *p, qraux, jpvt, work, rank, *tol);
}

void zqrdca_(blas_complex16 *x, const int *ldx, const int *n, const int *p, blas_complex16 *qraux,
             int *jpvt, blas_complex16 *work, int *rank, const double *tol) {
    limited_pivoting_qr(x, *ldx, *n, *p, qraux, jpvt, work, rank, *tol);
}

void dqr_(double *x, const int *dims, int *jpvt, double *qraux, const double *tol, double *work,
          int *rank) {
    dqrdca_(x, &dims[0], &dims[0], &dims[1], qraux, jpvt, work, rank, tol);
}

void zqr_(blas_complex16 *x, const int *dims, int *jpvt, blas_complex16 *qraux, const double *tol,
          blas_complex16 *work, int *rank) {
    zqrdca_(x, &dims[0], &dims[0], &dims[1], qraux, jpvt, work, rank, tol);
}

}  // extern "C"
