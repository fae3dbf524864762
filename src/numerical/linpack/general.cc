// General square matrices: LU with partial pivoting (dgefa_, sgefa_), with
// a condition estimate (dgeco_, sgeco_), solves with A or A' (dgesl_,
// sgesl_), and the determinant and inverse (dgedi_, sgedi_); the double
// complex zgefa_, zgeco_ and zgesl_ from the same templates, with the
// magnitude |Re| + |Im| and A^H in place of A'.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// Column k gets its pivot, then its multipliers, then each later column is updated at once. With
// rows (1, 2) and (3, 4), row 2 is the pivot: U becomes (3, 4) over 2/3, the multiplier is stored
// as -1/3 and ipvt is (2, 2). n must be at least 1, as the last pivot is stored without a test.
template <typename T>
void gefa(T *a, int lda, int n, int *ipvt, int *info) {
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    *info = 0;
    for (int k = 1; k <= n - 1; k++) {
        // amax counts from the diagonal element, so k - 1 turns its answer into a row number: at k
        // = 3 a result of 2 means row 4.
        int l = amax(n - k + 1, &A(k, k)) + k - 1;
        ipvt[k - 1] = l;
        // A zero pivot means the rest of the column is zero too, so there is nothing to eliminate.
        // The loop goes on, and info ends as the last such k.
        if (mag(A(l, k)) == 0) {
            *info = k;
            continue;
        }
        if (l != k) std::swap(A(l, k), A(k, k));
        // Multipliers are stored negated, which is why the updates here and in the solves add.
        scal(n - k, -quot(T(1), A(k, k)), &A(k + 1, k));
        // Only columns right of k are interchanged. Earlier multipliers stay where they were, so
        // gesl and gedi must apply each interchange together with its own step.
        for (int j = k + 1; j <= n; j++) {
            T t = A(l, j);
            if (l != k) {
                A(l, j) = A(k, j);
                A(k, j) = t;
            }
            axpy(n - k, t, &A(k + 1, k), &A(k + 1, j));
        }
    }
    ipvt[n - 1] = n;
    if (mag(A(n, n)) == 0) *info = n;
}

// Overwrites b with the solution, from the factors gefa left. The diagonal of U is divided by
// untested, so info must have been 0.
template <typename T>
void gesl(T *a, int lda, int n, const int *ipvt, T *b, int job) {
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    if (job == 0) {
        for (int k = 1; k <= n - 1; k++) {
            int l = ipvt[k - 1];
            T t = b[l - 1];
            if (l != k) {
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
            axpy(n - k, t, &A(k + 1, k), &b[k]);
        }
        // Back substitution by columns: once x(k) is known, its multiple of column k leaves the
        // elements above.
        for (int k = n; k >= 1; k--) {
            b[k - 1] = quot(b[k - 1], A(k, k));
            axpy(k - 1, -b[k - 1], &A(1, k), b);
        }
        return;
    }
    // A' x = b (the conjugate transpose for complex elements).
    for (int k = 1; k <= n; k++) {
        T t = dot(k - 1, &A(1, k), b);
        b[k - 1] = quot(b[k - 1] - t, conj(A(k, k)));
    }
    // The steps of L run backwards here, so each interchange follows its dot product instead of
    // preceding it.
    for (int k = n - 1; k >= 1; k--) {
        b[k - 1] += dot(n - k, &A(k + 1, k), &b[k]);
        int l = ipvt[k - 1];
        if (l != k) std::swap(b[l - 1], b[k - 1]);
    }
}

template <typename T>
void geco(T *a, int lda, int n, int *ipvt, typename real_of<T>::type *rcond, T *z) {
    using R = typename real_of<T>::type;
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    // The 1-norm has to be taken before gefa overwrites a.
    R anorm = 0;
    for (int j = 1; j <= n; j++) anorm = std::max(anorm, R(asum(n, &A(1, j))));
    int info;
    gefa(a, lda, n, ipvt, &info);
    // U' w = e, with e chosen to make w grow (U^H for complex elements).
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    for (int k = 1; k <= n; k++) {
        // This may rescale both z and ek, so it must precede the two candidates wk and wkm.
        next_ek(n, z, k, ek, mag(A(k, k)));
        T &zk = z[k - 1];
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        if (mag(A(k, k)) != 0) {
            wk = quot(wk, conj(A(k, k)));
            wkm = quot(wkm, conj(A(k, k)));
        } else {
            wk = 1;
            wkm = 1;
        }
        // s and sm total the growth each candidate would cause. z is advanced with wk, and
        // corrected by the difference if wkm proves larger.
        for (int j = k + 1; j <= n; j++) {
            sm += mag(z[j - 1] + wkm * conj(A(k, j)));
            z[j - 1] += wk * conj(A(k, j));
            s += mag(z[j - 1]);
        }
        if (s < sm) {
            T t = wkm - wk;
            wk = wkm;
            for (int j = k + 1; j <= n; j++) z[j - 1] += t * conj(A(k, j));
        }
        zk = wk;
    }
    normalise(n, z);
    R ynorm = lower_solves(
        n, z, ipvt, [&](int k) { return n - k; }, [&](int k) { return &A(k + 1, k); });
    // U z = v.
    for (int k = n; k >= 1; k--) {
        // Scaling first keeps the quotient from growing large. A zero pivot with a nonzero finite
        // z(k) gives a factor of 0, which carries through ynorm to rcond.
        ynorm = shrink(n, z, z[k - 1], mag(A(k, k))) * ynorm;
        z[k - 1] = mag(A(k, k)) != 0 ? quot(z[k - 1], A(k, k)) : T(1);
        axpy(k - 1, -z[k - 1], &A(1, k), z);
    }
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

// The tens digit of job asks for the determinant, the units digit for the inverse: 11 gives both.
// The determinant comes first because the inverse destroys the diagonal of U.
template <typename T>
void gedi(T *a, int lda, int n, const int *ipvt, T *det, T *work, int job) {
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    if (job / 10 != 0) {
        det_start(det);
        for (int i = 1; i <= n; i++) {
            // Each real interchange flips the sign.
            if (ipvt[i - 1] != i) det[0] = -det[0];
            if (!det_multiply(det, A(i, i))) break;
        }
    }
    if (job % 10 == 0) return;
    // Inverts U in place. A(k, j) is cleared first so that axpy, which reaches row k, leaves just
    // t times the new diagonal there.
    for (int k = 1; k <= n; k++) {
        A(k, k) = 1 / A(k, k);
        scal(k - 1, -A(k, k), &A(1, k));
        for (int j = k + 1; j <= n; j++) {
            T t = A(k, j);
            A(k, j) = 0;
            axpy(k, t, &A(1, k), &A(1, j));
        }
    }
    // Multiplies inverse(U) by inverse(L) from the right. The multipliers move to work because
    // column k of the result takes their place, and the interchanges return as column swaps in
    // reverse order.
    for (int k = n - 1; k >= 1; k--) {
        for (int i = k + 1; i <= n; i++) {
            work[i - 1] = A(i, k);
            A(i, k) = 0;
        }
        for (int j = k + 1; j <= n; j++) axpy(n, work[j - 1], &A(1, j), &A(1, k));
        int l = ipvt[k - 1];
        if (l != k) swap(n, &A(1, k), &A(1, l));
    }
}

}  // namespace
}  // namespace linpack

extern "C" {

// Scalars arrive by address, and the array's element type selects the template instance.
S_EXPORT void dgefa_(double *a, const int *lda, const int *n, int *ipvt, int *info) {
    linpack::gefa(a, *lda, *n, ipvt, info);
}
S_EXPORT void sgefa_(float *a, const int *lda, const int *n, int *ipvt, int *info) {
    linpack::gefa(a, *lda, *n, ipvt, info);
}
S_EXPORT void dgeco_(double *a, const int *lda, const int *n, int *ipvt, double *rcond,
                     double *z) {
    linpack::geco(a, *lda, *n, ipvt, rcond, z);
}
S_EXPORT void sgeco_(float *a, const int *lda, const int *n, int *ipvt, float *rcond, float *z) {
    linpack::geco(a, *lda, *n, ipvt, rcond, z);
}
S_EXPORT void dgesl_(double *a, const int *lda, const int *n, const int *ipvt, double *b,
                     const int *job) {
    linpack::gesl(a, *lda, *n, ipvt, b, *job);
}
S_EXPORT void sgesl_(float *a, const int *lda, const int *n, const int *ipvt, float *b,
                     const int *job) {
    linpack::gesl(a, *lda, *n, ipvt, b, *job);
}
// det takes two elements and work n; each is touched only if its digit of job is set.
S_EXPORT void dgedi_(double *a, const int *lda, const int *n, const int *ipvt, double *det,
                     double *work, const int *job) {
    linpack::gedi(a, *lda, *n, ipvt, det, work, *job);
}
S_EXPORT void sgedi_(float *a, const int *lda, const int *n, const int *ipvt, float *det,
                     float *work, const int *job) {
    linpack::gedi(a, *lda, *n, ipvt, det, work, *job);
}
S_EXPORT void zgefa_(blas_complex16 *a, const int *lda, const int *n, int *ipvt, int *info) {
    linpack::gefa(a, *lda, *n, ipvt, info);
}
S_EXPORT void zgeco_(blas_complex16 *a, const int *lda, const int *n, int *ipvt, double *rcond,
                     blas_complex16 *z) {
    linpack::geco(a, *lda, *n, ipvt, rcond, z);
}
S_EXPORT void zgesl_(blas_complex16 *a, const int *lda, const int *n, const int *ipvt,
                     blas_complex16 *b, const int *job) {
    linpack::gesl(a, *lda, *n, ipvt, b, *job);
}
}
