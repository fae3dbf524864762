// The small vector, polynomial and matrix routines of the ARIMA code and the
// general Kalman filter, and the transformation of AR and MA coefficients to
// and from unconstrained values.  By-value routines index from 0; the
// by-reference (trailing underscore) ones take every argument by pointer.
#pragma once

#include <S.h>

#include <cstdint>

struct arimamod;

// The product of two polynomials (increasing powers): na + nb - 1 doubles
// from S_alloc in the current storage frame.
double *m2poly(const double *a, int32_t na, const double *b, int32_t nb);
void vec_vec(const double *src, double *dst, int32_t n);
// phi(1..p) of the AR-times-differencing product with the sign reversed
// (phi[0] is phi1), p = n_ar + n_diff - 2.
double *combined_phi(const arimamod *mod, int32_t *p);
// n zeroed doubles from S_alloc (at least one).
double *arima_zeroed(long n);
// One step of the state transition on a state of r values: shift up, add
// phi (p values) times the old first element.
void predst_(int32_t r, double *a, int32_t p, const double *phi);
// x'Ax for symmetric column-major A, reading the diagonal and upper triangle.
double quad_norm_sym(const double *a, const double *x, int32_t n);

extern "C" {
// C = A B (m by n, inner dimension k); C overlaps neither.
S_EXPORT void dmatmul_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                       const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                       double *c);
// C = A B' with B n by k.
S_EXPORT void dmatout_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                       const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                       double *c);
// The by-reference helpers: copy n values; set an ld by n matrix to 0 or
// to the identity; scale a vector; the largest absolute value of n
// integers; the first q columns of A times theta; A := A T for the
// transition T (T(i,1) = phi(i), T(i,i+1) = 1).
S_EXPORT void ddcopy_(const int32_t *n, const double *src, double *dst);
S_EXPORT void dinit0_(const int32_t *ld, const int32_t *n, double *a);
S_EXPORT void diniti_(const int32_t *ld, const int32_t *n, double *a);
S_EXPORT void dsmulv_(const int32_t *n, const double *s, double *v);
S_EXPORT int32_t iamax_(const int32_t *n, const int32_t *iv);
S_EXPORT void mulr_(const int32_t *n, const int32_t *ld, const double *a, const int32_t *q,
                    const double *theta, double *out);
S_EXPORT void mulphi_(const int32_t *n, const int32_t *ld, double *a, const int32_t *p,
                      const double *phi);
// Roots from Cartesian to polar form (mode >= 1: modulus into re, angle in
// degrees into im) or back (mode <= 0).
S_EXPORT void polarc_(double *re, double *im, const int32_t *n, const int32_t *mode);
// Coefficients of one AR or MA part to unconstrained values (ier 1: the
// part is outside the stationary or invertible region) and back.
S_EXPORT void trpc_(const int32_t *p, const double *coef, double *out, int32_t *ier);
S_EXPORT void untrpc_(const int32_t *p, const double *u, double *out, double *work);
// The power-series weights of 1/(1 - a1 B - ... - an B^n) after the leading
// 1: m values, m of them written (psi is checked for m values from S).
S_EXPORT void invpoly_(const double *a, const int32_t *n, double *psi, const int32_t *m,
                       const void *unused);
// The stationary state covariance (n by n) for unit innovation variance of
// the state form with AR coefficients phi and innovation weights theta (both
// zero-padded to n), by sums of transition powers; ier the index of a zero
// pivot (an AR root on the unit circle), else 0.
S_EXPORT void icov_(double *c, const int32_t *n, const double *phi, const int32_t *p,
                    const double *theta, const int32_t *q, double *w1, double *w2, double *work,
                    int32_t *ier);
}
