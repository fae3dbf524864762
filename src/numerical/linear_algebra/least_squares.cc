// The least-squares road of linear models: dqrls_ decomposes with dqrdca_
// and applies the decomposition to each response column with dqrsl_;
// dqrls2_ solves with all p columns; dqrsl1_ and its complex twin zqrsl1_
// apply one operation of the decomposition to every column of a matrix.
#include <cstdint>

#include "core/core.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

void qrsl(double *x, const int *ldx, const int *n, const int *k, double *qraux, double *y,
          double *qy, double *qty, double *b, double *rsd, double *xb, const int *job, int *info) {
    dqrsl_(x, ldx, n, k, qraux, y, qy, qty, b, rsd, xb, job, info);
}
void qrsl(blas_complex16 *x, const int *ldx, const int *n, const int *k, blas_complex16 *qraux,
          blas_complex16 *y, blas_complex16 *qy, blas_complex16 *qty, blas_complex16 *b,
          blas_complex16 *rsd, blas_complex16 *xb, const int *job, int *info) {
    zqrsl_(x, ldx, n, k, qraux, y, qy, qty, b, rsd, xb, job, info);
}

// One operation of the decomposition (job 10000 Qy, 1000 Q'y, 100 the
// coefficients, 10 the residuals, 1 the fitted values; Q'y always with the
// last three) on every column of y; z receives what the job leaves out.
template <typename T>
void qrsl_by_columns(T *x, const int *n, T *qraux, const int *k, T *y, const int *ny, T *out1,
                     T *out2, const int *job, int *info, T *z) {
    const int N = *n;
    for (long j = 0; j < *ny; j++) {
        linear_algebra_check_interrupt();
        T *yj = y + j * N, *o1 = out1 + j * N;
        switch (*job) {
        case 10000: qrsl(x, n, n, k, qraux, yj, o1, z, z, z, z, job, info); break;
        case 1000: qrsl(x, n, n, k, qraux, yj, z, o1, z, z, z, job, info); break;
        case 100: qrsl(x, n, n, k, qraux, yj, z, o1, out2 + j * *k, z, z, job, info); break;
        case 10: qrsl(x, n, n, k, qraux, yj, z, o1, z, out2 + j * N, z, job, info); break;
        case 1: qrsl(x, n, n, k, qraux, yj, z, o1, z, z, out2 + j * N, job, info); break;
        default: *info = -1; return;
        }
    }
}

}  // namespace

extern "C" {

void dqrls_(double *x, const int *dx, int *jpvt, double *qraux, double *y, const int *dy,
            double *b, double *rsd, double *qty, const double *tol, double *work, int *rank) {
    const int n = dx[0], p = dx[1], ny = dy[1];
    dqrdca_(x, &n, &n, &p, qraux, jpvt, work, rank, tol);
    if (*rank <= 0) return;
    const int job = 110;
    int info;
    for (long jj = 0; jj < ny; jj++, linear_algebra_check_interrupt())
        dqrsl_(x, &n, &n, rank, qraux, y + jj * n, work, qty + jj * n, b + jj * p,
               rsd + jj * n, work, &job, &info);
}

void dqrls2_(double *x, const int *dx, int *jpvt, double *qraux, double *y, const int *dy,
             double *b, double *rsd, double *qty, double *work, const double *tol) {
    const int n = dx[0], p = dx[1], ny = dy[1];
    int rank;
    dqrdca_(x, &n, &n, &p, qraux, jpvt, work, &rank, tol);
    const int job = 110;
    int info;
    for (long jj = 0; jj < ny; jj++, linear_algebra_check_interrupt())
        dqrsl_(x, &n, &n, &p, qraux, y + jj * n, work, qty + jj * n, b + jj * p, rsd + jj * n,
               work, &job, &info);
}

void dqrsl1_(double *x, const int *n, double *qraux, const int *k, double *y, const int *ny,
             double *out1, double *out2, const int *job, int *info) {
    double unused = 0;  // what the job does not select
    qrsl_by_columns(x, n, qraux, k, y, ny, out1, out2, job, info, &unused);
}

void zqrsl1_(blas_complex16 *x, const int *n, blas_complex16 *qraux, const int *k,
             blas_complex16 *y, const int *ny, blas_complex16 *out1, blas_complex16 *out2,
             const int *job, int *info) {
    blas_complex16 unused = 0;  // what the job does not select
    qrsl_by_columns(x, n, qraux, k, y, ny, out1, out2, job, info, &unused);
}

}  // extern "C"
