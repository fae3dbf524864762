// The eigenvalue routines (real general, real symmetric, complex general,
// complex Hermitian and the rational QL stage), the zeros of complex
// polynomials and the mixed-radix FFT, all with the column-major, 1-based,
// by-reference interfaces that S code calls.
#pragma once

#include "S.h"

extern "C" {
// Real symmetric: eigenvalues ascending, orthonormal vectors in z's columns.
S_EXPORT void rs_(const int *nm, const int *n, double *a, double *w, const int *matz, double *z,
                  double *fv1, double *fv2, int *ierr);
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

// All zeros of the polynomial with coefficients (opr + i opi), highest power
// first; fail 0, 1 (zero leading coefficient), 2 (no convergence) or 3
// (zeros at the origin, all found).  Any degree.
S_EXPORT void cpoly_(const double *opr, const double *opi, const int *degree, double *zeror, double *zeroi,
                     int *fail);

// The unscaled DFT of the complex array z along one dimension (length n,
// nspan the product of the lengths up to it, ntot of all): fft2 with the
// sign of the exponent that of isn, fft (the .C entry) with the opposite.
S_EXPORT void fft2(s_complex *z, int ntot, int n, int nspan, int isn, struct evaluator_record *ev);
S_EXPORT void fft(s_complex *z, const int *ntot, const int *n, const int *nspan, const int *isn);
// Prime factors up to the limit use the direct butterfly, larger ones a
// chirp convolution.  Sets a positive limit; returns the one before.
S_EXPORT long fft_direct_limit(long limit);
}
