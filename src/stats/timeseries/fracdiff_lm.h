// The Levenberg-Marquardt least-squares solver of the fractionally
// differenced ARIMA code and the kernels beneath it: the safe Euclidean
// norm, Householder QR with column pivoting, the Levenberg-Marquardt
// parameter and the damped least-squares solve.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/fracdiff_lm.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

// The residual and Jacobian routine: fcn(x, fvec, fjac, ldfjac, iflag, w).
using lm_callback = void (*)(const double *x, double *fvec, double *fjac, const int32_t *ldfjac,
                             int32_t *iflag, const double *w);

extern "C" {
S_EXPORT double enorm_(const int32_t *n, const double *x);
S_EXPORT void qrfac_(const int32_t *m, const int32_t *n, double *a, const int32_t *lda, const int32_t *pivot,
                     int32_t *ipvt, const int32_t *lipvt, double *rdiag, double *acnorm, double *wa);
S_EXPORT void lmpar_(const int32_t *n, double *r, const int32_t *ldr, const int32_t *ipvt, const double *diag,
                     const double *qtb, const double *delta, double *par, double *x, double *sdiag, double *wa1,
                     double *wa2);
S_EXPORT void qrsolv_(const int32_t *n, double *r, const int32_t *ldr, const int32_t *ipvt, const double *diag,
                      const double *qtb, double *x, double *sdiag, double *wa);
// Exported for compiled code: .C and .Fortran pass data, not the
// procedure argument it needs.
S_EXPORT void lmder1_(lm_callback fcn, const int32_t *m, const int32_t *n, double *x, double *fvec,
                      double *fjac, const int32_t *ldfjac, const double *ftol, const double *xtol,
                      const double *gtol, const int32_t *maxfev, double *diag, const int32_t *mode,
                      const double *factor, int32_t *info, int32_t *nfev, int32_t *njev, int32_t *ipvt,
                      double *qtf, double *wa1, double *wa2, double *wa3, double *wa4, const double *w);
}
