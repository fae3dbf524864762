// The Shapiro-Wilk test of normality by Royston's algorithm for complete
// samples: the coefficients from normal scores corrected by his
// polynomials, W as a squared correlation, and its p-value from a normal
// approximation of a transform of 1 - W.
#include <S.h>

#include <cmath>
#include <cstdint>

#include "stats/distributions/kernels.h"

extern "C" {

// c(1) + x (c(2) + x (... + x c(m))).
S_EXPORT double vexalhorner_(const double *c, int32_t *m, double *x) {
    double value = c[*m - 1];
    for (int32_t i = *m - 2; i >= 0; i--) value = value * *x + c[i];
    return value;
}

// x sorted ascending; see the codes: 1 n < 3, 2 n > 5000 (computed anyway),
// 3 ncoef < n / 2, 6 all values equal.  A negative w on entry asks only for
// the p-value of -w.
S_EXPORT void vexalshapiro_(double *x, int32_t *n, double *a, int32_t *ncoef, double *w, double *pw,
                            int32_t *ifault) {
    static const double C1[] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
    static const double C2[] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
    static const double G[] = {-2.273, 0.459};
    static const double C3[] = {0.544, -0.39978, 0.025054, -0.0006714};
    static const double C4[] = {1.3822, -0.77857, 0.062767, -0.0020322};
    static const double C5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};
    static const double C6[] = {-0.4803, -0.082676, 0.0030302};
    auto poly = [](const double *c, int32_t m, double v) { return vexalhorner_(c, &m, &v); };

    const int32_t nn = *n, half = nn / 2;
    *pw = 1;
    if (*w >= 0) *w = 1;
    *ifault = 3;
    if (*ncoef < half) return;
    *ifault = 1;
    if (nn < 3) return;
    const double an = nn;
    if (nn == 3) {
        a[0] = 0.70711;
    } else {
        double S = 0;
        for (int32_t i = 0; i < half; i++) {
            a[i] = S_qnorm((i + 1 - 0.375) / (an + 0.25));
            S += a[i] * a[i];
        }
        S *= 2;
        double rs = std::sqrt(S), u = 1 / std::sqrt(an);
        double a1 = poly(C1, 6, u) - a[0] / rs;
        int32_t first;
        double fac;
        if (nn <= 5) {
            fac = std::sqrt((S - 2 * a[0] * a[0]) / (1 - 2 * a1 * a1));
            first = 1;
        } else {
            double a2 = -a[1] / rs + poly(C2, 6, u);
            fac = std::sqrt((S - 2 * a[0] * a[0] - 2 * a[1] * a[1]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
            a[1] = a2;
            first = 2;
        }
        a[0] = a1;
        for (int32_t i = first; i < half; i++) a[i] = -a[i] / fac;
    }
    double w1;
    if (*w < 0) {
        w1 = 1 + *w;
        *ifault = 0;
    } else {
        *ifault = 6;
        double range = x[nn - 1] - x[0];
        if (range < 1e-19) return;
        *ifault = nn > 5000 ? 2 : 0;
        // The coefficients extended antisymmetrically over the sample.
        auto coef = [&](int32_t i) {  // i from 0
            int32_t j = nn - 1 - i;
            if (i < j) return -a[i];
            if (i > j) return a[j];
            return 0.0;
        };
        double sa = 0, sx = 0;
        for (int32_t i = 0; i < nn; i++) sa += coef(i), sx += x[i] / range;
        sa /= nn;
        sx /= nn;
        double ssa = 0, ssx = 0, sax = 0;
        for (int32_t i = 0; i < nn; i++) {
            double da = coef(i) - sa, dx = x[i] / range - sx;
            ssa += da * da;
            ssx += dx * dx;
            sax += da * dx;
        }
        double root = std::sqrt(ssa * ssx);
        w1 = (root - sax) * (root + sax) / (ssa * ssx);
    }
    *w = 1 - w1;
    if (nn == 3) {
        *pw = (std::asin(std::sqrt(*w)) - 1.047198) * 1.909859;
        return;
    }
    double y = std::log(w1), z = std::log(an), mu, sigma;
    if (nn <= 11) {
        double gamma = poly(G, 2, an);
        if (y >= gamma) {
            *pw = 1e-19;
            return;
        }
        y = -std::log(gamma - y);
        mu = poly(C3, 4, an);
        sigma = std::exp(poly(C4, 4, an));
    } else {
        mu = poly(C5, 4, z);
        sigma = std::exp(poly(C6, 3, z));
    }
    *pw = S_pnorm(-(y - mu) / sigma);
}

}  // extern "C"
