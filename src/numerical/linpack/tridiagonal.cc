// Tridiagonal solves in one pass: general, by elimination with row
// interchanges between neighbours (dgtsl_, sgtsl_, and zgtsl_ choosing rows
// by |Re| + |Im|), and positive definite,
// by elimination without pivoting from both ends towards the middle
// (dptsl_, sptsl_, and zptsl_ for Hermitian matrices, the subdiagonal the
// conjugate of the superdiagonal e).
#include <cmath>
#include <utility>

#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// On entry c holds the subdiagonal from c[1], d the diagonal and e the superdiagonal from e[0].
// All three are overwritten: c ends as the pivots, d and e as the two diagonals above them, and b
// as the solution.
template <typename T>
void gtsl(int n, T *c, T *d, T *e, T *b, int *info) {
    *info = 0;
    if (n < 1) return;
    c[0] = d[0];
    if (n >= 2) {
        // Row 1 is shifted left so that, like the rows below, it has its leading entry in c; e
        // then has room for the fill-in an interchange brings.
        d[0] = e[0];
        e[0] = 0;
        e[n - 1] = 0;
        for (int k = 1; k <= n - 1; k++) {
            if (mag(c[k]) >= mag(c[k - 1])) {
                std::swap(c[k - 1], c[k]);
                std::swap(d[k - 1], d[k]);
                std::swap(e[k - 1], e[k]);
                std::swap(b[k - 1], b[k]);
            }
            // The larger of the two candidates is now the pivot, so zero here means both were zero
            // and the elimination cannot go on.
            if (mag(c[k - 1]) == 0) {
                *info = k;
                return;
            }
            T t = -quot(c[k], c[k - 1]);
            // Each result moves one place left, so c[k] must be set before d[k] is replaced. Rows
            // (2, 1, 0) and (4, 3, 5) swap, t = -0.5, and the lower row becomes (-0.5, -2.5, 0).
            c[k] = d[k] + t * d[k - 1];
            d[k] = e[k] + t * e[k - 1];
            e[k] = 0;
            b[k] = b[k] + t * b[k - 1];
        }
    }
    if (mag(c[n - 1]) == 0) {
        *info = n;
        return;
    }
    b[n - 1] = quot(b[n - 1], c[n - 1]);
    if (n == 1) return;
    // Row n - 1 has one entry right of its pivot; the loop's second term would read b[n], past the
    // end.
    b[n - 2] = quot(b[n - 2] - d[n - 2] * b[n - 1], c[n - 2]);
    for (int k = n - 2; k >= 1; k--)
        b[k - 1] = quot(b[k - 1] - d[k - 1] * b[k] - e[k - 1] * b[k + 1], c[k - 1]);
}

template <typename T>
void ptsl(int n, T *d, const T *e, T *b) {
    if (n < 1) return;
    if (n == 1) {
        b[0] = quot(b[0], d[0]);
        return;
    }
    // Each end eliminates nm1d2 rows. For n = 5 both sweeps meet at row 3; for n = 6 they stop at
    // rows 3 and 4, still coupled, and the even step below joins them.
    int nm1d2 = (n - 1) / 2;
    if (n != 2) {
        int kbm1 = n - 1;
        for (int k = 1; k <= nm1d2; k++) {
            T t1 = quot(conj(e[k - 1]), d[k - 1]);
            d[k] -= t1 * e[k - 1];
            b[k] -= t1 * b[k - 1];
            T t2 = quot(e[kbm1 - 1], d[kbm1]);
            d[kbm1 - 1] -= t2 * conj(e[kbm1 - 1]);
            b[kbm1 - 1] -= t2 * b[kbm1];
            kbm1--;
        }
    }
    int kp1 = nm1d2 + 1;
    if (n % 2 == 0) {
        T t1 = quot(conj(e[kp1 - 1]), d[kp1 - 1]);
        d[kp1] -= t1 * e[kp1 - 1];
        b[kp1] -= t1 * b[kp1 - 1];
        kp1++;
    }
    b[kp1 - 1] = quot(b[kp1 - 1], d[kp1 - 1]);
    if (n != 2) {
        int k = kp1 - 1;
        // Substitution runs outwards from the middle, k upwards and kf downwards. For even n the
        // upper part is one row longer, which leaves b[0] for the last line.
        for (int kf = kp1; kf <= kp1 + nm1d2 - 1; kf++) {
            b[k - 1] = quot(b[k - 1] - e[k - 1] * b[k], d[k - 1]);
            b[kf] = quot(b[kf] - conj(e[kf - 1]) * b[kf - 1], d[kf]);
            k--;
        }
    }
    if (n % 2 == 0) b[0] = quot(b[0] - e[0] * b[1], d[0]);
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dgtsl_(const int *n, double *c, double *d, double *e, double *b, int *info) {
    linpack::gtsl(*n, c, d, e, b, info);
}
S_EXPORT void sgtsl_(const int *n, float *c, float *d, float *e, float *b, int *info) {
    linpack::gtsl(*n, c, d, e, b, info);
}
S_EXPORT void zgtsl_(const int *n, blas_complex16 *c, blas_complex16 *d, blas_complex16 *e,
                     blas_complex16 *b, int *info) {
    linpack::gtsl(*n, c, d, e, b, info);
}
S_EXPORT void dptsl_(const int *n, double *d, const double *e, double *b) {
    linpack::ptsl(*n, d, e, b);
}
S_EXPORT void sptsl_(const int *n, float *d, const float *e, float *b) {
    linpack::ptsl(*n, d, e, b);
}
S_EXPORT void zptsl_(const int *n, blas_complex16 *d, const blas_complex16 *e, blas_complex16 *b) {
    linpack::ptsl(*n, d, e, b);
}
}
