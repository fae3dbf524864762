// The linear mixed-effects core with one level of grouping: the group
// sequence, the per-group reduction of the data to small triangular
// factors, the profiled (restricted) likelihood, and the parametrisations
// of the random-effects variance factor L (Psi / sigma^2 = L'L).
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/mixed_effects.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <cstdint>

// Dense column-major helpers shared by the mixed-effects routines; sizes by
// value, leading dimensions explicit, indices from 0.
void block_copy(double *dst, long ldd, const double *src, long lds, long nrow, long ncol);
void block_copy_transposed(double *dst, long ldd, const double *src, long lds, long nr, long nc);
double strided_dot(const double *x, long incx, const double *y, long incy, long n);
void clear_lower_triangle(double *a, long lda, long nrow, long ncol);
// C = A B, A nrow x ninner, B ninner x ncol.
void matrix_product(double *c, long nrow, long ncol, const double *a, long ninner, const double *b);
// C = A'B, A ninner x nrow, B ninner x ncol.
void cross_product(double *c, long nrow, long ncol, const double *a, long ninner, const double *b);

extern "C" {
S_EXPORT void make_cluster_seq(const int32_t *codes, const int32_t *n, const int32_t *nclust,
                               int32_t *sizes, int32_t *offsets, int32_t *maxsize);
S_EXPORT void lme_dcomp(double *x, double *y, const int32_t *ng, const int32_t *og, void *unused,
                        const int32_t *dims, double *r11t, double *r10, double *c1, double *r00,
                        double *c0, double *rss0, int32_t *k, int32_t *ext);
S_EXPORT void lme_loglik(const double *L, const int32_t *dims, const double *r11t, const double *r10,
                         const double *c1, const double *r00, const double *c0, const double *rss0,
                         const int32_t *k, const int32_t *estimates, double *beta, double *rbeta,
                         double *resid, double *sigma, double *objective, const int32_t *ext);

// Penalised nonlinear least squares for the fixed and random effects of a
// nonlinear mixed-effects model at the variance factor L, over the
// nonlinear model frame (one fit at a time).
S_EXPORT void do_nlme(double *parameters, const double *lambda, const double *weights, const int32_t *dims,
                      double *settings, double *out, const double *L, const double *delta,
                      const int32_t *codes, const int32_t *ng, const int32_t *og, void *unused,
                      const int32_t *cflag, const int32_t *wflag, const int32_t *mask);

// The parametrisations: out q x q, q, q(q+1)/2 parameters.  lme_matrixlog
// fills L with NaN when the eigen decomposition fails, so the caller can
// reject the trial point.
S_EXPORT void lme_Cholesky(double *L, const int32_t *q, const double *par);
S_EXPORT void lme_logCholesky(double *L, const int32_t *q, const double *par);
S_EXPORT void lme_spherical(double *L, const int32_t *q, const double *par);
S_EXPORT void lme_matrixlog(double *L, const int32_t *q, const double *par);
S_EXPORT void lme_Givens(double *L, const int32_t *q, const double *par);
}
