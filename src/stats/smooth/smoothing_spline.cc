// The cubic smoothing spline: the knot placement, whose number of inner
// knots follows a piecewise log-linear curve in the number of distinct
// values (through 50, 100, 140 and 200 knots at 50, 200, 800 and 3200
// values) and then grows as a fifth root; the banded penalty and the banded
// weighted cross-products of the cubic B-spline basis (bandwidth 3: the
// diagonal and three superdiagonals, each a vector of m entries).
#include "stats/smooth/smoothing_spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "stats/smooth/bsplines.h"

KELB_ARG_SIGNATURES(smooth_spline_signatures) = {
    {"sknotl", "x:dbl[n] n:int knots:dbl[n+6] count:int[1]"},
    {"sgram", "p0:dbl[m] p1:dbl[m] p2:dbl[m] p3:dbl[m] knots:dbl[m+4] m:int"},
    {"stxwx", "x:dbl[n] y:dbl[n] w:dbl[n] n:int knots:dbl[m+4] m:int r:dbl[m] h0:dbl[m] h1:dbl[m] h2:dbl[m] "
              "h3:dbl[m]"},
    {"sinerp", "abd:dbl[ld4*m] ld4:int m:int p1ip:dbl[ld4*m] p2ip:dbl[ldnk*m] ldnk:int full:int"},
    {"sslvrg", "penalt:dbl[1] dofoff:dbl[1] x:dbl[n] y:dbl[n] w:dbl[n] n:int knots:dbl[m+4] m:int coef:dbl[m] "
               "sz:dbl[n] lev:dbl[n] crit:dbl[1] icrit:int lambda:dbl[1] r:dbl[m] h0:dbl[m] h1:dbl[m] h2:dbl[m] "
               "h3:dbl[m] p0:dbl[m] p1:dbl[m] p2:dbl[m] p3:dbl[m] abd:dbl[ld4*m] p1ip:dbl[ld4*m] p2ip:any "
               "ld4:int ldnk:int info:int[1]"},
    {"qsbart", "penalt:dbl[1] dofoff:dbl[1] x:dbl[n] y:dbl[n] w:dbl[n] n:int knots:dbl[m+4] m:int coef:dbl[m] "
               "sz:dbl[n] lev:dbl[n] crit:dbl[1] iparms:int[2] spar:dbl[1] parms:dbl[4] isetup:int[1] "
               "work:dbl[(9+2*ld4+ldnk)*m] ld4:int ldnk:int info:int[1]"},
};

namespace {

// The number of inner knots (end points included) for n distinct values.
long inner_knots(long n) {
    const double v = static_cast<double>(n);
    if (n < 50) return n;
    if (n < 200) return static_cast<long>(std::pow(2.0, 5.643856189774724 + 1.0000000000000009 * (v - 50) / 150));
    if (n < 800) return static_cast<long>(std::pow(2.0, 6.643856189774725 + 0.4854268271702411 * (v - 200) / 600));
    if (n < 3200) return static_cast<long>(std::pow(2.0, 7.129283016944966 + 0.514573172829758 * (v - 800) / 2400));
    return static_cast<long>(200 + std::pow(v - 3200, static_cast<double>(0.2f)));
}

}  // namespace

extern "C" void sknotl_(const double *x, const int32_t *n, double *knots, int32_t *count) {
    const long nx = *n;
    if (nx < 1) {
        *count = 0;
        return;
    }
    const long k = inner_knots(nx);
    long c = 0;
    for (int copy = 0; copy < 3; copy++) knots[c++] = x[0];
    // One value alone is its own single inner knot (no spacing to divide).
    for (long j = 1; j <= k; j++) knots[c++] = k == 1 ? x[0] : x[(j - 1) * (nx - 1) / (k - 1)];
    for (int copy = 0; copy < 3; copy++) knots[c++] = x[nx - 1];
    *count = static_cast<int32_t>(c);
}

namespace {

constexpr int32_t cubic = 4;

// The four cubic B-splines of interval l at x: values (derivs 1) or values
// to second derivatives (derivs 3), column-major 4 x derivs.
void cubic_row(const double *t, double x, int32_t l, int32_t derivs, double *table) {
    double work[16];
    bsplvd_(t, &cubic, &x, &l, work, table, &derivs);
}

}  // namespace

extern "C" void sgram_(double *p0, double *p1, double *p2, double *p3, const double *knots, const int32_t *m) {
    const long nb = *m;
    const double *t = knots - 1;
    double *band[4] = {p0, p1, p2, p3};
    for (double *b : band) std::fill(b, b + nb, 0.0);
    const int32_t L = static_cast<int32_t>(nb + 1);
    // The last coefficient is the single-precision 0.333, as the penalty
    // always had it, not 1/3.
    const double third = static_cast<double>(0.333f);
    for (long i = 1; i <= nb; i++) {
        int32_t l, flag;
        interv_(knots, &L, &t[i], &l, &flag);
        double at[12], next[12];
        cubic_row(knots, t[i], l, 3, at);
        cubic_row(knots, t[i + 1], l, 3, next);
        double a[4], d[4];
        for (int p = 0; p < 4; p++) a[p] = at[p + 8], d[p] = next[p + 8] - at[p + 8];
        const double h = t[i + 1] - t[i];
        const int used = l >= 4 ? 4 : l;
        for (int p = 0; p < used; p++)
            for (int q = p; q < used; q++) {
                const long row = (l >= 4 ? l - 4 : 0) + p;  // 0-based global row
                band[q - p][row] += h * (a[p] * a[q] + (d[p] * a[q] + d[q] * a[p]) * 0.5 + d[p] * d[q] * third);
            }
    }
}

extern "C" void stxwx_(const double *x, const double *y, const double *w, const int32_t *n, const double *knots,
                       const int32_t *m, double *r, double *h0, double *h1, double *h2, double *h3) {
    evaluator_record *ev = S_evaluator;
    const long nb = *m;
    const double *t = knots - 1;
    double *band[4] = {h0, h1, h2, h3};
    std::fill(r, r + nb, 0.0);
    for (double *b : band) std::fill(b, b + nb, 0.0);
    const int32_t L = static_cast<int32_t>(nb + 1);
    for (long i = 0; i < *n; i++) {
        int32_t l, flag;
        interv_(knots, &L, &x[i], &l, &flag);
        if (flag == 1) {
            if (!(x[i] <= t[l] + 1e-10)) s_error(ev, "a point (%g) lies beyond the last knot (%g)", x[i], t[L]);
            l--;
        }
        if (flag == -1 || l < 4) s_error(ev, "a point (%g) lies before the first inner knot", x[i]);
        double b[4];
        cubic_row(knots, x[i], l, 1, b);
        const double ww = w[i] * w[i];
        for (int p = 0; p < 4; p++) {
            const long j = l - 4 + p;
            r[j] += ww * y[i] * b[p];
            for (int q = p; q < 4; q++) band[q - p][j] += ww * b[p] * b[q];
        }
    }
}

// The bands of the inverse of A = U'U from the banded factor U, from the
// last row upwards; with full set, the whole upper triangle of the inverse
// too.  Bands as the fit keeps them: U(j, j+k) at row 4 - k of column j + k,
// the inverse's (i, i+k) at row 4 - k of column i.
extern "C" void sinerp_(const double *abd, const int32_t *ld4, const int32_t *m, double *p1ip, double *p2ip,
                        const int32_t *ldnk, const int32_t *full) {
    const long nk = *m, ld = *ld4, ldf = *ldnk;
    if (ld < 4 || (*full && ldf < nk)) s_error(S_evaluator, "band arrays need at least 4 rows and a full one %ld", nk);
    const auto U = [&](long i, long k) { return abd[(3 - k) + (i + k) * ld]; };  // 0-based U(i, i+k)
    const auto S = [&](long i, long k) -> double & { return p1ip[(3 - k) + i * ld]; };  // inverse (i, i+k)
    // The inverse at (a, b), a <= b <= a + 3, both rows below the current one.
    const auto band = [&](long a, long b) { return b < nk ? (a <= b ? S(a, b - a) : S(b, a - b)) : 0.0; };
    for (long i = nk - 1; i >= 0; i--) {
        const double c0 = 1 / U(i, 0);
        double c[4] = {0, 0, 0, 0};
        for (long k = 1; k <= 3; k++) c[k] = i + k < nk ? U(i, k) * c0 : 0;
        double s[4];
        for (long k = 1; k <= 3; k++) {
            s[k] = 0;
            for (long p = 1; p <= 3; p++)
                if (i + p < nk && i + k < nk) s[k] -= c[p] * band(i + p, i + k);
        }
        double d = c0 * c0;
        for (long p = 1; p <= 3; p++)
            for (long q = 1; q <= 3; q++)
                if (i + p < nk && i + q < nk) d += c[p] * c[q] * band(i + p, i + q);
        S(i, 0) = d;
        for (long k = 1; k <= 3; k++) S(i, k) = i + k < nk ? s[k] : 0;
    }
    if (!*full) return;
    const auto F = [&](long i, long j) -> double & { return p2ip[i + j * ldf]; };
    for (long i = 0; i < nk; i++)
        for (long k = 0; k <= 3 && i + k < nk; k++) F(i, i + k) = S(i, k);
    for (long j = nk - 1; j >= 4; j--)
        for (long i = j - 4; i >= 0; i--) {
            const double c0 = 1 / U(i, 0);
            double v = 0;
            for (long p = 1; p <= 3; p++) v -= U(i, p) * c0 * F(i + p, j);
            F(i, j) = v;
        }
}

// The fit for one smoothing parameter: coefficients by the band Cholesky
// solve of (H + lambda P) c = r, fitted values, and unless the criterion
// code is 0 the leverages and the criterion (1 GCV, 2 CV, other codes the
// squared distance of the degrees of freedom from dfoff, plus 3).  A failed
// factorisation returns its code with r in the coefficients and leaves the
// rest as it was.
extern "C" void sslvrg_(const double *penalt, const double *dofoff, const double *x, const double *y,
                        const double *w, const int32_t *n, const double *knots, const int32_t *m, double *coef,
                        double *sz, double *lev, double *crit, const int32_t *icrit, const double *lambda,
                        const double *r, const double *h0, const double *h1, const double *h2, const double *h3,
                        const double *p0, const double *p1, const double *p2, const double *p3, double *abd,
                        double *p1ip, double *p2ip, const int32_t *ld4, const int32_t *ldnk, int32_t *info) {
    const long nk = *m, ld = *ld4, nx = *n;
    if (ld < 4) s_error(S_evaluator, "band arrays need at least 4 rows");
    const double lam = *lambda;
    const double *h[4] = {h0, h1, h2, h3}, *p[4] = {p0, p1, p2, p3};
    std::copy(r, r + nk, coef);
    for (long j = 0; j < nk; j++)
        for (long k = 0; k <= 3 && j + k < nk; k++) abd[(3 - k) + (j + k) * ld] = h[k][j] + lam * p[k][j];
    const int three = 3, lda = static_cast<int>(ld), order = static_cast<int>(nk);
    int status = 0;
    dpbfa_(abd, &lda, &order, &three, &status);
    *info = status;
    if (status != 0) return;
    dpbsl_(abd, &lda, &order, &three, coef);
    const int32_t zero = 0;
    for (long i = 0; i < nx; i++) sz[i] = bvalue_(knots, coef, m, &cubic, &x[i], &zero);
    if (*icrit == 0) return;
    sinerp_(abd, ld4, m, p1ip, p2ip, ldnk, &zero);
    const double *t = knots - 1;
    const int32_t L = static_cast<int32_t>(nk + 1);
    // The inverse at (a, b) (0-based, |a - b| <= 3) from its bands.
    const auto inverse = [&](long a, long b) { return a <= b ? p1ip[(3 - (b - a)) + a * ld] : p1ip[(3 - (a - b)) + b * ld]; };
    for (long i = 0; i < nx; i++) {
        int32_t l, flag;
        double xv = x[i];
        interv_(knots, &L, &xv, &l, &flag);
        if (flag == -1) l = 4, xv = t[4] + 1e-11;
        if (flag == 1) l = static_cast<int32_t>(nk), xv = t[nk + 1] - 1e-11;
        double b[4];
        cubic_row(knots, xv, l, 1, b);
        const long j = l - 4;  // 0-based row of b[0]
        double s = 0;
        for (int a = 0; a < 4; a++)
            for (int c = 0; c < 4; c++) s += b[a] * b[c] * inverse(j + a, j + c);
        lev[i] = w[i] * w[i] * s;
    }
    double total = 0, df = 0, rss = 0, cv = 0;
    for (long i = 0; i < nx; i++) {
        const double e = w[i] * (y[i] - sz[i]);
        total += w[i] * w[i];
        df += lev[i];
        rss += e * e;
        cv += (e / (1 - lev[i])) * (e / (1 - lev[i]));
    }
    if (*icrit == 1) {
        const double shrink = 1 - (*dofoff + *penalt * df) / total;
        *crit = (rss / total) / (shrink * shrink);
    } else if (*icrit == 2) {
        *crit = cv / total;
    } else {
        *crit = 3 + (*dofoff - df) * (*dofoff - df);
    }
}

namespace {

// The relative precision of the search: the square root of the smallest
// power of two e with 1 + e > 1.
double search_precision() {
    double eps = 1;
    while (1 + eps / 2 > 1) eps /= 2;
    return std::sqrt(eps);
}

}  // namespace

extern "C" void sbart_(const double *penalt, const double *dofoff, const double *x, const double *y, double *w,
                       const int32_t *n, const double *knots, const int32_t *m, double *coef, double *sz, double *lev,
                       double *crit, const int32_t *icrit, double *spar, const int32_t *ispar, const double *lspar,
                       const double *uspar, const double *tol, int32_t *isetup, double *r, double *h0, double *h1,
                       double *h2, double *h3, double *p0, double *p1, double *p2, double *p3, double *abd,
                       double *p1ip, double *p2ip, const int32_t *ld4, const int32_t *ldnk, int32_t *info,
                       double *ratio) {
    evaluator_record *ev = S_evaluator;
    const long nk = *m, nx = *n;
    if (nk < 6) s_error(ev, "a smoothing spline needs at least 6 coefficients, not %ld", nk);
    for (long i = 0; i < nx; i++)
        if (w[i] > 0) w[i] = std::sqrt(w[i]);
    if (*isetup == 0) {
        sgram_(p0, p1, p2, p3, knots, m);
        stxwx_(x, y, w, n, knots, m, r, h0, h1, h2, h3);
        double sh = 0, sp = 0;
        for (long i = 2; i < nk - 3; i++) sh += h0[i], sp += p0[i];
        *ratio = sh / sp;
        *isetup = 1;
    }
    const auto fit = [&](double lambda) {
        sslvrg_(penalt, dofoff, x, y, w, n, knots, m, coef, sz, lev, crit, icrit, &lambda, r, h0, h1, h2, h3, p0, p1,
                p2, p3, abd, p1ip, p2ip, ld4, ldnk, info);
        return *crit;
    };
    if (*ispar == 1) {
        fit(*spar);
        return;
    }
    if (!(*tol > 0) || !(*lspar <= *uspar))
        s_error(ev, "the search needs a positive tolerance and lower <= upper");
    const double rho = *ratio;
    const auto lambda_of = [rho](double s) { return rho * std::pow(256.0, 3 * s - 1); };
    // Brent's minimisation without derivatives: golden section steps with
    // parabolic interpolation; a point as good as the best becomes the best.
    const double golden = 0.3819660112501051, eps = search_precision();
    double a = *lspar, b = *uspar;
    double v = a + golden * (b - a), wp = v, xp = v, d = 0, e = 0;
    double fx = fit(lambda_of(xp)), fv = fx, fw = fx;
    double last = xp;  // where the fit in coef, sz and lev was made
    for (;;) {
        const double xm = (a + b) / 2, tol1 = eps * std::fabs(xp) + *tol / 3, tol2 = 2 * tol1;
        if (std::fabs(xp - xm) <= tol2 - (b - a) / 2) break;
        bool golden_step = true;
        if (std::fabs(e) > tol1) {
            double rr = (xp - wp) * (fx - fv), q = (xp - v) * (fx - fw), p = (xp - v) * q - (xp - wp) * rr;
            q = 2 * (q - rr);
            if (q > 0) p = -p;
            q = std::fabs(q);
            rr = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(0.5 * q * rr) || p <= q * (a - xp) || p >= q * (b - xp))) {
                d = p / q;
                const double u = xp + d;
                if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - xp);
                golden_step = false;
            }
        }
        if (golden_step) {
            e = xp >= xm ? a - xp : b - xp;
            d = golden * e;
        }
        const double u = xp + (std::fabs(d) >= tol1 ? d : std::copysign(tol1, d));
        const double fu = fit(lambda_of(u));
        last = u;
        if (fu <= fx) {
            (u >= xp ? a : b) = xp;
            v = wp, fv = fw, wp = xp, fw = fx, xp = u, fx = fu;
        } else {
            (u < xp ? a : b) = u;
            if (fu <= fw || wp == xp) {
                v = wp, fv = fw, wp = u, fw = fu;
            } else if (fu <= fv || v == xp || v == wp) {
                v = u, fv = fu;
            }
        }
    }
    *spar = lambda_of(xp);
    // The fit left behind is the best point's, not the last one evaluated.
    if (last != xp) fit(*spar);
    *crit = fx;
}

extern "C" void qsbart_(const double *penalt, const double *dofoff, const double *x, const double *y,
                        const double *w, const int32_t *n, const double *knots, const int32_t *m, double *coef,
                        double *sz, double *lev, double *crit, const int32_t *iparms, double *spar, double *parms,
                        int32_t *isetup, double *work, const int32_t *ld4, const int32_t *ldnk, int32_t *info) {
    const long nk = *m, ld = *ld4, ldf = *ldnk;
    if (*n < 1 || nk < 6 || ld < 4 || ldf < 1)
        s_error(S_evaluator, "a smoothing spline needs points, at least 6 coefficients and band arrays of 4 rows");
    std::vector<double> root(w, w + *n);  // the caller's weights stay as given
    double *band[9];
    for (int k = 0; k < 9; k++) band[k] = work + k * nk;
    double *abd = work + 9 * nk, *p1ip = abd + ld * nk, *p2ip = p1ip + ld * nk;
    sbart_(penalt, dofoff, x, y, root.data(), n, knots, m, coef, sz, lev, crit, &iparms[0], spar, &iparms[1],
           &parms[0], &parms[1], &parms[2], isetup, band[0], band[1], band[2], band[3], band[4], band[5], band[6],
           band[7], band[8], abd, p1ip, p2ip, ld4, ldnk, info, &parms[3]);
}
