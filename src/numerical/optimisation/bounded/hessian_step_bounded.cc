// The bounded trust-region step with a Hessian: ds7bqn_ follows a
// trust-region step to the first bound it meets, fixes that variable and
// goes on with pieces on the smaller free set (with the same shift, from
// the factor of the shifted model matrix) until a piece meets no bound or
// the step grows too long; dg7qsb_ alternates dg7qts_ and ds7bqn_ until
// the step is complete.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace {

// Keeps 2 * dr7mdc_(3) per thread, so the library is queried only until a positive value is
// stored.
double eps2() {
    static thread_local double e = 0.0;
    if (e <= 0.0) {
        const int32_t k3 = 3;
        e = 2.0 * dr7mdc_(&k3);
    }
    return e;
}

}  // namespace

// On entry step is the unscaled piece in the order of perm; on exit its first p entries are the
// whole step in natural order. sstep carries the scaled sum of the pieces from one call to the
// next. perm, shuffle, gperm, sstep and l must be reordered together, free variables in front.
extern "C" void ds7bqn_(const double *b, const double *d, double *sstep, int32_t *perm,
                        int32_t *shuffle, int32_t *origin, int32_t *done, double *l,
                        const int32_t *, int32_t *nmoves, const int32_t *p_, int32_t *q_,
                        double *step, double *dperm, double *gperm, double *v_, double *w,
                        double *x, const double *x0) {
    dvec v{v_};
    const int32_t p = *p_;
    int32_t q = *q_;
    const int32_t q0 = q;
    // A step may overshoot the radius up to lenmax and counts as long enough from lenmin: radius 2
    // with V_PHMXFC = 0.1 and V_PHMNFC = -0.1 gives about 2.2 and 1.8.
    const double lenmax = (1.0 + v(V_PHMXFC)) * 1.0001 * v(V_RADIUS), lenmin = (1.0 + v(V_PHMNFC)) * v(V_RADIUS);
    double len = 0.0;
    *nmoves = 0;
    for (int32_t i = 1; i <= p; ++i) shuffle[i - 1] = origin[i - 1] = i;
    // w is the negated piece in scaled variables, hence the loop subtracts alpha * w to move
    // forward.
    for (int32_t i = 0; i < q; ++i) w[i] = -step[i] * dperm[i];
    const double mu = std::fabs(v(V_STPPAR));
    v(V_PREDUC) = 0.0;
    double gs = -v(V_GTSTEP);
    if (*done < 0) std::fill(sstep, sstep + p, 0.0);
    *done = 1;
    for (;;) {
        // The first bound the piece meets, from the point reached so far.
        double alpha = 1.0;
        int32_t k = 0;
        for (int32_t i = 1; i <= q; ++i) {
            const int32_t j = perm[i - 1];
            const double dx = w[i - 1] / d[j - 1];
            const double xr = x0[j - 1] + sstep[i - 1] / d[j - 1];
            const double xi = xr - dx;
            const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1];
            double ti;
            int32_t cand;
            if (xi < lo) {
                // The fraction of the piece that reaches the bound: from xr = 1 with lo = 0 and dx
                // = 4 the end would be -3, so ti = 0.25. The sign of cand records the side.
                ti = (xr - lo) / dx;
                cand = -i;
            } else if (xi > hi) {
                ti = (xr - hi) / dx;
                cand = i;
            } else {
                continue;
            }
            if (alpha > ti) {
                alpha = ti;
                k = cand;
            }
        }
        for (int32_t i = q; i < p; ++i) step[i] = sstep[i];
        for (int32_t i = 0; i < q; ++i) step[i] = sstep[i] - alpha * w[i];
        const double prev = len, trial = dv2nrm_(p_, step);
        if (trial > lenmax) {
            // A later piece that is too long is dropped: sstep still holds the last accepted sum,
            // and done = 0 asks dg7qsb_ for another round if that sum is below lenmin. The first
            // piece is kept at any length, with k = 0 to end the loop.
            if (q < q0) {
                *done = prev >= lenmin ? 1 : 0;
                break;
            }
            k = 0;
        }
        len = trial;
        v(V_DSTNRM) = len;
        std::copy(step, step + q, sstep);
        for (int32_t i = 0; i < q; ++i) {
            // Since (H + mu I) w = g, moving by -alpha w turns the gradient into (1 - alpha) g +
            // alpha mu w; a full piece without shift leaves zero.
            gperm[i] *= 1.0 - alpha;
            if (mu > 0.0) gperm[i] += alpha * mu * w[i];
        }
        // The model's decrease along this piece; with mu = 0, gs = 8 and alpha = 0.5 it is 0.5 *
        // 0.75 * 8 = 3.
        v(V_PREDUC) += alpha * ((1.0 - 0.5 * alpha) * gs + 0.5 * alpha * mu * dd7tpr_(&q, w, w));
        if (k == 0) break;
        const int32_t j = std::abs(k);
        if (j != q) {
            const int32_t no = 0;
            *nmoves += 1;
            // The variable that met its bound goes last among the free ones, and dq7rsh_ restores
            // the triangle of l, so that dropping the last row leaves a valid factor for q - 1
            // variables.
            origin[q - 1] = j;
            dq7rsh_(&j, &q, &no, gperm, l, w);
            i7shft_(&q, &j, perm);
            i7shft_(&q, &j, shuffle);
            dv7shf_(&q, &j, gperm);
            dv7shf_(&q, &j, sstep);
        }
        if (k < 0) perm[q - 1] = -perm[q - 1];
        if (--q < 1) break;
        // Two triangular solves give the next w from the updated gradient; gs has to be taken
        // between them, while w is still the half-solved vector.
        dl7ivm_(&q, w, l, gperm);
        gs = dd7tpr_(&q, w, w);
        dl7itv_(&q, w, l, w);
    }
    for (int32_t i = 0; i < p; ++i) {
        const int32_t j = std::abs(perm[i]);
        step[j - 1] = sstep[i] / d[j - 1];
    }
    // Variables fixed here are pushed a rounding-sized amount past their bound, downwards where
    // perm was negated, so that rounding cannot leave them just short of it. dg7itb_ projects x
    // afterwards.
    for (int32_t i = q; i < q0; ++i) {
        int32_t j = perm[i];
        double e = eps2();
        if (j <= 0) {
            j = -j;
            e = -e;
            perm[i] = j;
        }
        step[j - 1] += e * std::max(std::fabs(x[j - 1]), std::fabs(x0[j - 1]));
    }
    for (int32_t i = 0; i < p; ++i) x[i] = x0[i] + step[i];
    // dperm stayed in its entry order during the loop, so it catches up with perm here.
    if (*nmoves > 0) dv7ipr_(&q0, shuffle, dperm);
    *q_ = q;
}

extern "C" void dg7qsb_(const double *b, const double *d, double *hscaled, const double *g,
                        int32_t *perm, int32_t *shuffle, int32_t *origin, int32_t *restart,
                        double *l, const int32_t *lv, const int32_t *p_, int32_t *nfact,
                        const int32_t *nfree, double *step, double *dperm, double *gperm,
                        double *v_, double *w, double *x, const double *x0) {
    dvec v{v_};
    const int32_t p = *p_;
    int32_t q = *nfree;
    double v3 = v(V_DST0), v6 = v(V_NREDUC);
    if (*restart < 0) {
        *nfact = 0;
        *restart = -1;
    }
    // The factor in l is reused only if it covers exactly the current free set; otherwise -1 makes
    // dg7qts_ start afresh.
    int32_t kstart = q == *nfact ? *restart : -1;
    std::copy(x0, x0 + p, x);
    v(V_DSTNRM) = 0.0;
    const double rad = v(V_RADIUS);
    double pred = 0.0;
    int32_t done = -1;
    if (q <= 0) {
        v3 = v6 = 0.0;
        std::fill(step, step + p, 0.0);
    } else {
        for (int32_t i = 0; i < p; ++i) {
            const int32_t j = perm[i] - 1;
            dperm[i] = d[j];
            gperm[i] = g[j] / d[j];
        }
        do {
            int32_t k = kstart;
            kstart = -1;
            // Each round solves for the radius left over by the steps so far; the full radius is
            // put back before ds7bqn_, which measures the accumulated length against it.
            v(V_RADIUS) = rad - v(V_DSTNRM);
            dg7qts_(dperm, gperm, hscaled, &k, l, &q, step, v_, w);
            *nfact = q;
            if (*restart < 0) {
                v6 = v(V_NREDUC);
                v3 = v(V_DST0);
            }
            v(V_RADIUS) = rad;
            *restart = k;
            int32_t m = q, nmoves = 0;
            ds7bqn_(b, d, step + p, perm, shuffle, origin, &done, l, lv, &nmoves, p_, &q, step,
                    dperm, gperm, v_, w, x, x0);
            // hscaled must follow the new order of the m variables this round began with, or the
            // next round would pair it with the wrong gperm.
            if (nmoves > 0) ds7ipr_(&m, shuffle, hscaled);
            pred += v(V_PREDUC);
            *nfact = nmoves != 0 ? 0 : m;
        } while (done <= 0);
    }
    v(V_DST0) = v3;
    v(V_NREDUC) = v6;
    v(V_PREDUC) = pred;
    v(V_GTSTEP) = dd7tpr_(p_, g, step);
}
