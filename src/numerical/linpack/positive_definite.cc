// Symmetric positive definite matrices in full storage: the Cholesky factor
// A = R'R (dpofa_, spofa_, by the column kernel of cholesky.h), with a
// condition estimate (dpoco_, spoco_), the solve (dposl_, sposl_), and the
// determinant and inverse (dpodi_, spodi_); the double complex members for
// Hermitian matrices (zpofa_ ... zpodi_, A = R^H R) from the same templates.
// Only the upper triangle is read or written.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

template <typename T>
void pofa(T *a, int lda, int n, int *info) {
    const full_triangle<T> A{a, lda};
    *info = cholesky_columns(1, n, A, A, blas_dot{}, linpack_diagonal(A));
}

// Needs the factor left by pofa or poco in a, and replaces b by the solution. With R = (2, 1; 0,
// 4) and b = (6, 19), the forward pass gives (3, 4) and the backward pass (1, 1).
template <typename T>
void posl(T *a, int lda, int n, T *b) {
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    // Row k of R^H is column k of R, so the dot product runs down contiguous storage. For k = 1 it
    // has length 0.
    for (int k = 1; k <= n; k++) b[k - 1] = quot(b[k - 1] - dot(k - 1, &A(1, k), b), A(k, k));
    for (int k = n; k >= 1; k--) {
        b[k - 1] = quot(b[k - 1], A(k, k));
        axpy(k - 1, -b[k - 1], &A(1, k), b);
    }
}

template <typename T>
void poco(T *a, int lda, int n, typename real_of<T>::type *rcond, T *z, int *info) {
    using R = typename real_of<T>::type;
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    // Column sums of the whole matrix from its upper half: z(j) starts with the part down to the
    // diagonal, and later columns add the mirrored elements. z(i) is already set when column j > i
    // adds to it.
    for (int j = 1; j <= n; j++) {
        z[j - 1] = R(asum(j, &A(1, j)));
        for (int i = 1; i <= j - 1; i++) z[i - 1] += mag(A(i, j));
    }
    R anorm = 0;
    for (int j = 0; j < n; j++) anorm = std::max(anorm, re(z[j]));
    pofa(a, lda, n, info);
    // pofa has overwritten the upper triangle by now, and rcond stays unset on this return.
    if (*info != 0) return;
    // R' w = e (R^H for complex elements).
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    for (int k = 1; k <= n; k++) {
        next_ek(n, z, k, ek, re(A(k, k)));
        T &zk = z[k - 1];
        // The right side e is free in sign, so both choices for component k are carried along, and
        // the one that makes the remaining sums larger is kept. A large solution is what reveals a
        // small rcond.
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        wk = quot(wk, A(k, k));
        wkm = quot(wkm, A(k, k));
        // The last component has no later elements to compare, so it keeps wk whatever the sizes
        // of s and sm.
        if (k < n) {
            for (int j = k + 1; j <= n; j++) {
                // sm has to be taken from z(j) before the next line changes it; s is taken
                // afterwards from the updated value.
                sm += mag(z[j - 1] + wkm * conj(A(k, j)));
                z[j - 1] += wk * conj(A(k, j));
                s += mag(z[j - 1]);
            }
            // A tie keeps wk. Otherwise the update already made is corrected by the difference of
            // the two candidates.
            if (s < sm) {
                T t = wkm - wk;
                wk = wkm;
                for (int j = k + 1; j <= n; j++) z[j - 1] += t * conj(A(k, j));
            }
        }
        zk = wk;
    }
    normalise(n, z);
    // R y = w; R z = v below the same way, with the scalings counted.
    auto back_solve = [&](R &ynorm, bool count) {
        for (int k = n; k >= 1; k--) {
            R s = shrink(n, z, z[k - 1], re(A(k, k)));
            // The scalings of the first solve are dropped, because only the direction of y
            // matters. From ynorm = 1 onwards each factor is multiplied in, so that ynorm follows
            // the size of y while z is rescaled.
            if (count) ynorm = s * ynorm;
            z[k - 1] = quot(z[k - 1], A(k, k));
            axpy(k - 1, -z[k - 1], &A(1, k), z);
        }
    };
    R ynorm = 1;
    back_solve(ynorm, false);
    normalise(n, z);
    ynorm = 1;
    // R' v = y.
    for (int j = 1; j <= n; j++) {
        z[j - 1] -= dot(j - 1, &A(1, j), z);
        ynorm = shrink(n, z, z[j - 1], re(A(j, j))) * ynorm;
        z[j - 1] = quot(z[j - 1], A(j, j));
    }
    ynorm = normalise(n, z) * ynorm;
    back_solve(ynorm, true);
    // With z normalised for the last time, ynorm is the size of y relative to z. Dividing it by
    // the norm of A gives the estimate, and a zero norm gives 0 instead of a division by zero.
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

template <typename T>
void podi(T *a, int lda, int n, typename real_of<T>::type *det, int job) {
    using R = typename real_of<T>::type;
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    if (job / 10 != 0) {
        det_start(det);
        for (int i = 1; i <= n; i++) {
            R d = re(A(i, i));
            // The determinant of A is the product of the squared diagonal elements of R. The loop
            // ends early once det_multiply returns false.
            if (!det_multiply(det, d * d)) break;
        }
    }
    // With a units digit of 0 the factor is left intact and can still serve posl.
    if (job % 10 == 0) return;
    for (int k = 1; k <= n; k++) {
        A(k, k) = quot(T(1), A(k, k));
        scal(k - 1, -A(k, k), &A(1, k));
        for (int j = k + 1; j <= n; j++) {
            // The old a(k, j) is saved and cleared because the axpy of length k also writes row k,
            // which must receive only t times the inverted diagonal.
            T t = A(k, j);
            A(k, j) = 0;
            axpy(k, t, &A(1, k), &A(1, j));
        }
    }
    for (int j = 1; j <= n; j++) {
        // Columns before j already hold their partial sums of the product, and column j adds its
        // share to each of them before it is scaled itself.
        for (int k = 1; k <= j - 1; k++) axpy(k, conj(A(k, j)), &A(1, j), &A(1, k));
        scal(j, conj(A(j, j)), &A(1, j));
    }
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dpofa_(double *a, const int *lda, const int *n, int *info) {
    linpack::pofa(a, *lda, *n, info);
}
S_EXPORT void spofa_(float *a, const int *lda, const int *n, int *info) {
    linpack::pofa(a, *lda, *n, info);
}
// z is workspace of n elements. When info is 0, a holds the factor afterwards, ready for dposl_ or
// dpodi_.
S_EXPORT void dpoco_(double *a, const int *lda, const int *n, double *rcond, double *z,
                     int *info) {
    linpack::poco(a, *lda, *n, rcond, z, info);
}
S_EXPORT void spoco_(float *a, const int *lda, const int *n, float *rcond, float *z, int *info) {
    linpack::poco(a, *lda, *n, rcond, z, info);
}
S_EXPORT void dposl_(double *a, const int *lda, const int *n, double *b) {
    linpack::posl(a, *lda, *n, b);
}
S_EXPORT void sposl_(float *a, const int *lda, const int *n, float *b) {
    linpack::posl(a, *lda, *n, b);
}
S_EXPORT void dpodi_(double *a, const int *lda, const int *n, double *det, const int *job) {
    linpack::podi(a, *lda, *n, det, *job);
}
S_EXPORT void spodi_(float *a, const int *lda, const int *n, float *det, const int *job) {
    linpack::podi(a, *lda, *n, det, *job);
}
S_EXPORT void zpofa_(blas_complex16 *a, const int *lda, const int *n, int *info) {
    linpack::pofa(a, *lda, *n, info);
}
S_EXPORT void zpoco_(blas_complex16 *a, const int *lda, const int *n, double *rcond,
                     blas_complex16 *z, int *info) {
    linpack::poco(a, *lda, *n, rcond, z, info);
}
S_EXPORT void zposl_(blas_complex16 *a, const int *lda, const int *n, blas_complex16 *b) {
    linpack::posl(a, *lda, *n, b);
}
// The inverse fills only the upper triangle, so a caller who needs the full Hermitian matrix has
// to mirror it with conjugation.
S_EXPORT void zpodi_(blas_complex16 *a, const int *lda, const int *n, double *det,
                     const int *job) {
    linpack::podi(a, *lda, *n, det, *job);
}
}
