// The trust-region step of the PORT minimisers that have a Hessian: the
// shift lambda >= 0 that makes H + lambda I positive definite with a
// scaled step close to the radius (the More-Hebden search), bracketed by
// Gerschgorin bounds, raised on a failed factorisation, and completed by a
// multiple of an approximate eigenvector in the hard case.  A call with a
// new radius for the same g and H restarts from what the last call left in
// v, w, l and k.  It always returns a step.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" {

// dihdi is the scaled Hessian as a packed lower triangle and dig the scaled gradient. A negative
// ka starts afresh; otherwise the last call's state is reused, so v, w, l and ka must be unchanged
// apart from the radius. The diagonal of dihdi is shifted during the search and put back before
// returning.
void dg7qts_(const double *d, const double *dig, double *dihdi, int32_t *ka, double *l,
             const int32_t *p_, double *step, double *v_, double *w_) {
    const int32_t p = *p_;
    dvec v{v_}, w{w_}, h{dihdi}, s{step};
    cdvec g{dig}, dd{d};
    constexpr double big = machine_constant(6), tiny = 50.0 * machine_constant(3);
    // w needs 4p + 7 entries. Entries p + 1 to p + 7 keep scalars between calls: largest element,
    // upper and lower eigenvalue bounds, lo, the Newton factor at shift zero, hi and the step
    // length.
    double *y = w.at(1);             // scratch of the current trial
    double *diag = w.at(p + 8);      // diagonal of H on entry
    double *q = w.at(2 * p + 8);     // q = -D s of the current trial
    double *xsv = w.at(3 * p + 8);   // scratch of the singular-value estimate
    dvec Diag{diag}, Q{q}, Y{y};

    const double delta = v(V_RADIUS);
    const double phi_hi = v(V_PHMXFC) * delta, phi_lo = v(V_PHMNFC) * delta;
    const double eps = v(V_EPSLON);
    double kappa = big;
    {
        double t1 = 2.0 * eps / (3.0 * (4.0 * (v(V_PHMNFC) + 1.0) * 3.0 + 2.0 + 2.0) * delta);
        // The test makes sure that t1 / delta cannot overflow when the radius is tiny.
        if (big * std::min(delta, 1.0) > t1) kappa = t1 / delta;
    }
    double phi_prev = 0.0;
    bool restart = false;
    bool factor_failed = false;
    bool newton_skipped = false;
    int32_t k = *ka;
    int32_t k_max = k + 50;
    int32_t k_h = 0;
    double lambda = 0.0, lo = 0.0, hi = -1.0;
    double gamma = 0.0, len = 0.0, phi = 0.0;
    double t = 0.0, t1 = 0.0, sigma = 0.0, omega = 0.0, tau = 0.0;

    // The diagonal of h set to the saved diagonal plus a shift.
    auto shift_diagonal = [&](double shift) {
        // Shifts start from the saved diagonal, so successive trials do not accumulate.
        for (int32_t i = 1; i <= p; ++i) h(packed(i, i)) = Diag(i) + shift;
    };
    // Factor h; on failure at row j the value t/t1^2 <= 0 of the bound.
    auto factor = [&](double &bound) -> bool {
        const int32_t one = 1;
        int32_t j = 0;
        dl7srt_(&one, p_, l, dihdi, &j);
        if (j == 0) return true;
        dvec Lm{l};
        long jj = packed(j, j);
        // With L(j, j) set to 1, the y solved from L^T y = e_j satisfies y'Hy = tt, so tt / |y|^2
        // is at least the smallest eigenvalue. For rows (1, 2) and (2, 1), tt = -3, y = (-2, 1)
        // and the bound is -0.6, against a true eigenvalue of -1.
        double tt = Lm(jj);
        Lm(jj) = 1.0;
        for (int32_t i = 1; i <= j; ++i) Y(i) = 0.0;
        Y(j) = 1.0;
        dl7itv_(&j, y, l, y);
        double n1 = dv2nrm_(&j, y);
        bound = tt / n1 / n1;
        return false;
    };
    // q, gamma, len and phi for the factor in l.
    auto solve = [&]() {
        // Solves (L L^T) q = dig in two triangular steps. gamma is dig'q, and phi is how far the
        // step length exceeds the radius.
        dl7ivm_(p_, y, l, dig);
        gamma = dd7tpr_(p_, y, y);
        dl7itv_(p_, q, l, y);
        len = dv2nrm_(p_, q);
        phi = len - delta;
    };

    if (k < 0) goto A;
    goto B;

A:
    hi = -1.0;
    k = 0;
    k_max = 50;
    v(V_DGNORM) = dv2nrm_(p_, dig);
    v(V_NREDUC) = 0.0;
    v(V_DST0) = 0.0;
    k_h = v(V_DGNORM) == 0.0 ? 0 : 3;
    {
        double hmax = 0.0;
        for (int32_t i = 1; i <= p; ++i) Diag(i) = h(packed(i, i));
        for (long i = 1; i <= packed(p, p); ++i) hmax = std::max(hmax, std::fabs(h(i)));
        w(p + 1) = hmax;
    }
    goto C;

B:
    if (v(V_DST0) > 0.0 && v(V_DST0) - delta <= phi_hi) {
        // H is positive definite and its Newton step fits the new radius.
        restart = true;
        ++k;
        shift_diagonal(0.0);
        hi = -1.0;
        goto C;
    }
    k_h = v(V_DGNORM) == 0.0 ? 0 : k + 3;
    // No shifted trial was made last time, so l still holds the factor of the unshifted matrix.
    if (k == 0) goto P;
    {
        len = w(p + 7);
        lambda = std::fabs(v(V_STPPAR));
        phi = len - delta;
        const double tt = v(V_DGNORM) / delta;
        hi = tt - w(p + 3);
        if (v(V_DGNORM) == 0.0) hi += 0.001 + 0.001 * hi;
        if (hi <= 0.0) hi = 0.001;
        // A smaller radius needs a larger shift, so the old lower bound still holds; for a larger
        // radius the old upper bound does.
        if (delta <= v(V_RAD0)) {
            lo = lambda > 0.0 ? w(p + 4) : 0.0;
            lo = std::max(lo, tt - w(p + 2));
        } else {
            if (lambda > 0.0) hi = std::min(hi, w(p + 6));
            lo = std::max({0.0, -v(V_DST0), tt - w(p + 2)});
        }
        if (v(V_DST0) > 0.0) lo = std::max(lo, (v(V_DST0) - delta) * w(p + 5));
    }
    goto U;

C: {
    lambda = 0.0;
    double bound = 0.0;
    if (factor(bound)) goto P;
    lo = -bound;
    // V_DST0 has two meanings: positive, it is the Newton step length; zero or negative, it is an
    // upper bound on the smallest eigenvalue.
    v(V_DST0) = -lo;
    factor_failed = true;
    if (restart) goto S;
    goto G;
}

P:
    lo = 0.0;
    t = dl7svn_(p_, l, q, q);
    // The Newton step can be as long as |dig| / t^2. A singular factor gives t = 0 and so lands
    // here too; q is only scratch until solve() fills it.
    if (t < 1.0 && v(V_DGNORM) >= t * t * big) {
        newton_skipped = true;  // the Newton step could overflow
        goto G;
    }
    solve();
    v(V_NREDUC) = 0.5 * gamma;
    v(V_DST0) = len;
    if (phi <= phi_hi) {
        lambda = 0.0;
        goto F;
    }
    if (restart) goto S;

G: {
    for (int32_t i = 1; i <= p; ++i) {
        double sum = 0.0;
        for (int32_t j = 1; j <= p; ++j)
            if (j != i) sum += std::fabs(h(packed(std::max(i, j), std::min(i, j))));
        Y(i) = sum;
    }
    auto hij = [&](int32_t i, int32_t j) { return h(packed(std::max(i, j), std::min(i, j))); };
    // Smallest eigenvalue.
    int32_t m = 1;
    for (int32_t i = 2; i <= p; ++i)
        if (hij(i, i) - Y(i) < hij(m, m) - Y(m)) m = i;
    // Sharpens the plain Gerschgorin disc of row m. For rows (1, 2) and (2, 5) the disc gives -1,
    // while u = -2 and tt = 0.828 give 0.172, which is the exact eigenvalue.
    double rm = Y(m), dm = hij(m, m), tt = 0.0;
    for (int32_t i = 1; i <= p; ++i) {
        if (i == m) continue;
        double a = std::fabs(hij(m, i));
        double u = 0.5 * (dm - hij(i, i) + Y(i) - a);
        tt = std::max(tt, u + std::sqrt(u * u + rm * a));
    }
    w(p + 3) = dm - tt;
    // A step of length delta needs a shift between |dig| / delta minus the largest eigenvalue and
    // |dig| / delta minus the smallest, so eigenvalue bounds bracket lambda.
    hi = v(V_DGNORM) / delta - w(p + 3);
    if (v(V_DGNORM) == 0.0) hi += 0.001 + 0.001 * hi;
    if (hi <= 0.0) hi = 0.001;
    // Largest eigenvalue.
    m = 1;
    for (int32_t i = 2; i <= p; ++i)
        if (hij(i, i) + Y(i) > hij(m, m) + Y(m)) m = i;
    rm = Y(m);
    dm = hij(m, m);
    tt = 0.0;
    for (int32_t i = 1; i <= p; ++i) {
        if (i == m) continue;
        double a = std::fabs(hij(m, i));
        double u = 0.5 * (hij(i, i) + Y(i) - a - dm);
        tt = std::max(tt, u + std::sqrt(u * u + rm * a));
    }
    w(p + 2) = dm + tt;
    lo = std::max(lo, v(V_DGNORM) / delta - w(p + 2));
    lambda = std::fabs(v(V_STPPAR)) * v(V_RAD0) / delta;
    lambda = std::min(hi, std::max(lambda, lo));
    // The Newton bound below needs q and the factor at shift zero, which neither of these cases
    // has.
    if (factor_failed || newton_skipped) goto S;
    dl7ivm_(p_, y, l, q);
    double yn = dv2nrm_(p_, y);
    w(p + 5) = delta / yn / yn;
    lo = std::max(lo, phi * w(p + 5));
}

S:
    ++k;
    // A trial outside the bracket is replaced by the geometric mean of its ends, but by no less
    // than 0.001 hi: lo = 1 and hi = 4 give 2, lo = 0 gives 0.004.
    if (lambda >= hi || lambda < lo || -v(V_DST0) >= lambda)
        lambda = hi * std::max(0.001, std::sqrt(lo / hi));
    if (lambda <= 0.0) lambda = hi / 2.0;
    if (lambda <= 0.0) lambda = hi;
    shift_diagonal(lambda);
    {
        double bound = 0.0;
        if (!factor(bound)) {
            lo = lambda - bound;
            v(V_DST0) = -lo;
            if (hi < lo) hi = lo;
            // Reached when bound is zero or lost in rounding; the push of 0.1 percent forces the
            // shift to grow. lambda = 2 gives lo = 2.002.
            if (lambda >= lo) {
                double tt = 0.001 * lambda;
                if (tt <= 0.0) tt = 0.001;
                lo = lambda + tt;
                if (hi <= lo) hi = lo + tt;
            }
            goto S;
        }
    }
    solve();
    if (phi_lo <= phi && phi <= phi_hi) goto F;
    // A repeated phi means the search has stopped moving in floating point.
    if (phi == phi_prev) goto F;
    phi_prev = phi;
    if (phi < 0.0) goto E;

U:
    if (k >= k_max) goto F;
    if (phi < 0.0) hi = std::min(hi, lambda);
    if (k_h == 0) goto S;
    dl7ivm_(p_, y, l, q);
    t1 = dv2nrm_(p_, y);
    // Newton's method on 1 / len, which is nearly linear in lambda. The factors are kept apart to
    // avoid overflow in the squares.
    lambda = lambda + (phi / t1) * (len / t1) * (len / delta);
    lo = std::max(lo, lambda);
    lambda = lo;
    goto S;

E: {
    const double del = lambda + std::min(0.0, v(V_DST0));
    double r2 = 0.0, rho = 0.0;
    tau = lambda * len * len + gamma;
    // In the early trials the eigenvector estimate is skipped while the shifted matrix is clearly
    // not near singular.
    if (k < k_h && kappa < big && del >= kappa * tau) goto E8;
    t = dl7svn_(p_, l, xsv, y);
    for (int32_t i = 1; i <= p; ++i) Y(i) *= t;
    dl7itv_(p_, y, l, y);
    // After this y is a unit vector with |L^T y| = t1, so t1^2 - lambda is y'Hy, which can tighten
    // V_DST0 below.
    t1 = 1.0 / dv2nrm_(p_, y);
    for (int32_t i = 1; i <= p; ++i) Y(i) *= t1;
    t = t1 * t;
    omega = dd7tpr_(p_, q, y);
    r2 = (delta + len) * (delta - len);
    rho = std::sqrt(omega * omega + r2);
    if (omega < 0.0) rho = -rho;
    // The smaller root of |q + sigma y| = delta; rho takes the sign of omega so that nothing
    // cancels. With len = 3, delta = 5 and omega = 0, sigma = 4.
    sigma = r2 / (omega + rho);
    if ((t1 * sigma) * (t1 * sigma) <= eps * (len * len + lambda * delta * delta)) goto X;
    if (v(V_DST0) <= 0.0) v(V_DST0) = std::min(v(V_DST0), t1 * t1 - lambda);
    lo = std::max(lo, -v(V_DST0));
E8:
    if (del > tiny * w(p + 1)) goto U;
    goto F;
}

X: {
    // A negative V_STPPAR marks the hard case, so the next call reads its absolute value.
    lambda = -lambda;
    v(V_PREDUC) = 0.5 * tau;
    double c = 0.0;
    double xw = dd7tpr_(p_, xsv, y);
    double tt = sigma * (lambda * omega - 0.5 * sigma * (lambda + t * xw));
    // The eigenvector part is added only if it gains enough; otherwise c stays 0 and the step is
    // plain -q.
    if (tt >= eps * tau / 6.0) {
        v(V_PREDUC) += tt;
        len = delta;
        c = -sigma;
    }
    for (int32_t i = 1; i <= p; ++i) {
        Q(i) = c * Y(i) - Q(i);
        s(i) = Q(i) / dd(i);
    }
    v(V_GTSTEP) = dd7tpr_(p_, dig, q);
    goto R;
}

F:
    for (int32_t i = 1; i <= p; ++i) s(i) = -Q(i) / dd(i);
    v(V_GTSTEP) = -gamma;
    // Since (H + lambda I) q = dig, the model decrease gamma - q'Hq / 2 reduces to this sum.
    v(V_PREDUC) = 0.5 * (std::fabs(lambda) * len * len + gamma);

R:
    v(V_DSTNRM) = len;
    v(V_STPPAR) = lambda;
    // The bracket, radius and length are kept so that a call with a new radius can resume at B.
    w(p + 4) = lo;
    w(p + 6) = hi;
    v(V_RAD0) = delta;
    w(p + 7) = len;
    shift_diagonal(0.0);
    *ka = k;
    (void)g;
}

}  // extern "C"
