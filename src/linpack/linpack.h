// The LINPACK routines of the engine, by their exported names, with the
// by-reference convention of compiled numerical code: every argument by
// address, matrices by columns with a leading dimension, 32-bit integers.
// They check no argument, print nothing and allocate nothing.
#pragma once

#include <S.h>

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
}
