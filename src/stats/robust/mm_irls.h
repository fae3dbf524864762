// The M-step of MM regression: iteratively reweighted least squares with
// psi(u)/u weights, a relaxed step, the scale held or re-estimated each
// iteration, and the minimum-length step when the weighted design is rank
// deficient.  Every argument by reference.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_irls.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// nit == maxit on return means the iteration stopped at its limit without
// the convergence test having held.
S_EXPORT void s_rwagmm_(const double *x, const double *y, double *theta, const double *wgt, const double *cov,
                        const double *psp0, const double *sigmai, const int32_t *n, const int32_t *np,
                        const int32_t *mdx, const int32_t *, const int32_t *ncov, const double *tol, const double *gam,
                        const double *tau, const int32_t *itype, const int32_t *isigma, const int32_t *icnv,
                        const int32_t *maxit, const int32_t *maxis, int32_t *nit, double *sigmaf, double *rs,
                        double *delta, double *sc, double *sf, double *sg, double *sh, int32_t *ip, double *sw,
                        double *sx, const int32_t *ipsi, const double *c, const double *b, const double *bet0);
// 1 when the step delta is small against tol * sigma, measured by the
// packed matrix cov as icnv says; else 0.
S_EXPORT int32_t s_icthmm_(const int32_t *np, const int32_t *ncov, const double *delta, const double *sigma,
                           const double *cov, const double *tol, const int32_t *icnv);
}
