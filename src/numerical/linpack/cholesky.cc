// The pivoted Cholesky decomposition of a positive semidefinite matrix
// (dchdc_, schdc_, and zchdc_ for a Hermitian one), and the upkeep of a
// triangular factor without refactoring: a row added (dchud_, schud_), a
// row removed (dchdd_, schdd_), and a circular shift of columns k..l
// (dchex_, schex_), with the double complex twins zchud_, zchdd_ and zchex_
// (real cosines, complex sines).  Only the upper triangle is read or
// written.  chdc eliminates by outer products as it pivots, so it does not
// share the column kernel of cholesky.h: their sums run in other orders.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

constexpr int SHORT_UPDATE = 100;  // the largest trailing triangle updated in one call

template <typename T>
void chdc(T *a, int lda, int p, T *work, int *jpvt, int job, int *info) {
    auto A = [&](int i, int j) -> T & { return at(a, lda, i, j); };
    // Rows and columns m < n exchanged within the upper triangle; elements
    // that cross the diagonal of a Hermitian matrix are conjugated.
    auto interchange = [&](int m, int n) {
        swap(m - 1, &A(1, n), &A(1, m));
        std::swap(A(n, n), A(m, m));
        A(m, n) = conj(A(m, n));
        for (int j = m + 1; j <= p; j++)
            if (j < n) {
                T t = conj(A(m, j));
                A(m, j) = conj(A(j, n));
                A(j, n) = t;
            } else if (j > n) {
                std::swap(A(n, j), A(m, j));
            }
    };
    int pl = 1, pu = 0;
    *info = p;
    if (job != 0) {
        for (int k = 1; k <= p; k++) {
            bool initial = jpvt[k - 1] > 0, final = jpvt[k - 1] < 0;
            jpvt[k - 1] = final ? -k : k;
            if (!initial) continue;
            if (k != pl) {
                interchange(pl, k);
                jpvt[k - 1] = jpvt[pl - 1];
                jpvt[pl - 1] = k;
            }
            pl++;
        }
        pu = p;
        for (int k = p; k >= pl; k--) {
            if (jpvt[k - 1] >= 0) continue;
            jpvt[k - 1] = -jpvt[k - 1];
            if (k != pu) {
                interchange(k, pu);
                std::swap(jpvt[k - 1], jpvt[pu - 1]);
            }
            pu--;
        }
    }
    // Pivots are the real parts of the diagonal.
    for (int k = 1; k <= p; k++) {
        auto maxdia = re(A(k, k));
        int maxl = k;
        if (k >= pl && k < pu)
            for (int l = k + 1; l <= pu; l++)
                if (!(re(A(l, l)) <= maxdia)) {
                    maxdia = re(A(l, l));
                    maxl = l;
                }
        if (!(maxdia > 0)) {
            *info = k - 1;
            return;
        }
        if (k != maxl) {
            interchange(k, maxl);
            A(k, k) = maxdia;
            std::swap(jpvt[k - 1], jpvt[maxl - 1]);
        }
        work[k - 1] = std::sqrt(re(A(k, k)));
        A(k, k) = work[k - 1];
        if constexpr (std::is_same_v<T, double>) {
            // The column updates below, A(k+1..j, j) -= A(k, j) work(k+1..j),
            // are together the rank-one update of the trailing triangle by
            // work(k+1..p): one level-2 call in place of p - k short ones.
            // Larger triangles the vendor library spreads over its threads,
            // which costs far more than it saves.
            if (p - k <= SHORT_UPDATE) {
                for (int j = k + 1; j <= p; j++) {
                    A(k, j) = quot(A(k, j), work[k - 1]);
                    work[j - 1] = A(k, j);
                }
                if (k < p) {
                    int m = p - k;
                    double minus_one = -1;
                    dsyr_("U", &m, &minus_one, &work[k], &one, &A(k + 1, k + 1), &lda, 1);
                }
                continue;
            }
        }
        for (int j = k + 1; j <= p; j++) {
            A(k, j) = quot(A(k, j), work[k - 1]);
            work[j - 1] = conj(A(k, j));
            axpy(j - k, -A(k, j), &work[k], &A(k + 1, j));
        }
    }
}

// The plane rotation (c, s) applied to the pair (u, v): u c + s v and
// c v - conj(s) u.
template <typename T, typename R>
inline void rotate(R c, T s, T &u, T &v) {
    T t = c * u + s * v;
    v = c * v - conj(s) * u;
    u = t;
}

template <typename T, typename R = typename real_of<T>::type>
void chud(T *r, int ldr, int p, const T *x, T *z, int ldz, int nz, const T *y, R *rho, R *c,
          T *s) {
    auto Rm = [&](int i, int j) -> T & { return at(r, ldr, i, j); };
    auto Z = [&](int i, int j) -> T & { return at(z, ldz, i, j); };
    for (int j = 1; j <= p; j++) {
        T xj = x[j - 1];
        for (int i = 1; i <= j - 1; i++) rotate(c[i - 1], s[i - 1], Rm(i, j), xj);
        rotg(&Rm(j, j), &xj, &c[j - 1], &s[j - 1]);
    }
    for (int j = 1; j <= nz; j++) {
        T zeta = y[j - 1];
        for (int i = 1; i <= p; i++) rotate(c[i - 1], s[i - 1], Z(i, j), zeta);
        R azeta = modulus(zeta);
        if (azeta == 0 || rho[j - 1] < 0) continue;
        R scale = azeta + rho[j - 1];
        R as = azeta / scale, rs = rho[j - 1] / scale;
        rho[j - 1] = scale * std::sqrt(as * as + rs * rs);
    }
}

template <typename T, typename R = typename real_of<T>::type>
void chdd(T *r, int ldr, int p, const T *x, T *z, int ldz, int nz, const T *y, R *rho, R *c,
          T *s, int *info) {
    auto Rm = [&](int i, int j) -> T & { return at(r, ldr, i, j); };
    auto Z = [&](int i, int j) -> T & { return at(z, ldz, i, j); };
    *info = 0;
    // R' a = x (R^H a = x for complex elements), into s.
    if (p >= 1) s[0] = quot(conj(x[0]), conj(Rm(1, 1)));
    for (int j = 2; j <= p; j++)
        s[j - 1] = quot(conj(x[j - 1]) - dot(j - 1, &Rm(1, j), s), conj(Rm(j, j)));
    R norm = nrm2(p, s);
    if (!(norm < 1)) {
        *info = -1;
        return;
    }
    R alpha = std::sqrt(1 - norm * norm);
    for (int i = p; i >= 1; i--) {
        R scale = alpha + modulus(s[i - 1]);
        R a = alpha / scale;
        T b = s[i - 1] / scale;
        norm = std::sqrt(a * a + re(conj(b) * b));
        c[i - 1] = a / norm;
        s[i - 1] = conj(b) / norm;
        alpha = scale * norm;
    }
    for (int j = 1; j <= p; j++) {
        T xx = 0;
        for (int i = j; i >= 1; i--) {
            T t = c[i - 1] * xx + s[i - 1] * Rm(i, j);
            Rm(i, j) = c[i - 1] * Rm(i, j) - conj(s[i - 1]) * xx;
            xx = t;
        }
    }
    for (int j = 1; j <= nz; j++) {
        T zeta = y[j - 1];
        for (int i = 1; i <= p; i++) {
            Z(i, j) = (Z(i, j) - conj(s[i - 1]) * zeta) / c[i - 1];
            zeta = c[i - 1] * zeta - s[i - 1] * Z(i, j);
        }
        R azeta = modulus(zeta);
        if (azeta <= rho[j - 1]) {
            R q = azeta / rho[j - 1];
            rho[j - 1] = rho[j - 1] * std::sqrt(1 - q * q);
        } else {
            *info = 1;
            rho[j - 1] = -1;
        }
    }
}

template <typename T, typename R = typename real_of<T>::type>
void chex(T *r, int ldr, int p, int k, int l, T *z, int ldz, int nz, R *c, T *s, int job) {
    // Columns outside 1..p, or no shift at all: nothing to do.
    if (k < 1 || l > p || l <= k) return;
    auto Rm = [&](int i, int j) -> T & { return at(r, ldr, i, j); };
    auto Z = [&](int i, int j) -> T & { return at(z, ldz, i, j); };
    int lmk = l - k;
    if (job != 2) {
        // Right circular shift: column l to position k.
        for (int i = 1; i <= l; i++) s[i - 1] = Rm(l - i + 1, l);
        for (int j = l - 1; j >= k; j--) {
            for (int i = 1; i <= j; i++) Rm(i, j + 1) = Rm(i, j);
            Rm(j + 1, j + 1) = 0;
        }
        for (int i = 1; i <= k - 1; i++) Rm(i, k) = s[l - i];
        T t = s[0];
        for (int i = 1; i <= lmk; i++) {
            rotg(&s[i], &t, &c[i - 1], &s[i - 1]);
            t = s[i];
        }
        Rm(k, k) = t;
        for (int j = k + 1; j <= p; j++)
            for (int ii = std::max(1, l - j + 1); ii <= lmk; ii++) {
                int i = l - ii;
                rotate(c[ii - 1], s[ii - 1], Rm(i, j), Rm(i + 1, j));
            }
        for (int j = 1; j <= nz; j++)
            for (int ii = 1; ii <= lmk; ii++) {
                int i = l - ii;
                rotate(c[ii - 1], s[ii - 1], Z(i, j), Z(i + 1, j));
            }
        return;
    }
    // Left circular shift: column k to position l.
    for (int i = 1; i <= k; i++) s[lmk + i - 1] = Rm(i, k);
    for (int j = k; j <= l - 1; j++) {
        for (int i = 1; i <= j; i++) Rm(i, j) = Rm(i, j + 1);
        s[j - k] = Rm(j + 1, j + 1);
    }
    for (int i = 1; i <= k; i++) Rm(i, l) = s[lmk + i - 1];
    for (int i = k + 1; i <= l; i++) Rm(i, l) = 0;
    for (int j = k; j <= p; j++) {
        if (j > k)
            for (int i = k; i <= std::min(j - 1, l - 1); i++) {
                int ii = i - k + 1;
                rotate(c[ii - 1], s[ii - 1], Rm(i, j), Rm(i + 1, j));
            }
        if (j < l) {
            int jj = j - k + 1;
            T t = s[jj - 1];
            rotg(&Rm(j, j), &t, &c[jj - 1], &s[jj - 1]);
        }
    }
    for (int j = 1; j <= nz; j++)
        for (int i = k; i <= l - 1; i++) {
            int ii = i - k + 1;
            rotate(c[ii - 1], s[ii - 1], Z(i, j), Z(i + 1, j));
        }
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dchdc_(double *a, const int *lda, const int *p, double *work, int *jpvt,
                     const int *job, int *info) {
    linpack::chdc(a, *lda, *p, work, jpvt, *job, info);
}
S_EXPORT void schdc_(float *a, const int *lda, const int *p, float *work, int *jpvt,
                     const int *job, int *info) {
    linpack::chdc(a, *lda, *p, work, jpvt, *job, info);
}
S_EXPORT void zchdc_(blas_complex16 *a, const int *lda, const int *p, blas_complex16 *work,
                     int *jpvt, const int *job, int *info) {
    linpack::chdc(a, *lda, *p, work, jpvt, *job, info);
}
S_EXPORT void dchud_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s) {
    linpack::chud(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s);
}
S_EXPORT void schud_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s) {
    linpack::chud(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s);
}
S_EXPORT void dchdd_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s, int *info) {
    linpack::chdd(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s, info);
}
S_EXPORT void schdd_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s, int *info) {
    linpack::chdd(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s, info);
}
S_EXPORT void dchex_(double *r, const int *ldr, const int *p, const int *k, const int *l,
                     double *z, const int *ldz, const int *nz, double *c, double *s,
                     const int *job) {
    linpack::chex(r, *ldr, *p, *k, *l, z, *ldz, *nz, c, s, *job);
}
S_EXPORT void schex_(float *r, const int *ldr, const int *p, const int *k, const int *l,
                     float *z, const int *ldz, const int *nz, float *c, float *s,
                     const int *job) {
    linpack::chex(r, *ldr, *p, *k, *l, z, *ldz, *nz, c, s, *job);
}
S_EXPORT void zchud_(blas_complex16 *r, const int *ldr, const int *p, const blas_complex16 *x,
                     blas_complex16 *z, const int *ldz, const int *nz, const blas_complex16 *y,
                     double *rho, double *c, blas_complex16 *s) {
    linpack::chud(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s);
}
S_EXPORT void zchdd_(blas_complex16 *r, const int *ldr, const int *p, const blas_complex16 *x,
                     blas_complex16 *z, const int *ldz, const int *nz, const blas_complex16 *y,
                     double *rho, double *c, blas_complex16 *s, int *info) {
    linpack::chdd(r, *ldr, *p, x, z, *ldz, *nz, y, rho, c, s, info);
}
S_EXPORT void zchex_(blas_complex16 *r, const int *ldr, const int *p, const int *k, const int *l,
                     blas_complex16 *z, const int *ldz, const int *nz, double *c,
                     blas_complex16 *s, const int *job) {
    linpack::chex(r, *ldr, *p, *k, *l, z, *ldz, *nz, c, s, *job);
}
}
