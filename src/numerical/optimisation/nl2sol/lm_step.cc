// The Levenberg-Marquardt step by the More-Hebden iteration on the
// Marquardt parameter, never forming J'J: each trial parameter appends the
// scaled rows sqrt(alpha) D e_i to a copy of R and removes them with
// square-root free Givens rotations.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

namespace {

// Finds a step whose scaled length falls in a tolerance band around the trust radius, or takes the
// Gauss-Newton step if that is short enough. dl7mst_ is a state machine: newton tries alpha = 0,
// bounds brackets alpha by lk and uk, loop factors and solves for one alpha, and the update states
// pick the next until a finish state records the predicted reduction. The bracket, working factor
// and row scales stay in w, the radius and parameter in v, so a call with positive *lm_state can
// resume for a new radius if both arrays are unchanged.
constexpr double growth_limit = 2.5;
constexpr double small_scale = 1.0 / 256.0;
// The inverse square of small_scale: a row times 1/256 with its squared weight times 65536 still
// stands for the same row.
constexpr double rescale = 65536.0;

constexpr double big_value() { return port::machine_constant(6); }

}  // namespace

// A negative *lm_state starts afresh and also sets V_NREDUC, zero starts without that, and a
// positive value resumes. Each trial adds one to it.
extern "C" void dl7mst_(const double *d, const double *g, const int32_t *rank_code,
                        const int32_t *perm, int32_t *lm_state, const int32_t *p, const double *qtr,
                        const double *rfac, double *step, double *v, double *w) {
    thread_local double psifac = 0.0;
    port::dvec V{v}, W{w};
    const int32_t np = *p;
    const long pp = static_cast<long>(np) * (np + 1) / 2;
    const double rad = V(V_RADIUS);
    const double phimax = V(V_PHMXFC) * rad, phimin = V(V_PHMNFC) * rad;
    // w holds p row scales, four scalars, the packed R and c, in that order: 3 + 4 + 6 + 3 = 16
    // places for p = 3.
    double *rt = W.at(np + 5);  // working R, with c as column p + 1
    double *c = rt + pp;
    auto Rt = [&](long i, long j) -> double & { return rt[j * (j - 1) / 2 + i - 1]; };
    auto dp = [&](int32_t i) { return d[perm[i - 1] - 1]; };
    if (rad > 0) psifac = V(V_EPSLON) / ((8.0 * (V(V_PHMNFC) + 1.0) + 3.0) * rad * rad);
    const double big = big_value();
    double oldphi = 0, lk = 0, uk = 0, alpha = 0, dst = 0, phi = 0;
    int32_t kalim = *lm_state + 12;
    enum class go { newton, bounds, loop, update1, update2, zero, finish1, finish2 } at;

    if (*lm_state < 0) {
        *lm_state = 0;
        kalim = 12;
        // A nonzero *rank_code is one more than the number of usable columns, so 3 lets two
        // entries of Q'r count.
        int32_t k = *rank_code != 0 ? *rank_code - 1 : np;
        double t = dv2nrm_(&k, qtr);
        V(V_NREDUC) = 0.5 * t * t;
        at = go::newton;
    } else if (*lm_state == 0) {
        at = go::newton;
    } else {
        lk = W(np + 1);
        uk = W(np + 3);
        if (V(V_DST0) > 0 && V(V_DST0) - rad <= phimax) {
            at = go::newton;
        } else {
            alpha = std::fabs(V(V_STPPAR));
            dst = W(np + 4);
            phi = dst - rad;
            double t = V(V_DGNORM) / rad;
            // A smaller radius needs a larger alpha, so the old lower bound still holds and uk is
            // reset. A larger radius keeps uk and drops lk instead.
            if (rad <= V(V_RAD0)) {
                uk = t;
                if (alpha <= 0) lk = 0;
                if (V(V_DST0) > 0) lk = std::max(lk, (V(V_DST0) - rad) * W(np + 2));
            } else {
                if (alpha <= 0 || uk > t) uk = t;
                lk = 0;
                if (V(V_DST0) > 0) lk = std::max(0.0, (V(V_DST0) - rad) * W(np + 2));
            }
            at = go::update1;
        }
    }

    // u = R~^-T (D^2 z / |D z|) with the stored row scales; returns |u|.
    auto slope_norm = [&]() {
        // c must hold D z and dst must be positive. The true factor is diag(sqrt(W)) R~, hence the
        // division by the root of W after the solve.
        for (int32_t i = 1; i <= np; ++i) step[i - 1] = dp(i) * c[i - 1] / dst;
        dl7ivm_(p, step, rt, step);
        for (int32_t i = 1; i <= np; ++i) step[i - 1] /= std::sqrt(W(i));
        return dv2nrm_(p, step);
    };

    for (;;) {
        switch (at) {
        case go::newton: {
            V(V_DST0) = -1;
            at = go::bounds;
            if (*rank_code != 0) break;
            double t = dl7svn_(p, rfac, w, step);
            // R counts as singular when Q'r divided by its estimated smallest singular value would
            // overflow; testing t < 1 first keeps big * t finite.
            if (t < 1 && dv2nrm_(p, qtr) >= big * t) break;
            // The Gauss-Newton step, kept as the last trial (R~ = R, scales 1)
            // so that a restart's Hebden update can start from it.
            std::copy(rfac, rfac + pp, rt);
            dl7itv_(p, c, rt, qtr);
            for (int32_t i = 1; i <= np; ++i) {
                step[perm[i - 1] - 1] = -c[i - 1];
                c[i - 1] *= dp(i);
                W(i) = 1.0;
            }
            dst = dv2nrm_(p, c);
            V(V_DST0) = dst;
            phi = dst - rad;
            // There is no lower limit here: a Gauss-Newton step well inside the radius needs no
            // damping.
            if (phi <= phimax) {
                alpha = 0;
                at = go::finish1;
                break;
            }
            if (*lm_state > 0) {
                alpha = std::fabs(V(V_STPPAR));
                at = go::loop;
                break;
            }
            double u = slope_norm();
            // Kept in w so that a resumed call can form the lower bound for another radius without
            // a new solve.
            W(np + 2) = 1.0 / (rad * u * u);
            lk = phi * W(np + 2);
            at = go::bounds;
            break;
        }
        case go::bounds: {
            for (int32_t i = 1; i <= np; ++i) W(i) = g[i - 1] / d[i - 1];
            V(V_DGNORM) = dv2nrm_(p, w);
            uk = V(V_DGNORM) / rad;
            // The negated test sends a NaN as well as a zero gradient to the zero step.
            if (!(uk > 0)) {
                at = go::zero;
                break;
            }
            // Scales the last parameter by the ratio of radii: 0.5 with a halved radius starts at
            // 1, before clamping to the bracket.
            alpha = std::fabs(V(V_STPPAR)) * V(V_RAD0) / rad;
            alpha = std::min(uk, std::max(alpha, lk));
            at = go::loop;
            break;
        }
        case go::loop: {
            ++*lm_state;
            std::copy(rfac, rfac + pp, rt);
            std::copy(qtr, qtr + np, c);
            // Beyond the rank only the appended rows carry information.
            if (*rank_code != 0) std::fill(c + std::max(*rank_code - 1, 0), c + np, 0.0);
            if (alpha >= uk || alpha <= 0 || alpha < lk) {
                // Falls back to the geometric mean of the bounds, but at least 0.001 uk: lk = 1
                // and uk = 4 give 2.
                alpha = uk * std::max(0.001, std::sqrt(lk / uk));
                if (alpha <= 0) alpha = uk / 2;
            }
            const double sqa = std::sqrt(alpha);
            for (int32_t i = 1; i <= np; ++i) W(i) = 1.0;
            // tmp: the appended row's entries for columns i+1..p+1.
            double tmpc = 0;
            // step is free until the solve, so it carries the appended row; c, as column p + 1,
            // needs one place more.
            auto tmp = [&](int32_t m) -> double & { return m <= np ? step[m - 1] : tmpc; };
            for (int32_t i = 1; i <= np; ++i) {
                double wl = Rt(i, i), d1 = W(i), d2 = 1.0;
                const double adi = sqa * dp(i);
                bool form_b = adi >= std::fabs(wl);
                double a, b, t;
                for (int pass = 0; pass < 2; ++pass) {
                    if (form_b) {
                        b = wl / adi;
                        a = d1 * b / d2;
                    } else {
                        a = adi / wl;
                        b = d2 * a / d1;
                    }
                    t = a * b + 1.0;
                    // The products a * b of the two forms are reciprocals, so if one exceeds 1.5
                    // the other is below 0.67 and a single swap is enough.
                    if (t <= growth_limit || pass == 1) break;
                    form_b = !form_b;
                }
                // With unit weights, wl = 3 and adi = 4, a and b are 0.75 and t is 1.5625. The
                // diagonal becomes 6.25 and W 0.64, and 0.8 * 6.25 = 5 is the length of (3, 4).
                if (form_b) {
                    W(i) = d2 / t;
                    d2 = d1 / t;
                    Rt(i, i) = t * adi;
                    for (int32_t m = i + 1; m <= np + 1; ++m) {
                        tmp(m) = -Rt(i, m);
                        Rt(i, m) *= a;
                    }
                } else {
                    W(i) = d1 / t;
                    d2 /= t;
                    Rt(i, i) = t * wl;
                    for (int32_t m = i + 1; m <= np + 1; ++m) tmp(m) = -a * Rt(i, m);
                }
                // The first rotation filled the appended row to the right of i; the rows below now
                // clear it column by column.
                for (int32_t j = i + 1; j <= np; ++j) {
                    double si = tmp(j);
                    wl = Rt(j, j);
                    d1 = W(j);
                    // Rotations shrink the weights, so a small one is scaled up, and its row down,
                    // long before it could underflow.
                    if (d1 < small_scale) {
                        d1 *= rescale;
                        wl *= small_scale;
                        W(j) = d1;
                        Rt(j, j) = wl;
                        for (int32_t m = j + 1; m <= np + 1; ++m) Rt(j, m) *= small_scale;
                    }
                    bool form_d = std::fabs(si) > std::fabs(wl);
                    // Nothing to clear; this also catches wl = si = 0, which would divide zero by
                    // zero.
                    if (!form_d && si == 0.0) continue;
                    for (int pass = 0; pass < 2; ++pass) {
                        if (form_d) {
                            b = wl / si;
                            a = d1 * b / d2;
                        } else {
                            a = si / wl;
                            b = d2 * a / d1;
                        }
                        t = a * b + 1.0;
                        if (t <= growth_limit || pass == 1) break;
                        form_d = !form_d;
                    }
                    if (form_d) {
                        W(j) = d2 / t;
                        d2 = d1 / t;
                        Rt(j, j) = t * si;
                        for (int32_t m = j + 1; m <= np + 1; ++m) {
                            double e = Rt(j, m), q = tmp(m);
                            Rt(j, m) = a * e + q;
                            tmp(m) = b * q - e;
                        }
                    } else {
                        Rt(j, j) = t * wl;
                        W(j) = d1 / t;
                        d2 /= t;
                        for (int32_t m = j + 1; m <= np + 1; ++m) {
                            double e = Rt(j, m), q = tmp(m);
                            Rt(j, m) = e + b * q;
                            tmp(m) = q - a * e;
                        }
                    }
                    if (d2 < small_scale) {
                        d2 *= rescale;
                        for (int32_t m = j + 1; m <= np + 1; ++m) tmp(m) *= small_scale;
                    }
                }
            }
            // R~ and c carry the same row weights, which cancel in the solve.
            dl7itv_(p, c, rt, c);
            for (int32_t i = 1; i <= np; ++i) {
                step[perm[i - 1] - 1] = -c[i - 1];
                c[i - 1] *= dp(i);
            }
            dst = dv2nrm_(p, c);
            phi = dst - rad;
            // An unchanged phi means that a new alpha no longer alters the length, so the step is
            // taken.
            if ((phimin <= phi && phi <= phimax) || phi == oldphi) {
                at = go::finish1;
                break;
            }
            oldphi = phi;
            if (phi <= 0) {
                // The trial limit applies only to a step inside the radius; a longer one keeps
                // iterating.
                if (*lm_state >= kalim) {
                    at = go::finish1;
                    break;
                }
                double twopsi = alpha * dst * dst - dd7tpr_(p, g, step);
                // Accepts a short step when alpha is tiny against the predicted gain. The negative
                // sign in V_STPPAR marks this case, which is why it is read through fabs.
                if (alpha < twopsi * psifac) {
                    V(V_STPPAR) = -alpha;
                    at = go::finish2;
                    break;
                }
                if (phi < 0) uk = alpha;
            }
            at = go::update2;
            break;
        }
        case go::update1:
            // The last step is too short for the new radius, so its alpha bounds the answer from
            // above.
            if (phi < 0) uk = std::min(uk, alpha);
            at = go::update2;
            break;
        case go::update2: {
            // A zero last step (zero gradient) has no slope to follow.
            if (!(dst > 0)) {
                at = go::zero;
                break;
            }
            // step is scratch here: the next trial rewrites it.
            double t = 1.0 / slope_norm();
            // Adds phi / (rad u^2): phi = 1, rad = 2 and u = 0.5 add 2. The larger of this and lk
            // becomes the new lower bound, and the next trial replaces it if it reaches uk.
            alpha += t * phi * t / rad;
            lk = std::max(lk, alpha);
            alpha = lk;
            at = go::loop;
            break;
        }
        case go::zero:
            V(V_STPPAR) = 0;
            dst = 0;
            lk = 0;
            uk = 0;
            V(V_GTSTEP) = 0;
            V(V_PREDUC) = 0;
            std::fill(step, step + np, 0.0);
            goto done;
        case go::finish1:
            V(V_STPPAR) = alpha;
            [[fallthrough]];
        case go::finish2:
            // The cap at zero keeps rounding from reporting an uphill step.
            V(V_GTSTEP) = std::min(dd7tpr_(p, g, step), 0.0);
            // alpha = 0.5, dst = 2 and g'step = -3 predict 0.5 * (2 + 3) = 2.5.
            V(V_PREDUC) = 0.5 * (std::fabs(alpha) * dst * dst - V(V_GTSTEP));
            goto done;
        }
    }
done:
    V(V_DSTNRM) = dst;
    // These entries and V_RAD0 are what a resumed call reads to rebuild its bracket and phi.
    W(np + 4) = dst;
    W(np + 1) = lk;
    W(np + 3) = uk;
    V(V_RAD0) = rad;
}
