// Symmetric indefinite matrices, A = U D U' with 1 by 1 and 2 by 2 pivot
// blocks chosen by diagonal pivoting: the factorisation (dsifa_, ssifa_),
// with the condition estimate (dsico_, ssico_), the solve (dsisl_,
// ssisl_), and the determinant, inertia and inverse (dsidi_, ssidi_); the
// same on the upper triangle packed by columns (dspfa_ ... sspdi_); and
// the Hermitian members (zhifa_ ... zhidi_, packed zhpfa_ ... zhpdi_), whose
// interchanges conjugate what crosses the diagonal; and the complex
// symmetric members (zsifa_ ... zsidi_, packed zspfa_ ... zspdi_).  One
// template serves both storages: only the addressing differs, and every
// column above the diagonal is contiguous in both.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// Full storage with a leading dimension.
template <typename T>
struct full_storage {
    T *a;
    int lda;
    T &operator()(int i, int j) const { return a[(i - 1) + static_cast<long>(j - 1) * lda]; }
    T *col(int j) const { return a + static_cast<long>(j - 1) * lda; }
};

// The upper triangle packed by columns: a(i, j) at ap(i + j(j - 1)/2).
template <typename T>
struct packed_storage {
    T *ap;
    T &operator()(int i, int j) const { return ap[(i - 1) + static_cast<long>(j) * (j - 1) / 2]; }
    T *col(int j) const { return ap + static_cast<long>(j) * (j - 1) / 2; }
};

// The nearest value of the type to (1 + sqrt(17)) / 8.
template <typename T>
constexpr T pivot_alpha() {
    return static_cast<T>(0.6403882032022076);
}

// What tells a Hermitian matrix (and a real symmetric one) from a complex
// symmetric one: an element mirrored across the diagonal is conjugated or
// kept (cj), the products of columns conjugate their first factor or not
// (dot), the diagonal is real or complex (diag, and fix after an update),
// and the 2 by 2 block is scaled by the modulus or by the element above
// its diagonal (pair).
struct hermitian {
    template <typename T>
    static T cj(T x) { return conj(x); }
    template <typename T>
    static T dot(int n, T *x, T *y) { return linpack::dot(n, x, y); }
    template <typename T>
    static typename real_of<T>::type diag(T x) { return re(x); }
    template <typename T>
    static void fix(T &x) { clear_imag(x); }
    template <typename T>
    static typename real_of<T>::type pair(T x) { return modulus(x); }
};
struct symmetric {
    template <typename T>
    static T cj(T x) { return x; }
    template <typename T>
    static T dot(int n, T *x, T *y) { return dotu(n, x, y); }
    template <typename T>
    static T diag(T x) { return x; }
    template <typename T>
    static void fix(T &) {}
    template <typename T>
    static T pair(T x) { return x; }
};

// The exchange of an element above the diagonal with one that crosses it.
template <typename Sym, typename T>
inline void cross(T &x, T &y) {
    T t = Sym::cj(x);
    x = Sym::cj(y);
    y = t;
}

template <typename T, typename Sym, typename S>
void sifa(S A, int n, int *kpvt, int *info) {
    using R = typename real_of<T>::type;
    const R alpha = pivot_alpha<R>();
    *info = 0;
    int k = n;
    while (k > 0) {
        if (k == 1) {
            kpvt[0] = 1;
            if (mag(A(1, 1)) == 0) *info = 1;
            return;
        }
        int km1 = k - 1;
        R absakk = mag(A(k, k));
        int imax = amax(k - 1, A.col(k));
        R colmax = mag(A(imax, k));
        int kstep = 1;
        bool interchange = false;
        // Ties, and comparisons with a NaN, take the earlier choice.
        if (absakk < alpha * colmax) {
            R rowmax = 0;
            for (int j = imax + 1; j <= k; j++) rowmax = std::max(rowmax, mag(A(imax, j)));
            if (imax != 1) {
                int jmax = amax(imax - 1, A.col(imax));
                rowmax = std::max(rowmax, mag(A(jmax, imax)));
            }
            if (!(mag(A(imax, imax)) < alpha * rowmax)) {
                interchange = true;
            } else if (absakk < (colmax / rowmax) * (alpha * colmax)) {
                kstep = 2;
                interchange = imax != km1;
            }
        }
        if (std::max(absakk, colmax) == 0) {
            kpvt[k - 1] = k;
            *info = k;
            k--;
            continue;
        }
        if (kstep == 1) {
            if (interchange) {
                swap(imax, A.col(imax), A.col(k));
                for (int j = k; j >= imax; j--) cross<Sym>(A(j, k), A(imax, j));
            }
            for (int j = k - 1; j >= 1; j--) {
                T mulk = -quot(A(j, k), A(k, k));
                axpy(j, Sym::cj(mulk), A.col(k), A.col(j));
                Sym::fix(A(j, j));
                A(j, k) = mulk;
            }
            kpvt[k - 1] = interchange ? imax : k;
        } else {
            if (interchange) {
                swap(imax, A.col(imax), A.col(k - 1));
                for (int j = km1; j >= imax; j--) cross<Sym>(A(j, k - 1), A(imax, j));
                std::swap(A(k - 1, k), A(imax, k));
            }
            if (k > 2) {
                T s = A(k - 1, k);
                T ak = quot(A(k, k), s), akm1 = quot(A(k - 1, k - 1), Sym::cj(s));
                T denom = T(1) - ak * akm1;
                for (int j = k - 2; j >= 1; j--) {
                    T bk = quot(A(j, k), s), bkm1 = quot(A(j, k - 1), Sym::cj(s));
                    T mulk = quot(akm1 * bk - bkm1, denom), mulkm1 = quot(ak * bkm1 - bk, denom);
                    axpy(j, Sym::cj(mulk), A.col(k), A.col(j));
                    axpy(j, Sym::cj(mulkm1), A.col(k - 1), A.col(j));
                    A(j, k) = mulk;
                    A(j, k - 1) = mulkm1;
                    Sym::fix(A(j, j));
                }
            }
            kpvt[k - 1] = interchange ? -imax : 1 - k;
            kpvt[k - 2] = kpvt[k - 1];
        }
        k -= kstep;
    }
}

// The 2 by 2 block on k-1, k applied to (x(k-1), x(k)) in place.
template <typename Sym, typename T, typename S>
void block_solve(S A, int k, T *x) {
    T s = A(k - 1, k);
    T ak = quot(A(k, k), Sym::cj(s)), akm1 = quot(A(k - 1, k - 1), s);
    T bk = quot(x[k - 1], Sym::cj(s)), bkm1 = quot(x[k - 2], s);
    T denom = ak * akm1 - T(1);
    x[k - 1] = quot(akm1 * bk - bkm1, denom);
    x[k - 2] = quot(ak * bkm1 - bk, denom);
}

// U' y = w through the factors, in place (the forward pass of the solve).
template <typename Sym, typename T, typename S>
void forward(S A, int n, const int *kpvt, T *b) {
    int k = 1;
    while (k <= n) {
        int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != 1) {
            b[k - 1] += Sym::dot(k - 1, A.col(k), b);
            if (ks == 2) b[k] += Sym::dot(k - 1, A.col(k + 1), b);
            int kp = std::abs(kpvt[k - 1]);
            if (kp != k) std::swap(b[k - 1], b[kp - 1]);
        }
        k += ks;
    }
}

template <typename Sym, typename T, typename S>
void sisl(S A, int n, const int *kpvt, T *b) {
    // A negative order is an empty matrix, not a walk below the arrays.
    int k = n;
    while (k > 0) {
        if (kpvt[k - 1] >= 0) {
            if (k != 1) {
                int kp = kpvt[k - 1];
                if (kp != k) std::swap(b[k - 1], b[kp - 1]);
                axpy(k - 1, b[k - 1], A.col(k), b);
            }
            b[k - 1] = quot(b[k - 1], A(k, k));
            k--;
        } else {
            if (k != 2) {
                int kp = std::abs(kpvt[k - 1]);
                if (kp != k - 1) std::swap(b[k - 2], b[kp - 1]);
                axpy(k - 2, b[k - 1], A.col(k), b);
                axpy(k - 2, b[k - 2], A.col(k - 1), b);
            }
            block_solve<Sym>(A, k, b);
            k -= 2;
        }
    }
    forward<Sym>(A, n, kpvt, b);
}

template <typename Sym, typename T, typename S>
void sico(S A, int n, int *kpvt, typename real_of<T>::type *rcond, T *z) {
    using R = typename real_of<T>::type;
    for (int j = 1; j <= n; j++) {
        z[j - 1] = R(asum(j, A.col(j)));
        for (int i = 1; i <= j - 1; i++) z[i - 1] += mag(A(i, j));
    }
    R anorm = 0;
    for (int j = 0; j < n; j++) anorm = std::max(anorm, re(z[j]));
    int info;
    sifa<T, Sym>(A, n, kpvt, &info);
    // ek keeps its magnitude and takes the direction of x.
    auto turn = [](T &ek, T x) {
        if (mag(x) != 0) ek = mag(ek) * quot(x, T(mag(x)));
    };
    // U D w = e (grow = true chooses e and counts nothing), and U D v = y.
    auto backward = [&](bool grow, T &ek, R &ynorm) {
        int k = n;
        while (k > 0) {
            int ks = kpvt[k - 1] < 0 ? 2 : 1;
            int kp = std::abs(kpvt[k - 1]), kps = k + 1 - ks;
            if (grow || k != ks) {
                if (kp != kps) std::swap(z[kps - 1], z[kp - 1]);
                if (grow) {
                    turn(ek, z[k - 1]);
                    z[k - 1] += ek;
                }
                axpy(k - ks, z[k - 1], A.col(k), z);
                if (ks == 2) {
                    if (grow) {
                        turn(ek, z[k - 2]);
                        z[k - 2] += ek;
                    }
                    axpy(k - ks, z[k - 2], A.col(k - 1), z);
                }
            }
            if (ks == 1) {
                R s = shrink(n, z, z[k - 1], mag(A(k, k)));
                if (grow)
                    ek = s * ek;
                else
                    ynorm = s * ynorm;
                z[k - 1] = mag(A(k, k)) != 0 ? quot(z[k - 1], A(k, k)) : T(1);
            } else {
                block_solve<Sym>(A, k, z);
            }
            k -= ks;
        }
    };
    T ek = 1;
    R ynorm = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    backward(true, ek, ynorm);
    normalise(n, z);
    forward<Sym>(A, n, kpvt, z);
    normalise(n, z);
    ynorm = 1;
    backward(false, ek, ynorm);
    ynorm = normalise(n, z) * ynorm;
    forward<Sym>(A, n, kpvt, z);
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

// The determinant is real for a Hermitian matrix and complex for a complex
// symmetric one (D, the type of its diagonal); inert, the inertia, is only
// asked of real and Hermitian matrices.
template <typename Sym, typename T, typename S, typename D>
void sidi(S A, int n, const int *kpvt, D *det, int *inert, T *work, int job) {
    bool inverse = job % 10 != 0, determinant = (job % 100) / 10 != 0,
         inertia = inert && (job % 1000) / 100 != 0;
    if (determinant || inertia) {
        if (inertia) inert[0] = inert[1] = inert[2] = 0;
        if (determinant) det_start(det);
        D t = 0;
        for (int k = 1; k <= n; k++) {
            D d = Sym::diag(A(k, k));
            if (kpvt[k - 1] <= 0) {
                // t flags the second row of the block; the two factors
                // multiply to the determinant of the block.
                if (mag(t) == 0) {
                    t = Sym::pair(A(k, k + 1));
                    d = quot(d, t) * Sym::diag(A(k + 1, k + 1)) - t;
                } else {
                    d = t;
                    t = 0;
                }
            }
            if constexpr (std::is_same_v<D, typename real_of<T>::type>) {
                if (inertia) {
                    if (d > 0) inert[0]++;
                    if (d < 0) inert[1]++;
                    if (d == 0) inert[2]++;
                }
            }
            if (determinant && det[0] != D(0)) det_multiply(det, d);
        }
    }
    if (!inverse) return;
    int k = 1;
    while (k <= n) {
        int km1 = k - 1;
        // Column c from the inverse of the leading block of order k - 1; a
        // Hermitian diagonal stays real.
        auto column_update = [&](int c) {
            copy(km1, A.col(c), work);
            for (int j = 1; j <= km1; j++) {
                A(j, c) = Sym::dot(j, A.col(j), work);
                axpy(j - 1, work[j - 1], A.col(j), A.col(c));
            }
            A(c, c) += Sym::diag(Sym::dot(km1, work, A.col(c)));
        };
        int kstep;
        if (kpvt[k - 1] >= 0) {
            A(k, k) = quot(D(1), Sym::diag(A(k, k)));
            if (km1 >= 1) column_update(k);
            kstep = 1;
        } else {
            D t = Sym::pair(A(k, k + 1));
            D ak = quot(Sym::diag(A(k, k)), t), akp1 = quot(Sym::diag(A(k + 1, k + 1)), t);
            T akkp1 = quot(A(k, k + 1), t);
            D d = t * (ak * akp1 - D(1));
            A(k, k) = quot(akp1, d);
            A(k + 1, k + 1) = quot(ak, d);
            A(k, k + 1) = quot(-akkp1, d);
            if (km1 >= 1) {
                column_update(k + 1);
                A(k, k + 1) += Sym::dot(km1, A.col(k), A.col(k + 1));
                column_update(k);
            }
            kstep = 2;
        }
        int ks = std::abs(kpvt[k - 1]);
        if (ks != k) {
            swap(ks, A.col(ks), A.col(k));
            for (int j = k; j >= ks; j--) cross<Sym>(A(j, k), A(ks, j));
            if (kstep != 1) std::swap(A(ks, k + 1), A(k, k + 1));
        }
        k += kstep;
    }
}

template <typename T>
full_storage<T> full(T *a, const int *lda) {
    return {a, *lda};
}
template <typename T>
packed_storage<T> packed(T *ap) {
    return {ap};
}

}  // namespace
}  // namespace linpack

using linpack::full;
using linpack::packed;

extern "C" {

S_EXPORT void dsifa_(double *a, const int *lda, const int *n, int *kpvt, int *info) {
    linpack::sifa<double, linpack::hermitian>(full(a, lda), *n, kpvt, info);
}
S_EXPORT void ssifa_(float *a, const int *lda, const int *n, int *kpvt, int *info) {
    linpack::sifa<float, linpack::hermitian>(full(a, lda), *n, kpvt, info);
}
S_EXPORT void dsico_(double *a, const int *lda, const int *n, int *kpvt, double *rcond,
                     double *z) {
    linpack::sico<linpack::hermitian>(full(a, lda), *n, kpvt, rcond, z);
}
S_EXPORT void ssico_(float *a, const int *lda, const int *n, int *kpvt, float *rcond, float *z) {
    linpack::sico<linpack::hermitian>(full(a, lda), *n, kpvt, rcond, z);
}
S_EXPORT void dsisl_(double *a, const int *lda, const int *n, const int *kpvt, double *b) {
    linpack::sisl<linpack::hermitian>(full(a, lda), *n, kpvt, b);
}
S_EXPORT void ssisl_(float *a, const int *lda, const int *n, const int *kpvt, float *b) {
    linpack::sisl<linpack::hermitian>(full(a, lda), *n, kpvt, b);
}
S_EXPORT void dsidi_(double *a, const int *lda, const int *n, const int *kpvt, double *det,
                     int *inert, double *work, const int *job) {
    linpack::sidi<linpack::hermitian>(full(a, lda), *n, kpvt, det, inert, work, *job);
}
S_EXPORT void ssidi_(float *a, const int *lda, const int *n, const int *kpvt, float *det,
                     int *inert, float *work, const int *job) {
    linpack::sidi<linpack::hermitian>(full(a, lda), *n, kpvt, det, inert, work, *job);
}
S_EXPORT void dspfa_(double *ap, const int *n, int *kpvt, int *info) {
    linpack::sifa<double, linpack::hermitian>(packed(ap), *n, kpvt, info);
}
S_EXPORT void sspfa_(float *ap, const int *n, int *kpvt, int *info) {
    linpack::sifa<float, linpack::hermitian>(packed(ap), *n, kpvt, info);
}
S_EXPORT void dspco_(double *ap, const int *n, int *kpvt, double *rcond, double *z) {
    linpack::sico<linpack::hermitian>(packed(ap), *n, kpvt, rcond, z);
}
S_EXPORT void sspco_(float *ap, const int *n, int *kpvt, float *rcond, float *z) {
    linpack::sico<linpack::hermitian>(packed(ap), *n, kpvt, rcond, z);
}
S_EXPORT void dspsl_(double *ap, const int *n, const int *kpvt, double *b) {
    linpack::sisl<linpack::hermitian>(packed(ap), *n, kpvt, b);
}
S_EXPORT void sspsl_(float *ap, const int *n, const int *kpvt, float *b) {
    linpack::sisl<linpack::hermitian>(packed(ap), *n, kpvt, b);
}
S_EXPORT void dspdi_(double *ap, const int *n, const int *kpvt, double *det, int *inert,
                     double *work, const int *job) {
    linpack::sidi<linpack::hermitian>(packed(ap), *n, kpvt, det, inert, work, *job);
}
S_EXPORT void sspdi_(float *ap, const int *n, const int *kpvt, float *det, int *inert,
                     float *work, const int *job) {
    linpack::sidi<linpack::hermitian>(packed(ap), *n, kpvt, det, inert, work, *job);
}
S_EXPORT void zhifa_(blas_complex16 *a, const int *lda, const int *n, int *kpvt, int *info) {
    linpack::sifa<blas_complex16, linpack::hermitian>(full(a, lda), *n, kpvt, info);
}
S_EXPORT void zhico_(blas_complex16 *a, const int *lda, const int *n, int *kpvt, double *rcond,
                     blas_complex16 *z) {
    linpack::sico<linpack::hermitian>(full(a, lda), *n, kpvt, rcond, z);
}
S_EXPORT void zhisl_(blas_complex16 *a, const int *lda, const int *n, const int *kpvt,
                     blas_complex16 *b) {
    linpack::sisl<linpack::hermitian>(full(a, lda), *n, kpvt, b);
}
S_EXPORT void zhidi_(blas_complex16 *a, const int *lda, const int *n, const int *kpvt,
                     double *det, int *inert, blas_complex16 *work, const int *job) {
    linpack::sidi<linpack::hermitian>(full(a, lda), *n, kpvt, det, inert, work, *job);
}
S_EXPORT void zhpfa_(blas_complex16 *ap, const int *n, int *kpvt, int *info) {
    linpack::sifa<blas_complex16, linpack::hermitian>(packed(ap), *n, kpvt, info);
}
S_EXPORT void zhpco_(blas_complex16 *ap, const int *n, int *kpvt, double *rcond,
                     blas_complex16 *z) {
    linpack::sico<linpack::hermitian>(packed(ap), *n, kpvt, rcond, z);
}
S_EXPORT void zhpsl_(blas_complex16 *ap, const int *n, const int *kpvt, blas_complex16 *b) {
    linpack::sisl<linpack::hermitian>(packed(ap), *n, kpvt, b);
}
S_EXPORT void zhpdi_(blas_complex16 *ap, const int *n, const int *kpvt, double *det, int *inert,
                     blas_complex16 *work, const int *job) {
    linpack::sidi<linpack::hermitian>(packed(ap), *n, kpvt, det, inert, work, *job);
}
// Complex symmetric (A = A', not conjugated): the determinant is complex
// and there is no inertia.
S_EXPORT void zsifa_(blas_complex16 *a, const int *lda, const int *n, int *kpvt, int *info) {
    linpack::sifa<blas_complex16, linpack::symmetric>(full(a, lda), *n, kpvt, info);
}
S_EXPORT void zsico_(blas_complex16 *a, const int *lda, const int *n, int *kpvt, double *rcond,
                     blas_complex16 *z) {
    linpack::sico<linpack::symmetric>(full(a, lda), *n, kpvt, rcond, z);
}
S_EXPORT void zsisl_(blas_complex16 *a, const int *lda, const int *n, const int *kpvt,
                     blas_complex16 *b) {
    linpack::sisl<linpack::symmetric>(full(a, lda), *n, kpvt, b);
}
S_EXPORT void zsidi_(blas_complex16 *a, const int *lda, const int *n, const int *kpvt,
                     blas_complex16 *det, blas_complex16 *work, const int *job) {
    linpack::sidi<linpack::symmetric>(full(a, lda), *n, kpvt, det, nullptr, work, *job);
}
S_EXPORT void zspfa_(blas_complex16 *ap, const int *n, int *kpvt, int *info) {
    linpack::sifa<blas_complex16, linpack::symmetric>(packed(ap), *n, kpvt, info);
}
S_EXPORT void zspco_(blas_complex16 *ap, const int *n, int *kpvt, double *rcond,
                     blas_complex16 *z) {
    linpack::sico<linpack::symmetric>(packed(ap), *n, kpvt, rcond, z);
}
S_EXPORT void zspsl_(blas_complex16 *ap, const int *n, const int *kpvt, blas_complex16 *b) {
    linpack::sisl<linpack::symmetric>(packed(ap), *n, kpvt, b);
}
S_EXPORT void zspdi_(blas_complex16 *ap, const int *n, const int *kpvt, blas_complex16 *det,
                     blas_complex16 *work, const int *job) {
    linpack::sidi<linpack::symmetric>(packed(ap), *n, kpvt, det, nullptr, work, *job);
}
}
