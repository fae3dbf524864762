// The asymptotic information matrix of the coefficients of an ARMA model
// whose AR and MA sides are each the product of up to two factors, for unit
// innovation variance, from the roots of the factors rather than sums of
// psi-weights.  Also returns the roots and weights in polar form.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// coef: four groups (AR factor 1, AR factor 2, MA factor 1, MA factor 2) of
// orders p[0..3]; s: the lag unit of factors 2 and 4 in units of 1 and 3.
// ier: 0; 1 or 2 the root finder failed; -1 a complex root without its
// conjugate; -2 repeated roots (a singular weight system).
S_EXPORT void ahess_(const double *coef, const int32_t *n, const int32_t *p, const int32_t *s,
                     double *rmod, double *rang, double *wmod, double *wang, double *info,
                     double *work, int32_t *iwork, int32_t *ier);
}
