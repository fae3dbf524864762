// Upper orthant probabilities P(X > h, Y > k) of a standard bivariate
// normal pair with correlation r, by Donnelly's method: normal tails and
// Owen's T function, the latter summed by its power series.
#include <S.h>

#include <cmath>
#include <cstdint>

#include "stats/distributions/normal.h"

namespace {

constexpr double two_pi = 6.283185307179587;
// The series converges geometrically in wk^2 < 1; this cap only guards
// against wk^2 rounding to 1.
constexpr long max_terms = 1000000;

double upper_tail(double x) { return 0.5 * (1 + erf(-x / std::sqrt(2.0))); }

// Owen's T(wh, wk) for |wk| < 1 (and the new arguments after |wk| > 1).
double owen_series(double wh, double wk) {
    double h2 = wh * wh / 2, w2 = wk * wk;
    double ex = h2 < 80 ? std::exp(-h2) : 0;
    double eps = std::fabs(3.1415926535897937e-15 / wk);
    double cn = 1 - ex, ap = h2 * ex, sp = 1, sum = cn;
    for (long m = 1; m <= max_terms; m++) {
        cn -= ap;
        ap = ap * h2 / (m + 1);
        sp = -sp * w2;
        double term = sp * cn / (2 * m + 1);
        sum += term;
        if (!(std::fabs(term) > eps)) break;
    }
    return (std::atan(wk) - wk * sum) / two_pi;
}

}  // namespace

extern "C" {

S_EXPORT double vexalfunpbivnorm_(double *hp, double *kp, double *rp) {
    double h = *hp, k = *kp, r = *rp;
    if (h == 0) {
        h = k;
        k = 0;
    }
    double gh = upper_tail(h) / 2, gk = upper_tail(k) / 2, b = 0;
    if (r == 0) {
        b = 4 * gh * gk;
    } else if (1 - r * r <= 0) {
        if (r >= 0) b = h < k ? 2 * gk : 2 * gh;
        else b = h + k >= 0 ? 0 : 2 * (gh + gk) - 1;
    } else {
        double s = std::sqrt(1 - r * r);
        if (h == 0) {
            b = std::atan(r / s) / two_pi + 0.25;
        } else {
            b = gh;
            if (h * k < 0) b -= 0.5;
            if (h * k != 0) b += gk;
            struct pass {
                double wh, wk, gw;
            } passes[2] = {{-h, (k / h - r) / s, gh}, {-k, k != 0 ? (h / k - r) / s : 0, gk}};
            for (int p = 0; p < 2; p++) {
                if (p == 1 && k == 0) break;
                double wh = passes[p].wh, wk = passes[p].wk, g = 2 * passes[p].gw;
                double sgn = -1, t = 0;
                if (wk != 0) {
                    if (std::fabs(wk) > 1) {
                        sgn = 1;
                        wh = wh * wk;
                        double g2 = 0.5 * (1 + erf(wh / std::sqrt(2.0)));
                        wk = 1 / wk;
                        if (wk < 0) b += 0.5;
                        b = b - (g + g2) / 2 + g * g2;
                        t = owen_series(wh, wk);
                    } else if (std::fabs(wk) == 1) {
                        t = (1 - g) * wk * g / 2;
                    } else {
                        t = owen_series(wh, wk);
                    }
                }
                b += sgn * t;
            }
        }
    }
    return b < 0 ? 0 : (b > 1 ? 1 : b);
}

S_EXPORT void vexalpbivnorm_(int32_t *n, double *h, double *k, double *r, double *out) {
    for (int32_t i = 0; i < *n; i++) out[i] = vexalfunpbivnorm_(h + i, k + i, r + i);
}

}  // extern "C"
