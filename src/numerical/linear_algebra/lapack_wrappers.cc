// LAPACK calls with fixed option letters: eigenvalues of a symmetric matrix
// in packed lower storage (chosen by index, or all with their vectors) and
// the expert solve of a symmetric positive definite system.
#include "numerical/linear_algebra/lapack.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

void spevx(const char *jobz, const char *range, const int *n, double *ap, const double *vl,
           const double *vu, const int *il, const int *iu, const double *abstol, int *m,
           double *w, double *z, const int *ldz, double *work, int *iwork, int *ifail,
           int *info) {
    auto *f = lapack::get<lapack::dspevx_t>("dspevx_");
    f(jobz, range, "L", n, ap, vl, vu, il, iu, abstol, m, w, z, ldz, work, iwork, ifail, info, 1,
      1, 1);
}

}  // namespace

extern "C" {

void eigvni_(const int *n, double *ap, const double *vl, const double *vu, const int *il,
             const int *iu, const double *abstol, int *m, double *w, double *z, const int *ldz,
             double *work, int *iwork, int *ifail, int *info) {
    spevx("N", "I", n, ap, vl, vu, il, iu, abstol, m, w, z, ldz, work, iwork, ifail, info);
}

void eigvva_(const int *n, double *ap, const double *vl, const double *vu, const int *il,
             const int *iu, const double *abstol, int *m, double *w, double *z, const int *ldz,
             double *work, int *iwork, int *ifail, int *info) {
    spevx("V", "A", n, ap, vl, vu, il, iu, abstol, m, w, z, ldz, work, iwork, ifail, info);
}

void solpak_(const int *n, const int *nrhs, double *ap, double *afp, double *s, double *b,
             const int *ldb, double *x, const int *ldx, double *rcond, double *ferr,
             double *berr, double *work, int *iwork, int *info) {
    auto *f = lapack::get<lapack::dppsvx_t>("dppsvx_");
    char equed = 'N';
    f("E", "L", n, nrhs, ap, afp, &equed, s, b, ldb, x, ldx, rcond, ferr, berr, work, iwork, info,
      1, 1, 1);
}

}  // extern "C"
