// Least median of squares regression by elemental subsets: exact fits
// through p observations at a time, the subset with the least h-th
// smallest absolute residual kept per response, the intercept moved to the
// centre of the shortest half, and the scale and robust R^2 at the end.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/least_median.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
// Every argument by reference, arrays one-based in Fortran's sense; method
// is a text argument (only its first character is read) whose hidden length
// comes last.  Returns with nothing fitted (active all 0) unless p < n and
// 1 <= h <= n.
S_EXPORT void sublms_(const int32_t *m, const int32_t *p, const int32_t *n, const int32_t *intercept, int32_t *ld,
                      const double *tol, const double *xt, const double *yt, const double *yloc, const double *yscl,
                      const int32_t *diag, const char *method, const int32_t *h, const int32_t *nsamp, double *coef,
                      int32_t *best, double *r, double *w, double *rsq, int32_t *active, int32_t *nsing,
                      int32_t *count, double *xs, double *ys, double *b, int32_t *idx, double *wa, double *wb,
                      int32_t *jpvt, double *qraux, double *wq, double *crit, double *scale, const double *cnst,
                      size_t method_len);
}
