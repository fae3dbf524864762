// The B-spline layer of the smoothing code: de Boor's interval search,
// B-spline values and derivatives at a point, the value of a spline from its
// coefficients (the by-reference routines, 1-based), and the .C routines
// that evaluate a spline or build design rows along ascending points.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/bsplines.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// l with s(l) <= x < s(l+1) among s(1..L); flag -1 left of s(1), 1 at or
// right of s(L).  The search starts where the last one ended.
S_EXPORT void interv_(const double *s, const int32_t *L, const double *x, int32_t *left, int32_t *flag);
// The q B-splines of order q nonzero at x, t(l) <= x < t(l+1); mode 2
// raises the order kept from the last call (at most 20).
S_EXPORT void bsplvb_(const double *t, const int32_t *q, const int32_t *mode, const double *x,
                      const int32_t *left, double *v);
// Values and derivatives up to q - 1 of the k B-splines of order k nonzero
// at x: D(i, g) is derivative g - 1 of B(l - k + i).  A is k x k work.
S_EXPORT void bsplvd_(const double *t, const int32_t *k, const double *x, const int32_t *left, double *a,
                      double *d, const int32_t *q);
// Derivative d (0: the value) at x of the spline of order k with
// coefficients c(1..n) on knots t(1..n+k).
S_EXPORT double bvalue_(const double *t, const double *c, const int32_t *n, const int32_t *k, const double *x,
                        const int32_t *d);
// bvalue_ of a cubic spline at each of count points.
S_EXPORT void bvalus_(const int32_t *count, const double *knots, const double *c, const int32_t *n,
                      const double *x, double *s, const int32_t *d);
S_EXPORT void spline_value(const double *knots, const double *coeff, const int32_t *ncoeff, const int32_t *order,
                           const double *x, const int32_t *nx, const int32_t *deriv, double *y);
S_EXPORT void spline_basis(const double *knots, const int32_t *nknots, const int32_t *order, const double *x,
                           const int32_t *derivs, const int32_t *nx, double *basis, int32_t *offsets);
}
