// The eigenvalue routines (real general, real symmetric, complex general,
// complex Hermitian and the rational QL stage), the zeros of complex
// polynomials and the mixed-radix FFT, all with the column-major, 1-based,
// by-reference interfaces that S code calls.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/eigen.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include "S.h"

#include "numerical/linear_algebra/linear_algebra.h"

extern "C" {
S_EXPORT void tred1_(const int *nm, const int *n, double *a, double *d, double *e, double *e2);
S_EXPORT void tred2_(const int *nm, const int *n, const double *a, double *d, double *e, double *z);
S_EXPORT void tql1_(const int *n, double *d, double *e, int *ierr);
S_EXPORT void tql2_(const int *nm, const int *n, double *d, double *e, double *z, int *ierr);
S_EXPORT void tqlrat_(const int *n, double *d, double *e2, int *ierr);

// Real general: balancing, Hessenberg reduction, Francis QR, Schur vectors.
S_EXPORT void rg_(const int *nm, const int *n, double *a, double *wr, double *wi, const int *matz,
                  double *z, int *iv1, double *fv1, int *ierr);
S_EXPORT void balanc_(const int *nm, const int *n, double *a, int *low, int *igh, double *scale);
S_EXPORT void elmhes_(const int *nm, const int *n, const int *low, const int *igh, double *a, int *intv);
S_EXPORT void eltran_(const int *nm, const int *n, const int *low, const int *igh, const double *a,
                      const int *intv, double *z);
S_EXPORT void balbak_(const int *nm, const int *n, const int *low, const int *igh, const double *scale,
                      const int *m, double *z);
S_EXPORT void hqr_(const int *nm, const int *n, const int *low, const int *igh, double *h, double *wr,
                   double *wi, int *ierr);
S_EXPORT void hqr2_(const int *nm, const int *n, const int *low, const int *igh, double *h, double *wr,
                    double *wi, double *z, int *ierr);
S_EXPORT void cdiv_(const double *ar, const double *ai, const double *br, const double *bi, double *cr,
                    double *ci);
// The eigen function's unit vectors from rg_'s n by n columns v: in place
// for real values; into the complex cv for values with imaginary parts wi
// (the pair at j, j + 1 where wi(j) > 0 becomes the vector and its
// conjugate).  A column of length zero stays as it is.
S_EXPORT void eigen_unit_real_(const int *n, double *v);
S_EXPORT void eigen_unit_complex_(const int *n, const double *wi, const double *v, s_complex *cv);

// Complex Hermitian, the matrix as real and imaginary parts (lower triangle).
S_EXPORT void ch_(const int *nm, const int *n, double *ar, double *ai, double *w, const int *matz, double *zr,
                  double *zi, double *fv1, double *fv2, double *fm1, int *ierr);
S_EXPORT void htridi_(const int *nm, const int *n, double *ar, double *ai, double *d, double *e, double *e2,
                      double *tau);
S_EXPORT void htribk_(const int *nm, const int *n, const double *ar, const double *ai, const double *tau,
                      const int *m, double *zr, double *zi);

// Complex general, the matrix as real and imaginary parts: balancing, unitary
// Hessenberg reduction, complex QR; values in no particular order.
S_EXPORT void cg_(const int *nm, const int *n, double *ar, double *ai, double *wr, double *wi,
                  const int *matz, double *zr, double *zi, double *fv1, double *fv2, double *fv3,
                  int *ierr);
S_EXPORT void cbal_(const int *nm, const int *n, double *ar, double *ai, int *low, int *igh,
                    double *scale);
S_EXPORT void corth_(const int *nm, const int *n, const int *low, const int *igh, double *ar,
                     double *ai, double *ortr, double *orti);
S_EXPORT void cbabk2_(const int *nm, const int *n, const int *low, const int *igh,
                      const double *scale, const int *m, double *zr, double *zi);
S_EXPORT void comqr_(const int *nm, const int *n, const int *low, const int *igh, double *hr,
                     double *hi, double *wr, double *wi, int *ierr);
S_EXPORT void comqr2_(const int *nm, const int *n, const int *low, const int *igh, double *ortr,
                      double *orti, double *hr, double *hi, double *wr, double *wi, double *zr,
                      double *zi, int *ierr);

// The same with the caller's ten work arrays of at least degree + 1 doubles
// (P, H, the Horner sums of P and of H, the moduli and saved H; real and
// imaginary parts of each).
S_EXPORT void cpolyscr_(const double *opr, const double *opi, const int *degree, double *zeror, double *zeroi,
                        int *fail, double *pr, double *pi, double *hr, double *hi, double *qpr, double *qpi,
                        double *qhr, double *qhi, double *shr, double *shi);
// The stages of the search, on the state that cpolyscr_ sets up: l1 steps
// without a shift; up to l2 fixed-shift steps; up to l3 variable-shift steps
// from (zr, zi); t = -P(s) / H(s) (flag: H(s) essentially zero); the next H.
// conv and flag are logical words (-1 true, 0 false).
S_EXPORT void noshftscr_(const int *l1, double *pr, double *pi, double *hr, double *hi, double *qpr, double *qpi,
                         double *qhr, double *qhi, double *shr, double *shi);
S_EXPORT void fxshftscr_(const int *l2, double *zr, double *zi, int *conv, double *pr, double *pi, double *hr,
                         double *hi, double *qpr, double *qpi, double *qhr, double *qhi, double *shr, double *shi);
S_EXPORT void vrshftscr_(const int *l3, double *zr, double *zi, int *conv, double *pr, double *pi, double *hr,
                         double *hi, double *qpr, double *qpi, double *qhr, double *qhi, double *shr, double *shi);
S_EXPORT void calctscr_(int *flag, double *pr, double *pi, double *hr, double *hi, double *qpr, double *qpi,
                        double *qhr, double *qhi, double *shr, double *shi);
S_EXPORT void nexthscr_(const int *flag, double *pr, double *pi, double *hr, double *hi, double *qpr, double *qpi,
                        double *qhr, double *qhi, double *shr, double *shi);
// Horner evaluation of the nn coefficients p at s: partial sums in q, the
// value in pv.
S_EXPORT void polyev_(const int *nn, const double *sr, const double *si, const double *pr, const double *pi,
                      double *qr, double *qi, double *pvr, double *pvi);
// Bound on the rounding error of that evaluation (ms = |s|, mp = |P(s)|).
S_EXPORT double errev_(const int *nn, const double *qr, const double *qi, const double *ms, const double *mp,
                       const double *are, const double *mre);
// A lower bound of the zero moduli from the coefficient moduli pt (its last
// element is negated in place; q is work).
S_EXPORT double cauchy_(const int *nn, double *pt, double *q);
// The power of base that keeps the coefficient moduli pt clear of overflow
// and underflow.
S_EXPORT double polyscale_(const int *nn, const double *pt, const double *eta, const double *infin,
                           const double *smalno, const double *base);
// c = a / b; a zero b gives 1e38 in both parts.
S_EXPORT void cdivid_(const double *ar, const double *ai, const double *br, const double *bi, double *cr,
                      double *ci);
// |r + i i| without overflow.
S_EXPORT double polycmod_(const double *r, const double *i);
// The search's machine constants: 1e-16, 1e38, 1e-38 and 2.
S_EXPORT void mcon_(double *eta, double *infiny, double *smalno, double *base);

// Prime factors up to the limit use the direct butterfly, larger ones a
// chirp convolution.  Sets a positive limit; returns the one before.
S_EXPORT long fft_direct_limit(long limit);
}
