// The .Fortran entries of the censored-data regression: one fit of the
// location-scale model to censored and truncated responses (mlesss_), and
// the log-likelihood at given parameter vectors (mllike_).  Besides the
// single-precision results, the double ones stay in their blocks of
// dscrat: the estimates (beta), their covariance (vbeta), and the
// log-likelihood in the first element after the covariance of gam.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_driver.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void mlesss_(int32_t *ivec, float *rvec, const int32_t *nrow, const int32_t *nparm,
                                 const float *x, float *y, float *cewtgm, float *ty, float *tcodes,
                                 const int32_t *lfix, float *e, double *dscrat, int32_t *iscrat, float *theta,
                                 float *fsder, float *vcv, float *r, float *res, float *fvdev);
// mlesss_ on S objects, for the S function: ivec, rvec, x, y, cewtgm, ty,
// tcodes, lfix, e and theta as mlesss_ takes them; those it rewrites are
// copied, x is read where it lies, and the work and results are made here.
// The value: the list of ivec, dscrat, fsder, res and fvdev as mlesss_
// leaves them.
extern "C" S_EXPORT s_object *S_censored_fit(s_object *ivec, s_object *rvec, s_object *x, s_object *y,
                                             s_object *cewtgm, s_object *ty, s_object *tcodes, s_object *lfix,
                                             s_object *e, s_object *theta);
extern "C" S_EXPORT void mllike_(int32_t *ivec, float *rvec, const int32_t *nrow, const int32_t *nparm,
                                 const float *x0, float *x, const float *y0, float *y, float *cewtgm,
                                 const float *ty0, float *ty, float *tcodes, int32_t *lfix, float *e,
                                 double *dscrat, int32_t *iscrat, float *thetas, const int32_t *ntheta,
                                 float *fsder, float *vcv, float *r, float *res, float *fvdev);
