// The covariance of the censored-data regression estimates: the gradient
// and observed information of the free parameters summed from the rows'
// derivative records, inverted with the pivoting inverse, and judged by
// the information's eigenvalues and the gradient (the error word iervcv:
// 8 no scale; else 4 rank short or nothing free, +2 ill conditioned,
// +1 not stationary).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_covariance.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

void varcov_(const double *xnew, const float *y, const float *codes, const float *weights, const int32_t *nty,
             const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
             const int32_t *kdist, const double *gam, double *deriv, const int32_t *lfix, const int32_t *nparm,
             const double *q, double *vgam, double *work, int32_t *iscrat, int32_t *iervcv, const int32_t *kprint);
void varco1_(const double *xnew, const float *y, const float *codes, const float *weights, const int32_t *nty,
             const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
             const int32_t *kdist, const double *gam, double *deriv, const int32_t *lfix, const int32_t *nparm,
             const double *q, double *vgam, double *copy, double *H, double *W, int32_t *rowrec, int32_t *colrec,
             const int32_t *ldw, int32_t *iervcv, const int32_t *kprint);
void verrck_(double *H, double *W, const double *deriv, const int32_t *lfix, const double *tol, const int32_t *nparm,
             int32_t *m, const int32_t *kprint, int32_t *ier);
void corr_(const float *v, float *r, const int32_t *n);
