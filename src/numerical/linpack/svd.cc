// The singular value decomposition of a real n by p matrix (dsvdc_,
// ssvdc_, ssvdcs_) and of a double complex one (zsvdc_, zsvdcs_):
// Householder reduction to upper bidiagonal form, then implicitly shifted
// QR sweeps with plane rotations.  ssvdcs_ also treats a column whose norm
// falls below eps * (1 + |s(1)|) as exactly zero; dsvdc_relative and
// zsvdcs_ judge negligible elements relative to their neighbours.  A
// complex bidiagonal matrix is made real by unit factors moved into U and
// V before the sweeps, which then run on real values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "numerical/linpack/interrupts.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// b / |b| times |a|: the sign (or the phase) of b on the size of a.
inline double with_sign(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }
inline float with_sign(float a, float b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }
inline complex16 with_sign(complex16 a, complex16 b) { return std::abs(a) * (b / std::abs(b)); }

// Scales s(i) and e(i), i <= m, to their moduli by unit factors moved into
// the columns of U and V, so that U^H x V stays the bidiagonal matrix.
template <typename T, typename UCol, typename VCol>
void make_real(int m, int n, int p, T *s, T *e, bool wantu, bool wantv, UCol ucol, VCol vcol) {
    for (int i = 1; i <= m; i++) {
        if (mag(s[i - 1]) != 0) {
            double t = std::abs(s[i - 1]);
            T r = s[i - 1] / t;
            s[i - 1] = t;
            if (i < m) e[i - 1] = quot(e[i - 1], r);
            if (wantu) scal(n, r, ucol(i));
        }
        if (i == m) break;
        if (mag(e[i - 1]) != 0) {
            double t = std::abs(e[i - 1]);
            T r = quot(T(t), e[i - 1]);
            e[i - 1] = t;
            s[i] = s[i] * r;
            if (wantv) scal(p, r, vcol(i + 1));
        }
    }
}

// An element is negligible when adding its size to that of its neighbours
// leaves theirs unchanged; with eps > 0, when it is below eps times theirs
// (or zero), or with at_most when it is at most that.
template <typename T>
void svdc(T *x, int ldx, int n, int p, T *s, T *e, T *u, int ldu, T *v, int ldv, T *work,
          int job, int *info, bool threshold, typename real_of<T>::type relative,
          bool at_most = false) {
    using R = typename real_of<T>::type;
    *info = 0;
    if (n < 1 || p < 1) return;
    auto X = [&](int i, int j) -> T & { return at(x, ldx, i, j); };
    auto U = [&](int i, int j) -> T & { return at(u, ldu, i, j); };
    auto V = [&](int i, int j) -> T & { return at(v, ldv, i, j); };
    const int maxit = 30;
    int a = (job % 100) / 10;
    bool wantu = a != 0, wantv = job % 10 != 0;
    int ncu = a >= 2 ? std::min(n, p) : n;
    // The relative machine epsilon of single precision (rounding).
    const R eps = threshold ? R(std::numeric_limits<float>::epsilon() / 2) : R(0);
    // Whether v is negligible beside elements of size `test`.
    auto negligible = [relative, at_most](T v, R test) {
        R size = modulus(v);
        if (!(relative > 0)) return test + size == test;
        return at_most ? size <= relative * test : v == T(0) || size < relative * test;
    };

    int nct = std::min(n - 1, p), nrt = std::max(0, std::min(p - 2, n));
    int lu = std::max(nct, nrt);
    // Each step of the reduction, of U and of V is O(n p) work, each QR
    // sweep O(m (n + p)): the interrupt is tested once per step, and within
    // a sweep every 256 rotations.
    for (int l = 1; l <= lu; l++) {
        linpack_check_interrupt();
        if (l <= nct) {
            s[l - 1] = nrm2(n - l + 1, &X(l, l));
            if (threshold && re(s[l - 1]) < eps * (1 + modulus(s[0]))) s[l - 1] = 0;
            if (mag(s[l - 1]) != 0) {
                if (mag(X(l, l)) != 0) s[l - 1] = with_sign(s[l - 1], X(l, l));
                scal(n - l + 1, quot(T(1), s[l - 1]), &X(l, l));
                X(l, l) = T(1) + X(l, l);
            }
            s[l - 1] = -s[l - 1];
        }
        for (int j = l + 1; j <= p; j++) {
            if (l <= nct && mag(s[l - 1]) != 0) {
                T t = -quot(dot(n - l + 1, &X(l, l), &X(l, j)), X(l, l));
                axpy(n - l + 1, t, &X(l, l), &X(l, j));
            }
            e[j - 1] = conj(X(l, j));
        }
        if (wantu && l <= nct)
            for (int i = l; i <= n; i++) U(i, l) = X(i, l);
        if (l > nrt) continue;
        e[l - 1] = nrm2(p - l, &e[l]);
        if (mag(e[l - 1]) != 0) {
            if (mag(e[l]) != 0) e[l - 1] = with_sign(e[l - 1], e[l]);
            scal(p - l, quot(T(1), e[l - 1]), &e[l]);
            e[l] = T(1) + e[l];
        }
        e[l - 1] = -conj(e[l - 1]);
        if (l + 1 <= n && mag(e[l - 1]) != 0) {
            for (int i = l + 1; i <= n; i++) work[i - 1] = 0;
            for (int j = l + 1; j <= p; j++) axpy(n - l, e[j - 1], &X(l + 1, j), &work[l]);
            for (int j = l + 1; j <= p; j++)
                axpy(n - l, conj(quot(-e[j - 1], e[l])), &work[l], &X(l + 1, j));
        }
        if (wantv)
            for (int i = l + 1; i <= p; i++) V(i, l) = e[i - 1];
    }

    // The bidiagonal matrix of order m.
    int m = std::min(p, n + 1);
    if (nct < p) s[nct] = X(nct + 1, nct + 1);
    if (n < m) s[m - 1] = 0;
    if (nrt + 1 < m) e[nrt] = X(nrt + 1, m);
    e[m - 1] = 0;

    if (wantu) {
        for (int j = nct + 1; j <= ncu; j++) {
            for (int i = 1; i <= n; i++) U(i, j) = 0;
            U(j, j) = 1;
        }
        for (int l = nct; l >= 1; l--) {
            linpack_check_interrupt();
            if (mag(s[l - 1]) != 0) {
                for (int j = l + 1; j <= ncu; j++) {
                    T t = -quot(dot(n - l + 1, &U(l, l), &U(l, j)), U(l, l));
                    axpy(n - l + 1, t, &U(l, l), &U(l, j));
                }
                scal(n - l + 1, T(-1), &U(l, l));
                U(l, l) = T(1) + U(l, l);
                for (int i = 1; i <= l - 1; i++) U(i, l) = 0;
            } else {
                for (int i = 1; i <= n; i++) U(i, l) = 0;
                U(l, l) = 1;
            }
        }
    }
    if (wantv)
        for (int l = p; l >= 1; l--) {
            linpack_check_interrupt();
            if (l <= nrt && mag(e[l - 1]) != 0)
                for (int j = l + 1; j <= p; j++) {
                    T t = -quot(dot(p - l, &V(l + 1, l), &V(l + 1, j)), V(l + 1, l));
                    axpy(p - l, t, &V(l + 1, l), &V(l + 1, j));
                }
            for (int i = 1; i <= p; i++) V(i, l) = 0;
            V(l, l) = 1;
        }

    if constexpr (!std::is_same_v<T, R>)
        make_real(m, n, p, s, e, wantu, wantv, [&](int j) { return &U(1, j); },
                  [&](int j) { return &V(1, j); });

    int mm = m, iter = 0;
    R cs, sn, f, g;
    while (m > 0) {
        linpack_check_interrupt();
        if (iter >= maxit) {
            *info = m;
            return;
        }
        int l;
        for (l = m - 1; l >= 1; l--) {
            R test = modulus(s[l - 1]) + modulus(s[l]);
            if (negligible(e[l - 1], test)) {
                e[l - 1] = 0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            int ls;
            for (ls = m; ls >= l + 1; ls--) {
                R test = 0;
                if (ls != m) test += modulus(e[ls - 1]);
                if (ls != l + 1) test += modulus(e[ls - 2]);
                if (negligible(s[ls - 1], test)) {
                    s[ls - 1] = 0;
                    break;
                }
            }
            if (ls == l) {
                kase = 3;
            } else if (ls == m) {
                kase = 1;
            } else {
                kase = 2;
                l = ls;
            }
        }
        l = l + 1;
        switch (kase) {
        case 1: {  // deflate a negligible s(m)
            f = re(e[m - 2]);
            e[m - 2] = 0;
            for (int k = m - 1; k >= l; k--) {
                R t1 = re(s[k - 1]);
                rotg(&t1, &f, &cs, &sn);
                s[k - 1] = t1;
                if (k != l) {
                    f = -sn * re(e[k - 2]);
                    e[k - 2] = cs * e[k - 2];
                }
                if (wantv) rot(p, &V(1, k), &V(1, m), cs, sn);
            }
            break;
        }
        case 2: {  // split at a negligible s(l - 1)
            f = re(e[l - 2]);
            e[l - 2] = 0;
            for (int k = l; k <= m; k++) {
                R t1 = re(s[k - 1]);
                rotg(&t1, &f, &cs, &sn);
                s[k - 1] = t1;
                f = -sn * re(e[k - 1]);
                e[k - 1] = cs * e[k - 1];
                if (wantu) rot(n, &U(1, k), &U(1, l - 1), cs, sn);
            }
            break;
        }
        case 3: {  // one QR step
            R scale = std::max({modulus(s[m - 1]), modulus(s[m - 2]), modulus(e[m - 2]),
                                modulus(s[l - 1]), modulus(e[l - 1])});
            R sm = re(s[m - 1]) / scale, smm1 = re(s[m - 2]) / scale, emm1 = re(e[m - 2]) / scale;
            R sl = re(s[l - 1]) / scale, el = re(e[l - 1]) / scale;
            R b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2;
            R c = (sm * emm1) * (sm * emm1);
            R shift = 0;
            if (b != 0 || c != 0) {
                shift = std::sqrt(b * b + c);
                if (b < 0) shift = -shift;
                shift = c / (b + shift);
            }
            f = (sl + sm) * (sl - sm) + shift;
            g = sl * el;
            for (int k = l; k <= m - 1; k++) {
                if (((k - l) & 255) == 255) linpack_check_interrupt();  // a sweep of a large matrix
                rotg(&f, &g, &cs, &sn);
                if (k != l) e[k - 2] = f;
                f = cs * re(s[k - 1]) + sn * re(e[k - 1]);
                e[k - 1] = cs * e[k - 1] - sn * s[k - 1];
                g = sn * re(s[k]);
                s[k] = cs * s[k];
                if (wantv) rot(p, &V(1, k), &V(1, k + 1), cs, sn);
                rotg(&f, &g, &cs, &sn);
                s[k - 1] = f;
                f = cs * re(e[k - 1]) + sn * re(s[k]);
                s[k] = -sn * e[k - 1] + cs * s[k];
                g = sn * re(e[k]);
                e[k] = cs * e[k];
                if (wantu && k < n) rot(n, &U(1, k), &U(1, k + 1), cs, sn);
            }
            e[m - 2] = f;
            iter++;
            break;
        }
        default: {  // s(l) has converged: make it positive, put it in order
            if (re(s[l - 1]) < 0) {
                s[l - 1] = -s[l - 1];
                if (wantv) scal(p, T(-1), &V(1, l));
            }
            while (l != mm && !(re(s[l - 1]) >= re(s[l]))) {
                std::swap(s[l - 1], s[l]);
                if (wantv && l < p) swap(p, &V(1, l), &V(1, l + 1));
                if (wantu && l < n) swap(n, &U(1, l), &U(1, l + 1));
                l++;
            }
            iter = 0;
            m--;
        }
        }
    }
}

}  // namespace

void dsvdc_relative(double *x, int ldx, int n, int p, double *s, double *e, double *u, int ldu,
                    double *v, int ldv, double *work, int job, int *info, double eps) {
    svdc(x, ldx, n, p, s, e, u, ldu, v, ldv, work, job, info, false, eps);
}

}  // namespace linpack

extern "C" {

S_EXPORT void dsvdc_(double *x, const int *ldx, const int *n, const int *p, double *s,
                     double *e, double *u, const int *ldu, double *v, const int *ldv,
                     double *work, const int *job, int *info) {
    linpack::svdc(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info, false, 0.0);
}
S_EXPORT void ssvdc_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                     float *u, const int *ldu, float *v, const int *ldv, float *work,
                     const int *job, int *info) {
    linpack::svdc(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info, false, 0.0f);
}
S_EXPORT void ssvdcs_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                      float *u, const int *ldu, float *v, const int *ldv, float *work,
                      const int *job, int *info) {
    linpack::svdc(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info, true, 0.0f);
}
S_EXPORT void zsvdc_(blas_complex16 *x, const int *ldx, const int *n, const int *p,
                     blas_complex16 *s, blas_complex16 *e, blas_complex16 *u, const int *ldu,
                     blas_complex16 *v, const int *ldv, blas_complex16 *work, const int *job,
                     int *info) {
    linpack::svdc(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info, false, 0.0);
}
S_EXPORT void zsvdcs_(blas_complex16 *x, const int *ldx, const int *n, const int *p,
                      blas_complex16 *s, blas_complex16 *e, blas_complex16 *u, const int *ldu,
                      blas_complex16 *v, const int *ldv, blas_complex16 *work, const int *job,
                      int *info) {
    linpack::svdc(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info, false,
                  std::numeric_limits<double>::epsilon(), true);
}
}
