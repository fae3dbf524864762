// The cubic smoothing spline: knot placement at a subset of the distinct
// abscissae (sknotl_), the banded penalty (sgram_) and the banded weighted
// cross-products (stxwx_) of the cubic B-spline basis, and the bands of the
// inverse of the fit's system matrix from its banded factor (sinerp_), and
// the fit for one smoothing parameter with its leverages and criterion
// (sslvrg_).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/smoothing_spline.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Knots of a cubic smoothing spline for the n distinct increasing values x:
// x(1) and x(n) three times around a subset of x that keeps every value for
// n < 50 and grows slowly past it; *count gets the number of knots written
// (the subset's size plus 6), 0 for no values.  knots has room for n + 6.
S_EXPORT void sknotl_(const double *x, const int32_t *n, double *knots, int32_t *count);
// Pk(j) = the integral of B(j)'' B(j+k)'' over the knot range, for the m
// coefficients on knots t(1..m+4), k = 0..3.
S_EXPORT void sgram_(double *p0, double *p1, double *p2, double *p3, const double *knots, const int32_t *m);
// Hk(j) = sum of w(i)^2 B(j)(x(i)) B(j+k)(x(i)) and r(j) = sum of
// w(i)^2 y(i) B(j)(x(i)) (w: root weights).  A point outside the inner knots
// (beyond the last by more than 1e-10) is an S error.
S_EXPORT void stxwx_(const double *x, const double *y, const double *w, const int32_t *n, const double *knots,
                     const int32_t *m, double *r, double *h0, double *h1, double *h2, double *h3);
// The four bands of (U'U)^-1 from the banded factor U (ld4 x m), and with
// full nonzero the whole upper triangle into p2ip (ldnk x m).
S_EXPORT void sinerp_(const double *abd, const int32_t *ld4, const int32_t *m, double *p1ip, double *p2ip,
                      const int32_t *ldnk, const int32_t *full);
S_EXPORT void sslvrg_(const double *penalt, const double *dofoff, const double *x, const double *y,
                      const double *w, const int32_t *n, const double *knots, const int32_t *m, double *coef,
                      double *sz, double *lev, double *crit, const int32_t *icrit, const double *lambda,
                      const double *r, const double *h0, const double *h1, const double *h2, const double *h3,
                      const double *p0, const double *p1, const double *p2, const double *p3, double *abd,
                      double *p1ip, double *p2ip, const int32_t *ld4, const int32_t *ldnk, int32_t *info);
}

extern "C" {
// The set-up and the search of the smoothing spline.  w is replaced by its
// root weights in place.  With *isetup 0 the penalty, cross-products and
// the trace ratio (sum of H0 over sum of P0, rows 3..m-3) are made and
// *isetup set to 1; otherwise the caller's bands and *ratio are used.  With
// *ispar 1 the fit runs once at lambda = *spar; otherwise s is searched in
// [*lspar, *uspar] by Brent's method for the least criterion, with
// lambda(s) = ratio 256^(3s - 1), and *spar, *crit receive the best lambda
// and criterion.  The coefficients, fitted values and leverages returned are
// always those of the returned lambda.
S_EXPORT void sbart_(const double *penalt, const double *dofoff, const double *x, const double *y, double *w,
                     const int32_t *n, const double *knots, const int32_t *m, double *coef, double *sz, double *lev,
                     double *crit, const int32_t *icrit, double *spar, const int32_t *ispar, const double *lspar,
                     const double *uspar, const double *tol, int32_t *isetup, double *r, double *h0, double *h1,
                     double *h2, double *h3, double *p0, double *p1, double *p2, double *p3, double *abd,
                     double *p1ip, double *p2ip, const int32_t *ld4, const int32_t *ldnk, int32_t *info,
                     double *ratio);
// The entry S calls: iparms = (criterion code, given-lambda switch), parms =
// (lower, upper, tolerance, trace ratio in and out), work = r, H0..H3,
// P0..P3 (m each), the system and the inverse band arrays (ld4 x m each) and
// the full inverse (ldnk x m).  The weights are not changed: the fit works on
// a copy of them.
S_EXPORT void qsbart_(const double *penalt, const double *dofoff, const double *x, const double *y,
                      const double *w, const int32_t *n, const double *knots, const int32_t *m, double *coef,
                      double *sz, double *lev, double *crit, const int32_t *iparms, double *spar, double *parms,
                      int32_t *isetup, double *work, const int32_t *ld4, const int32_t *ldnk, int32_t *info);
}
