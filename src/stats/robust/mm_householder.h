// The linear algebra under MM regression: Householder transformations
// (Lawson and Hanson's H12), triangularisation with column pivoting, the
// pseudorank and the right-hand completion of a short rank, back
// substitution, the least-squares solve from the factors and small
// strided vector routines.  Matrices by columns with leading dimension
// mdx; every argument by reference; failures reported through XERROR.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_householder.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void s_h12mm_(const int32_t *mode, const int32_t *lpivot, const int32_t *l1, const int32_t *m, double *u,
                       const int32_t *iue, double *up, double *c, const int32_t *ice, const int32_t *icv,
                       const int32_t *ncv, const int32_t *);
// sg serves as the column norms while the columns are chosen.
S_EXPORT void s_rmtrmm_(double *x, const int32_t *n, const int32_t *np, const int32_t *mdx, const int32_t *intch,
                        const double *tau, int32_t *k, double *sf, double *sg, double *sh, int32_t *ip);
// A zero diagonal is reported (a warning) and ends the solve there.
S_EXPORT void s_solvmm_(const double *x, double *theta, const int32_t *, const int32_t *k, const int32_t *mdx,
                        const int32_t *);
S_EXPORT void s_riclmm_(double *x, double *y, const int32_t *n, const int32_t *np, const int32_t *mdx, double *theta,
                        double *sh, const int32_t *ip);
S_EXPORT void s_permmm_(double *v, const int32_t *ip, const int32_t *n, const int32_t *);
S_EXPORT void s_resdmm_(const double *x, const double *y, const double *theta, const int32_t *n, const int32_t *np,
                        const int32_t *mdx, double *rs);
S_EXPORT void s_swapmm_(double *x, double *y, const int32_t *n, const int32_t *incx, const int32_t *incy,
                        const int32_t *, const int32_t *);
S_EXPORT void s_dotpmm_(const double *x, const double *y, const int32_t *n, const int32_t *incx, const int32_t *incy,
                        const int32_t *, const int32_t *, double *r);
S_EXPORT void s_scalmm_(double *x, const double *a, const int32_t *n, const int32_t *incx, const int32_t *);
// S packed lower triangle by rows: (i, j), j <= i, at i(i-1)/2 + j.
S_EXPORT void s_xsymm_(const double *x, const double *y, const double *s, const int32_t *np, const int32_t *,
                       double *r);
}
