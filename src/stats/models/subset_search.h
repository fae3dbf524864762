// Stepwise and all-subsets regression: the factorisation routines, the
// best-subset record, the four searches and the .Fortran entry that lays
// out their work arrays.  Every argument is passed by reference and every
// array is addressed from 1; a nonzero error code (the last argument, or
// the one named ier) means the routine did nothing more.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/subset_search.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {

// ---- the factorisation: D, the unit triangle TRI (row by row), PROJ, SSE ----
S_EXPORT void swclear_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, double *sse,
                       int32_t *ier);
// Adds one observation (weight, row xrow, overwritten, and response y).
S_EXPORT void swinclud_(int32_t *np, int32_t *ntri, double *weight, double *xrow, double *y, double *d,
                        double *tri, double *proj, double *sse, int32_t *ier);
// The singularity tolerance of every position.
S_EXPORT void swtolset_(int32_t *np, int32_t *ntri, double *d, double *tri, double *eps, double *tol,
                        double *work, int32_t *ier);
// RSS(k): the residual sum of squares of the fit on positions 1 .. k.
S_EXPORT void swss_(int32_t *np, double *d, double *proj, double *sse, double *rss, int32_t *ier);
// Moves the variable in position from to position to.
S_EXPORT void swvmove_(int32_t *np, int32_t *ntri, int32_t *posvar, double *d, double *tri, double *proj,
                       double *rss, int32_t *from, int32_t *to, double *tol, int32_t *ier);
// The reduction of the residual sum of squares by each of positions
// first .. last added alone to positions 1 .. first - 1; the largest.
S_EXPORT void swadd1_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                      int32_t *last, double *tol, double *ss, double *sxx, double *sxy, double *smax,
                      int32_t *jmax, int32_t *ier);
// The increase by dropping each of positions first .. last from 1 .. last; the smallest.
S_EXPORT void swdrop1_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                       int32_t *last, double *tol, double *ss, double *wk, double *smin, int32_t *jmin,
                       int32_t *ier);

// ---- the record of the NKEEP best subsets of each size up to MAXSIZE ----
S_EXPORT void swinitr_(int32_t *np, int32_t *maxsize, int32_t *nkeep, double *bound, double *bestrss,
                       int32_t *ir, int32_t *bestset, int32_t *il, int32_t *posvar, double *rss, int32_t *ier,
                       void *unused);
S_EXPORT void swreport_(int32_t *k, double *ssq, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
                        int32_t *nkeep, int32_t *bestset, int32_t *il, int32_t *posvar);
S_EXPORT void swexadd1_(int32_t *k, double *rss, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
                        int32_t *nkeep, int32_t *bestset, int32_t *il, int32_t *posvar, double *smax,
                        int32_t *jmax, double *ss, double *wk, int32_t *last);
S_EXPORT void swlsort_(int32_t *bestset, int32_t *il, int32_t *nkeep, int32_t *maxsize);
S_EXPORT void swshell_(int32_t *list, int32_t *n);

// ---- the searches ----
S_EXPORT void swxhaust_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                        int32_t *last, int32_t *posvar, double *tol, double *rss, double *bound, int32_t *maxsize,
                        double *bestrss, int32_t *ir, int32_t *nkeep, int32_t *bestset, int32_t *il, double *wk,
                        int32_t *lwk, int32_t *iwk, int32_t *liwk, int32_t *ier);
S_EXPORT void swforwrd_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                        int32_t *last, int32_t *size, int32_t *nobs, int32_t *posvar, double *eps, double *tol,
                        double *rss, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
                        int32_t *nkeep, int32_t *bestset, int32_t *il, double *wk, double *step, int32_t *lstep,
                        int32_t *ier);
S_EXPORT void swbakwrd_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                        int32_t *last, int32_t *size, int32_t *nobs, int32_t *posvar, double *eps, double *tol,
                        double *rss, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
                        int32_t *nkeep, int32_t *bestset, int32_t *il, double *wk, double *step, int32_t *lstep,
                        int32_t *ier);
// Stepwise selection; a full step record stops it with code -2.
S_EXPORT void swefroym_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first,
                        int32_t *last, double *fin, double *fout, int32_t *size, int32_t *nobs, int32_t *posvar,
                        double *tol, double *eps, double *rss, double *bound, int32_t *maxsize, double *bestrss,
                        int32_t *ir, int32_t *nkeep, int32_t *bestset, int32_t *il, double *wk, double *step,
                        int32_t *lstep, int32_t *ier);

// ---- the entry ----
// data (m + 1 by n: the variables, then the response, per observation),
// weights, n, m, the largest size, NKEEP, the intercept flag, eps,
// F-to-enter, F-to-remove, the method (1 exhaustive, 2 forward, 3 backward,
// 4 stepwise), the forced count, the real and integer work arrays, and the
// outputs: residual sums of squares, inclusion rows (m per row), sizes or
// signed variables, F statistics, and the error code.
S_EXPORT void swallocate_(double *data, double *weights, int32_t *n, int32_t *m, int32_t *size_max,
                          int32_t *nkeep, int32_t *intercept, double *eps, double *fin, double *fout,
                          int32_t *method, int32_t *forced, double *rwork, int32_t *iwork, double *rss,
                          int32_t *which, int32_t *size, double *fstat, int32_t *ier);
S_EXPORT void swstart_(double *data, double *weights, int32_t *n, int32_t *m, int32_t *size_max, int32_t *nkeep,
                       int32_t *intercept, double *eps, double *fin, double *fout, int32_t *method,
                       int32_t *forced, double *tri, double *d, double *proj, double *xrow, double *rss,
                       double *tol, double *bound, double *bestrss, double *wk, double *step, int32_t *bestset,
                       int32_t *iwk, int32_t *posvar, double *out_rss, int32_t *which, int32_t *out_size,
                       double *fstat, int32_t *ier);

}  // extern "C"
