// Symmetric positive definite matrices with the upper triangle packed by
// columns (a(i, j) at ap(i + j(j - 1)/2)): the Cholesky factor (dppfa_,
// sppfa_), with the condition estimate (dppco_, sppco_), the solve (dppsl_,
// sppsl_), and the determinant and inverse (dppdi_, sppdi_); the double
// complex members for Hermitian matrices (zppfa_ ... zppdi_, A = R^H R)
// from the same templates.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// ap(q), q counted from 1.
template <typename T>
inline T &P(T *ap, int q) {
    return ap[q - 1];
}

// info carries the kernel's status: ppco goes on to its solves only when it is 0. ppsl and ppdi
// expect ap to hold the factor written here, not the matrix.
template <typename T>
void ppfa(T *ap, int n, int *info) {
    const packed_triangle<T> A{ap};
    *info = cholesky_columns(1, n, A, A, blas_dot{}, linpack_diagonal(A));
}

// Overwrites b with the solution in two passes over the factor: R^H y = b going down, then R x = y
// going up.
template <typename T>
void ppsl(T *ap, int n, T *b) {
    // kk is the index of the last diagonal element passed, so column k starts at kk + 1 and ends
    // on its diagonal at kk + k. For k = 3, kk is 3, the column is ap(4..6) and the divisor is
    // ap(6).
    int kk = 0;
    for (int k = 1; k <= n; k++) {
        T t = dot(k - 1, &P(ap, kk + 1), b);
        kk += k;
        b[k - 1] = quot(b[k - 1] - t, P(ap, kk));
    }
    // kk enters as n(n + 1)/2, left there by the forward pass. Once b(k) is final, its multiple of
    // column k is taken out of the rows above.
    for (int k = n; k >= 1; k--) {
        b[k - 1] = quot(b[k - 1], P(ap, kk));
        kk -= k;
        axpy(k - 1, -b[k - 1], &P(ap, kk + 1), b);
    }
}

template <typename T>
void ppco(T *ap, int n, typename real_of<T>::type *rcond, T *z, int *info) {
    using R = typename real_of<T>::type;
    // The 1-norm of A has to be taken before ppfa overwrites it. An element above the diagonal
    // stands for its mirror image too, so it is added to the sum of column i as well: ap = (4, 2,
    // 3) gives the sums 6 and 5, and anorm 6.
    int j1 = 1;
    for (int j = 1; j <= n; j++) {
        z[j - 1] = R(asum(j, &P(ap, j1)));
        int ij = j1;
        j1 += j;
        for (int i = 1; i <= j - 1; i++) z[i - 1] += mag(P(ap, ij++));
    }
    R anorm = 0;
    for (int j = 0; j < n; j++) anorm = std::max(anorm, re(z[j]));
    ppfa(ap, n, info);
    // On this exit rcond has not been set, and z still holds the column sums.
    if (*info != 0) return;
    // R' w = e (R^H for complex elements).
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    int kk = 0;
    for (int k = 1; k <= n; k++) {
        kk += k;
        T d = P(ap, kk);
        next_ek(n, z, k, ek, re(d));
        T &zk = z[k - 1];
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        wk = quot(wk, d);
        wkm = quot(wkm, d);
        if (k < n) {
            // kj walks along row k, where the gap between neighbours grows with the column: for k
            // = 1 it takes the values 2, 4, 7, the places of a(1, 2), a(1, 3) and a(1, 4).
            int kj = kk + k;
            for (int j = k + 1; j <= n; j++) {
                sm += mag(z[j - 1] + wkm * conj(P(ap, kj)));
                z[j - 1] += wk * conj(P(ap, kj));
                s += mag(z[j - 1]);
                kj += j;
            }
            if (s < sm) {
                // z already contains the wk update, so adding the difference wkm - wk turns it
                // into the wkm update without a saved copy.
                T t = wkm - wk;
                wk = wkm;
                kj = kk + k;
                for (int j = k + 1; j <= n; j++) {
                    z[j - 1] += t * conj(P(ap, kj));
                    kj += j;
                }
            }
        }
        zk = wk;
    }
    normalise(n, z);
    // R y = w, and R z = v below with the scalings counted.
    auto back_solve = [&](R &ynorm, bool count) {
        // kk is shared with the enclosing function: it must be n(n + 1)/2 on entry and is 0 on
        // leaving. The R' v = y loop starts from that 0 and brings kk back up for the second call.
        for (int k = n; k >= 1; k--) {
            T d = P(ap, kk);
            R s = shrink(n, z, z[k - 1], re(d));
            if (count) ynorm = s * ynorm;
            z[k - 1] = quot(z[k - 1], d);
            kk -= k;
            axpy(k - 1, -z[k - 1], &P(ap, kk + 1), z);
        }
    };
    R ynorm = 1;
    back_solve(ynorm, false);
    normalise(n, z);
    ynorm = 1;
    // R' v = y.
    for (int j = 1; j <= n; j++) {
        z[j - 1] -= dot(j - 1, &P(ap, kk + 1), z);
        kk += j;
        T d = P(ap, kk);
        ynorm = shrink(n, z, z[j - 1], re(d)) * ynorm;
        z[j - 1] = quot(z[j - 1], d);
    }
    ynorm = normalise(n, z) * ynorm;
    back_solve(ynorm, true);
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

template <typename T>
void ppdi(T *ap, int n, typename real_of<T>::type *det, int job) {
    using R = typename real_of<T>::type;
    // The tens digit of job asks for the determinant and the units digit for the inverse, so 11
    // gives both. The determinant comes first because the inverse overwrites the diagonal it is
    // built from.
    if (job / 10 != 0) {
        det_start(det);
        int ii = 0;
        for (int i = 1; i <= n; i++) {
            ii += i;
            R d = re(P(ap, ii));
            if (!det_multiply(det, d * d)) break;
        }
    }
    if (job % 10 == 0) return;
    int kk = 0;
    for (int k = 1; k <= n; k++) {
        int k1 = kk + 1;
        kk += k;
        // First stage, R becomes its inverse in place. For R = (2, 1; 0, 4), k = 1 makes ap (0.5,
        // 0.5, 4), and k = 2 makes it (0.5, -0.125, 0.25).
        P(ap, kk) = quot(T(1), P(ap, kk));
        scal(k - 1, -P(ap, kk), &P(ap, k1));
        int j1 = kk + 1, kj = kk + k;
        for (int j = k + 1; j <= n; j++) {
            T t = P(ap, kj);
            P(ap, kj) = 0;
            axpy(k, t, &P(ap, k1), &P(ap, j1));
            j1 += j;
            kj += j;
        }
    }
    int jj = 0;
    for (int j = 1; j <= n; j++) {
        int j1 = jj + 1;
        jj += j;
        int k1 = 1, kj = j1;
        for (int k = 1; k <= j - 1; k++) {
            // Second stage, inv(R) times its conjugate transpose. Column j is scaled by its own
            // diagonal only after this loop, since the multipliers here are its unscaled elements.
            axpy(k, conj(P(ap, kj)), &P(ap, j1), &P(ap, k1));
            k1 += k;
            kj++;
        }
        scal(j, conj(P(ap, jj)), &P(ap, j1));
    }
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dppfa_(double *ap, const int *n, int *info) { linpack::ppfa(ap, *n, info); }
S_EXPORT void sppfa_(float *ap, const int *n, int *info) { linpack::ppfa(ap, *n, info); }
S_EXPORT void dppco_(double *ap, const int *n, double *rcond, double *z, int *info) {
    linpack::ppco(ap, *n, rcond, z, info);
}
S_EXPORT void sppco_(float *ap, const int *n, float *rcond, float *z, int *info) {
    linpack::ppco(ap, *n, rcond, z, info);
}
S_EXPORT void dppsl_(double *ap, const int *n, double *b) { linpack::ppsl(ap, *n, b); }
S_EXPORT void sppsl_(float *ap, const int *n, float *b) { linpack::ppsl(ap, *n, b); }
S_EXPORT void dppdi_(double *ap, const int *n, double *det, const int *job) {
    linpack::ppdi(ap, *n, det, *job);
}
S_EXPORT void sppdi_(float *ap, const int *n, float *det, const int *job) {
    linpack::ppdi(ap, *n, det, *job);
}
S_EXPORT void zppfa_(blas_complex16 *ap, const int *n, int *info) { linpack::ppfa(ap, *n, info); }
S_EXPORT void zppco_(blas_complex16 *ap, const int *n, double *rcond, blas_complex16 *z,
                     int *info) {
    linpack::ppco(ap, *n, rcond, z, info);
}
S_EXPORT void zppsl_(blas_complex16 *ap, const int *n, blas_complex16 *b) {
    linpack::ppsl(ap, *n, b);
}
// det is real for the complex matrix too, since ppdi multiplies only squares of the real parts of
// the diagonal.
S_EXPORT void zppdi_(blas_complex16 *ap, const int *n, double *det, const int *job) {
    linpack::ppdi(ap, *n, det, *job);
}
}
