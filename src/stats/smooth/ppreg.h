// Projection pursuit regression: the fit of ridge terms (direction search
// by damped Gauss-Newton over the projection pursuit super smoother), the
// forward stage, backfitting and backward elimination into the model vector
// smod, and prediction from it.  Single precision, the direction solver's
// normal equations in double; every argument by address.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/ppreg.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// Codes of ppregr_ when it refuses its arguments (0: a fit was made).
enum : int32_t {
    PP_MAXTERM = 1, PP_MINTERM = 2, PP_PREDICTORS = 3, PP_RESPONSES = 4, PP_OBSERVATIONS = 5,
    PP_SPAN = 6, PP_BASS = 7, PP_OPTLEVEL = 8, PP_RESPONSE_WEIGHTS = 9, PP_WEIGHTS = 10,
    PP_WORKSPACE = 11, PP_CONSTANT = 12, PP_LABELS = 13, PP_PRIORS = 14, PP_COSTS = 15,
    PP_TERMS = 16  // more terms than observations: a term's work column holds n values
};

// The fit behind the entries, on the settings already made: responses y
// (q, n), response weights ww; 0 or the code of what it refused.
int32_t pp_regression(long m, long mu, long p, long q, long n, const float *w, const float *x,
                      const float *y, const float *ww, float *smod, long nsmod, float *sp, long nsp,
                      double *dp, long ndp, float *allalpha, long dima, float *allbeta, long dimb,
                      float *esq, float *esqrsp);

extern "C" {
// m, mu, p, q, n, w(n), x(p, n), y(q, n), ww(q), smod, nsmod, sp, nsp, dp,
// ndp, allalpha(m, dima, m), dima, allbeta(m, dimb, m), dimb, esq(m),
// esqrsp(q, m).  Runs on the default settings (level 2, span 0, bass 0).
S_EXPORT void smartr_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q,
                      const int32_t *n, const float *w, const float *x, const float *y,
                      const float *ww, float *smod, const int32_t *nsmod, float *sp,
                      const int32_t *nsp, double *dp, const int32_t *ndp, float *allalpha,
                      const int32_t *dima, float *allbeta, const int32_t *dimb, float *esq,
                      float *esqrsp);
// smartr_'s arguments, then optlevel, span, bass and out the code of the
// argument refused (0 when a model was fitted).
S_EXPORT void ppregr_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q,
                      const int32_t *n, const float *w, const float *x, const float *y,
                      const float *ww, float *smod, const int32_t *nsmod, float *sp,
                      const int32_t *nsp, double *dp, const int32_t *ndp, float *allalpha,
                      const int32_t *dima, float *allbeta, const int32_t *dimb, float *esq,
                      float *esqrsp, const int32_t *optlevel, const float *span,
                      const float *bass, int32_t *ierr);
// One ridge term: start, p, n, w, sw, y, x(p, n), a(p) in/out, out f(n), out
// t(n), out crit, sc(n, 15), g(p, 3), dp.
S_EXPORT void oneone_(const int32_t *start, const int32_t *p, const int32_t *n, const float *w,
                      const float *sw, const float *y, const float *x, float *a, float *f,
                      float *t, float *crit, float *sc, float *g, double *dp);
// The direction increment e(p) from residuals r(n) and derivatives d(n);
// dp holds the packed normal equations and the solver's work.
S_EXPORT void ppdir_(const int32_t *p, const int32_t *n, const float *w, const float *sw,
                     const float *r, const float *x, const float *d, float *e, double *dp);
// Solves G x = c (G p by p, packed by columns) by conjugate gradients;
// work holds 4p doubles.
S_EXPORT void ppconjg_(const int32_t *p, const double *g, const double *c, double *x,
                       const double *tol, const int32_t *maxpasses, double *work);
// One term a(p), b(q), f(n), t(n) for all responses against residuals r(q, n).
S_EXPORT void onetrm_(const int32_t *start, const int32_t *p, const int32_t *q, const int32_t *n,
                      const float *w, const float *sw, const float *x, float *r, const float *ww,
                      float *a, float *b, float *f, float *t, float *crit, float *sc, float *g,
                      double *dp);
// The starting loadings of term lm (from 1) in b(q, lm).
S_EXPORT void newb_(const int32_t *lm, const int32_t *q, const float *ww, float *b);
// Backfits the lm terms at the given level and records the size lm.
S_EXPORT void fulfit_(const int32_t *lm, const int32_t *level, const int32_t *p, const int32_t *q,
                      const int32_t *n, const float *w, const float *sw, const float *x, float *r,
                      const float *ww, float *a, float *b, float *f, float *t, float *crit,
                      float *sc, float *bt, float *g, double *dp, float *allalpha,
                      const int32_t *dima, float *allbeta, const int32_t *dimb, const int32_t *m,
                      float *esq);
// The forward stage: adds up to m terms; lm out the number added.
S_EXPORT void subfit_(const int32_t *m, const int32_t *p, const int32_t *q, const int32_t *n,
                      const float *w, const float *sw, const float *x, float *r, const float *ww,
                      int32_t *lm, float *a, float *b, float *f, float *t, float *crit, float *sc,
                      float *bt, float *g, double *dp, float *allalpha, const int32_t *dima,
                      float *allbeta, const int32_t *dimb, float *esq);
// Turns each of lm terms into a table sorted by projection; scratch 2n floats.
S_EXPORT void fsort_(const int32_t *lm, const int32_t *n, float *f, float *t, float *scratch);
// Argument check of a fit (kind 0 regression, 1 classification): flag 1 on failure.
S_EXPORT void diagr_(const int32_t *kind, const int32_t *m, const int32_t *mu, const int32_t *p,
                     const int32_t *q, const int32_t *n, const float *w, const float *ww,
                     int32_t *flag);
// flag 1 when any given length is below its need.
S_EXPORT void chkmem_(const int32_t *given1, const int32_t *need1, const int32_t *given2,
                      const int32_t *need2, const int32_t *given3, const int32_t *need3,
                      int32_t *flag);
// The core fit on checked arguments into the parts of the model vector and
// the work vector; priors and costs are not read.
S_EXPORT void smart1_(const int32_t *kind, const int32_t *m, const int32_t *mu, const int32_t *p,
                      const int32_t *q, const int32_t *n, const float *w, const float *x,
                      const float *y, const float *ww, float *yb, float *ys, float *a, float *b,
                      float *f, float *t, float *crit, float *r, float *sc, float *bt, float *g,
                      double *dp, const float *priors, const float *costs, float *terms,
                      float *allalpha, const int32_t *dima, float *allbeta, const int32_t *dimb,
                      float *esq, float *esqrsp);
S_EXPORT void smart_();
// Checks class labels y(n), priors pri(q) and costs cst(q, q), normalising
// the priors in place: flag 1 on failure.
S_EXPORT void diagc_(const int32_t *q, const int32_t *n, float *pri, const float *cst,
                     const float *y, int32_t *flag);
S_EXPORT void ppder_(const int32_t *n, const float *x, const float *s, const float *w,
                     const float *width, float *d, float *sc);
S_EXPORT void pool_(const int32_t *n, float *x, float *y, float *w, const float *width);
// Predicted responses y(q) at x(p) from a model vector of nsmod floats; a
// header that does not fit the length is an S error.
S_EXPORT void yhat_(const float *x, const float *smod, float *y, const int32_t *nsmod);
// Term l's table (ridge values f(n), ascending projections t(n)): 1, or 0
// with nothing copied when l is not a term of the model.
S_EXPORT float gtfun_(const int32_t *l, const float *smod, float *f, float *t, const int32_t *nsmod);
// Term l's direction a(p) and loadings b(q): 1, or 0 as gtfun_.
S_EXPORT float gtprms_(const int32_t *l, const float *smod, float *a, float *b, const int32_t *nsmod);
// The fit criterion of the model; lm its number of terms.
S_EXPORT float gof_(const float *smod, int32_t *lm, const int32_t *nsmod);
// Importance of each predictor from the first mu of m terms: imp(p, 2)
// holds minus the importance and the predictor number (+0.1), most
// important first; sc(n, 8) and grad(q, n) are scratch.
S_EXPORT void import_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q,
                      const int32_t *n, const float *w, const float *sw, const float *x,
                      const float *ww, const float *a, const float *b, const float *f,
                      const float *t, float *sc, float *imp, float *grad);
// Classification: m, mu, p, q, n, w(n), x(p, n), class labels y(n) as 1..q,
// priors pri(q), costs cst(q, q) (absent when the first element is at least
// 1e20), smod, nsmod, sp, nsp, dp, ndp, optlevel, span, bass, out code.
S_EXPORT void smartc_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q,
                      const int32_t *n, const float *w, const float *x, const float *y,
                      float *pri, const float *cst, float *smod, const int32_t *nsmod, float *sp,
                      const int32_t *nsp, double *dp, const int32_t *ndp,
                      const int32_t *optlevel, const float *span, const float *bass,
                      int32_t *ierr);
// The class (from 1) and risk of one observation from its predicted class
// values prob(q), rescaled in place; smod of nsmod floats.
S_EXPORT void clsfy_(const float *pri, const float *cst, float *prob, const float *smod,
                     const int32_t *nsmod, int32_t *cls, float *risk);
}
