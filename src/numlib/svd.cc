// Singular value decomposition x = U diag(s) V' by Householder reduction to
// bidiagonal form and implicitly shifted QR sweeps (LINPACK dsvdc), with an
// element of the bidiagonal matrix negligible when it is below the machine
// precision times the size of its neighbours.
#include <algorithm>
#include <cmath>

#include "linpack/blas_calls.h"
#include "numlib/linear.h"
#include "numlib/scalars.h"

using linpack::at;

namespace {

double sign_of(double magnitude, double from) { return std::copysign(std::fabs(magnitude), from); }

// The test v == 0 is needed because with test = 0 the strict comparison 0 < 0 fails and an exact
// zero would be missed.
bool negligible(double v, double eps, double test) { return v == 0 || std::fabs(v) < eps * test; }

}  // namespace

extern "C" {

void dsvdcs_(double *x, const int *ldx, const int *n_, const int *p_, double *s, double *e,
             double *u, const int *ldu, double *v, const int *ldv, double *work, const int *job,
             int *info) {
    const int n = *n_, p = *p_, lx = *ldx, lu = *ldu, lv = *ldv;
    const int maxit = 30;
    const double one_d = 1.0;
    const double eps = epslon_(&one_d);
    const int a_digit = (*job % 100) / 10, b_digit = *job % 10;
    int ncu = n;
    // A tens digit of 1 in job asks for all n columns of u, a larger one for min(n, p); a nonzero
    // units digit asks for v. Job 21 with n = 5, p = 3 gives u three columns.
    if (a_digit > 1) ncu = std::min(n, p);
    const bool wantu = a_digit != 0, wantv = b_digit != 0;
    *info = 0;
    if (n < 1 || p < 1) return;
    // Fortran-style 1-based views.
    auto S = [&](int i) -> double & { return s[i - 1]; };
    auto E = [&](int i) -> double & { return e[i - 1]; };
    auto W = [&](int i) -> double & { return work[i - 1]; };

    // nct counts the reflections applied from the left, nrt those from the right. n = 5, p = 3
    // gives nct = 3 and nrt = 1: the only element to clear right of the superdiagonal is in row 1.
    const int nct = std::min(n - 1, p);
    const int nrt = std::max(0, std::min(p - 2, n));
    const int lmax = std::max(nct, nrt);
    for (int l = 1; l <= lmax; l++) {
        if (l <= nct) {
            S(l) = linpack::nrm2(n - l + 1, &at(x, lx, l, l));
            if (S(l) != 0) {
                // The norm takes the sign of the leading element, so after scaling that element is
                // not negative and adding 1 cannot cancel. The later divisions by it are then by a
                // number of at least 1.
                if (at(x, lx, l, l) != 0) S(l) = sign_of(S(l), at(x, lx, l, l));
                linpack::scal(n - l + 1, 1.0 / S(l), &at(x, lx, l, l));
                at(x, lx, l, l) = 1.0 + at(x, lx, l, l);
            }
            S(l) = -S(l);
        }
        for (int j = l + 1; j <= p; j++) {
            if (l <= nct && S(l) != 0) {
                double t = -linpack::dot(n - l + 1, &at(x, lx, l, l), &at(x, lx, l, j)) /
                           at(x, lx, l, l);
                linpack::axpy(n - l + 1, t, &at(x, lx, l, l), &at(x, lx, l, j));
            }
            E(j) = at(x, lx, l, j);
        }
        if (wantu && l <= nct)
            for (int i = l; i <= n; i++) at(u, lu, i, l) = at(x, lx, i, l);
        if (l <= nrt) {
            E(l) = linpack::nrm2(p - l, &E(l + 1));
            if (E(l) != 0) {
                if (E(l + 1) != 0) E(l) = sign_of(E(l), E(l + 1));
                linpack::scal(p - l, 1.0 / E(l), &E(l + 1));
                E(l + 1) = 1.0 + E(l + 1);
            }
            E(l) = -E(l);
            if (l + 1 <= n && E(l) != 0) {
                // W collects the trailing block times the row vector held in E; the second loop
                // subtracts multiples of W from each column, so the row reflection is applied
                // while walking x by columns.
                for (int i = l + 1; i <= n; i++) W(i) = 0;
                for (int j = l + 1; j <= p; j++)
                    linpack::axpy(n - l, E(j), &at(x, lx, l + 1, j), &W(l + 1));
                for (int j = l + 1; j <= p; j++)
                    linpack::axpy(n - l, -E(j) / E(l + 1), &W(l + 1), &at(x, lx, l + 1, j));
            }
            if (wantv)
                for (int i = l + 1; i <= p; i++) at(v, lv, i, l) = E(i);
        }
    }

    // With more columns than rows the bidiagonal matrix has an extra column n + 1 whose diagonal
    // is 0. For n = 3, p = 5: m = 4, S(3) is taken from x and S(4) = 0.
    int m = std::min(p, n + 1);
    if (nct < p) S(nct + 1) = at(x, lx, nct + 1, nct + 1);
    if (n < m) S(m) = 0;
    if (nrt + 1 < m) E(nrt + 1) = at(x, lx, nrt + 1, m);
    // The sweeps read and scale E up to index m, so the element past the last superdiagonal must
    // be 0.
    E(m) = 0;

    if (wantu) {
        for (int j = nct + 1; j <= ncu; j++) {
            for (int i = 1; i <= n; i++) at(u, lu, i, j) = 0;
            at(u, lu, j, j) = 1;
        }
        // Going from the last reflection to the first, each one touches only the trailing columns
        // already formed. Column l itself becomes unit vector l minus the reflection vector, hence
        // the sign change and the added 1.
        for (int l = nct; l >= 1; l--) {
            if (S(l) != 0) {
                for (int j = l + 1; j <= ncu; j++) {
                    double t = -linpack::dot(n - l + 1, &at(u, lu, l, l), &at(u, lu, l, j)) /
                               at(u, lu, l, l);
                    linpack::axpy(n - l + 1, t, &at(u, lu, l, l), &at(u, lu, l, j));
                }
                linpack::scal(n - l + 1, -1.0, &at(u, lu, l, l));
                at(u, lu, l, l) = 1.0 + at(u, lu, l, l);
                for (int i = 1; i < l; i++) at(u, lu, i, l) = 0;
            } else {
                for (int i = 1; i <= n; i++) at(u, lu, i, l) = 0;
                at(u, lu, l, l) = 1;
            }
        }
    }
    if (wantv) {
        for (int l = p; l >= 1; l--) {
            if (l <= nrt && E(l) != 0)
                for (int j = l + 1; j <= p; j++) {
                    double t = -linpack::dot(p - l, &at(v, lv, l + 1, l), &at(v, lv, l + 1, j)) /
                               at(v, lv, l + 1, l);
                    linpack::axpy(p - l, t, &at(v, lv, l + 1, l), &at(v, lv, l + 1, j));
                }
            // The reflection vector kept in column l has just been applied to the columns on its
            // right, so it can give way to unit vector l, which that reflection leaves unchanged.
            for (int i = 1; i <= p; i++) at(v, lv, i, l) = 0;
            at(v, lv, l, l) = 1;
        }
    }

    const int mm = m;
    int iter = 0;
    for (;;) {
        if (m == 0) return;
        // iter counts the shifted sweeps since the last convergence. On giving up, info = m tells
        // that only values m + 1 to mm are final.
        if (iter >= maxit) {
            *info = m;
            return;
        }
        int l = m - 1;
        // Searches upward for a negligible superdiagonal element; l ends as 0 when none is found,
        // and the block then starts at 1.
        for (; l >= 1; l--) {
            double test = std::fabs(S(l)) + std::fabs(S(l + 1));
            if (negligible(E(l), eps, test)) {
                E(l) = 0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            int ls = m;
            // Neighbours outside the block are left out of test: E(m) at the bottom, and E(l) at
            // the top, which would be E(0) when l is 0. Running down to ls == l means no diagonal
            // element is negligible.
            for (; ls >= l + 1; ls--) {
                double test = 0;
                if (ls != m) test += std::fabs(E(ls));
                if (ls != l + 1) test += std::fabs(E(ls - 1));
                if (negligible(S(ls), eps, test)) {
                    S(ls) = 0;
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
        double cs, sn;
        switch (kase) {
        // S(m) is 0: E(m - 1) is rotated up and out through the columns of v, so the next pass
        // finds value m split off.
        case 1: {
            double f = E(m - 1);
            E(m - 1) = 0;
            for (int k = m - 1; k >= l; k--) {
                double t1 = S(k);
                linpack::rotg(&t1, &f, &cs, &sn);
                S(k) = t1;
                if (k != l) {
                    f = -sn * E(k - 1);
                    E(k - 1) = cs * E(k - 1);
                }
                if (wantv) linpack::rot(p, &at(v, lv, 1, k), &at(v, lv, 1, m), cs, sn);
            }
            break;
        }
        // S(l - 1) is 0: the E beside it is rotated down and out through the columns of u, which
        // cuts the block in two.
        case 2: {
            double f = E(l - 1);
            E(l - 1) = 0;
            for (int k = l; k <= m; k++) {
                double t1 = S(k);
                linpack::rotg(&t1, &f, &cs, &sn);
                S(k) = t1;
                f = -sn * E(k);
                E(k) = cs * E(k);
                if (wantu) linpack::rot(n, &at(u, lu, 1, k), &at(u, lu, 1, l - 1), cs, sn);
            }
            break;
        }
        case 3: {
            // Scaling keeps the squares below from overflowing or underflowing. scale is not 0,
            // because a zero S(m) would have been caught as negligible.
            double scale = std::max({std::fabs(S(m)), std::fabs(S(m - 1)), std::fabs(E(m - 1)),
                                     std::fabs(S(l)), std::fabs(E(l))});
            double sm = S(m) / scale, smm1 = S(m - 1) / scale, emm1 = E(m - 1) / scale;
            double sl = S(l) / scale, el = E(l) / scale;
            double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
            double c = (sm * emm1) * (sm * emm1);
            double shift = 0;
            if (b != 0 || c != 0) {
                shift = std::sqrt(b * b + c);
                // The root takes the sign of b so that b + shift adds magnitudes and cannot
                // cancel. With b = 3 and c = 16 the root is 5 and the shift 16 / 8 = 2.
                if (b < 0) shift = -shift;
                shift = c / (b + shift);
            }
            double f = (sl + sm) * (sl - sm) + shift;
            double g = sl * el;
            // Each step makes two rotations: the one on v's columns leaves an unwanted element
            // below the diagonal, the one on u's removes it and leaves another right of the
            // superdiagonal. g carries that element to the next k until it drops off the end.
            for (int k = l; k <= m - 1; k++) {
                linpack::rotg(&f, &g, &cs, &sn);
                if (k != l) E(k - 1) = f;
                f = cs * S(k) + sn * E(k);
                E(k) = cs * E(k) - sn * S(k);
                g = sn * S(k + 1);
                S(k + 1) = cs * S(k + 1);
                if (wantv) linpack::rot(p, &at(v, lv, 1, k), &at(v, lv, 1, k + 1), cs, sn);
                linpack::rotg(&f, &g, &cs, &sn);
                S(k) = f;
                f = cs * E(k) + sn * S(k + 1);
                S(k + 1) = -sn * E(k) + cs * S(k + 1);
                g = sn * E(k + 1);
                E(k + 1) = cs * E(k + 1);
                // m can be n + 1 when p > n, and u has no column n + 1 to rotate.
                if (wantu && k < n)
                    linpack::rot(n, &at(u, lu, 1, k), &at(u, lu, 1, k + 1), cs, sn);
            }
            E(m - 1) = f;
            iter++;
            break;
        }
        // E(m - 1) is negligible, so value m has converged and l equals m. A negative value is
        // made positive by negating its column of v, which keeps the product unchanged.
        default: {
            if (S(l) < 0) {
                S(l) = -S(l);
                if (wantv) linpack::scal(p, -1.0, &at(v, lv, 1, l));
            }
            // Values below m are already in descending order, so the new one is inserted by swaps:
            // 1 before 4, 2 becomes 4, 2, 1. Its vectors move along.
            while (l != mm && S(l) < S(l + 1)) {
                std::swap(S(l), S(l + 1));
                if (wantv && l < p) linpack::swap(p, &at(v, lv, 1, l), &at(v, lv, 1, l + 1));
                if (wantu && l < n) linpack::swap(n, &at(u, lu, 1, l), &at(u, lu, 1, l + 1));
                l++;
            }
            iter = 0;
            m--;
        }
        }
    }
}

void dsvdc1_(double *x, const int *dims, const int *job, double *work, double *e, double *s,
             double *u, double *v, int *info) {
    dsvdcs_(x, &dims[0], &dims[0], &dims[1], s, e, u, &dims[0], v, &dims[1], work, job, info);
}

}  // extern "C"
