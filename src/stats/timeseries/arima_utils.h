// The small vector, polynomial and matrix routines of the ARIMA code and the
// general Kalman filter, and the transformation of AR and MA coefficients to
// and from unconstrained values.  By-value routines index from 0; the
// by-reference (trailing underscore) ones take every argument by pointer.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/arima_utils.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

struct arimamod;

// phi(1..p) of the AR-times-differencing product with the sign reversed
// (phi[0] is phi1), p = n_ar + n_diff - 2.
double *combined_phi(const arimamod *mod, int32_t *p);
// n zeroed doubles from S_alloc (at least one).
double *arima_zeroed(long n);

extern "C" {
// The product of two polynomials (increasing powers): na + nb - 1 doubles
// from S_alloc in the current storage frame.
S_EXPORT double *m2poly(const double *a, int32_t na, const double *b, int32_t nb);
S_EXPORT void vec_vec(const double *src, double *dst, int32_t n);  // dst(i) = src(i)
// x'Ax for symmetric column-major A, reading the diagonal and upper triangle.
S_EXPORT double quad_norm_sym(const double *a, const double *x, int32_t n);
// The by-value vector routines: a non-positive count does nothing (in_prod
// gives 0).  In the two-vector ones the second vector is the one changed.
S_EXPORT int32_t max0(int32_t a, int32_t b);
S_EXPORT int32_t min0(int32_t a, int32_t b);
S_EXPORT void vec_a(double *v, int32_t n, double c);  // v(i) = c
S_EXPORT void vecPvec(const double *x, double *y, int32_t n);  // y(i) += x(i)
S_EXPORT void vecMvec(const double *x, double *y, int32_t n);  // y(i) -= x(i)
S_EXPORT void vecTvec(const double *x, double *y, int32_t n);  // y(i) *= x(i)
S_EXPORT void vecDvec(const double *x, double *y, int32_t n);  // y(i) /= x(i)
S_EXPORT void vecPa(double *v, int32_t n, double c);  // v(i) += c
S_EXPORT void vecMa(double *v, int32_t n, double c);  // v(i) -= c
S_EXPORT void vecTa(double *v, int32_t n, double c);  // v(i) *= c
S_EXPORT void vecDa(double *v, int32_t n, double c);  // v(i) /= c
S_EXPORT double in_prod(const double *x, const double *y, int32_t n);
// The outer product x y' of two vectors of one length n: out(i*n + j) =
// x(i) y(j); vectors of unequal length leave out as it was.
S_EXPORT void out_prod(const double *x, int32_t nx, const double *y, int32_t ny, double *out);
S_EXPORT void nreverse(double *v, int32_t n);  // in place

// The linear filters of the band path: out(t - nc + 1) += sum over j of
// c(j) x(t - j) for t = nc-1 .. n-1 (out is zeroed by the caller); with the
// model's AR polynomial, its differencing polynomial, or their product.
S_EXPORT void lin_filt(const double *x, int32_t n, const double *c, int32_t nc, double *out);
S_EXPORT void ar_filt(const double *x, int32_t n, const arimamod *mod, double *out);
S_EXPORT void diff_filt(const double *x, int32_t n, const arimamod *mod, double *out);
S_EXPORT void ar_diff_filt(const double *x, int32_t n, const arimamod *mod, double *out);

// The Kalman steps, every argument by address.  condinit_: the state S
// (leading dimension ld, ncol + 1 columns) at time p from the first p values
// of x and of the n-row X, and P (r by r) the MA tail's covariance times
// scale.  predst_: one state column of r values shifted up plus phi (p
// values) times its old first element.  predcov_: P := T P T' + scale m m'
// (P with leading dimension ld; work r doubles).  kalup_: the update with the
// ncol + 1 standardised errors e and sd the root of the prediction variance
// (work r doubles); flag 0 when the first state element is now known.
S_EXPORT void condinit_(const int32_t *p, const double *phi, const int32_t *q1, const double *m,
                        const int32_t *n, const double *x, const double *X, const double *scale,
                        const int32_t *ld, const int32_t *r, const int32_t *ncol, double *S,
                        double *P);
S_EXPORT void predst_(const int32_t *r, double *a, const int32_t *p, const double *phi);
S_EXPORT void predcov_(const int32_t *r, const int32_t *ld, double *P, const int32_t *p,
                       const double *phi, const int32_t *q1, const double *m, const double *scale,
                       const int32_t *flag, double *work);
S_EXPORT void kalup_(const int32_t *r, const int32_t *ncol, double *S, double *P, const double *e,
                     const double *sd, const int32_t *flag, double *work);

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
