// The bounded double-dogleg step: dogleg pieces over the variables still
// free, each cut where it meets the first bound, the variable it met fixed
// and moved behind the free ones, until a piece meets no bound or the
// radius is used up.  Variables fixed here are pushed a hair past their
// bound so that the caller's projection lands them exactly on it.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" void dd7dgb_(const double *b, const double *d, double *sdir, double *sstep,
                        const double *g, int32_t *perm, int32_t *restart, double *l,
                        const int32_t *lv, const int32_t *p_, const int32_t *nfree_,
                        double *nstep, double *step, double *dperm, double *gperm, double *v_,
                        double *w, const double *x0) {
    dvec v{v_};
    const int32_t p = *p_, nfree = *nfree_;
    static thread_local double eps2 = 0.0;
    if (eps2 <= 0.0) {
        const int32_t k3 = 3;
        eps2 = 2.0 * dr7mdc_(&k3);
    }
    v(V_DSTNRM) = 0.0;
    const double v1 = v(V_DGNORM), rad = v(V_RADIUS);
    double v3 = v(V_DST0), v6 = v(V_NREDUC);
    double pred = 0.0;
    v(V_STPPAR) = 0.0;
    int32_t q = nfree;
    if (nfree <= 0) {
        v3 = 0.0;
        std::fill(step, step + p, 0.0);
    } else {
        for (int32_t i = 0; i < p; ++i) {
            dperm[i] = d[perm[i] - 1];
            gperm[i] = g[perm[i] - 1];
        }
        std::fill(sstep, sstep + nfree, 0.0);
        while (q > 0) {
            dl7ivm_(&q, nstep, l, gperm);
            const double ghg = dd7tpr_(&q, nstep, nstep);
            v(V_NREDUC) = 0.5 * ghg;
            dl7itv_(&q, nstep, l, nstep);
            for (int32_t i = 0; i < q; ++i) step[i] = nstep[i] * dperm[i];
            v(V_DST0) = dv2nrm_(nfree_, step);
            if (*restart < 0) {
                v3 = v(V_DST0);
                v6 = v(V_NREDUC);
                *restart = 0;
            }
            v(V_RADIUS) = rad - v(V_DSTNRM);
            if (v(V_RADIUS) <= 0.0) break;
            for (int32_t i = 0; i < q; ++i) sdir[i] = gperm[i] / dperm[i];
            const double gn = dv2nrm_(&q, sdir);
            if (gn <= 0.0) break;
            v(V_DGNORM) = gn;
            for (int32_t i = 0; i < q; ++i) sdir[i] /= dperm[i];
            dl7tvm_(&q, w, l, sdir);
            v(V_GTHG) = dv2nrm_(&q, w);
            *restart += 1;
            dd7dog_(sdir, lv, &q, nstep, step, v_);
            // The first bound the piece meets, as a fraction t of it.
            double t = 1.0;
            int32_t k = 0;
            for (int32_t i = 1; i <= q; ++i) {
                const int32_t j = perm[i - 1];
                const double x0i = x0[j - 1] + sstep[i - 1] / dperm[i - 1];
                const double xi = x0i + step[i - 1];
                double ti;
                int32_t cand;
                if (xi < b[2 * (j - 1)]) {
                    ti = (b[2 * (j - 1)] - x0i) / step[i - 1];
                    cand = -i;
                } else if (xi > b[2 * (j - 1) + 1]) {
                    ti = (b[2 * (j - 1) + 1] - x0i) / step[i - 1];
                    cand = i;
                } else {
                    continue;
                }
                if (t > ti) {
                    t = ti;
                    k = cand;
                }
            }
            for (int32_t i = 0; i < q; ++i) step[i] *= dperm[i];
            dv2axy_(&q, sstep, &t, step, sstep);
            v(V_DSTNRM) = dv2nrm_(nfree_, sstep);
            const double t1 = t * v(V_GRDFAC), t2 = t * v(V_NWTFAC);
            pred = pred - t1 * gn * ((t2 + 1.0) * gn) - (1.0 + 0.5 * t2) * t2 * ghg -
                   0.5 * (t1 * v(V_GTHG)) * (t1 * v(V_GTHG));
            if (k == 0) break;
            // The model gradient at the point reached: g + H s, with
            // s = t1 D^-2 g + t2 H^-1 g and w = H D^-2 g.
            dl7vml_(&q, w, l, w);
            for (int32_t i = 0; i < q; ++i) gperm[i] = (1.0 + t2) * gperm[i] + t1 * w[i];
            const int32_t j = std::abs(k);
            if (j != q) {
                const int32_t no = 0;
                dq7rsh_(&j, &q, &no, gperm, l, w);
                i7shft_(&q, &j, perm);
                dv7shf_(&q, &j, gperm);
                dv7shf_(&q, &j, dperm);
                dv7shf_(&q, &j, sstep);
            }
            if (k < 0) perm[q - 1] = -perm[q - 1];
            --q;
        }
        std::fill(step, step + p, 0.0);
        for (int32_t i = 0; i < nfree; ++i) {
            const int32_t j = std::abs(perm[i]);
            step[j - 1] = sstep[i] / dperm[i];
        }
        if (q < nfree) {
            for (int32_t i = 0; i < p; ++i) dperm[i] = x0[i] + step[i];
            for (int32_t i = q; i < nfree; ++i) {
                int32_t j = perm[i];
                double e = eps2;
                if (j <= 0) {
                    j = -j;
                    e = -eps2;
                    perm[i] = j;
                }
                step[j - 1] += e * std::max(std::fabs(dperm[j - 1]), std::fabs(x0[j - 1]));
            }
        }
    }
    v(V_DGNORM) = v1;
    v(V_NREDUC) = v6;
    v(V_DST0) = v3;
    v(V_PREDUC) = pred;
    v(V_RADIUS) = rad;
    v(V_GTSTEP) = dd7tpr_(p_, g, step);
}
