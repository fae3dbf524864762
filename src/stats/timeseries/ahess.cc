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

#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"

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

}  // namespace

extern "C" {

void ahik_(const double *c, double *rmod, double *rang, double *wmod, double *wang,
           const int32_t *p_, double *W, int32_t *iwork, int32_t *ier) {
    int32_t p = *p_, two = 2;
    *ier = 0;
    dsort_(rmod, rang, &p, &two);
    int32_t *sine = iwork, *ipvt = iwork + p;
    for (int32_t a = 0; a < p; a++) sine[a] = 0;
    for (int32_t a = 0; a < p;) {
        const double t = rang[a];
        if (std::fabs(t) < pair_tol || std::fabs(t - 180) < pair_tol || std::fabs(t + 180) < pair_tol) {
            a++;
            continue;
        }
        if (a + 1 >= p || std::fabs(rmod[a + 1] - rmod[a]) >= pair_tol ||
            std::fabs(rang[a + 1] + rang[a]) >= pair_tol) {
            *ier = 1;
            return;
        }
        sine[a] = 1;
        a += 2;
    }
    std::vector<double> psi(static_cast<size_t>(p)), z(static_cast<size_t>(p));
    for (int32_t a = 0; a < p; a++) {
        const double th = rang[a] * (M_PI / 180);
        for (int32_t i = 1; i <= p; i++)
            W[(i - 1) + static_cast<size_t>(a) * p] =
                std::pow(rmod[a], i) * (sine[a] ? std::sin(i * th) : std::cos(i * th));
    }
    double rcond = 0;
    dgeco_(W, &p, &p, ipvt, &rcond, z.data());
    // Roots a distance d apart give weights of order 1/d that cancel in the
    // sums, losing about eps/d^2: nearly repeated roots are refused as
    // repeated ones are, not only those singular to rounding.
    if (rcond < near_singular) {
        *ier = 2;
        return;
    }
    for (int32_t j = 1; j <= p; j++) {
        double v = c[j - 1];
        for (int32_t l = 1; l < j; l++) v += c[l - 1] * psi[j - l - 1];
        psi[j - 1] = v;
    }
    int32_t job = 0;
    dgesl_(W, &p, &p, ipvt, psi.data(), &job);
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
}

void ahiw_(const double *rmod_a, const double *rang_a, const double *wmod_a, const double *wang_a,
           const int32_t *pa_, const double *rmod_b, const double *rang_b, const double *wmod_b,
           const double *wang_b, const int32_t *pb_, const int32_t *q_, double *out) {
    const int32_t pa = *pa_, pb = *pb_, q = *q_;
    double *mod = out, *ang = out + static_cast<long>(pa) * pb;
    for (int32_t b = 0; b < pb; b++)
        for (int32_t a = 0; a < pa; a++) {
            // 1 - z_a^q w_b, and its polar form.
            const cplx zw = std::pow(from_polar(rmod_a[a], rang_a[a]), q) * from_polar(rmod_b[b], rang_b[b]);
            double dm = 0, da = 0;
            polar(1 - zw.real(), -zw.imag(), &dm, &da);
            const long k = a + static_cast<long>(b) * pa;
            mod[k] = wmod_a[a] * wmod_b[b] / dm;
            ang[k] = wang_a[a] + wang_b[b] - da;
        }
}

}  // extern "C"

namespace {

// A group as the block routines see it: its polar arrays from its start.
struct group {
    const double *rmod, *rang, *wmod, *wang;
    int32_t order;
};

// Sum over the root pairs of Re[H(a, b) z_a^ez w_b^ew], H the pair terms of
// ahiw_ (moduli, then angles in degrees; leading dimension g.order).
double pair_sum(const double *H, const group &g, const group &h, int32_t ez, int32_t ew) {
    const long half = static_cast<long>(g.order) * h.order;
    double sum = 0;
    for (int32_t b = 0; b < h.order; b++)
        for (int32_t a = 0; a < g.order; a++) {
            const long k = a + static_cast<long>(b) * g.order;
            const double m = H[k] * std::pow(g.rmod[a], ez) * std::pow(h.rmod[b], ew);
            const double t = H[half + k] + ez * g.rang[a] + ew * h.rang[b];
            sum += m * std::cos(t * (M_PI / 180));
        }
    return sum;
}

// The block of groups g (rows from bi) and h (columns from bj), the lag
// unit of h being s times that of g (s >= 1), with sign sgn, written with
// its mirror image.  The derivative series of g at coefficient r and of h
// at c lag by r and s c: their covariance is a sum over the pairs of
// A_a B_b z_a^(s (c + n0) - r) w_b^n0 / (1 - z_a^s w_b), n0 the first n
// with s (c + n) >= r.
void fill_block(double *info, long N, int32_t bi, int32_t bj, int32_t s, double sgn,
                const group &g, const group &h, double *work) {
    int32_t q = s;
    ahiw_(g.rmod, g.rang, g.wmod, g.wang, &g.order, h.rmod, h.rang, h.wmod, h.wang, &h.order, &q, work);
    const bool diagonal = bi == bj;
    for (int32_t r = 1; r <= g.order; r++)
        for (int32_t c = diagonal ? r : 1; c <= h.order; c++) {
            double v;
            if (s == 1) {
                const int32_t d = c - r;
                v = d >= 0 ? pair_sum(work, g, h, d, 0) : pair_sum(work, g, h, 0, -d);
            } else {
                const int32_t n0 = std::max(0, (r - s * c + s - 1) / s);
                v = pair_sum(work, g, h, s * (c + n0) - r, n0);
            }
            const long row = bi + r - 1, col = bj + c - 1;
            info[row + col * N] = info[col + row * N] = sgn * v;
        }
}

}  // namespace

extern "C" {

void ahtyp1_(double *info, const int32_t *n, const int32_t *bi, const double *rmod, const double *rang,
             const double *wmod, const double *wang, const int32_t *p, double *work) {
    const group g{rmod, rang, wmod, wang, *p};
    fill_block(info, *n, *bi - 1, *bi - 1, 1, 1, g, g, work);
}

void ahtyp2_(double *info, const int32_t *n, const int32_t *bi, const int32_t *bj, const int32_t *s,
             const int32_t *sign, const double *rmod_i, const double *rang_i, const double *wmod_i,
             const double *wang_i, const int32_t *p_i, const double *rmod_j, const double *rang_j,
             const double *wmod_j, const double *wang_j, const int32_t *p_j, double *work) {
    const group g{rmod_i, rang_i, wmod_i, wang_i, *p_i}, h{rmod_j, rang_j, wmod_j, wang_j, *p_j};
    fill_block(info, *n, *bi - 1, *bj - 1, std::max(1, *s), *sign < 0 ? -1 : 1, g, h, work);
}

void ahtyp3_(double *info, const int32_t *n, const int32_t *bi, const int32_t *bj, const double *rmod_i,
             const double *rang_i, const double *wmod_i, const double *wang_i, const int32_t *p_i,
             const double *rmod_j, const double *rang_j, const double *wmod_j, const double *wang_j,
             const int32_t *p_j, double *work) {
    const group g{rmod_i, rang_i, wmod_i, wang_i, *p_i}, h{rmod_j, rang_j, wmod_j, wang_j, *p_j};
    fill_block(info, *n, *bi - 1, *bj - 1, 1, -1, g, h, work);
}

}  // extern "C"

extern "C" void ahess_(const double *coef, const int32_t *n, const int32_t *p, const int32_t *s,
                       double *rmod, double *rang, double *wmod, double *wang, double *info,
                       double *work, int32_t *iwork, int32_t *ier) {
    // The caller's work arrays go unused: those below are sized from the
    // orders, so that a short one passed in cannot be overrun.
    (void)work;
    (void)iwork;
    *ier = 0;
    if (*n == 0) return;
    int32_t start_of[4], m = 0;
    for (int k = 0, start = 0; k < 4; k++) {
        start_of[k] = start;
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
            re[i] = -coef[start_of[k] + i - 1];
            im[i] = 0;
        }
        int32_t fail = 0;
        cpoly_(re.data(), im.data(), &pk, rmod + start_of[k], rang + start_of[k], &fail);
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
    std::vector<double> W(static_cast<size_t>(m) * m);
    std::vector<int32_t> iw(2 * static_cast<size_t>(m));
    int32_t code = 0;
    for (int k = 0; k < 4; k++) {
        if (p[k] == 0) continue;
        const int32_t b = start_of[k];
        int32_t fail = 0;
        ahik_(coef + b, rmod + b, rang + b, wmod + b, wang + b, &p[k], W.data(), iw.data(), &fail);
        code = std::max(code, fail);
    }
    if (code > 0) {
        *ier = -code;
        return;
    }
    // The block of groups i <= j by the type of the pair: 1 a group with
    // itself, 2 the other factor of the same side, 3 the same factor of
    // the other side, 4 the other factor of the other side.  Groups 2 and
    // 4 have lag unit s, so a cross block of types 2 and 4 gives it to the
    // later group, except that of groups 2 and 3, filled from group 3.
    static const int type[4][4] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 4, 1, 2}, {4, 3, 2, 1}};
    std::vector<double> work2(2 * static_cast<size_t>(m) * m);
    const int32_t unit = std::max(1, *s);
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++) {
            if (p[i] == 0 || p[j] == 0) continue;
            int32_t bi = start_of[i] + 1, bj = start_of[j] + 1;
            const double *gi[4] = {rmod + start_of[i], rang + start_of[i], wmod + start_of[i], wang + start_of[i]};
            const double *gj[4] = {rmod + start_of[j], rang + start_of[j], wmod + start_of[j], wang + start_of[j]};
            const int t = type[i][j];
            if (t == 1) {
                ahtyp1_(info, n, &bi, gi[0], gi[1], gi[2], gi[3], &p[i], work2.data());
            } else if (t == 3) {
                ahtyp3_(info, n, &bi, &bj, gi[0], gi[1], gi[2], gi[3], &p[i], gj[0], gj[1], gj[2], gj[3],
                        &p[j], work2.data());
            } else {
                const int32_t sign = t == 2 ? 1 : -1;
                if (i == 1 && j == 2)
                    ahtyp2_(info, n, &bj, &bi, &unit, &sign, gj[0], gj[1], gj[2], gj[3], &p[j], gi[0],
                            gi[1], gi[2], gi[3], &p[i], work2.data());
                else
                    ahtyp2_(info, n, &bi, &bj, &unit, &sign, gi[0], gi[1], gi[2], gi[3], &p[i], gj[0],
                            gj[1], gj[2], gj[3], &p[j], work2.data());
            }
        }
}
