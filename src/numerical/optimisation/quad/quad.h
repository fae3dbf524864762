// Adaptive quadrature of the globally adaptive bisection kind, driven by
// reverse communication: the caller evaluates the integrand at the nodes of
// the 15-point Gauss-Kronrod rule (qgk15_ turns the values into estimates),
// quad1f_ and quad1i_ keep the subinterval list and choose what to bisect.
// Their search is kept in a process-wide cell that the *_state_ entries
// copy to and from a caller's vector around a nested integration.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/quad/quad.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

struct evaluator_record;

extern "C" {
// The seven Kronrod abscissae of the 15-point rule, outermost first.
S_EXPORT void qgk15n_(double *nodes);
S_EXPORT void qgk15_(const double *fv, double *res);
// The rule on both halves of a bisection in one call: fv holds the left
// half's 15 values, then the right half's; res(3) and res(7) carry the two
// half-lengths in, and res comes back as the rule's four numbers for the
// left half, then for the right, which is the work that quad1f_ and
// quad1i_ take for a pair of halves.
S_EXPORT void qgk15h_(const double *fv, double *res);
S_EXPORT void q1dsrt_(const int32_t *count, int32_t *j, double *emax, const double *err,
                      int32_t *order, const int32_t *p);
S_EXPORT void quad1f_(double *work, int32_t *code, int32_t *count, double *value, double *error,
                      double *lo, double *hi, double *est, double *err, int32_t *order,
                      int32_t *rc);
S_EXPORT void quad1i_(double *work, int32_t *code, int32_t *count, int32_t *sign, int32_t *calls,
                      int32_t *kappa, int32_t *nu, double *alpha, double *chi, double *absint,
                      double *lambda, double *tau, double *sigma, double *rho, double *last3,
                      double *table, double *lo, double *hi, double *est, double *err,
                      int32_t *order, int32_t *rc, int32_t *flags);
S_EXPORT void dqelg_(int32_t *n, double *table, double *result, double *error, double *last3,
                     int32_t *calls);
// The rounds of an integration from S, all of its state in the caller's
// vectors s (the limits and the tolerances first) and k (the room in the
// lists and the limit on subintervals first); quad_rounds.cc gives their
// layout.  The first call names the first abscissae in x; each later call
// takes the integrand's values fx there and names the next abscissae in
// x, until k(3) holds the outcome (0 to 5), or a fault the caller reports:
// 10 limits missing, 11 subdivisions below 1, 12 tolerances missing, 20
// the value k(7) not finite, 21 a folded value not finite (s(10) at t =
// s(9)).
S_EXPORT void qround_(double *s, int32_t *k, const double *fx, double *x);
// The .Internal entry of integrate (quad_entry.cc): index 0 starts an
// integration, index 1 takes the integrand's values for the next round.
S_EXPORT s_object *S_integrate(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT void quad1f_state_(double *s, int32_t *n, const int32_t *dir);
S_EXPORT void quad1i_state_(double *s, int32_t *n, const int32_t *dir);
}
