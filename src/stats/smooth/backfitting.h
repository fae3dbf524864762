// Additive models by weighted backfitting over smoothing-spline terms: the
// summaries over the distinct values of a term's variable (suff_, pack_,
// unpack_, wmean_, dwrss_), the smoothing of one term (splsm_), one backfit
// (backf1_) and the entry S calls (bakfit_).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/backfitting.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// Raises an S error unless 1 <= ndist <= n and every match number is in
// 1..ndist + 1.
void check_match_numbers(long n, long ndist, const int32_t *match);

extern "C" {
// sums(k) = total of values(i) over the observations with match(i) = k,
// k = 1..ndist + 1 (the last slot gathers the observations left out).
S_EXPORT void pack_(const int32_t *n, const int32_t *ndist, const int32_t *match, const double *values,
                    double *sums);
// out(i) = values(match(i)); values(ndist + 1) is set to 0 first when ndist < n.
S_EXPORT void unpack_(const int32_t *n, const int32_t *ndist, const int32_t *match, double *values, double *out);
// Per distinct value: its abscissa, the weighted mean response (0 where the
// summed weight is not positive) and the summed weight.  work is unused.
S_EXPORT void suff_(const int32_t *n, const int32_t *ndist, const int32_t *match, const double *x, const double *y,
                    const double *w, double *xs, double *ys, double *ws, double *work);
// sum w y / sum w, 0 when sum w <= 0.
S_EXPORT double wmean_(const int32_t *n, const double *y, const double *w);
// sum w (y - eta)^2 / sum w, 0 when sum w <= 0.
S_EXPORT double dwrss_(const int32_t *n, const double *y, const double *eta, const double *w);
// The nonlinear part of a cubic smoothing spline of y on x over the distinct
// values of x: *spar nonzero is the penalty itself; 0 searches it (df
// matching to *df + 1 when *df is nonzero, else cross-validation) and
// receives what was found; *df receives the degrees of freedom.  *mean is
// the weighted mean of y; var(k) the variance factor of distinct value k.
// *info is the band factorisation's code (0: fitted; else the smooth is
// not made).  work: 25 ndist + 49 doubles.
S_EXPORT void splsm_(const double *x, const double *y, const double *w, const int32_t *n, const int32_t *match,
                     const int32_t *ndist, double *spar, double *df, double *smooth, double *mean, double *var,
                     double *work, int32_t *info);
// The two stages of splsm_.  The first reduces the observations to the
// distinct values (xs, ys, ws: ndist + 1 each), maps xs to [0, 1] and fits
// the smoothing spline, leaving its fit sz and leverages lev on the
// distinct values; work holds the knots, coefficients and band arrays
// (20 ndist + 44 doubles).  The second squares the weights back, takes the
// weighted line off the fit and gives the degrees of freedom, the variance
// factors var(ndist) and the smooth per observation.
S_EXPORT void splsm1_(const double *x, const double *y, const double *w, const int32_t *n,
                      const int32_t *match, const int32_t *ndist, double *spar, double *df,
                      double *mean, double *xs, double *ys, double *ws, double *sz, double *lev,
                      double *work, int32_t *info);
S_EXPORT void splsm2_(const int32_t *n, const int32_t *match, const int32_t *ndist,
                      const double *xs, double *ws, double *sz, const double *lev, double *df,
                      double *smooth, double *var);
// One backfit over smoothing-spline terms: x (n, p), the term columns
// which(q), their penalties and degrees of freedom (in/out), match (n, q)
// and ndist(q); out the parametric fit, the smooths (in/out), eta, beta
// and the variance factors (n, q); the variance switch is not read; iter
// out the sweeps made of at most maxit; the QR storage with its rank
// (0: decompose anew); work: partial residual, previous smooth, root
// weights and their reciprocals (n each), then the shared area.
S_EXPORT void backf1_(const double *x, const int32_t *n, const int32_t *p, const double *z,
                      const double *w, const int32_t *q, const int32_t *which, double *spar,
                      double *df, const int32_t *match, const int32_t *nef, double *pfit,
                      double *smooths, double *eta, double *beta, double *var,
                      const int32_t *ivar, const double *tol, int32_t *iter, const int32_t *maxit,
                      double *qr, double *qraux, int32_t *rank, int32_t *qpivot, double *partial,
                      double *old, double *root, double *unroot, double *shared);
// One backfit over loess terms: the per-term table of baklo_ as eight
// arrays of q (first column, d, nvar, degree, ndist, loess integer and
// double lengths, vertices), the spans, the tolerance, then as backf1_;
// iv and v hold the terms' loess work spaces one after the other.
S_EXPORT void baklo0_(const double *x, const int32_t *n, const int32_t *p, const int32_t *q,
                      const double *z, const double *w, const int32_t *first, const int32_t *d,
                      const int32_t *nvar, const int32_t *degree, const int32_t *ndist,
                      const int32_t *liv, const int32_t *lv, const int32_t *nvmax,
                      const double *span, const double *tol, const int32_t *match, double *pfit,
                      double *smooths, double *eta, double *beta, double *var, double *df,
                      const int32_t *maxit, int32_t *iter, double *qr, double *qraux,
                      int32_t *rank, int32_t *qpivot, int32_t *iv, double *v, double *partial,
                      double *old, double *root, double *unroot, double *shared);
// The additive-model backfit: ctl = (n, p, q, variance switch, iterations
// out, maximum iterations, rank in/out).  With the callback switch set, S
// is handed the additive predictor after each backfit and says whether to
// go on (local scoring); off, one backfit is made.
S_EXPORT void bakfit_(const int32_t *callback, const double *x, int32_t *ctl, double *z, double *w,
                      const int32_t *which, double *spar, double *df, const int32_t *match, const int32_t *nef,
                      double *pfit, double *smooths, double *eta, double *beta, double *var, const double *tol,
                      double *qr, double *qraux, int32_t *qpivot, double *work);
// The additive-model backfit over loess terms: ctl = (n, p, q, iterations
// out, maximum iterations, rank in/out, integer and double pool lengths);
// table holds per term its first column of x, d, nvar, degree, ndist and
// the lengths of its integer and double loess work spaces and its room for
// vertices (8 blocks of q); spans the q spans and the tolerance.  df
// receives each term's nonlinear degrees of freedom.
S_EXPORT void baklo_(const int32_t *callback, const double *x, double *z, double *w, int32_t *ctl,
                     const int32_t *table, const double *spans, const int32_t *match, double *pfit,
                     double *smooths, double *eta, double *beta, double *var, double *df, double *qr,
                     double *qraux, int32_t *qpivot, int32_t *iv, double *v, double *work);
}
