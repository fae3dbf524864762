// The LINPACK routines of the engine, by their exported names, with the
// by-reference convention of compiled numerical code: every argument by
// address, matrices by columns with a leading dimension, 32-bit integers.
// They check no argument, print nothing and allocate nothing.
#pragma once

#include <S.h>

#include <complex>

extern "C" {
// QR by Householder transformations, optional column pivoting (job != 0).
S_EXPORT void dqrdc_(double *x, const int *ldx, const int *n, const int *p, double *qraux,
                     int *jpvt, double *work, const int *job);
S_EXPORT void sqrdc_(float *x, const int *ldx, const int *n, const int *p, float *qraux,
                     int *jpvt, float *work, const int *job);
// Applies a QR factorisation to y: Q y, Q' y, coefficients, residuals,
// fitted values as the five digits of job ask.
S_EXPORT void dqrsl_(double *x, const int *ldx, const int *n, const int *k, double *qraux,
                     double *y, double *qy, double *qty, double *b, double *rsd, double *xb,
                     const int *job, int *info);
S_EXPORT void sqrsl_(float *x, const int *ldx, const int *n, const int *k, float *qraux,
                     float *y, float *qy, float *qty, float *b, float *rsd, float *xb,
                     const int *job, int *info);
// Double complex: Q^H in place of Q'; qraux holds complex first components.
S_EXPORT void zqrdc_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                     std::complex<double> *qraux, int *jpvt, std::complex<double> *work,
                     const int *job);
S_EXPORT void zqrsl_(std::complex<double> *x, const int *ldx, const int *n, const int *k,
                     std::complex<double> *qraux, std::complex<double> *y,
                     std::complex<double> *qy, std::complex<double> *qty, std::complex<double> *b,
                     std::complex<double> *rsd, std::complex<double> *xb, const int *job,
                     int *info);
}

extern "C" {
// Triangular matrices.  dtrsl_: job 00 T x = b lower, 01 upper, 10 and 11
// the transposed systems; info the first zero diagonal element.
S_EXPORT void dtrsl_(double *t, const int *ldt, const int *n, double *b, const int *job,
                     int *info);
S_EXPORT void strsl_(float *t, const int *ldt, const int *n, float *b, const int *job,
                     int *info);
// Condition estimate; job 0 lower, otherwise upper.
S_EXPORT void dtrco_(double *t, const int *ldt, const int *n, double *rcond, double *z,
                     const int *job);
S_EXPORT void strco_(float *t, const int *ldt, const int *n, float *rcond, float *z,
                     const int *job);
// Determinant (hundreds digit) and inverse (tens digit; units: 0 lower).
S_EXPORT void dtrdi_(double *t, const int *ldt, const int *n, double *det, const int *job,
                     int *info);
S_EXPORT void strdi_(float *t, const int *ldt, const int *n, float *det, const int *job,
                     int *info);
// Double complex: the tens digit of ztrsl_'s job solves with T^H; ztrdi_
// gives det(1) and det(2) as complex values, the power in det(2)'s real part.
S_EXPORT void ztrsl_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *b, const int *job, int *info);
S_EXPORT void ztrco_(std::complex<double> *t, const int *ldt, const int *n, double *rcond,
                     std::complex<double> *z, const int *job);
S_EXPORT void ztrdi_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *det, const int *job, int *info);
}

extern "C" {
// General matrices: LU with partial pivoting (info: the last zero pivot),
// with the condition estimate, solves (job 0: A x = b, else A' x = b), and
// the determinant (tens digit) and inverse (units digit).
S_EXPORT void dgefa_(double *a, const int *lda, const int *n, int *ipvt, int *info);
S_EXPORT void sgefa_(float *a, const int *lda, const int *n, int *ipvt, int *info);
S_EXPORT void dgeco_(double *a, const int *lda, const int *n, int *ipvt, double *rcond,
                     double *z);
S_EXPORT void sgeco_(float *a, const int *lda, const int *n, int *ipvt, float *rcond, float *z);
S_EXPORT void dgesl_(double *a, const int *lda, const int *n, const int *ipvt, double *b,
                     const int *job);
S_EXPORT void sgesl_(float *a, const int *lda, const int *n, const int *ipvt, float *b,
                     const int *job);
S_EXPORT void dgedi_(double *a, const int *lda, const int *n, const int *ipvt, double *det,
                     double *work, const int *job);
S_EXPORT void sgedi_(float *a, const int *lda, const int *n, const int *ipvt, float *det,
                     float *work, const int *job);
// Double complex (no determinant and inverse member): job nonzero in
// zgesl_ solves the conjugate-transposed system.
S_EXPORT void zgefa_(std::complex<double> *a, const int *lda, const int *n, int *ipvt,
                     int *info);
S_EXPORT void zgeco_(std::complex<double> *a, const int *lda, const int *n, int *ipvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zgesl_(std::complex<double> *a, const int *lda, const int *n, const int *ipvt,
                     std::complex<double> *b, const int *job);
}

extern "C" {
// Symmetric positive definite matrices (upper triangle): A = R'R with info
// the first failing minor, the condition estimate, the solve, and the
// determinant (tens digit) and inverse (units digit).
S_EXPORT void dpofa_(double *a, const int *lda, const int *n, int *info);
S_EXPORT void spofa_(float *a, const int *lda, const int *n, int *info);
S_EXPORT void dpoco_(double *a, const int *lda, const int *n, double *rcond, double *z,
                     int *info);
S_EXPORT void spoco_(float *a, const int *lda, const int *n, float *rcond, float *z, int *info);
S_EXPORT void dposl_(double *a, const int *lda, const int *n, double *b);
S_EXPORT void sposl_(float *a, const int *lda, const int *n, float *b);
S_EXPORT void dpodi_(double *a, const int *lda, const int *n, double *det, const int *job);
S_EXPORT void spodi_(float *a, const int *lda, const int *n, float *det, const int *job);
// Hermitian positive definite, A = R^H R; a diagonal element with a nonzero
// imaginary part fails like a non-positive one.
S_EXPORT void zpofa_(std::complex<double> *a, const int *lda, const int *n, int *info);
S_EXPORT void zpoco_(std::complex<double> *a, const int *lda, const int *n, double *rcond,
                     std::complex<double> *z, int *info);
S_EXPORT void zposl_(std::complex<double> *a, const int *lda, const int *n,
                     std::complex<double> *b);
S_EXPORT void zpodi_(std::complex<double> *a, const int *lda, const int *n, double *det,
                     const int *job);
}

extern "C" {
// Singular value decomposition of the n by p matrix x (destroyed): the
// singular values in s, descending; job tens digit 1 the n left vectors in
// u, 2 the first min(n, p); units digit nonzero the right vectors in v;
// info 0 or the order still unreduced after 30 steps on one value.
// ssvdcs_ also zeroes columns of norm below eps * (1 + |s(1)|).
S_EXPORT void dsvdc_(double *x, const int *ldx, const int *n, const int *p, double *s,
                     double *e, double *u, const int *ldu, double *v, const int *ldv,
                     double *work, const int *job, int *info);
S_EXPORT void ssvdc_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                     float *u, const int *ldu, float *v, const int *ldv, float *work,
                     const int *job, int *info);
S_EXPORT void ssvdcs_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                      float *u, const int *ldu, float *v, const int *ldv, float *work,
                      const int *job, int *info);
// Double complex: s(i) = (sigma_i, 0); zsvdcs_ judges an element negligible
// when its modulus is at most 2^-52 times its neighbours'.
S_EXPORT void zsvdc_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                     std::complex<double> *s, std::complex<double> *e, std::complex<double> *u,
                     const int *ldu, std::complex<double> *v, const int *ldv,
                     std::complex<double> *work, const int *job, int *info);
S_EXPORT void zsvdcs_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                      std::complex<double> *s, std::complex<double> *e, std::complex<double> *u,
                      const int *ldu, std::complex<double> *v, const int *ldv,
                      std::complex<double> *work, const int *job, int *info);
}

extern "C" {
// Pivoted Cholesky E'AE = R'R of a semidefinite matrix: job nonzero pivots
// on the largest free diagonal (jpvt > 0 pins an element to the front, < 0
// to the back); info the number of positive pivots.
S_EXPORT void dchdc_(double *a, const int *lda, const int *p, double *work, int *jpvt,
                     const int *job, int *info);
S_EXPORT void schdc_(float *a, const int *lda, const int *p, float *work, int *jpvt,
                     const int *job, int *info);
S_EXPORT void zchdc_(std::complex<double> *a, const int *lda, const int *p,
                     std::complex<double> *work, int *jpvt, const int *job, int *info);
// A row x added to (dchud_) or removed from (dchdd_; info -1 impossible, 1
// a residual norm failed) the matrix whose factor is r, with nz companion
// vectors z, their scalars y and residual norms rho.
S_EXPORT void dchud_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s);
S_EXPORT void schud_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s);
S_EXPORT void dchdd_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s, int *info);
S_EXPORT void schdd_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s, int *info);
// Columns k..l shifted circularly: job 2 to the left, otherwise right.
S_EXPORT void dchex_(double *r, const int *ldr, const int *p, const int *k, const int *l,
                     double *z, const int *ldz, const int *nz, double *c, double *s,
                     const int *job);
S_EXPORT void schex_(float *r, const int *ldr, const int *p, const int *k, const int *l,
                     float *z, const int *ldz, const int *nz, float *c, float *s,
                     const int *job);
S_EXPORT void zchud_(std::complex<double> *r, const int *ldr, const int *p,
                     const std::complex<double> *x, std::complex<double> *z, const int *ldz,
                     const int *nz, const std::complex<double> *y, double *rho, double *c,
                     std::complex<double> *s);
S_EXPORT void zchdd_(std::complex<double> *r, const int *ldr, const int *p,
                     const std::complex<double> *x, std::complex<double> *z, const int *ldz,
                     const int *nz, const std::complex<double> *y, double *rho, double *c,
                     std::complex<double> *s, int *info);
S_EXPORT void zchex_(std::complex<double> *r, const int *ldr, const int *p, const int *k,
                     const int *l, std::complex<double> *z, const int *ldz, const int *nz,
                     double *c, std::complex<double> *s, const int *job);
}

extern "C" {
// General band matrices in band storage (lda >= 2 ml + mu + 1).
S_EXPORT void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info);
S_EXPORT void sgbfa_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info);
S_EXPORT void dgbco_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, double *rcond, double *z);
S_EXPORT void sgbco_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, float *rcond, float *z);
S_EXPORT void dgbsl_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *b, const int *job);
S_EXPORT void sgbsl_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *b, const int *job);
S_EXPORT void dgbdi_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *det);
S_EXPORT void sgbdi_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *det);
// Positive definite band matrices, m superdiagonals (diagonal in row m + 1).
S_EXPORT void dpbfa_(double *abd, const int *lda, const int *n, const int *m, int *info);
S_EXPORT void spbfa_(float *abd, const int *lda, const int *n, const int *m, int *info);
S_EXPORT void dpbco_(double *abd, const int *lda, const int *n, const int *m, double *rcond,
                     double *z, int *info);
S_EXPORT void spbco_(float *abd, const int *lda, const int *n, const int *m, float *rcond,
                     float *z, int *info);
S_EXPORT void dpbsl_(double *abd, const int *lda, const int *n, const int *m, double *b);
S_EXPORT void spbsl_(float *abd, const int *lda, const int *n, const int *m, float *b);
S_EXPORT void dpbdi_(double *abd, const int *lda, const int *n, const int *m, double *det);
S_EXPORT void spbdi_(float *abd, const int *lda, const int *n, const int *m, float *det);
// The double complex band members: zgbdi_ gives det(1) and det(2) as
// complex values; zpb* are for Hermitian matrices.
S_EXPORT void zgbfa_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, int *info);
S_EXPORT void zgbco_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, double *rcond, std::complex<double> *z);
S_EXPORT void zgbsl_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, std::complex<double> *b, const int *job);
S_EXPORT void zgbdi_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, std::complex<double> *det);
S_EXPORT void zpbfa_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     int *info);
S_EXPORT void zpbco_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     double *rcond, std::complex<double> *z, int *info);
S_EXPORT void zpbsl_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     std::complex<double> *b);
S_EXPORT void zpbdi_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     double *det);
// Tridiagonal solves: general (c sub-, d main, e superdiagonal, all
// destroyed; info a zero pivot) and positive definite (d the pivots).
S_EXPORT void dgtsl_(const int *n, double *c, double *d, double *e, double *b, int *info);
S_EXPORT void sgtsl_(const int *n, float *c, float *d, float *e, float *b, int *info);
S_EXPORT void zgtsl_(const int *n, std::complex<double> *c, std::complex<double> *d,
                     std::complex<double> *e, std::complex<double> *b, int *info);
S_EXPORT void dptsl_(const int *n, double *d, const double *e, double *b);
S_EXPORT void sptsl_(const int *n, float *d, const float *e, float *b);
// Hermitian positive definite: e the superdiagonal, its conjugate below.
S_EXPORT void zptsl_(const int *n, std::complex<double> *d, const std::complex<double> *e,
                     std::complex<double> *b);
}

extern "C" {
// Positive definite matrices, upper triangle packed by columns.
S_EXPORT void dppfa_(double *ap, const int *n, int *info);
S_EXPORT void sppfa_(float *ap, const int *n, int *info);
S_EXPORT void dppco_(double *ap, const int *n, double *rcond, double *z, int *info);
S_EXPORT void sppco_(float *ap, const int *n, float *rcond, float *z, int *info);
S_EXPORT void dppsl_(double *ap, const int *n, double *b);
S_EXPORT void sppsl_(float *ap, const int *n, float *b);
S_EXPORT void dppdi_(double *ap, const int *n, double *det, const int *job);
S_EXPORT void sppdi_(float *ap, const int *n, float *det, const int *job);
// Double complex Hermitian: A = R^H R, the diagonal of R real.
S_EXPORT void zppfa_(std::complex<double> *ap, const int *n, int *info);
S_EXPORT void zppco_(std::complex<double> *ap, const int *n, double *rcond,
                     std::complex<double> *z, int *info);
S_EXPORT void zppsl_(std::complex<double> *ap, const int *n, std::complex<double> *b);
S_EXPORT void zppdi_(std::complex<double> *ap, const int *n, double *det, const int *job);
}

extern "C" {
// Symmetric indefinite matrices, full (dsi*) and packed (dsp*) upper
// triangle: kpvt the pivot blocks; dsidi_ job digits: hundreds the
// inertia, tens the determinant, units the inverse.
S_EXPORT void dsifa_(double *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void ssifa_(float *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void dsico_(double *a, const int *lda, const int *n, int *kpvt, double *rcond,
                     double *z);
S_EXPORT void ssico_(float *a, const int *lda, const int *n, int *kpvt, float *rcond, float *z);
S_EXPORT void dsisl_(double *a, const int *lda, const int *n, const int *kpvt, double *b);
S_EXPORT void ssisl_(float *a, const int *lda, const int *n, const int *kpvt, float *b);
S_EXPORT void dsidi_(double *a, const int *lda, const int *n, const int *kpvt, double *det,
                     int *inert, double *work, const int *job);
S_EXPORT void ssidi_(float *a, const int *lda, const int *n, const int *kpvt, float *det,
                     int *inert, float *work, const int *job);
S_EXPORT void dspfa_(double *ap, const int *n, int *kpvt, int *info);
S_EXPORT void sspfa_(float *ap, const int *n, int *kpvt, int *info);
S_EXPORT void dspco_(double *ap, const int *n, int *kpvt, double *rcond, double *z);
S_EXPORT void sspco_(float *ap, const int *n, int *kpvt, float *rcond, float *z);
S_EXPORT void dspsl_(double *ap, const int *n, const int *kpvt, double *b);
S_EXPORT void sspsl_(float *ap, const int *n, const int *kpvt, float *b);
S_EXPORT void dspdi_(double *ap, const int *n, const int *kpvt, double *det, int *inert,
                     double *work, const int *job);
S_EXPORT void sspdi_(float *ap, const int *n, const int *kpvt, float *det, int *inert,
                     float *work, const int *job);
// Hermitian indefinite, full (zhi*) and packed (zhp*): the determinant and
// the inertia are real.
S_EXPORT void zhifa_(std::complex<double> *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void zhico_(std::complex<double> *a, const int *lda, const int *n, int *kpvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zhisl_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zhidi_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     double *det, int *inert, std::complex<double> *work, const int *job);
S_EXPORT void zhpfa_(std::complex<double> *ap, const int *n, int *kpvt, int *info);
S_EXPORT void zhpco_(std::complex<double> *ap, const int *n, int *kpvt, double *rcond,
                     std::complex<double> *z);
S_EXPORT void zhpsl_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zhpdi_(std::complex<double> *ap, const int *n, const int *kpvt, double *det,
                     int *inert, std::complex<double> *work, const int *job);
// Complex symmetric indefinite (A = A' unconjugated), full (zsi*) and
// packed (zsp*): the determinant is complex, det(2) its power of ten.
S_EXPORT void zsifa_(std::complex<double> *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void zsico_(std::complex<double> *a, const int *lda, const int *n, int *kpvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zsisl_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zsidi_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *det, std::complex<double> *work, const int *job);
S_EXPORT void zspfa_(std::complex<double> *ap, const int *n, int *kpvt, int *info);
S_EXPORT void zspco_(std::complex<double> *ap, const int *n, int *kpvt, double *rcond,
                     std::complex<double> *z);
S_EXPORT void zspsl_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zspdi_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *det, std::complex<double> *work, const int *job);
}

namespace linpack {
// dsvdc_ with a relative negligibility test: an element of the bidiagonal
// matrix is negligible when it is 0 or below eps times the size of its
// neighbours (instead of vanishing against them in working precision).
void dsvdc_relative(double *x, int ldx, int n, int p, double *s, double *e, double *u, int ldu,
                    double *v, int ldv, double *work, int job, int *info, double eps);
}  // namespace linpack
