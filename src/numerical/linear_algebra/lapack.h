// The LAPACK routines the numerical library calls, found in the reference
// LAPACK opened by its real path on first use (its own BLAS calls reach the
// engine's entry points where those are global, else its BLAS).  A routine
// that cannot be found raises an S error.  The dense factorisations also
// come from the optimised BLAS library, which carries its own (threaded,
// blocked) LAPACK: the fast routines follow the BLAS switch.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/lapack.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include <cstddef>

namespace lapack {

void *routine(const char *name);
// The dense factorisations that the optimised library also has, taken
// from it while the BLAS switch is on (and the library is loaded), else
// from the reference LAPACK; looked up once.
enum class fast { dgetrf, dgetrs, dgecon, dpotrf, count };
void *fast_routine(fast id);
template <typename F>
F *now(fast id) {
    return reinterpret_cast<F *>(fast_routine(id));
}

using dgetrf_t = void(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
using dgetrs_t = void(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda,
                      const int *ipiv, double *b, const int *ldb, int *info, size_t);
using dgecon_t = void(const char *norm, const int *n, const double *a, const int *lda, const double *anorm,
                      double *rcond, double *work, int *iwork, int *info, size_t);
using dpotrf_t = void(const char *uplo, const int *n, double *a, const int *lda, int *info, size_t);

using dgeqpf_t = void(const int *m, const int *n, double *a, const int *lda, int *jpvt,
                      double *tau, double *work, int *info);
using dormqr_t = void(const char *side, const char *trans, const int *m, const int *n,
                      const int *k, double *a, const int *lda, double *tau, double *c,
                      const int *ldc, double *work, const int *lwork, int *info, size_t,
                      size_t);
using dtrcon_t = void(const char *norm, const char *uplo, const char *diag, const int *n,
                      double *a, const int *lda, double *rcond, double *work, int *iwork,
                      int *info, size_t, size_t, size_t);
using dspevx_t = void(const char *jobz, const char *range, const char *uplo, const int *n,
                      double *ap, const double *vl, const double *vu, const int *il,
                      const int *iu, const double *abstol, int *m, double *w, double *z,
                      const int *ldz, double *work, int *iwork, int *ifail, int *info, size_t,
                      size_t, size_t);
using dppsvx_t = void(const char *fact, const char *uplo, const int *n, const int *nrhs,
                      double *ap, double *afp, char *equed, double *s, double *b,
                      const int *ldb, double *x, const int *ldx, double *rcond, double *ferr,
                      double *berr, double *work, int *iwork, int *info, size_t, size_t,
                      size_t);

template <typename F>
F *get(const char *name) {
    return reinterpret_cast<F *>(routine(name));
}

}  // namespace lapack
