// The weighted M-estimate of location.  The zero finder's state lives in
// one solve's record on the stack: every call of S_location_m starts it
// afresh, so a solve stopped at its limit leaves nothing behind.
#include "stats/robust/location.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"

// Solves for the t at which the weighted psi sum over x - t is zero. S_location_m picks the psi
// routine, wraps the data in psi_sum and steps outwards from 0 until two trial points give sums of
// opposite sign. That bracket goes to zero_finder, which never evaluates the sum itself: each true
// from step() asks the caller for a fresh value at b. Tolerance or evaluation-limit exits during
// bracketing skip the finder.
KELB_ARG_SIGNATURES(robust_location_signatures) = {
    {"S_location_m",
     "n:int x:dbl[n] w:dbl[n] psi:int[1] c:dbl[1] ftol:dbl[1] xtol:dbl[1] maxit:int[1] t:dbl[1] "
     "fval:dbl[1] dt:dbl[1] iter:int[2] eps:dbl[1]"},
};

namespace {

using psi_routine = double (*)(const double *, const double *);

// The weighted psi sum F(t); values beyond 1/eps are clamped, not shifted.
struct psi_sum {
    long n;
    const double *x, *w;
    psi_routine psi;
    const double *c;
    double big;

    double operator()(double t) const {
        double f = 0;
        for (long i = 0; i < n; i++) {
            double u;
            if (std::fabs(x[i]) < big) u = x[i] - t;
            else u = x[i] > 0 ? big : -big;
            f += w[i] * psi(&u, c);
        }
        return f;
    }
};

// One solve of the reverse-communication zero finder.  step() returns true
// when it wants fb = F(b) and to be called again.
struct zero_finder {
    double ftol, xtol, eps;
    long maxit;
    double c = 0, fc = 0, d = 0, e = 0, xm = 0;  // bracketing point, steps, half-interval
    bool started = false;
    int32_t k = 0;  // zero-finder steps

    bool step(double &a, double &fa, double &b, double &fb, double &t, double &fval, double &dt) {
        if (!started) {
            d = b - a;
            e = d;
            c = a;
            fc = fa;
            k = 0;
            started = true;
        }
        k++;
        // The zero must lie between b and c. If their values share a sign, c falls back to the
        // previous point a and the step history restarts.
        if ((fb >= 0 && fc >= 0) || (fb <= 0 && fc <= 0)) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        if (std::fabs(fb) > std::fabs(fc)) {
            std::swap(a, b);
            std::swap(fa, fb);
            c = a;
            fc = fa;
        }
        t = b;
        fval = std::fabs(fb);
        xm = c - b;
        dt = std::fabs(b - a);
        // The + 1 keeps the smallest step away from zero when b is near 0; at b = 3 it is 4 eps.
        const double tol1 = (std::fabs(b) + 1) * eps;
        if (fval <= ftol || fval == 0 || dt <= xtol || dt <= tol1) return false;
        if (k >= maxit) return false;
        xm = 0.5 * xm;
        // Interpolation is worth trying only if the step before last was not tiny and the last
        // move reduced |F|; otherwise halve the interval.
        if (std::fabs(e) < tol1 || std::fabs(fb) >= std::fabs(fa)) {
            d = xm;
            e = d;
        } else {
            // Two distinct points give a secant step, three an inverse quadratic one. With a = c =
            // 0, fa = 2, b = 1, fb = -1: s = -0.5, xm = -0.5, p = 0.5, q = 1.5, then q = -1.5 and
            // d = -1/3, so b moves to 2/3.
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                q = fa / fc;
                const double r = fb / fc;
                p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
                q = (q - 1) * (r - 1) * (s - 1);
            }
            if (p > 0) q = -q;
            else p = -p;
            const double e_old = e;
            e = d;
            // The interpolated step stands only if it stays within about three quarters of the way
            // from b to c and is under half the step before last. Otherwise bisect, which keeps
            // the interval shrinking.
            if (2 * p >= 3 * xm * q - std::fabs(tol1 * q) || p >= std::fabs(0.5 * e_old * q)) {
                d = xm;
                e = d;
            } else {
                d = p / q;
            }
        }
        a = b;
        fa = fb;
        // Move by at least tol1, towards c, so that the next evaluation is at a new point.
        if (std::fabs(d) > tol1) b = b + d;
        else b = xm > 0 ? b + tol1 : b - tol1;
        return true;
    }
};

}  // namespace

extern "C" {

double S_huber_loc(const double *x, const double *c) {
    // Written as a negation so that a NaN c is caught as well as zero and negatives.
    if (!(*c > 0)) return DBL_MAX;
    if (std::fabs(*x) < *c) return *x;
    // x cannot be 0 here, since 0 < c returned above. With c = 1.5, x = -4 gives -1.5.
    return (*x / std::fabs(*x)) * *c;
}

double S_bisq_loc(const double *x, const double *c) {
    if (!(*c > 0)) return DBL_MAX;
    if (*c < 1 && std::fabs(*x) > *c * DBL_MAX) return DBL_MAX;
    const double u = *x / *c;
    // The result is in units of u, not x: x = 1, c = 2 gives 0.5 * 0.75^2 = 0.28125. From |x| = c
    // outwards a point has no pull at all.
    if (std::fabs(u) < 1) {
        const double s = u * u - 1;
        return u * s * s;
    }
    return 0;
}

void S_location_m(const int32_t *n, const double *x, const double *w, const int32_t *psi, const double *c,
                  const double *ftol_, const double *xtol_, const int32_t *maxit_, double *t, double *fval,
                  double *dt, int32_t *iter, const double *eps) {
    psi_routine routine = nullptr;
    if (*psi == PSI_HUBER) routine = S_huber_loc;
    else if (*psi == PSI_BISQUARE) routine = S_bisq_loc;
    else s_error(S_evaluator, "S_location_m: psi code %ld is not 1 (Huber) or 2 (bisquare)", static_cast<long>(*psi));
    // Negative tolerances count as zero. The limit is at least 2 because F(0) and F(t1) are both
    // computed before it is first tested.
    const double ftol = *ftol_ < 0 ? 0 : *ftol_, xtol = *xtol_ < 0 ? 0 : *xtol_;
    const long maxit = *maxit_ < 2 ? 2 : *maxit_;
    const psi_sum F{*n, x, w, routine, c, 1 / *eps};

    double f0 = F(0);
    iter[0] = 1;
    // Zero already solves it. There is no second point to measure a step from, so dt is set to
    // -99.
    if (std::fabs(f0) <= ftol) {
        *t = 0;
        *fval = std::fabs(f0);
        *dt = -99;
        iter[1] = 0;
        return;
    }
    // With nonnegative weights a positive sum at 0 puts the zero to the right, so the first trial
    // is 0.2, otherwise -0.2.
    double t0 = 0, t1 = (f0 > 0 ? 1 : -1) / 5.0, f1;
    for (;;) {
        f1 = F(t1);
        iter[0]++;
        if (std::fabs(f1) <= ftol) {
            *t = t1;
            *fval = std::fabs(f1);
            *dt = std::fabs(t0 - t1);
            iter[1] = 0;
            return;
        }
        if (iter[0] >= maxit) {
            // No bracket within the limit: return whichever of the two points has the smaller |F|.
            const bool better = std::fabs(f1) < std::fabs(f0);
            *t = better ? t1 : t0;
            *fval = better ? std::fabs(f1) : std::fabs(f0);
            *dt = std::fabs(t0 - t1);
            iter[1] = 0;
            return;
        }
        if (f1 * f0 < 0) break;
        // No improvement means the wrong direction or an overshoot, so switch sides and double the
        // distance (0.2, -0.4, 0.8) with t0 kept. Improvement moves t0 up and goes five times
        // further (0.2, 1, 5).
        if (std::fabs(f0) <= std::fabs(f1)) {
            t1 = -2 * t1;
        } else {
            t0 = t1;
            f0 = f1;
            t1 = 5 * t1;
        }
    }
    zero_finder z{ftol, xtol, *eps, maxit};
    double a = t1, fa = f1, b = t0, fb = f0;
    // step() writes t, fval and dt before deciding whether to stop, so they are already final when
    // the loop ends.
    while (z.step(a, fa, b, fb, *t, *fval, *dt)) {
        fb = F(b);
        iter[0]++;
    }
    // iter[0] counts evaluations of F and iter[1] finder steps; the last step asks for no
    // evaluation.
    iter[1] = z.k;
}

}  // extern "C"
