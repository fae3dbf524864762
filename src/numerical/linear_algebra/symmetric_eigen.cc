// The real symmetric eigenproblem: Householder tridiagonalisation (tred1_,
// tred2_), the implicit QL iteration (tql1_, tql2_), the rational QL variant
// on squared couplings (tqlrat_) and the driver rs_.
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/eigen_kernels.h"
#include "numerical/linear_algebra/interrupts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/linear_algebra/scalars.h"

namespace {

inline double sign_of(double x, double y) { return y >= 0.0 ? std::fabs(x) : -std::fabs(x); }

// Inserts p into the ascending d(1..l-1) (1-based), giving d(1..l).
void insert_ordered(double *d, int l, double p) {
    int i = l;
    for (; i >= 2; --i) {
        if (p >= d[i - 2]) break;
        d[i - 1] = d[i - 2];
    }
    d[i - 1] = p;
}

// The shared implicit QL iteration; z is null for values only.  Returns the
// 1-based index of an eigenvalue that did not converge, or 0.
int ql_iterate(int nm, int n, double *d, double *e, double *z) {
    if (n < 1) return 0;
    if (n == 1) return 0;
    for (int i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0.0;
    double f = 0.0, tst1 = 0.0;
    const double one = 1.0;
    // A sweep's rotations of z wait for its end, to be applied as one run.
    std::vector<double> cs(z ? 2 * static_cast<size_t>(n) : 0);
    for (int l = 0; l < n; ++l) {
        linear_algebra_check_interrupt();
        int j = 0;
        double h = std::fabs(d[l]) + std::fabs(e[l]);
        if (tst1 < h) tst1 = h;
        int m = l;
        for (; m < n; ++m)
            if (tst1 + std::fabs(e[m]) == tst1) break;
        if (m == n) m = n - 1;  // unreachable for finite input: e(n) = 0
        if (m != l) {
            do {
                if (j == 30) return l + 1;
                ++j;
                int l1 = l + 1;
                double g = d[l];
                double p = (d[l1] - g) / (2.0 * e[l]);
                double r = pythag(p, one);
                d[l] = e[l] / (p + sign_of(r, p));
                d[l1] = e[l] * (p + sign_of(r, p));
                double dl1 = d[l1];
                h = g - d[l];
                for (int i = l1 + 1; i < n; ++i) d[i] -= h;
                f += h;
                p = d[m];
                double c = 1.0, c2 = c, c3 = c, el1 = e[l1], s = 0.0, s2 = 0.0;
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = pythag(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    if (z) {
                        cs[i - l] = c;
                        cs[n + i - l] = s;
                    }
                }
                if (z) eigen_kernels::rotate_run(z + static_cast<long>(l) * nm, nm, n, cs.data(), cs.data() + n, m - l);
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (!(tst1 + std::fabs(e[l]) <= tst1));  // NaN iterates to the limit
        }
        if (z) d[l] += f;
        else insert_ordered(d, l + 1, d[l] + f);
    }
    if (z) {
        for (int i = 0; i < n - 1; ++i) {
            int k = i;
            double p = d[i];
            for (int jj = i + 1; jj < n; ++jj)
                if (d[jj] < p) { k = jj; p = d[jj]; }
            if (k != i) {
                d[k] = d[i];
                d[i] = p;
                double *zi = z + static_cast<long>(i) * nm, *zk = z + static_cast<long>(k) * nm;
                for (int jj = 0; jj < n; ++jj) std::swap(zi[jj], zk[jj]);
            }
        }
    }
    return 0;
}

// The rank-two update of one Householder step of tred1_ and tred2_: the
// leading l by l lower triangle of m (leading dimension nm) becomes
// m - u q' - q u', with the scaled row u in d (1-based) and its h, and q
// (p - hh u, p = m u / h) left in e.
void householder_update(double *m, int nm, int l, double h, double *d, double *e) {
    auto M = [&](int i, int j) -> double & { return m[(i - 1) + static_cast<long>(j - 1) * nm]; };
    auto D = [&](int i) -> double & { return d[i - 1]; };
    auto E = [&](int i) -> double & { return e[i - 1]; };
    for (int j = 1; j <= l; ++j) E(j) = 0.0;
    // p = m u by columns, B at a time.  Within the B, a column's terms on the
    // rows of the later ones go first, so each sum and each element of e
    // takes its terms in the order of the columns one by one; below them the
    // B sums go side by side on vectors.
    constexpr int B = 8;
    int j0 = 1;
    for (; j0 + B - 1 <= l; j0 += B) {
        double f[B], g[B];
        for (int t = 0; t < B; ++t) {
            const int c = j0 + t;
            f[t] = D(c);
            g[t] = E(c) + M(c, c) * f[t];
            for (int k = c + 1; k < j0 + B; ++k) {
                g[t] += M(k, c) * D(k);
                E(k) += M(k, c) * f[t];
            }
        }
        const int k0 = j0 + B;
        if (k0 <= l) {
            const long rows = l - k0 + 1;
            eigen_kernels::dots(&D(k0), &M(k0, j0), nm, rows, B, g);
            for (int t = 0; t < B; t += 4)
                eigen_kernels::add_scaled4(&E(k0), &M(k0, j0 + t), &M(k0, j0 + t + 1), &M(k0, j0 + t + 2),
                                           &M(k0, j0 + t + 3), rows, f + t);
        }
        for (int t = 0; t < B; ++t) E(j0 + t) = g[t];
    }
    for (int j = j0; j <= l; ++j) {
        double f = D(j);
        double g = E(j) + M(j, j) * f;
        for (int k = j + 1; k <= l; ++k) g += M(k, j) * D(k);
        if (j < l) eigen_kernels::add_scaled(&E(j + 1), &M(j + 1, j), l - j, f);
        E(j) = g;
    }
    double f = 0.0;
    for (int j = 1; j <= l; ++j) {
        E(j) /= h;
        f += E(j) * D(j);
    }
    double hh = f / (h + h);
    for (int j = 1; j <= l; ++j) E(j) -= hh * D(j);
    for (int j = 1; j <= l; ++j) eigen_kernels::rank_two(&M(j, j), &E(j), &D(j), l - j + 1, D(j), E(j));
}

// Columns 0..l-1 of z (leading dimension nm, l rows each) less u'z_j d for
// the column u: the sums of a few columns are taken together, each in the
// order of its rows, while the columns stay in the first cache.
void accumulate_reflection(const double *u, double *z, int nm, int l, const double *d) {
    constexpr int block = 8;
    double g[block];
    for (int j = 0; j < l; j += block) {
        const int nc = std::min(block, l - j);
        double *zj = z + static_cast<long>(j) * nm;
        std::fill(g, g + nc, 0.0);
        eigen_kernels::dots(u, zj, nm, l, nc, g);
        for (int t = 0; t < nc; ++t) eigen_kernels::subtract_scaled(zj + static_cast<long>(t) * nm, d, l, g[t]);
    }
}

}  // namespace

extern "C" {

void tred1_(const int *nmp, const int *np, double *a, double *d, double *e, double *e2) {
    const int nm = *nmp, n = *np;
    if (n < 1) return;
    auto A = [&](int i, int j) -> double & { return a[(i - 1) + static_cast<long>(j - 1) * nm]; };
    auto D = [&](int i) -> double & { return d[i - 1]; };
    auto E = [&](int i) -> double & { return e[i - 1]; };
    for (int i = 1; i <= n; ++i) {
        D(i) = A(n, i);
        A(n, i) = A(i, i);
    }
    for (int i = n; i >= 1; --i) {
        linear_algebra_check_interrupt();
        int l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l < 1) {
            E(i) = 0.0;
            e2[i - 1] = 0.0;
            continue;
        }
        for (int k = 1; k <= l; ++k) scale += std::fabs(D(k));
        if (scale == 0.0) {
            for (int j = 1; j <= l; ++j) {
                D(j) = A(l, j);
                A(l, j) = A(i, j);
                A(i, j) = 0.0;
            }
            E(i) = 0.0;
            e2[i - 1] = 0.0;
            continue;
        }
        for (int k = 1; k <= l; ++k) {
            D(k) /= scale;
            h += D(k) * D(k);
        }
        e2[i - 1] = scale * scale * h;
        double f = D(l);
        double g = -sign_of(std::sqrt(h), f);
        E(i) = scale * g;
        h -= f * g;
        D(l) = f - g;
        if (l > 1) householder_update(a, nm, l, h, d, e);
        for (int j = 1; j <= l; ++j) {
            f = D(j);
            D(j) = A(l, j);
            A(l, j) = A(i, j);
            A(i, j) = f * scale;
        }
    }
}

void tred2_(const int *nmp, const int *np, const double *a, double *d, double *e, double *z) {
    const int nm = *nmp, n = *np;
    if (n < 1) return;
    auto A = [&](int i, int j) { return a[(i - 1) + static_cast<long>(j - 1) * nm]; };
    auto Z = [&](int i, int j) -> double & { return z[(i - 1) + static_cast<long>(j - 1) * nm]; };
    auto D = [&](int i) -> double & { return d[i - 1]; };
    auto E = [&](int i) -> double & { return e[i - 1]; };
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) Z(j, i) = A(j, i);
        D(i) = A(n, i);
    }
    if (n > 1) {
        for (int i = n; i >= 2; --i) {
            linear_algebra_check_interrupt();
            int l = i - 1;
            double h = 0.0, scale = 0.0;
            if (l >= 2)
                for (int k = 1; k <= l; ++k) scale += std::fabs(D(k));
            if (l < 2 || scale == 0.0) {
                E(i) = D(l);
                for (int j = 1; j <= l; ++j) {
                    D(j) = Z(l, j);
                    Z(i, j) = 0.0;
                    Z(j, i) = 0.0;
                }
            } else {
                for (int k = 1; k <= l; ++k) {
                    D(k) /= scale;
                    h += D(k) * D(k);
                }
                double f = D(l);
                double g = -sign_of(std::sqrt(h), f);
                E(i) = scale * g;
                h -= f * g;
                D(l) = f - g;
                // Column i keeps u for the accumulation below.
                for (int j = 1; j <= l; ++j) Z(j, i) = D(j);
                householder_update(z, nm, l, h, d, e);
                for (int j = 1; j <= l; ++j) {
                    D(j) = Z(l, j);
                    Z(i, j) = 0.0;
                }
            }
            D(i) = h;
        }
        for (int i = 2; i <= n; ++i) {
            int l = i - 1;
            Z(n, l) = Z(l, l);
            Z(l, l) = 1.0;
            double h = D(i);
            if (h != 0.0) {
                for (int k = 1; k <= l; ++k) D(k) = Z(k, i) / h;
                accumulate_reflection(&Z(1, i), &Z(1, 1), nm, l, d);
            }
            for (int k = 1; k <= l; ++k) Z(k, i) = 0.0;
        }
    }
    for (int i = 1; i <= n; ++i) {
        D(i) = Z(n, i);
        Z(n, i) = 0.0;
    }
    Z(n, n) = 1.0;
    E(1) = 0.0;
}

void tql1_(const int *n, double *d, double *e, int *ierr) { *ierr = ql_iterate(1, *n, d, e, nullptr); }

void tql2_(const int *nm, const int *n, double *d, double *e, double *z, int *ierr) {
    *ierr = ql_iterate(*nm, *n, d, e, z);
}

void tqlrat_(const int *np, double *d, double *e2, int *ierr) {
    const int n = *np;
    *ierr = 0;
    if (n <= 1) return;
    const double one = 1.0;
    for (int i = 1; i < n; ++i) e2[i - 1] = e2[i];
    double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
    e2[n - 1] = 0.0;
    for (int l = 0; l < n; ++l) {
        linear_algebra_check_interrupt();
        int j = 0;
        double h = std::fabs(d[l]) + std::sqrt(e2[l]);
        if (t <= h) {
            t = h;
            b = epslon_(&t);
            c = b * b;
        }
        int m = l;
        for (; m < n - 1; ++m)
            if (e2[m] <= c) break;
        if (m != l) {
            for (;;) {
                if (j == 30) {
                    *ierr = l + 1;
                    return;
                }
                ++j;
                int l1 = l + 1;
                double s = std::sqrt(e2[l]);
                double g = d[l];
                double p = (d[l1] - g) / (2.0 * s);
                double r = pythag(p, one);
                d[l] = s / (p + sign_of(r, p));
                h = g - d[l];
                for (int i = l1; i < n; ++i) d[i] -= h;
                f += h;
                g = d[m];
                if (g == 0.0) g = b;
                h = g;
                s = 0.0;
                for (int i = m - 1; i >= l; --i) {
                    p = g * h;
                    r = p + e2[i];
                    e2[i + 1] = s * r;
                    s = e2[i] / r;
                    d[i + 1] = h + s * (h + d[i]);
                    g = d[i] - e2[i] / g;
                    if (g == 0.0) g = b;
                    h = g * p / r;
                }
                e2[l] = s * g;
                d[l] = h;
                if (h == 0.0) break;
                if (std::fabs(e2[l]) <= std::fabs(c / h)) break;
                e2[l] = h * e2[l];
                if (e2[l] == 0.0) break;
            }
        }
        insert_ordered(d, l + 1, d[l] + f);
    }
}

void rs_(const int *nm, const int *n, double *a, double *w, const int *matz, double *z, double *fv1,
         double *fv2, int *ierr) {
    if (*n > *nm) {
        *ierr = 10 * *n;
        return;
    }
    *ierr = 0;
    if (*n < 1) return;
    if (*matz == 0) {
        tred1_(nm, n, a, w, fv1, fv2);
        tql1_(n, w, fv1, ierr);
    } else {
        tred2_(nm, n, a, w, fv1, z);
        tql2_(nm, n, w, fv1, z, ierr);
    }
}

}  // extern "C"
