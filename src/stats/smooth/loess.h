// Loess: local regression in one to eight predictors.  The engine keeps its
// parameters and storage in the iv/v pair laid out by lowesd_ (1-based slot
// numbers in the comments); the drivers size the pair, run one sequence of
// entry operations and release it, handing back a tree summary.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// ---- the engine: setup, entry operations, statistics ----
S_EXPORT void lowesd_(const int32_t *version, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v, const int32_t *d, const int32_t *n, const double *f,
                      const int32_t *ideg, const int32_t *nvmax, const int32_t *setLf);
S_EXPORT void lowesb_(const double *x, const double *y, const double *w, double *diagl,
                      const int32_t *infl, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v);
S_EXPORT void lowese_(int32_t *iv, const int32_t *liv, const int32_t *lv, double *v,
                      const int32_t *m, const double *z, double *s);
S_EXPORT void lowesf_(const double *x, const double *y, const double *w, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, double *v, const int32_t *m,
                      const double *z, double *L, const int32_t *ihat, double *s);
S_EXPORT void lowesl_(int32_t *iv, const int32_t *liv, const int32_t *lv, double *v,
                      const int32_t *m, const double *z, double *L);
S_EXPORT void lowesr_(const double *y, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v);
S_EXPORT void lowesc_(const int32_t *n, double *L, double *LL, double *trl, double *delta1,
                      double *delta2);
S_EXPORT void lowesa_(const double *trl, const int32_t *n, const int32_t *d, const int32_t *tau,
                      const int32_t *nsing, double *delta1, double *delta2);
S_EXPORT void ehg196_(const int32_t *tau, const int32_t *d, const double *f, double *trl);
S_EXPORT void lowesw_(const double *res, const int32_t *n, double *rw, int32_t *pi);
S_EXPORT void lowesp_(const int32_t *n, const double *y, const double *yhat, const double *pwgts,
                      const double *rwgts, int32_t *pi, double *ytilde);
// Raises the engine's numbered error; never returns.
[[noreturn]] S_EXPORT void ehg182_(const int32_t *code);
// Warnings of a text and count numbers at the given stride.
S_EXPORT void ehg183_(const char *text, const int32_t *i, const int32_t *count,
                      const int32_t *stride, long text_length);
S_EXPORT void ehg184_(const char *text, const double *x, const int32_t *count,
                      const int32_t *stride, long text_length);

// ---- the drivers S calls by .C ----
S_EXPORT void loess_raw(const double *y, const double *x, const double *weights,
                        const double *robust, const int32_t *d, const int32_t *n,
                        const double *span, const int32_t *degree, const int32_t *split_count,
                        const int32_t *degree_caps, const int32_t *dropped_terms,
                        const double *cell, char **fit_kind, double *surface, int32_t *parameter,
                        int32_t *a, double *xi, double *box_corners, double *vertex_fit,
                        double *diagonal, double *op_trace, double *delta_one,
                        double *delta_two, const int32_t *setLf);
S_EXPORT void loess_dfit(const double *y, const double *x, const double *x_new,
                         const double *weights, const double *span, const int32_t *degree,
                         const int32_t *split_count, const int32_t *degree_caps,
                         const int32_t *dropped_terms, const int32_t *d, const int32_t *n,
                         const int32_t *m, double *fit);
S_EXPORT void loess_dfitse(const double *y, const double *x, const double *x_new,
                           const double *weights, const double *robust, const int32_t *family,
                           const double *span, const int32_t *degree, const int32_t *split_count,
                           const int32_t *degree_caps, const int32_t *dropped_terms,
                           const int32_t *d, const int32_t *n, const int32_t *m, double *fit,
                           double *L);
S_EXPORT void loess_ifit(const int32_t *parameter, const int32_t *a, const double *xi,
                         const double *box_corners, const double *vertex_fit, const int32_t *m,
                         const double *x_new, double *fit);
S_EXPORT void loess_ise(const double *y, const double *x, const double *x_new,
                        const double *weights, const double *span, const int32_t *degree,
                        const int32_t *split_count, const int32_t *degree_caps,
                        const int32_t *dropped_terms, const double *cell, const int32_t *d,
                        const int32_t *n, const int32_t *m, double *fit, double *L);
}
