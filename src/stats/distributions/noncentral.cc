// Noncentral beta and chi-square distribution functions as Poisson mixtures
// of central ones.  The S caller picks a starting index k0 per element and
// passes the central probability, the difference term and the Poisson
// weight there; the series is summed down to 0 in full and up until the
// weights used reach 1 - eps.
#include <S.h>

#include <cmath>

#include "core/evaluator.h"
#include "core/core.h"

namespace {

// The upward pass ends once the weights reach 1 - eps, or once past the
// Poisson mode a weight no longer changes their sum (an eps below the
// rounding of that sum would otherwise never end it), or after max_upward
// steps in any case.
constexpr long max_upward = 10000000;

bool upward_done(double W, double w, double tol, long j, long k0, double lam) {
    if (!(W < tol)) return true;
    if (j > lam && W + w == W) return true;
    return j - k0 >= max_upward;
}

double clamp01(double s) { return s < 0 ? 0 : (s > 1 ? 1 : s); }

double ncbeta_one(long k0, double I0, double g0, double w0, double x, double lam, double tol,
                  double a, double b) {
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    double W = 0, S = 0;
    if (k0 == 0) {
        W = w0;
        S = w0 * I0;
    } else {
        double w = w0, g = g0, I = I0;
        for (long j = k0; j >= 0; j--) {
            W += w;
            S += w * I;
            w = w * j / lam;
            g = g * (a + j) / ((a + b + j - 1) * x);
            I += g;
        }
    }
    double w = w0, g = g0, I = I0, ap = a + k0;
    for (long j = k0; !upward_done(W, w, tol, j, k0, lam);) {
        j++;
        w = w * lam / j;
        I -= g;
        ap += 1;
        g = g * x * ((b - 1) / ap + 1);
        S += w * I;
        W += w;
    }
    return clamp01(S);
}

double ncchisq_one(long k0, double I0, double g0, double w0, double x, double lam, double tol,
                   double df) {
    if (!(x > 0)) return 0;
    double W = 0, S = 0;
    if (k0 == 0) {
        W = w0;
        S = w0 * I0;
    } else {
        double w = w0, g = g0, I = I0;
        for (long j = k0; j >= 0; j--) {
            W += w;
            S += w * I;
            w = w * j / lam;
            I += g;
            g = g * (2.0 * j + df - 2) / x;
        }
    }
    double w = w0, g = g0, I = I0, dp = df + 2.0 * k0;
    for (long j = k0; !upward_done(W, w, tol, j, k0, lam);) {
        j++;
        w = w * lam / j;
        g = g * x / dp;
        I -= g;
        dp += 2;
        S += w * I;
        W += w;
    }
    return clamp01(S);
}

}  // namespace

extern "C" {

S_EXPORT void S_ncbeta_prob(int32_t *k0, double *I0, double *g0, double *w0, double *x, double *lam,
                            double *eps, double *out, int32_t *n, double *a, double *b) {
    double tol = 1 - *eps;
    for (long i = 0; i < *n; i++, check_signals(S_evaluator))
        out[i] = ncbeta_one(k0[i], I0[i], g0[i], w0[i], x[i], lam[i], tol, a[i], b[i]);
}

S_EXPORT void S_ncchisq_prob(int32_t *k0, double *I0, double *g0, double *w0, double *x, double *lam,
                             double *eps, double *out, int32_t *n, double *df) {
    double tol = 1 - *eps;
    for (long i = 0; i < *n; i++, check_signals(S_evaluator))
        out[i] = ncchisq_one(k0[i], I0[i], g0[i], w0[i], x[i], lam[i], tol, df[i]);
}

}  // extern "C"
