// The loss functions of MM regression by family code (1 the optimal
// family, 2 bisquare, 3 Huber; any other code the optimal family) and
// tuning constant: psi, rho, the derivative of psi and chi, their vector
// entries, and the objective sums of rho over scaled residuals.  Every
// argument by reference.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_losses.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT double s_psimm_(const double *x, const int32_t *ipsi, const double *c);
S_EXPORT double s_rhomm_(const double *x, const int32_t *ipsi, const double *c);
S_EXPORT double s_pspmm_(const double *x, const int32_t *ipsi, const double *c);
S_EXPORT double s_chimm_(const double *x, const int32_t *ipsi, const double *c);
S_EXPORT void s_psiamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c);
S_EXPORT void s_rhoamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c);
S_EXPORT void s_pspamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c);
S_EXPORT void s_chiamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c);
// q = sum rho(rs/sigma) / (n - np); NaN when n <= np (no degrees of freedom).
S_EXPORT void s_qrshmm_(const double *rs, const int32_t *n, const int32_t *np, const double *sigma, double *q,
                        const int32_t *ipsi, const double *c);
// q = (the weighted sum of itype + add) * sigma; weights that are not
// positive are skipped where they would divide.
S_EXPORT void s_qrssmm_(const double *rs, const double *wgt, const double *cnst, const int32_t *n,
                        const int32_t *itype, const double *sigma, const double *add, double *q, const int32_t *ipsi,
                        const double *c);
}
