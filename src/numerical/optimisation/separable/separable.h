// Separable nonlinear least squares by variable projection: the pivoted
// QR of the linear columns and the reverse-communication driver over the
// NL2SOL driver.  Conventions of optim/port/port.h: arguments by
// reference, 1-based positions of iv and v, R packed upper by columns.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/separable/separable.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {

// QR of the n-by-p matrix a (leading dimension ld) in place, pivoting by
// lost norm from step threshold + 1 on; status 0, or the step whose column
// was dependent on the ones before it.
S_EXPORT void dq7rfh_(int32_t *status, int32_t *perm, const int32_t *n, const int32_t *ld,
                      const int32_t *threshold, const int32_t *p, double *a, double *rfac,
                      const int32_t *lr, double *w);

// The driver: iv(IV_STATUS) = 1 asks for the columns of A at alpha, 2 for the
// derivative columns in da described by the pairs (parameter, column) of
// index; 3 and above stop.
S_EXPORT void drnsg_(double *a, double *alpha, double *c, const double *da,
                     const int32_t *index, int32_t *iv, const int32_t *l, const int32_t *ncol,
                     const int32_t *lda, const int32_t *liv, const int32_t *lv, const int32_t *n,
                     const int32_t *nder, const int32_t *p, double *v, const double *y);
// The same with the bounds b (pairs lower, upper) on alpha; no covariance.
S_EXPORT void drnsgb_(double *a, double *alpha, const double *b, double *c, const double *da,
                      const int32_t *index, int32_t *iv, const int32_t *l, const int32_t *ncol,
                      const int32_t *lda, const int32_t *liv, const int32_t *lv,
                      const int32_t *n, const int32_t *nder, const int32_t *p, double *v,
                      const double *y);

// The caller's routine (n, p, l, alpha, nf, out, ipass, dpass, fpass): the
// basis columns of A at alpha (n by ncol), or the derivative columns in the
// order of the incidence matrix; nf <= 0 (basis) or 0 (derivatives) when
// they cannot be computed.
typedef void (*separable_basis_routine)(const int32_t *n, const int32_t *p, const int32_t *l,
                                        const double *alpha, int32_t *nf, double *out,
                                        int32_t *ipass, double *dpass, void *fpass);
// Drivers over drnsg_ and drnsgb_ with those routines; incidence(i, k) = 1
// when column i of A (row l + 1: the last column) depends on alpha(k).
S_EXPORT void dnsg_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                    double *c, const double *y, separable_basis_routine basis,
                    separable_basis_routine derivatives, const int32_t *incidence,
                    const int32_t *ldi, int32_t *iv, const int32_t *liv, const int32_t *lv,
                    double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dnsgb_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                     const double *b, double *c, const double *y, separable_basis_routine basis,
                     separable_basis_routine derivatives, const int32_t *incidence,
                     const int32_t *ldi, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     double *v, int32_t *ipass, double *dpass, void *fpass);
// The same with the derivatives by forward differences over groups of
// parameters that affect disjoint columns.
S_EXPORT void dnsf_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                    double *c, const double *y, separable_basis_routine basis,
                    const int32_t *incidence, const int32_t *ldi, int32_t *iv,
                    const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                    double *dpass, void *fpass);
S_EXPORT void dnsfb_(const int32_t *n, const int32_t *p, const int32_t *l, double *alpha,
                     const double *b, double *c, const double *y, separable_basis_routine basis,
                     const int32_t *incidence, const int32_t *ldi, int32_t *iv,
                     const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                     double *dpass, void *fpass);
}
