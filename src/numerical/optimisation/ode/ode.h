// The Adams solver for initial-value problems y' = f(t, y): a variable-
// order (1 to 12), variable-step predictor-corrector method in modified
// divided differences, driven from S by reverse communication through
// ivpab_.  The caller owns work (95 + 20 neq doubles) and iwork (16 words);
// everything else the solver keeps between calls is one record of the
// engine's (optimisation_state), which ivpab_state_ copies to and from a caller's vector so that
// a derivative evaluation may solve another problem of its own.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/ode/ode.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"
#include "numerical/optimisation/ode/ivp_common.h"
#include "numerical/optimisation/optimisation_state.h"

extern "C" {
S_EXPORT void ivpab_(const int32_t *neq, double *t, double *y, double *reltol, double *abstol,
                     int32_t *status, double *work, int32_t *iwork, double *tcomm,
                     double *ycomm);
S_EXPORT void drivab_(const int32_t *neq, double *t, double *y, const int32_t *stepwise,
                      const int32_t *overshoot, const int32_t *continuing, double *reltol,
                      double *abstol, int32_t *status, double *ypcur, double *ycur, double *wgt,
                      double *ypred, double *dif, double *hrat, double *dscal, double *hsum,
                      double *vco, double *wco, double *escal, double *gco, double *h,
                      double *tolscale, double *xcur, double *hprev, double *tlast,
                      double *dirn, int32_t *starting, int32_t *raising, int32_t *plainsum,
                      int32_t *stiffsus, int32_t *stepdone, int32_t *nsame, int32_t *order,
                      int32_t *orderprev, int32_t *stage, int32_t *nsteps, int32_t *nlow,
                      int32_t *badinput, double *ycomm);
S_EXPORT void stepab_(const int32_t *neq, double *ycur, double *xcur, double *h,
                      double *tolscale, const double *wgt, int32_t *starting, double *hprev,
                      int32_t *order, int32_t *orderprev, int32_t *toosmall, double *dif,
                      double *ypred, double *ypcur, double *hsum, double *hrat, double *dscal,
                      double *escal, double *vco, double *wco, double *gco, int32_t *raising,
                      int32_t *nsame, int32_t *plainsum, int32_t *nsteps, double *ycomm);
S_EXPORT void hstrab_(const int32_t *neq, const double *a, const double *b, const double *y0,
                      const double *yp0, const double *tol, const int32_t *m, double *sref,
                      double *pdiff, double *pdir, double *fshift, double *ycomm, double *h);
S_EXPORT void intpab_(const double *x, const double *y, const double *xout, double *yout,
                      double *ypout, const int32_t *neq, const int32_t *kold, const double *dif,
                      const double *hsum);
S_EXPORT double vnrmab_(const double *v, const int32_t *n);
// Copies the solver's record into s (dir 0) or back (dir 1);
// with n below its size nothing is copied and n becomes minus the size.
S_EXPORT void ivpab_state_(double *s, int32_t *n, const int32_t *dir);
}

namespace kelb::ode {

// The solver's record, the engine's (optimisation_state).
inline ivp_common &solver() { return optimisation_st().ode; }

constexpr int32_t logical_true = -1;
inline bool is_true(int32_t word) { return (word & 1) != 0; }
inline double sgn(double z) { return z < 0.0 ? -1.0 : 1.0; }
// A request for f at (t, vector): the vector goes to ycomm.
void request(double t, const double *vector, int32_t neq, double *ycomm, int32_t code);
// The answer of a request copied from ycomm into target, counted.
void receive(const double *ycomm, int32_t neq, double *target);

}  // namespace kelb::ode
