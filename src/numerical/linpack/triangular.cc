// Triangular matrices: solves with T or its transpose (dtrsl_, strsl_),
// the condition estimate (dtrco_, strco_), and the determinant and inverse
// (dtrdi_, strdi_); the double complex ztrsl_, ztrco_ and ztrdi_ from the
// same templates, with |Re| + |Im| for sizes and T^H in place of T'.  Only
// the triangle that job names is read.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// Solves in place: b comes in as the right-hand side and leaves as x. A non-zero units digit of
// job means T is upper, a non-zero tens digit the transposed system: 0 is lower, 1 upper, 10 lower
// transposed, 11 upper transposed.
template <typename T>
void trsl(T *t, int ldt, int n, T *b, int job, int *info) {
    auto A = [&](int i, int j) -> T & { return at(t, ldt, i, j); };
    // The whole diagonal is tested before b is touched, so a zero at position k returns info = k
    // (1-based) with b unchanged.
    for (int k = 1; k <= n; k++)
        if (mag(A(k, k)) == 0) {
            *info = k;
            return;
        }
    *info = 0;
    if (n < 1) return;
    bool upper = job % 10 != 0, trans = (job % 100) / 10 != 0;
    if (!trans && !upper) {
        b[0] = quot(b[0], A(1, 1));
        for (int j = 2; j <= n; j++) {
            // b[j - 2] is final here; its multiple of column j - 1 leaves rows j to n, so b[j - 1]
            // is free of earlier unknowns when divided.
            axpy(n - j + 1, -b[j - 2], &A(j, j - 1), &b[j - 1]);
            b[j - 1] = quot(b[j - 1], A(j, j));
        }
    } else if (!trans) {
        b[n - 1] = quot(b[n - 1], A(n, n));
        for (int j = n - 1; j >= 1; j--) {
            axpy(j, -b[j], &A(1, j + 1), b);
            b[j - 1] = quot(b[j - 1], A(j, j));
        }
    } else if (!upper) {
        b[n - 1] = quot(b[n - 1], conj(A(n, n)));
        for (int j = n - 1; j >= 1; j--)
            b[j - 1] = quot(b[j - 1] - dot(n - j, &A(j + 1, j), &b[j]), conj(A(j, j)));
    } else {
        b[0] = quot(b[0], conj(A(1, 1)));
        for (int j = 2; j <= n; j++)
            b[j - 1] = quot(b[j - 1] - dot(j - 1, &A(1, j), b), conj(A(j, j)));
    }
}

// Estimates the reciprocal condition in the 1-norm without forming the inverse: a solve with T^H
// whose right-hand side is chosen on the way, then one with T. z is workspace and ends as the last
// solution, normalised.
template <typename T, typename R = typename real_of<T>::type>
void trco(T *t, int ldt, int n, R *rcond, T *z, int job) {
    auto A = [&](int i, int j) -> T & { return at(t, ldt, i, j); };
    if (n < 1) {
        *rcond = 0;
        return;
    }
    bool lower = job == 0;
    R tnorm = 0;
    for (int j = 1; j <= n; j++) {
        // The stored part of column j: for n = 4 and j = 3, two entries from row 3 when lower,
        // three from row 1 when upper.
        int l = lower ? n + 1 - j : j, i1 = lower ? j : 1;
        tnorm = std::max(tnorm, R(asum(l, &A(i1, j))));
    }
    // T' y = e, with the signs (directions) of e chosen to make y grow.
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    for (int kk = 1; kk <= n; kk++) {
        int k = lower ? n + 1 - kk : kk;
        R pivot = mag(A(k, k));
        next_ek(n, z, k, ek, pivot);
        T &zk = z[k - 1];
        // z[k - 1] already holds the terms of the unknowns solved so far, so these are the
        // numerators for e_k = ek and e_k = -ek.
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        if (pivot != 0) {
            wk = quot(wk, conj(A(k, k)));
            wkm = quot(wkm, conj(A(k, k)));
        } else {
            wk = 1;
            wkm = 1;
        }
        if (kk != n) {
            int j1 = lower ? 1 : k + 1, j2 = lower ? k - 1 : n;
            // z is updated for wk while s and sm total the sizes either choice would give. With ek
            // = 1, zk = 0.5, a pivot of 2 and one later entry 1 over z = 0, wk = 0.25 gives s =
            // 0.75 and wkm = -0.75 gives sm = 2.25; the correction w = -1 then turns 0.25 into
            // -0.75.
            for (int j = j1; j <= j2; j++) {
                sm += mag(z[j - 1] + wkm * conj(A(k, j)));
                z[j - 1] += wk * conj(A(k, j));
                s += mag(z[j - 1]);
            }
            if (!(s >= sm)) {
                T w = wkm - wk;
                wk = wkm;
                for (int j = j1; j <= j2; j++) z[j - 1] += w * conj(A(k, j));
            }
        }
        zk = wk;
    }
    normalise(n, z);
    // T z = y.
    R ynorm = 1;
    for (int kk = 1; kk <= n; kk++) {
        int k = lower ? kk : n + 1 - kk;
        T &zk = z[k - 1];
        R pivot = mag(A(k, k));
        // ynorm gathers the factor of each rescaling of z, so the final ratio still reflects them.
        // A zero pivot sets the unknown to 1 instead of dividing.
        ynorm = shrink(n, z, zk, pivot) * ynorm;
        zk = pivot != 0 ? quot(zk, A(k, k)) : T(1);
        if (kk < n) {
            if (lower)
                axpy(n - kk, -zk, &A(k + 1, k), &z[k]);
            else
                axpy(n - kk, -zk, &A(1, k), z);
        }
    }
    ynorm = normalise(n, z) * ynorm;
    *rcond = tnorm != 0 ? ynorm / tnorm : 0;
}

// job is read by digits: hundreds for the determinant, tens for the inverse, units non-zero for
// upper. The determinant comes first because the inverse overwrites the diagonal; info is written
// only when the inverse is asked for.
template <typename T>
void trdi(T *t, int ldt, int n, T *det, int job, int *info) {
    auto A = [&](int i, int j) -> T & { return at(t, ldt, i, j); };
    if (job / 100 != 0) {
        det_start(det);
        for (int i = 1; i <= n; i++)
            if (!det_multiply(det, A(i, i))) break;
    }
    if ((job / 10) % 10 == 0) return;
    if (job % 10 != 0) {
        for (int k = 1; k <= n; k++) {
            *info = k;
            if (mag(A(k, k)) == 0) return;
            A(k, k) = quot(T(1), A(k, k));
            scal(k - 1, -A(k, k), &A(1, k));
            for (int j = k + 1; j <= n; j++) {
                // A(k, j) is saved and cleared because the axpy covers row k too and writes its
                // new value there. For rows (2 1) and (0 4), k = 1 makes A(1, 2) 0.5, and k = 2
                // scales it by -0.25 to -0.125.
                T temp = A(k, j);
                A(k, j) = 0;
                axpy(k, temp, &A(1, k), &A(1, j));
            }
        }
    } else {
        for (int k = n; k >= 1; k--) {
            *info = k;
            if (mag(A(k, k)) == 0) return;
            A(k, k) = quot(T(1), A(k, k));
            if (k < n) scal(n - k, -A(k, k), &A(k + 1, k));
            for (int j = 1; j <= k - 1; j++) {
                T temp = A(k, j);
                A(k, j) = 0;
                axpy(n - k + 1, temp, &A(k, k), &A(k, j));
            }
        }
    }
    *info = 0;
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dtrsl_(double *t, const int *ldt, const int *n, double *b, const int *job,
                     int *info) {
    linpack::trsl(t, *ldt, *n, b, *job, info);
}
S_EXPORT void strsl_(float *t, const int *ldt, const int *n, float *b, const int *job,
                     int *info) {
    linpack::trsl(t, *ldt, *n, b, *job, info);
}
S_EXPORT void dtrco_(double *t, const int *ldt, const int *n, double *rcond, double *z,
                     const int *job) {
    linpack::trco(t, *ldt, *n, rcond, z, *job);
}
S_EXPORT void strco_(float *t, const int *ldt, const int *n, float *rcond, float *z,
                     const int *job) {
    linpack::trco(t, *ldt, *n, rcond, z, *job);
}
S_EXPORT void dtrdi_(double *t, const int *ldt, const int *n, double *det, const int *job,
                     int *info) {
    linpack::trdi(t, *ldt, *n, det, *job, info);
}
S_EXPORT void strdi_(float *t, const int *ldt, const int *n, float *det, const int *job,
                     int *info) {
    linpack::trdi(t, *ldt, *n, det, *job, info);
}
S_EXPORT void ztrsl_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *b, const int *job, int *info) {
    linpack::trsl(t, *ldt, *n, b, *job, info);
}
S_EXPORT void ztrco_(std::complex<double> *t, const int *ldt, const int *n, double *rcond,
                     std::complex<double> *z, const int *job) {
    linpack::trco(t, *ldt, *n, rcond, z, *job);
}
S_EXPORT void ztrdi_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *det, const int *job, int *info) {
    linpack::trdi(t, *ldt, *n, det, *job, info);
}
}
