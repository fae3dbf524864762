// The bounded Levenberg-Marquardt step: dl7mst_ on the parameters still
// free, followed to the first bound by ds7bqn_, which fixes the parameter
// that meets it and goes on with pieces on the smaller set; when it asks
// for more, the next step starts from the point reached within the unused
// radius.  The column moves are made on R and Q'r too.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

using port::packed;

namespace {

// The factor of the scaled model matrix D^-1 R'R D^-1 + mu I of the first
// q parameters, packed lower by rows, from R (upper by columns, that is
// L = R' by rows) and dperm.
void scaled_factor(int32_t q, const double *rfac, const double *dperm, double mu,
                   double *lscaled) {
    const int32_t minus1 = -1;
    dd7mlp_(&q, lscaled, dperm, rfac, &minus1);
    if (mu <= 0.0) return;
    std::vector<double> a(packed(q, q));
    dl7sqr_(&q, a.data(), lscaled);
    for (int32_t i = 1; i <= q; ++i) a[packed(i, i) - 1] += mu;
    int32_t irc = 0;
    const int32_t one = 1;
    dl7srt_(&one, &q, lscaled, a.data(), &irc);
}

}  // namespace

extern "C" void dl7msb_(const double *b, const double *d, const double *g,
                        const int32_t *rank_code, int32_t *perm, int32_t *shuffle,
                        int32_t *origin, int32_t *lm_state, double *lscaled, const int32_t *lv,
                        const int32_t *p_, int32_t *nfact, const int32_t *nfree, double *qtr,
                        double *rfac, double *step, double *dperm, double *gperm, double *v_,
                        double *w, double *lmwork, double *x, const double *x0) {
    port::dvec v{v_};
    const int32_t p = *p_, minus1 = -1, yes = -1;
    int32_t q = *nfree;
    double v3 = v(V_DST0), v6 = v(V_NREDUC);
    if (*lm_state < 0) {
        *nfact = 0;
        *lm_state = -1;
    }
    int32_t kstart = q == *nfact ? *lm_state : -1;
    std::copy(x0, x0 + p, x);
    std::copy(d, d + p, dperm);
    double *sstep = step + p, *c = step + 2 * p;
    std::copy(qtr, qtr + p, c);
    dv7ipr_(p_, perm, dperm);
    v(V_DSTNRM) = 0.0;
    const double rad = v(V_RADIUS);
    double pred = 0.0;
    int32_t done = -1;
    const int32_t q0 = q;
    if (q <= 0) {
        v3 = v6 = 0.0;
        std::fill(step, step + p, 0.0);
    } else {
        dv7vmp_(p_, gperm, g, d, &minus1);
        dv7ipr_(p_, perm, gperm);
        for (;;) {
            int32_t k = kstart;
            kstart = -1;
            v(V_RADIUS) = rad - v(V_DSTNRM);
            for (int32_t i = 0; i < q; ++i) {
                gperm[i] *= dperm[i];
                shuffle[i] = i + 1;
            }
            dl7mst_(dperm, gperm, rank_code, shuffle, &k, &q, c, rfac, step, v_, lmwork);
            for (int32_t i = 0; i < q; ++i) gperm[i] /= dperm[i];
            *nfact = q;
            if (*lm_state < 0) {
                v6 = v(V_NREDUC);
                v3 = v(V_DST0);
            }
            v(V_RADIUS) = rad;
            *lm_state = k;
            scaled_factor(q, rfac, dperm, std::fabs(v(V_STPPAR)), lscaled);
            int32_t nmoves = 0;
            ds7bqn_(b, d, sstep, perm, shuffle, origin, &done, lscaled, lv, &nmoves, p_, &q, step,
                    dperm, gperm, v_, w, x, x0);
            pred += v(V_PREDUC);
            if (nmoves != 0) {
                *nfact = 0;
                for (int32_t i = q0; i > q; --i)
                    if (origin[i - 1] < i) dq7rsh_(&origin[i - 1], &i, &yes, qtr, rfac, w);
            }
            if (done > 0) break;
            // Q'r + R s0 in the new order: the right-hand side of the next
            // step, from the point reached.
            for (int32_t i = 0; i < q0; ++i) w[i] = sstep[i] / dperm[i];
            dl7tvm_(&q0, w, rfac, w);
            for (int32_t i = 0; i < q0; ++i) c[i] = qtr[i] + w[i];
        }
    }
    v(V_DST0) = v3;
    v(V_NREDUC) = v6;
    v(V_PREDUC) = pred;
    v(V_GTSTEP) = dd7tpr_(p_, g, step);
}
