// ms(): minimisation of the sum of a nonlinear model's values through the
// PORT general minimisers, with the model's own derivatives when it
// returns them, a two-entry cache of recent evaluations, and tracing
// through an S function once per iteration.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/ms.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>

#include "S.h"
#include "numerical/optimisation/optimisation.h"

// Declares the C-linkage routines that carry one minimisation from set-up to result. setup_min
// comes first; a do_ driver then runs a PORT minimiser, which calls back into mcalcf_, mcalcg_ or
// mcalch_ for the model's numbers, and ends by copying out the solution and freeing the cache.
// Between calls the routines share the engine's model, cache and trace state, so one minimisation
// has to finish before another is set up.
struct evaluator_record;

extern "C" {
// Entries of .C.
S_EXPORT void setup_min(int32_t *result, s_object **model, int32_t *trace, char **tracer,
                        int32_t *frame);
// x holds the start on entry and the solution on return. iv needs 60 integers, v needs (p + 17)p/2
// + 78 doubles, and values needs one double per model value.
S_EXPORT void do_minf(double *x, int32_t *p, double *d, double *f, double *values, int32_t *iv,
                      double *v);
// Needs a model that returns a gradient. v takes (p + 15)p/2 + 78 doubles; gradient receives the n
// by p matrix per value, and g its p sums.
S_EXPORT void do_ming(double *x, int32_t *p, double *d, double *f, double *g, double *values,
                      double *gradient, int32_t *iv, double *v);
// Needs gradient and Hessian from the model. v takes (p + 12)p + 78 doubles, and hessian receives
// n p p numbers.
S_EXPORT void do_minh(double *x, int32_t *p, double *d, double *f, double *g, double *h,
                      double *values, double *gradient, double *hessian, int32_t *iv, double *v);
// x is stepped in place while differences are taken, so it must be writable.
S_EXPORT void get_hessian(int32_t *p, double *x, double *h);
S_EXPORT void min_free_cache(evaluator_record *ev);

// The objective, gradient and Hessian callbacks of the PORT drivers.
S_EXPORT void mcalcf_(const int32_t *n, const double *x, int32_t *nf, double *f, int32_t *ipass,
                      double *dpass, void *fpass);
// g receives p doubles.
S_EXPORT void mcalcg_(const int32_t *n, const double *x, int32_t *nf, double *g, int32_t *ipass,
                      double *dpass, void *fpass);
// h receives the lower triangle packed by rows, p(p + 1)/2 doubles.
S_EXPORT void mcalch_(const int32_t *n, const double *x, int32_t *nf, double *g, double *h,
                      int32_t *ipass, double *dpass, void *fpass);

// Tracing and the tracing loop copies of the PORT drivers.
S_EXPORT void mstrac_(const double *d, const double *g, const int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const double *v, const double *x);
// The trailing pass-through arguments go on to the callbacks untouched.
S_EXPORT void msmnf_(const int32_t *n, double *d, double *x, port_fn_routine fnval, int32_t *iv,
                     const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                     double *dpass, void *fpass);
S_EXPORT void msmng_(const int32_t *n, double *d, double *x, port_fn_routine fnval,
                     port_fn_routine fngrad, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void msmnh_(const int32_t *n, double *d, double *x, port_fn_routine fnval,
                     port_gh_routine fngh, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     double *v, int32_t *ipass, double *dpass, void *fpass);
// Unlike in the two variants below, fx is writable here.
S_EXPORT void msrmnf_(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      const int32_t *n, double *v, double *x);
S_EXPORT void msrmng_(double *d, const double *fx, const double *g, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
                      double *x);
S_EXPORT void msrmnh_(double *d, const double *fx, const double *g, double *h, int32_t *iv,
                      const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n,
                      double *v, double *x);
S_EXPORT void mcalcx_(port_fn_routine routine, const int32_t *n, const double *x, int32_t *nf,
                      double *f, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void mcalcy_(port_gh_routine routine, const int32_t *n, const double *x, int32_t *nf,
                      double *g, double *h, int32_t *ipass, double *dpass, void *fpass);
// h must have room for p by p doubles, of which the lower triangle is written.
S_EXPORT void hmfill_(const double *packed, double *h, const int32_t *n, const double *d);
S_EXPORT void mneri1_(const char *text, void *, void *, long code);
S_EXPORT void mnsumf_(void *, void *, void *, void *, void *, void *);
S_EXPORT void mnsumi_(void *, void *, void *, void *, void *, void *);
}
