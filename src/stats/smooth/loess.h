// Loess: local regression in one to eight predictors.  The engine keeps its
// parameters and storage in the iv/v pair laid out by lowesd_ (1-based slot
// numbers in the comments); the drivers size the pair, run one sequence of
// entry operations and release it, handing back a tree summary.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/loess.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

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

// ---- the engine's steps, by reference like the entry operations ----
// Partial selection: p(1, pi(k)) becomes the k-th smallest of p(1, pi(il..ir)).
S_EXPORT void ehg106_(const int32_t *il, const int32_t *ir, const int32_t *k, const int32_t *nk, const double *p, int32_t *pi,
                      const int32_t *n);
// The bounding box of x and its vc corner vertices.
S_EXPORT void ehg126_(const int32_t *d, const int32_t *n, const int32_t *vc, const double *x, double *v,
                      const int32_t *nvmax);
// Splits the cells from the root (observations pi(first..last)) down.
S_EXPORT void ehg124_(const int32_t *first, const int32_t *last, const int32_t *d, const int32_t *n, int32_t *nv, int32_t *nc,
                      const int32_t *ncmax, const int32_t *vc, const double *x, int32_t *pi, int32_t *a, double *xi,
                      int32_t *lo, int32_t *hi, int32_t *c, double *v, int32_t *vhit, const int32_t *nvmax, const int32_t *fc,
                      const double *fd, const int32_t *dd);
// Per dimension, max - min of the observations pi(l..u).
S_EXPORT void ehg129_(const int32_t *l, const int32_t *u, const int32_t *dd, const double *x, const int32_t *pi,
                      const int32_t *n, double *sigma);
// The vertices of the cut of cell p at t in dimension k, and both children's corners.
S_EXPORT void ehg125_(const int32_t *p, int32_t *nv, double *v, int32_t *vhit, const int32_t *nvmax, const int32_t *d,
                      const int32_t *k, const double *t, const int32_t *r, const int32_t *s, const int32_t *f, int32_t *l,
                      int32_t *u);
// Rebuilds the vertices and cell tables from the box corners, a and xi.
S_EXPORT void ehg169_(const int32_t *d, const int32_t *vc, const int32_t *nc, const int32_t *ncmax, const int32_t *nv,
                      const int32_t *nvmax, double *v, const int32_t *a, const double *xi, int32_t *c, int32_t *hi,
                      int32_t *lo);
// Every leaf whose closed box contains z.
S_EXPORT void ehg137_(const double *z, const int32_t *kappa, int32_t *leaf, int32_t *nleaf, const int32_t *d,
                      const int32_t *nv, const int32_t *nvmax, const int32_t *ncmax, const int32_t *vc, const int32_t *a,
                      const double *xi, const int32_t *lo, const int32_t *hi, const int32_t *c, const double *v);
// The cell reached from p by descending towards z.
S_EXPORT int32_t ehg138_(const int32_t *p, const double *z, const int32_t *a, const double *xi, const int32_t *lo,
                   const int32_t *hi, const int32_t *ncmax);
// One local fit at q; s(0..nout) its value and coefficients.
S_EXPORT void ehg127_(const double *q, const int32_t *n, const int32_t *d, const int32_t *nf, const double *f,
                      const double *x, int32_t *psi, const double *y, const double *rw,
                      const int32_t *kernel, int32_t *k, double *dist, double *eta, double *b,
                      const int32_t *nout, double *w, double *rcond, int32_t *sing, double *sigma,
                      double *u, double *e, double *dgamma, double *qraux, double *work,
                      double *tol, const int32_t *dd, const int32_t *tdeg, const int32_t *cdeg, double *s);
// Direct fits at the first m rows of z (lm by d), with operator mode ihat.
S_EXPORT void ehg136_(const double *z, const int32_t *lm, const int32_t *m, const int32_t *n, const int32_t *d,
                      const int32_t *nf, const double *f, const double *x, int32_t *psi, const double *y,
                      const double *rw, const int32_t *kernel, int32_t *k, double *dist, double *eta,
                      double *b, const int32_t *nout, double *L, const int32_t *ihat, double *w,
                      double *rcond, int32_t *sing, const int32_t *dd, const int32_t *tdeg, const int32_t *cdeg,
                      double *s);
// The interpolated surface at z from the vertex values vval.
S_EXPORT double ehg128_(const double *z, const int32_t *d, const int32_t *ncmax, const int32_t *vc, const int32_t *a,
                        const double *xi, const int32_t *lo, const int32_t *hi, const int32_t *c,
                        const double *v, const int32_t *nvmax, const double *vval);
// s(i) = the interpolated surface at row i of z (m by d).
S_EXPORT void ehg133_(const int32_t *n, const int32_t *d, const int32_t *vc, const int32_t *nvmax, const int32_t *nc,
                      const int32_t *ncmax, const int32_t *a, const int32_t *c, const int32_t *hi, const int32_t *lo,
                      const double *v, const double *vval, const double *xi, const int32_t *m,
                      const double *z, double *s);
// L(i, j) = weight of observation j in the interpolated fit at row i of z.
S_EXPORT void ehg191_(const int32_t *m, const double *z, double *L, const int32_t *d, const int32_t *n,
                      const int32_t *nf, const int32_t *nv, const int32_t *ncmax, const int32_t *vc, const int32_t *a,
                      const double *xi, const int32_t *lo, const int32_t *hi, const int32_t *c, const double *v,
                      const int32_t *nvmax, double *vval2, const double *lf, int32_t *lq);
// Refits the vertex values and slopes for the responses y.
S_EXPORT void ehg192_(const double *y, const int32_t *d, const int32_t *n, const int32_t *nf, const int32_t *nv,
                      const int32_t *nvmax, double *vval, const double *lf, const int32_t *lq);
// The correction curve of the approximate statistics.
S_EXPORT double ehg176_(const double *z);
// Approximate deltas for one degree.
S_EXPORT void ehg141_(const double *trl, const int32_t *n, const int32_t *deg, const int32_t *k, const int32_t *d,
                      const int32_t *nsing, double *dk, double *delta1, double *delta2);
// Approximate trace for one degree.
S_EXPORT void ehg197_(const int32_t *deg, const int32_t *tau, const int32_t *d, const double *f, double *dk,
                      double *trl);
// The surface build: box, tree, then the vertex fits.
S_EXPORT void ehg131_(const double *x, const double *y, const double *rw, double *trl,
                      double *diagl, const int32_t *kernel, int32_t *k, const int32_t *n, const int32_t *d, int32_t *nc,
                      const int32_t *ncmax, const int32_t *vc, int32_t *nv, const int32_t *nvmax, const int32_t *nf,
                      const double *f, int32_t *a, int32_t *c, int32_t *hi, int32_t *lo, int32_t *pi, int32_t *psi, double *v,
                      int32_t *vhit, double *vval, double *xi, double *dist, double *eta, double *b,
                      const int32_t *ntol, double *fd, double *w, double *vval2, double *rcond,
                      int32_t *sing, const int32_t *dd, const int32_t *tdeg, const int32_t *cdeg, int32_t *lq, double *lf,
                      const int32_t *setlf);
// The local fits at the nv vertices, with the operator diagonal when trl is
// nonzero and the vertex influence values with setlf.
S_EXPORT void ehg139_(const double *v, const int32_t *nvmax, const int32_t *nv, const int32_t *n, const int32_t *d,
                      const int32_t *nf, const double *f, const double *x, int32_t *pi, int32_t *psi,
                      const double *y, const double *rw, double *trl, const int32_t *kernel, int32_t *k,
                      double *dist, int32_t *phi, double *eta, double *b, const int32_t *nout, double *w,
                      double *diagl, double *vval2, const int32_t *ncmax, const int32_t *vc, const int32_t *a,
                      const double *xi, const int32_t *lo, const int32_t *hi, const int32_t *c, const int32_t *vhit,
                      double *rcond, int32_t *sing, const int32_t *dd, const int32_t *tdeg, const int32_t *cdeg, int32_t *lq,
                      double *lf, const int32_t *setlf, double *s);
// floor of x, the largest integer for anything above it.
S_EXPORT int32_t ifloor_(const double *x);
// -|a| when b >= 0, |a| otherwise.
S_EXPORT double dsign_(const double *a, const double *b);
// iw(i) = j.
S_EXPORT void ehg140_(int32_t *iw, const int32_t *i, const int32_t *j);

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
