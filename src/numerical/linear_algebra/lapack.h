// The LAPACK routines the numerical library calls, found in the reference
// LAPACK opened by its real path on first use (its own BLAS calls reach the
// engine's entry points where those are global, else its BLAS).  A routine
// that cannot be found raises an S error.
#pragma once

#include <cstddef>

namespace lapack {

void *routine(const char *name);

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
