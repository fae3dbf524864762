// The numerical linear algebra routines of the engine by their exported
// names, with the by-reference convention of compiled numerical code:
// every argument by address, matrices by columns with a leading dimension,
// 32-bit integers, indices from 1.  Results and failures travel in the
// arguments; nothing here prints.  The face of src/numerical/linear_algebra/:
// the one header other folders include.
#pragma once

#include <S.h>

#include "numerical/linpack/linpack.h"

extern "C" {
// ---- Factorisations, solves and least squares
// QR with limited pivoting: negligible columns move to the end; rank kept.
S_EXPORT void dqrdca_(double *x, const int *ldx, const int *n, const int *p, double *qraux,
                      int *jpvt, double *work, int *rank, const double *tol);
S_EXPORT void dshift_(double *x, const int *ldx, const int *n, const int *l, const int *k);
S_EXPORT void dqr_(double *x, const int *dims, int *jpvt, double *qraux, const double *tol,
                   double *work, int *rank);

// Least squares over dqrdca_ and dqrsl_.
S_EXPORT void dqrls_(double *x, const int *dx, int *jpvt, double *qraux, double *y,
                     const int *dy, double *b, double *rsd, double *qty, const double *tol,
                     double *work, int *rank);
S_EXPORT void dqrls2_(double *x, const int *dx, int *jpvt, double *qraux, double *y,
                      const int *dy, double *b, double *rsd, double *qty, double *work,
                      const double *tol);
S_EXPORT void dqrsl1_(double *x, const int *n, double *qraux, const int *k, double *y,
                      const int *ny, double *out1, double *out2, const int *job, int *info);
S_EXPORT s_object *s_dqrls(s_object *x, s_object *y, s_object *tol);

// The compiled halves of S's solve (NULL when the LU factors cannot settle
// the system), det and chol (without pivoting), over LAPACK.
S_EXPORT s_object *s_lu_solve(s_object *a, s_object *b, s_object *tol);
S_EXPORT s_object *s_determinant(s_object *x);
S_EXPORT s_object *s_cholesky(s_object *x);

// Cholesky of an exactly symmetric matrix, the factor of S's chol (no
// symmetry test, the part below the factor cleared), and back substitution
// R X = B.
S_EXPORT void chol_(double *a, const int *n, double *work, int *jpvt, const int *job, int *info);
S_EXPORT void chfac_(double *a, const int *n, double *work, int *jpvt, const int *job, int *rank);
S_EXPORT void dbksl_(const double *x, const int *ldx, const int *k, double *b, const int *nb,
                     int *info);
// rs_ (symmetric eigenproblem) with dims = (leading dimension, order).
S_EXPORT void crs_(double *a, const int *dims, const int *matz, double *w, double *z,
                   double *fv1, double *fv2, int *ierr);

// Products by ddot_, with and without the entries touched by missing values.
S_EXPORT void dmatp_(double *x, const int *dx, double *y, const int *dy, double *z);
S_EXPORT void dmatpt_(double *x, const int *dx, double *y, const int *dy, double *z);
S_EXPORT void matpm_(double *x, const int *dx, const int *xmis, int *rmis, double *y,
                     const int *dy, const int *ymis, int *cmis, double *z);
S_EXPORT void matptm_(double *x, const int *dx, const int *xmis, int *cmisx, double *y,
                      const int *dy, const int *ymis, int *cmisy, double *z);
S_EXPORT void rowmis_(const int *mis, const int *nr, const int *nc, int *rmis);
S_EXPORT void colmis_(const int *mis, const int *nr, const int *nc, int *cmis);
S_EXPORT void rtod_(const float *r, double *d, const int *n);
S_EXPORT void dtor_(const double *d, float *r, const int *n);

// Singular value decomposition with a relative negligibility test.
S_EXPORT void dsvdcs_(double *x, const int *ldx, const int *n, const int *p, double *s,
                      double *e, double *u, const int *ldu, double *v, const int *ldv,
                      double *work, const int *job, int *info);
S_EXPORT void dsvdc1_(double *x, const int *dims, const int *job, double *work, double *e,
                      double *s, double *u, double *v, int *info);

// ---- The complex twins
// The complex twins of the above, complex elements in place of doubles:
// zqrdca_ keeps the norms as complex numbers with imaginary part 0, zqrsl1_
// applies Q or its conjugate transpose, zchol_ tests for an exactly
// Hermitian matrix, and the products use the plain (unconjugated)
// transpose.
S_EXPORT void zqrdca_(blas_complex16 *x, const int *ldx, const int *n, const int *p,
                      blas_complex16 *qraux, int *jpvt, blas_complex16 *work, int *rank,
                      const double *tol);
S_EXPORT void zshift_(blas_complex16 *x, const int *ldx, const int *n, const int *l,
                      const int *k);
S_EXPORT void zqr_(blas_complex16 *x, const int *dims, int *jpvt, blas_complex16 *qraux,
                   const double *tol, blas_complex16 *work, int *rank);
S_EXPORT void zqrsl1_(blas_complex16 *x, const int *n, blas_complex16 *qraux, const int *k,
                      blas_complex16 *y, const int *ny, blas_complex16 *out1,
                      blas_complex16 *out2, const int *job, int *info);
S_EXPORT void zchol_(blas_complex16 *a, const int *n, blas_complex16 *work, int *jpvt,
                     const int *job, int *info);
S_EXPORT void zbksl_(const blas_complex16 *x, const int *ldx, const int *k, blas_complex16 *b,
                     const int *nb, int *info);
S_EXPORT void zmatp_(blas_complex16 *x, const int *dx, blas_complex16 *y, const int *dy,
                     blas_complex16 *z);
S_EXPORT void zmatpt_(blas_complex16 *x, const int *dx, blas_complex16 *y, const int *dy,
                      blas_complex16 *z);
S_EXPORT void zmatpm_(blas_complex16 *x, const int *dx, const int *xmis, int *rmis,
                      blas_complex16 *y, const int *dy, const int *ymis, int *cmis,
                      blas_complex16 *z);
S_EXPORT void zmatptm_(blas_complex16 *x, const int *dx, const int *xmis, int *cmisx,
                       blas_complex16 *y, const int *dy, const int *ymis, int *cmisy,
                       blas_complex16 *z);

// ---- Products and QR updates
// Level-3 products (a b, a' b, a' a with both triangles) and 2-norms.
S_EXPORT void dmatmult_(double *a, const int *da, double *b, const int *db, double *c);
S_EXPORT void dcrossp2_(double *a, const int *da, double *b, const int *db, double *c);
S_EXPORT void dcrossp1_(double *a, const int *nr, double *c, const int *nc);
S_EXPORT void zmatmult_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
                        blas_complex16 *c);
S_EXPORT void zcrossp2_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
                        blas_complex16 *c);
S_EXPORT void zcrossp1_(blas_complex16 *a, const int *nr, blas_complex16 *c, const int *nc);
// .Call: the n by m product x y (extents = n, m, k), t(x) y (kind 1) or
// t(x) x (kind 2, y not read) as a plain double vector, complex when either
// operand is; the caller checks the shapes and sets the dimensions.
S_EXPORT s_object *s_matrix_product(s_object *x, s_object *y, s_object *extents, s_object *kind);
S_EXPORT void d2norm_(const int *n, double *x, double *result);
S_EXPORT void nrmsub_(const int *n, double *x, double *result);

// QR updating: residual sums of squares with each candidate term added, and
// the triangle restored after a column was taken out.
S_EXPORT void addall_(double *cand, const int *n, const int *m, const int *first,
                      const int *ncol, const int *nterm, double *effects, double *weff,
                      int *jpvt, int *rank, double *rss, void *unused12, double *qr,
                      double *qraux, void *unused15, const int *k, double *work,
                      const double *tol);
S_EXPORT void addal2_(double *cand, const int *n, const int *m, const int *first,
                      const int *ncol, const int *nterm, double *effects, double *weff,
                      int *jpvt, int *rank, double *rss, void *unused12, double *qr,
                      double *qraux, void *unused15, const int *k, double *norm, double *rem,
                      double *aux, double *scratch, const double *tol);
S_EXPORT void delcol_(double *r, const int *p, const int *k, double *z, const int *ldz,
                      const int *nz);

// Cholesky that moves collinear columns last, with its two workers.
S_EXPORT void dpocp_(double *a, const int *lda, int *n, double *rcond, double *z, double *tol,
                     const float *eps, int *info, int *jpvt);
S_EXPORT void dpofa1_(double *a, const int *lda, const int *n, const int *m, const double *tol,
                      int *info);
S_EXPORT void sshift_(double *a, const int *lda, const int *n, const int *k, int *jpvt);

// ---- Row and column summaries
// Row and column summaries (.C entries: every argument a data pointer).
S_EXPORT void S_colSums(const int *nrow, const int *ncol, const double *x, double *result,
                        const int *mean);
S_EXPORT void S_colSums_NA(const int *nrow, const int *ncol, const double *x, double *result,
                           const int *mean, const int *narm);
S_EXPORT void S_colSums_long(const int *nrow, const int *ncol, const int *x, int *result);
S_EXPORT void S_colSums_long_NA(const int *nrow, const int *ncol, const int *x, int *result,
                                const int *narm);
S_EXPORT void S_colSS(const int *nrow, const int *ncol, const double *x, double *result,
                      const int *divisor);
S_EXPORT void S_colSS_NA(const int *nrow, const int *ncol, const double *x, double *result,
                         const int *divisor, const int *narm);
S_EXPORT void S_rowSums(const int *nrow, const int *ncol, const double *x, double *result,
                        const int *mean);
S_EXPORT void S_rowSums_NA(const int *nrow, const int *ncol, const double *x, double *result,
                           const int *mean, const int *narm);
S_EXPORT void S_rowSums_long(const int *nrow, const int *ncol, const int *x, int *result);
S_EXPORT void S_rowSums_long_NA(const int *nrow, const int *ncol, const int *x, int *result,
                                const int *narm);
S_EXPORT void S_rowSS(const int *nrow, const int *ncol, const double *x, double *result,
                      const int *divisor);
S_EXPORT void S_rowSS_NA(const int *nrow, const int *ncol, const double *x, double *result,
                         const int *divisor, const int *narm);
S_EXPORT void S_col_CHECK(const int *n, const double *column, double *result);
S_EXPORT void S_row_CHECK(const int *nrow, const int *ncol, const double *row, double *result);
S_EXPORT void S_rowsum(int *dims, const double *marker, double *x, double *group);
S_EXPORT void S_transpose(int *index, const int *nrow, const int *ncol);

// ---- Constrained least squares, orthonormal polynomials, sorting, LAPACK
// Non-negative least squares, QR rank by condition estimates, and the parts
// of vectors inside and outside a QR's column space.
S_EXPORT void nnls_(const int *m, const int *n, double *a, const int *lda, double *b, double *r,
                    const int *ldr, double *tau, double *x, double *res, double *w,
                    const int *lwork, int *mask, int *index, double *tol, int *info);
S_EXPORT void qrx_(const int *job, const int *n, const int *p, double *x, const double *tol,
                   double *qraux, double *work, int *jpvt, int *rank, double *rcond);
S_EXPORT void nulchk_(const int *n, const int *ncol, const int *k, double *y, const int *ldy,
                      double *x, const int *ldx, double *qraux, double *res, int *info);

// Orthonormal polynomials by the three-term recurrence; sort with a
// companion array.
S_EXPORT void orth_(const double *x, double *z, const int *n, const int *degree, double *alpha,
                    double *norm2);
S_EXPORT void dsort_(double *dx, double *dy, const int *n, const int *kflag);

// LAPACK with fixed option letters: symmetric eigenvalues (packed lower
// triangle) and the symmetric positive definite expert solve.
S_EXPORT void eigvni_(const int *n, double *ap, const double *vl, const double *vu,
                      const int *il, const int *iu, const double *abstol, int *m, double *w,
                      double *z, const int *ldz, double *work, int *iwork, int *ifail,
                      int *info);
S_EXPORT void eigvva_(const int *n, double *ap, const double *vl, const double *vu,
                      const int *il, const int *iu, const double *abstol, int *m, double *w,
                      double *z, const int *ldz, double *work, int *iwork, int *ifail,
                      int *info);
S_EXPORT void solpak_(const int *n, const int *nrhs, double *ap, double *afp, double *s,
                      double *b, const int *ldb, double *x, const int *ldx, double *rcond,
                      double *ferr, double *berr, double *work, int *iwork, int *info);
}

// ---- Eigenvalues, polynomial zeros and the FFT
extern "C" {
// Real symmetric: eigenvalues ascending, orthonormal vectors in z's columns.
S_EXPORT void rs_(const int *nm, const int *n, double *a, double *w, const int *matz, double *z,
                  double *fv1, double *fv2, int *ierr);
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
}

// ---- State: the folder's record of one engine (linear_algebra_state.h)
struct engine_record;
// Frees the engine's record of this folder (null leaves it alone).
void drop_linear_algebra_state(engine_record &engine);
