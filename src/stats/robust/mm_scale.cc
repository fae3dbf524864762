// The M-scale of MM regression (see mm_scale.h).
#include "stats/robust/mm_scale.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/robust/mm_losses.h"
#include "stats/robust/subset_kernels.h"

// Estimates the residual scale, either directly from a median or by iterating on a scale equation.
// s_rsigmm_ chooses the method by isigma; in the iteration it calls s_nsigmm_ for each new scale
// and s_isigmm_ to decide when to stop. sw must hold the prepared weights before either method
// uses it, and sz is scratch space for the median.
KELB_ARG_SIGNATURES(robust_mm_scale_signatures) = {
    {"s_rsigmm_", "rs:dbl[n] wgt:dbl[n] sigmai:dbl[1] n:int np:int tol:dbl[1] itype:int[1] isigma:int[1] "
                  "maxis:int[1] nit:int[1] sigmaf:dbl[1] sw:dbl[n] sz:dbl[n] ipsi:int[1] c:dbl[1] b:dbl[1] "
                  "bet0:dbl[1]"},
    {"s_nsigmm_", "rs:dbl[n] wgt:dbl[n] sc:dbl[n] sigmai:dbl[1] sigmaf:dbl[1] n:int itype:int[1] ipsi:int[1] "
                  "c:dbl[1] d:dbl[1]"},
    {"s_isigmm_", "s1:dbl[1] s2:dbl[1] tol:dbl[1]"},
    {"s_stormm_", "a:dbl[n] n:int k:int{1:n} r:dbl[1]"},
};

namespace {

constexpr double COLLAPSED = 1e-10;  // a scale at or below it ends the iteration

}  // namespace

extern "C" {

// One fixed-point step: the scale is multiplied by sqrt(sum of chi / d), so it stands still when
// the sum equals d. With s = 3, a sum of 8 and d = 2, the new scale is 6.
void s_nsigmm_(const double *rs, const double *wgt, const double *sc, const double *sigmai, double *sigmaf,
               const int32_t *n, const int32_t *itype, const int32_t *ipsi, const double *c, const double *d) {
    const double s = *sigmai;
    double sum = 0;
    for (int64_t i = 0; i < *n; i++) {
        if (*itype == 1) {
            const double u = rs[i] / s;
            sum += s_chimm_(&u, ipsi, c);
        } else if (*itype == 2) {
            if (!(wgt[i] > 0)) continue;
            const double u = rs[i] / s;
            sum += s_chimm_(&u, ipsi, c) * wgt[i];
        } else {
            // The product is tested as well as the weight, since a tiny scale times a tiny weight
            // can underflow to zero and would then divide.
            if (!(wgt[i] > 0) || s * wgt[i] == 0) continue;
            const double u = rs[i] / (s * wgt[i]);
            sum += s_chimm_(&u, ipsi, c) * sc[i];
        }
    }
    *sigmaf = std::sqrt(sum / *d) * s;
}

int32_t s_isigmm_(const double *s1, const double *s2, const double *tol) {
    // The change is relative above 1 and absolute below it. With tol = 0.01, 10 to 10.05 passes as
    // 0.005; so does 0.1 to 0.105.
    return std::fabs(*s1 - *s2) / std::fmax(*s1, 1.0) <= *tol ? 1 : 0;
}

void s_stormm_(double *a, const int32_t *n, const int32_t *k, double *r) { vexalfindqs_(a, n, k, r); }

// An isigma of 2 or -2 takes the median route, and other values iterate. A refusal sets nit and
// leaves sigmaf as it was on entry.
void s_rsigmm_(const double *rs, const double *wgt, const double *sigmai, const int32_t *n, const int32_t *np,
               const double *tol, const int32_t *itype, const int32_t *isigma, const int32_t *maxis, int32_t *nit,
               double *sigmaf, double *sw, double *sz, const int32_t *ipsi, const double *c, const double *b,
               const double *bet0) {
    int32_t type = *itype;
    if (type != 1) {
        bool any = false;
        // Equal values on entry mean that the caller has already filled sw, as s_rwagmm_ does;
        // otherwise it is filled here by the same rule.
        if (*sigmaf != *sigmai) {
            for (int64_t i = 0; i < *n; i++)
                sw[i] = wgt[i] > 0 ? (type == 2 ? std::sqrt(wgt[i]) : wgt[i] * wgt[i]) : -1;
        }
        for (int64_t i = 0; i < *n && !any; i++) any = wgt[i] > 0;
        if (!any) type = 1;
    }
    if (std::abs(*isigma) == 2) {
        int32_t m = 0;
        for (int64_t i = 0; i < *n; i++) {
            if (*itype == 1)
                sz[m++] = std::fabs(rs[i]);
            else if (*itype == 2) {
                if (sw[i] > 0) sz[m++] = std::fabs(rs[i]) * sw[i];
            } else if (wgt[i] != 0) {
                sz[m++] = std::fabs(rs[i]);
            }
        }
        // Nothing to take the median of, or a zero divisor: refused.
        if (m == 0 || *bet0 == 0) {
            *nit = MM_SCALE_REFUSED;
            return;
        }
        // The rank is one-based: m = 5 gives 3, and m = 4 also gives 3, the upper middle value
        // with no averaging.
        const int32_t k = m / 2 + 1;
        double r = 0;
        s_stormm_(sz, &m, &k, &r);
        *sigmaf = r / *bet0;
        return;
    }
    const double d = static_cast<double>(*n - *np) * *b;
    // Writing the test as !(d > 0) also turns away a NaN.
    if (*n <= *np || !(d > 0)) {
        *nit = MM_SCALE_REFUSED;  // no degrees of freedom: the scale equation has no root
        return;
    }
    *nit = 1;
    double old = *sigmai;
    for (;;) {
        double next = 0;
        s_nsigmm_(rs, wgt, sw, &old, &next, n, &type, ipsi, c, &d);
        if (next <= COLLAPSED) return;
        // Reaching maxis accepts the latest scale just as convergence does, so at least one update
        // is made whatever the limit.
        if (s_isigmm_(&old, &next, tol) || *nit >= *maxis) {
            *sigmaf = next;
            return;
        }
        old = next;
        ++*nit;
    }
}

}  // extern "C"
