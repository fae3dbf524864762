// The information matrix of ARMA coefficients from polynomial roots.  Each
// factor 1 - c1 x - ... - cp x^p has psi-weights psi_m = sum_a A_a z_a^m over
// the roots z_a of z^p - c1 z^(p-1) - ... - cp; every block of the matrix is
// then a finite double sum over pairs of roots.  A derivative series of
// group k at coefficient r lags by r L_k (L = 1 for groups 1 and 3, s for 2
// and 4); AR and MA blocks differ in sign.
#include "stats/timeseries/ahess.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "ffi/arg_signatures.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/linear.h"

KELB_ARG_SIGNATURES(ts_ahess_signatures) = {
    {"ahess",
     "coef:dbl[n] n:int p:int[4] s:int[1] rmod:dbl[n] rang:dbl[n] wmod:dbl[n] wang:dbl[n] "
     "info:dbl[n*n] work:dbl iwork:int ier:int[1]"},
};

namespace {

using cplx = std::complex<double>;

constexpr double tiny = 1.1920928955078125e-07;      // 2^-23: a zero part
constexpr double pair_tol = 5.960464477539063e-08;   // 2^-24: conjugates match
constexpr double degrees = 57.29577951308232;
constexpr double near_singular = 1e-6;  // reciprocal condition of the weight system

// Modulus and angle (degrees) of (x, y), the axes snapped within 2^-23.
void polar(double x, double y, double *mod, double *ang) {
    if (std::fabs(x) < tiny) {
        *mod = std::fabs(y);
        *ang = y > 0 ? 90 : 270;
    } else if (std::fabs(y) < tiny) {
        *mod = std::fabs(x);
        *ang = x < 0 ? 180 : 0;
    } else {
        *mod = std::sqrt(x * x + y * y);
        *ang = std::atan(y / x) * degrees;
        if (x < 0 && y > 0) *ang += 180;
        if (x < 0 && y < 0) *ang -= 180;
    }
}

// The angle in radians.  The double-precision pi keeps the roots and
// weights exact to rounding; the single-precision one would cost 1e-8.
cplx from_polar(double mod, double ang) { return std::polar(mod, ang * (M_PI / 180)); }

// One group: roots sorted by modulus, conjugate pairs checked, weights
// solved.  Returns 0, -1 (a root without its conjugate) or -2 (singular).
int32_t ahik_(const double *c, double *rmod, double *rang, double *wmod, double *wang, int32_t p) {
    int32_t two = 2;
    dsort_(rmod, rang, &p, &two);
    std::vector<int> sine(static_cast<size_t>(p), 0);
    for (int32_t a = 0; a < p;) {
        const double t = rang[a];
        if (std::fabs(t) < pair_tol || std::fabs(t - 180) < pair_tol || std::fabs(t + 180) < pair_tol) {
            a++;
            continue;
        }
        if (a + 1 >= p || std::fabs(rmod[a + 1] - rmod[a]) >= pair_tol ||
            std::fabs(rang[a + 1] + rang[a]) >= pair_tol)
            return -1;
        sine[a] = 1;
        a += 2;
    }
    std::vector<double> W(static_cast<size_t>(p) * p), psi(static_cast<size_t>(p)), z(static_cast<size_t>(p));
    std::vector<int32_t> ipvt(static_cast<size_t>(p));
    for (int32_t a = 0; a < p; a++) {
        const double th = rang[a] * (M_PI / 180);
        for (int32_t i = 1; i <= p; i++)
            W[(i - 1) + static_cast<size_t>(a) * p] =
                std::pow(rmod[a], i) * (sine[a] ? std::sin(i * th) : std::cos(i * th));
    }
    double rcond = 0;
    dgeco_(W.data(), &p, &p, ipvt.data(), &rcond, z.data());
    // Roots a distance d apart give weights of order 1/d that cancel in the
    // sums, losing about eps/d^2: nearly repeated roots are refused as
    // repeated ones are, not only those singular to rounding.
    if (rcond < near_singular) return -2;
    for (int32_t j = 1; j <= p; j++) {
        double v = c[j - 1];
        for (int32_t l = 1; l < j; l++) v += c[l - 1] * psi[j - l - 1];
        psi[j - 1] = v;
    }
    int32_t job = 0;
    dgesl_(W.data(), &p, &p, ipvt.data(), psi.data(), &job);
    for (int32_t a = 0; a < p;) {
        if (!sine[a]) {
            wmod[a] = psi[a];
            wang[a] = 0;
            a++;
            continue;
        }
        double m = 0, t = 0;
        polar(psi[a + 1], -psi[a], &m, &t);
        wmod[a] = wmod[a + 1] = m / 2;
        wang[a] = t;
        wang[a + 1] = -t;
        a += 2;
    }
    return 0;
}

struct group {
    int32_t start = 0, order = 0, unit = 1;
    bool ar = true;
    std::vector<cplx> z, A;  // roots and weights
};

// E[u_i(t - r L_i) u_j(t - c L_j)] for the derivative series of two groups.
double cross(const group &g, int32_t r, const group &h, int32_t c) {
    double sum = 0;
    for (size_t a = 0; a < g.z.size(); a++)
        for (size_t b = 0; b < h.z.size(); b++) {
            const cplx za = g.z[a], wb = h.z[b];
            cplx term;
            if (g.unit == h.unit) {
                const int32_t d = c - r;
                term = (d >= 0 ? std::pow(za, d) : std::pow(wb, -d)) / (1.0 - za * wb);
            } else if (g.unit < h.unit) {
                // lags r + m = k (c + n), k = h.unit / g.unit: m >= 0 from n0 on
                const int32_t k = h.unit / g.unit;
                const int32_t n0 = std::max(0, (r - k * c + k - 1) / k);
                term = std::pow(za, k * (c + n0) - r) * std::pow(wb, n0) / (1.0 - std::pow(za, k) * wb);
            } else {
                const int32_t k = g.unit / h.unit;
                const int32_t n0 = std::max(0, (c - k * r + k - 1) / k);
                term = std::pow(wb, k * (r + n0) - c) * std::pow(za, n0) / (1.0 - std::pow(wb, k) * za);
            }
            sum += (g.A[a] * h.A[b] * term).real();
        }
    return g.ar == h.ar ? sum : -sum;
}

}  // namespace

extern "C" void ahess_(const double *coef, const int32_t *n, const int32_t *p, const int32_t *s,
                       double *rmod, double *rang, double *wmod, double *wang, double *info,
                       double *work, int32_t *iwork, int32_t *ier) {
    (void)work;
    (void)iwork;
    *ier = 0;
    if (*n == 0) return;
    group g[4];
    int32_t start = 0, m = 0;
    for (int k = 0; k < 4; k++) {
        g[k].start = start;
        g[k].order = p[k];
        g[k].unit = (k == 1 || k == 3) ? std::max(1, *s) : 1;
        g[k].ar = k < 2;
        start += p[k];
        m = std::max(m, p[k]);
    }
    // Roots of z^p - c1 z^(p-1) - ... - cp.
    int32_t worst = 0;
    std::vector<double> re(static_cast<size_t>(m) + 1), im(static_cast<size_t>(m) + 1);
    for (int k = 0; k < 4; k++) {
        const int32_t pk = p[k];
        if (pk == 0) continue;
        re[0] = 1;
        im[0] = 0;
        for (int32_t i = 1; i <= pk; i++) {
            re[i] = -coef[g[k].start + i - 1];
            im[i] = 0;
        }
        int32_t fail = 0;
        cpoly_(re.data(), im.data(), &pk, rmod + g[k].start, rang + g[k].start, &fail);
        if (fail == 3) fail = 0;
        worst = std::max(worst, fail);
    }
    if (worst > 0) {
        *ier = worst;
        return;
    }
    for (int32_t i = 0; i < *n; i++) {
        const double x = rmod[i], y = rang[i];
        polar(x, y, &rmod[i], &rang[i]);
    }
    int32_t code = 0;
    for (int k = 0; k < 4; k++) {
        if (p[k] == 0) continue;
        const int32_t b = g[k].start;
        code = std::min(code, ahik_(coef + b, rmod + b, rang + b, wmod + b, wang + b, p[k]));
    }
    if (code < 0) {
        *ier = code;
        return;
    }
    for (int k = 0; k < 4; k++)
        for (int32_t a = 0; a < p[k]; a++) {
            const int32_t i = g[k].start + a;
            g[k].z.push_back(from_polar(rmod[i], rang[i]));
            // A real weight keeps its sign in the modulus.
            g[k].A.push_back(wang[i] == 0 ? cplx(wmod[i], 0) : from_polar(wmod[i], wang[i]));
        }
    const long N = *n;
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++) {
            if (p[i] == 0 || p[j] == 0) continue;
            for (int32_t r = 1; r <= p[i]; r++)
                for (int32_t c = (i == j ? r : 1); c <= p[j]; c++) {
                    const double v = cross(g[i], r, g[j], c);
                    const long row = g[i].start + r - 1, col = g[j].start + c - 1;
                    info[row + col * N] = info[col + row * N] = v;
                }
        }
}
