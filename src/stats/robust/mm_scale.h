// The M-estimate of scale of MM regression: the root of the scale
// equation sum chi(r_i / s) = (n - np) b by fixed-point steps, or a
// median start, with weights that multiply the loss or scale the residuals.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_scale.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// nit on return from s_rsigmm_ when it refuses: n <= np, b or bet0 zero,
// or a median start with no residual to take.
enum : int32_t { MM_SCALE_REFUSED = -1 };

extern "C" {
S_EXPORT void s_rsigmm_(const double *rs, const double *wgt, const double *sigmai, const int32_t *n,
                        const int32_t *np, const double *tol, const int32_t *itype, const int32_t *isigma,
                        const int32_t *maxis, int32_t *nit, double *sigmaf, double *sw, double *sz,
                        const int32_t *ipsi, const double *c, const double *b, const double *bet0);
S_EXPORT void s_nsigmm_(const double *rs, const double *wgt, const double *sc, const double *sigmai, double *sigmaf,
                        const int32_t *n, const int32_t *itype, const int32_t *ipsi, const double *c, const double *d);
S_EXPORT int32_t s_isigmm_(const double *s1, const double *s2, const double *tol);
S_EXPORT void s_stormm_(double *a, const int32_t *n, const int32_t *k, double *r);
}
