// Finite-difference gradients by reverse communication, with a forward or
// central difference per component and Stewart's step lengths (ds7grd_;
// ds3grd_ keeps every point inside simple bounds), and drmnf_, the
// function-only minimiser that answers drmng_'s gradient requests with
// them.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace {

enum class difference { forward, central };

// Steps 5 to 9 of a component: the step length h and the kind of
// difference, from the Hessian diagonal hd, the last gradient and the
// error bound of the function values.
difference choose_step(double hd, double d, double relerr, double gi, double xi, const double *w,
                       double &h) {
    // The callers keep eps in w[0], its square root in w[1] and f(x) in w[3]; all three must be
    // set before this is called.
    const double F = std::fabs(w[3]), eps = w[0], sqeps = w[1];
    // The scale of x: 1/d takes over when xi is near zero, so the step does not vanish. d must be
    // positive.
    const double X = std::max(std::fabs(xi), 1.0 / d);
    const double hlo = 50.0 * eps * X;
    const double G = std::fabs(gi);
    double e = std::fabs(relerr);
    if (F > 0.0) e = std::max(e, G * std::fabs(xi) * eps / F);
    const double A = std::fabs(hd);
    // Without curvature a forward difference has no second-order error, so a step as large as the
    // scale is taken.
    if (hd == 0.0) {
        h = X;
        return difference::forward;
    }
    // Handled apart because the formulas below break down: a zero gradient leads to 0/0 in the
    // correction factor, and F = 0 makes the step collapse to hlo.
    if (gi == 0.0 || F == 0.0) {
        h = sqeps * X;
        return difference::forward;
    }
    const double Fe = F * e;
    if (gi * gi > Fe * A) {
        // Balances the truncation error A h / 2 against the noise 2 Fe / h. With Fe = 2.2e-13 and
        // A = G = 1, h is about 9.4e-7, and the next line hardly changes it.
        h = 2.0 * std::sqrt(Fe / A);
        h = h * (1.0 - A * h / (3.0 * A * h + 4.0 * G));
    } else {
        h = 2.0 * std::pow(Fe * G, 0.3333333333333333) * std::pow(A, -0.6666666666666666);
        h = h * (1.0 - 2.0 * G / (3.0 * A * h + 4.0 * G));
    }
    h = std::max(h, hlo);
    // The truncation error A h / 2 is then at most 0.1 percent of the gradient, so one extra
    // function value is enough.
    if (A * h <= 0.002 * G) {
        if (h >= 0.02 * X) h = sqeps * X;
        // Gives h the sign that makes the curvature term hd h / 2 add to the gradient instead of
        // cancelling it. A forward step may therefore be negative.
        if (hd * gi < 0.0) h = -h;
        return difference::forward;
    }
    const double D = 2000.0 * Fe;
    // The positive root of A h^2 + 2 G h = D, written so that nothing cancels. The central step
    // must stay positive, since ds7grd_ and ds3grd_ use the sign of W(5) to tell the two points
    // apart.
    h = D / (G + std::sqrt(gi * gi + A * D));
    h = std::max(h, hlo);
    if (h >= 0.02 * X) h = X * std::pow(sqeps, 0.6666666666666666);
    return difference::central;
}

}  // namespace

extern "C" {

// Call first with irc = 0, f(x) in fx and the previous gradient in g. While irc comes back
// nonzero, evaluate f at the changed x and call again with w and irc untouched. irc = i marks a
// forward and -i a central difference of component i; at irc = 0 the gradient is complete, and x
// and fx are back at their starting values.
void ds7grd_(const double *alpha, const double *d, const double *eta0, double *fx, double *g,
             int32_t *irc, const int32_t *n, double *w, double *x) {
    dvec W{w};
    int32_t i = 0;
    if (*irc == 0) {
        const int32_t k3 = 3;
        W(1) = dr7mdc_(&k3);
        W(2) = std::sqrt(W(1));
        W(4) = *fx;
    } else if (*irc > 0) {
        i = *irc;
        g[i - 1] = (*fx - W(4)) / W(5);
        x[i - 1] = W(6);
    } else {
        i = -*irc;
        // W(5) is positive after the first central point and negative after the second. For x = 2
        // and h = 0.01 the points are 2.01 and 1.99, and then g = (f(2.01) - f(1.99)) / 0.02.
        double h = -W(5);
        if (h > 0.0) {
            g[i - 1] = (W(3) - *fx) / (2.0 * h);
            x[i - 1] = W(6);
        } else {
            W(3) = *fx;
            x[i - 1] = W(6) + h;
            W(5) = h;
            return;
        }
    }
    i += 1;
    if (i > *n) {
        *fx = W(4);
        *irc = 0;
        return;
    }
    *irc = i;
    // The saved value is copied back later; subtracting h instead could leave a rounding error in
    // x.
    W(6) = x[i - 1];
    double h = 0.0;
    if (choose_step(alpha[i - 1], d[i - 1], *eta0, g[i - 1], x[i - 1], w, h) ==
        difference::central)
        *irc = -i;
    x[i - 1] = W(6) + h;
    W(5) = h;
}

// Works as ds7grd_ does, with b holding a lower and upper bound per component. irc also encodes
// the one-sided difference: for p = 3 and i = 2, forward is 2, central -2, and its two one-sided
// points -5 and -8. A return of i + p, here 5, means no step fits between the bounds and is not a
// state to continue from.
void ds3grd_(const double *alpha, const double *b, const double *d, const double *eta0,
             double *fx, double *g, int32_t *irc, const int32_t *p_, double *w, double *x) {
    dvec W{w};
    const int32_t p = *p_;
    int32_t i = 0;
    const int32_t state = *irc;
    if (state == 0) {
        const int32_t k3 = 3;
        W(1) = dr7mdc_(&k3);
        W(2) = std::sqrt(W(1));
        W(4) = *fx;
    } else if (state > 0) {
        i = state;
        g[i - 1] = (*fx - W(4)) / W(5);
        x[i - 1] = W(6);
    } else if (-state <= p) {
        i = -state;
        double h = -W(5);
        if (h > 0.0) {
            g[i - 1] = (W(3) - *fx) / (2.0 * h);
            x[i - 1] = W(6);
        } else {
            W(3) = *fx;
            x[i - 1] = W(6) + h;
            W(5) = h;
            return;
        }
    } else if (-state <= 2 * p) {
        // First point of a one-sided three-point difference done.
        i = -state - p;
        W(3) = *fx;
        x[i - 1] = W(6) + 2.0 * W(5);
        W(5) = 2.0 * W(5);
        *irc = -(i + 2 * p);
        return;
    } else {
        i = -state - 2 * p;
        // W(5) already holds 2h. For f = x^2, x = 1 and h = 0.1 this is (4.84 - 1.44 - 3) / 0.2 =
        // 2, the exact slope.
        g[i - 1] = (4.0 * W(3) - *fx - 3.0 * W(4)) / W(5);
        x[i - 1] = W(6);
    }
    for (;;) {
        i += 1;
        if (i > p) {
            *fx = W(4);
            *irc = 0;
            return;
        }
        const double lo = b[2 * (i - 1)], hi = b[2 * (i - 1) + 1];
        if (lo >= hi) {
            g[i - 1] = 0.0;  // a fixed component
            continue;
        }
        const double xi = x[i - 1];
        W(6) = xi;
        double h = 0.0;
        const difference kind = choose_step(alpha[i - 1], d[i - 1], *eta0, g[i - 1], xi, w, h);
        auto outside = [&](double hh) { return hh > 0.0 ? xi + hh > hi : xi + hh < lo; };
        auto stop = [&] {
            *irc = i + p;
            *fx = W(4);
        };
        if (kind == difference::forward) {
            if (outside(h)) {
                h = -h;
                if (outside(h)) return stop();
            }
            *irc = i;
        } else if (xi - h >= lo && xi + h <= hi) {
            *irc = -i;
        } else {
            // One-sided three-point difference on the side with room.
            if (xi - h >= lo) {
                // The central test has failed, so if there is room below there is none above. The
                // second point lies at 2h, so that is the distance checked.
                h = -h;
                if (xi + 2.0 * h < lo) return stop();
            } else if (xi + 2.0 * h > hi) {
                return stop();
            }
            *irc = -(i + p);
        }
        x[i - 1] = xi + h;
        W(5) = h;
        return;
    }
}

}  // extern "C"

namespace port {

void rmnf(double *d, double *fx, int32_t *iv_, const int32_t *liv, const int32_t *lv,
          const int32_t *n_, double *v_, double *x, port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    int32_t c = 0;
    if (iv(IV_STATUS) == 1) goto minimise;
    if (iv(IV_STATUS) == 2) {
        // A difference point flagged in IV_TOOBIG has no usable value, so control goes to rmng and
        // not to the differences.
        if (iv(IV_TOOBIG) != 0) goto minimise;
        goto differences;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    c = iv(IV_STATUS);
    // Room for n gradient entries, n Hessian diagonal entries and the six of ds7grd_'s w.
    if (c == 12 || c == 13) iv(IV_VNEED) += 2 * n + 6;
    if (c == 14 || (c >= 3 && c <= 11)) goto minimise;
    if (c == 12) iv(IV_STATUS) = 13;  // storage only, then the blocks of this layer
    rmng(nullptr, d, fx, v_, iv_, liv, lv, n_, v_, x, trace);
    if (iv(IV_STATUS) != 14) return;
laid_out:
    // The order in v is w, hd, g. With n = 3 and IV_NEXTV = 101, w takes 101 to 106, hd 107 to 109
    // and g 110 to 112, and 113 becomes the next free place. The offsets used below depend on this
    // order.
    iv(IV_G) = iv(IV_NEXTV) + n + 6;
    iv(IV_NEXTV) = iv(IV_G) + n;
    if (c == 13) return;

minimise:
    rmng(nullptr, d, fx, v.at(iv(IV_G)), iv_, liv, lv, n_, v_, x, trace);
    if (iv(IV_STATUS) == 14) {
        c = 12;
        goto laid_out;
    }
    if (iv(IV_STATUS) != 2) return;
    {
        // A gradient is wanted: start the differences from f(x).
        double *g = v.at(iv(IV_G)), *hd = v.at(iv(IV_G) - n);
        const double *l = v.at(iv(IV_LMAT));
        // No earlier gradient exists at iteration 0, and choose_step reads g, so it must be
        // cleared.
        if (iv(IV_NITER) == 0) {
            const double zero = 0.0;
            dv7scp_(n_, g, &zero);
        }
        for (int32_t i = 1; i <= n; ++i) {
            // Row i of L dotted with itself is the diagonal element (i, i) of L L^T, the curvature
            // choose_step needs.
            const double *row = l + packed(i, 1) - 1;
            hd[i - 1] = dd7tpr_(&i, row, row);
        }
        // Each difference point adds one below, so a gradient that takes m evaluations changes the
        // count by m - 1 here.
        iv(IV_NGCALL) -= 1;
        iv(IV_FDSTATE) = 0;
        *fx = v(V_F);
    }

differences: {
    double *g = v.at(iv(IV_G)), *hd = v.at(iv(IV_G) - n), *w = v.at(iv(IV_G) - n - 6);
    ds7grd_(hd, d, v.at(V_ETA0), fx, g, iv.at(IV_FDSTATE), n_, w, x);
    if (iv(IV_FDSTATE) != 0) {
        iv(IV_NGCALL) += 1;
        // Asks the caller for f at the x set by ds7grd_, not for a gradient.
        iv(IV_STATUS) = 2;
        return;
    }
    // x and fx are restored by now, and rmng is re-entered as if its gradient request had been
    // answered.
    iv(IV_STATUS) = 2;
    goto minimise;
}
}

}  // namespace port

extern "C" {

void drmnf_(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
            const int32_t *n, double *v, double *x) {
    port::rmnf(d, fx, iv, liv, lv, n, v, x, nullptr);
}

}  // extern "C"
