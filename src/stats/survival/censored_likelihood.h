// The censored-data regression log-likelihood: one observation's term by
// censoring code (flikei_), less its truncation term (fliket_), summed with
// weights over the rows (flike_, the negative log-likelihood the minimiser
// sees); ztran_ keeps standardised values where the logarithms are finite.
// The derivatives of the same terms (deriv_, derivt_) and the per-row
// deviance columns (gtdev_) stand beside them.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_likelihood.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "stats/survival/censored_kernels.h"

// The hard and soft limits of the standardised values of family kdist.
const censored_kernels::z_limits &censored_z_limits(int32_t kdist);
double ztran_(const double *z, const int32_t *kdist);
double flikei_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *kdist);
double fliket_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *nty,
               const int32_t *t, const double *tz1, const double *tz2, const int32_t *kdist);
// gam(nparm) is log sigma.
double flike_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
              const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
              const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
              const int32_t *nparm, const double *q);
// The same on a response and bounds held in double precision (no traces).
double flike_double(const double *y, const double *xnew, const float *codes, const float *weights,
                    const int32_t *nty, const double *ty, const float *tcodes, const int32_t *nrow,
                    const int32_t *nter, const int32_t *ny, const int32_t *kdist, const double *gam,
                    const int32_t *nparm, const double *q);

// d: sigma dl/dmu, sigma dl/dsigma, -sigma^2 d2l/dmu2, -sigma^2 d2l/dmu dsigma,
// -sigma^2 d2l/dsigma2 of one observation's term.
void deriv_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *kdist,
            const int32_t *order);
void derivt_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *nty, const int32_t *t,
             const double *tz1, const double *tz2, const int32_t *kdist, const int32_t *order);
// As flike_'s arguments with gam(nparm) = sigma; devian is nrow x 3.
void gtdev_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
            const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
            const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
            const int32_t *nparm, const double *q, float *devian);
