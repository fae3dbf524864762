// The nonparametric estimate of a distribution function from exact,
// right-, left- and interval-censored, optionally truncated observations:
// Turnbull's innermost intervals, product-limit passes where the data
// allow, the self-consistency iteration elsewhere, and standard errors.
// Indices of intervals and observations are 1-based, as the Fortran
// layout that S sees; arrays are passed as their first element.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/cdf_estimate.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

// Checks of the data: 0, or the error code 1..13.
void cdfckd_(const float *y, int32_t ny, const float *ty, int32_t nty, const float *codes, const float *weights,
             const float *tcodes, int32_t nrow, float tol, int32_t *ier);
// Innermost intervals: m, L in lower(1..m), R in upper(1..m), opening
// observations in order(1..m), closing ones in order(m+1..2m).
void cdfstr_(const float *y, int32_t ny, float *ends, int32_t *order, int32_t *first, int32_t *last,
             const float *codes, const float *weights, int32_t nrow, float *lower, float *upper, int32_t *m);
void cdftru_(const float *ends, const float *ty, int32_t nty, const float *tcodes, int32_t nrow, const float *lower,
             const float *upper, int32_t m, int32_t *tfirst, int32_t *tlast, int32_t *ier);

// A hook on the truncation ranges at print level 2; it does nothing.
void cdfgra_(const int32_t *tfirst, const int32_t *tlast, const int32_t *first, const int32_t *last, int32_t m,
             int32_t nrow, int32_t nty, const float *weights);
// Single-precision square root.
float rsqrt_(const float *x);

// Product-limit passes; ier 0, 16, or negative when the data do not suit.
void cdfgkm_(const float *weights, const int32_t *first, const int32_t *last, const int32_t *tfirst,
             const int32_t *tlast, int32_t nrow, int32_t m, int32_t nty, double *prob, double *se, int32_t *ier);

// Self-consistency: prob(1..m) start masses in (when nstart > 0), F out;
// p holds the final masses; change NaN when no iteration ran.
void cdfema_(const float *weights, const float *codes, const int32_t *first, const int32_t *last,
             const int32_t *tfirst, const int32_t *tlast, double *prob, double *p, double *pnew, int32_t nrow,
             int32_t m, int32_t nty, int32_t nstart, int32_t maxit, float tol, float *change);
// Gradient of the log-likelihood in p(1..m-1), p(m) = 1 - the others.
void cdfegr_(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast,
             const float *weights, int32_t nty, int32_t nrow, const double *p, int32_t m, double *g);
// The log-likelihood at the masses p.
double cdf_loglik(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast,
                  const float *weights, int32_t nty, int32_t nrow, const double *p, int32_t m);

// Standard errors of F from the observed information in the free masses;
// ier 0, 21 (too many free), 22 (not positive definite: se NaN), 23.
void cdfesi_(const float *weights, const int32_t *first, const int32_t *last, const int32_t *tfirst,
             const int32_t *tlast, const double *p, double *se, int32_t m, int32_t nrow, double eps, int32_t nty,
             int32_t *ier, int32_t maxfree);
// The steps of cdfesi_: the packed information (lower triangle by rows)
// in the nfree free masses; a hook that does nothing; the standard errors
// read off the inverse; and zero errors (ier 21 or 23) when none can be had.
void cdfcm_(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast, const double *p,
            double *I, const float *weights, int32_t m, int32_t nrow, int32_t kprint, int32_t nty, int32_t mm,
            int32_t m1, double eps, int32_t ntri, int32_t nfree);
void cdfmat_(const double *I, int32_t m1, int32_t kprint, double eps, const double *p, int32_t ntri, int32_t m,
             int32_t nfree);
void cdfcs_(double *se, const double *V, int32_t m, int32_t mm, int32_t m1, int32_t kprint, const double *p,
            double eps, int32_t ntri, int32_t nfree);
void cdfzs_(int32_t m, int32_t *ier, double *se, int32_t nfree, int32_t maxfree);
// In-place inverse of a packed (lower triangle by rows) positive-definite
// matrix; ier 1 when a pivot counts as zero.
void invpx_(double *a, int32_t n, int32_t *ier);

// The entry below cdfsss_: the estimate's rows, their count mout, the
// standard-error flag (-1 when the errors can be used) and the error code.
void cdfest_(const float *y, const int32_t *ny, const float *codes, const float *weights, const float *ty,
             const int32_t *nty, const float *tcodes, const int32_t *nrow, const int32_t *nstart, double *dwork,
             float *rwork, int32_t *iwork, const int32_t *kprint, const int32_t *maxit, const float *tol,
             const int32_t *maxfree, float *lower, float *upper, float *prob, float *se, int32_t *mout,
             float *change, int32_t *seflag, int32_t *ier);

extern "C" S_EXPORT void cdfsss_(int32_t *icontrol, const float *y, const float *codes, const float *weights,
                                 const float *ty, const float *tcodes, const int32_t *nrow, double *dwork,
                                 float *rwork, int32_t *iwork, const float *tol, float *lower, float *upper,
                                 float *prob, float *se, float *change);
// The log-likelihood of the estimate cdfsss_ returned (its rows' F in
// double precision, mout of them), for the same data.
extern "C" S_EXPORT void cdfllk_(const int32_t *icontrol, const float *y, const float *codes, const float *weights,
                                 const float *ty, const float *tcodes, const int32_t *nrow, const double *rows,
                                 const int32_t *mout, float *rwork, int32_t *iwork, float *lower, float *upper,
                                 double *loglik);
