// Cholesky factor of a matrix that must be exactly symmetric (complex:
// exactly Hermitian, the diagonal's imaginary parts untested): the test
// comes first (no tolerance; a NaN fails it), then dchdc_ or zchdc_, then
// the strict lower triangle is cleared so the array holds the triangular
// factor alone.
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"

using linpack::at;

namespace {

void chdc(double *a, const int *n, double *work, int *jpvt, const int *job, int *info) {
    dchdc_(a, n, n, work, jpvt, job, info);
}
void chdc(blas_complex16 *a, const int *n, blas_complex16 *work, int *jpvt, const int *job,
          int *info) {
    zchdc_(a, n, n, work, jpvt, job, info);
}

template <typename T>
void checked_cholesky(T *a, const int *n, T *work, int *jpvt, const int *job, int *info) {
    const int nn = *n;
    for (int i = 2; i <= nn; i++)
        for (int j = 1; j < i; j++)
            if (!(at(a, nn, j, i) == linpack::conj(at(a, nn, i, j)))) {
                *info = -1;
                return;
            }
    chdc(a, n, work, jpvt, job, info);
    for (int j = 1; j < nn; j++)
        for (int i = j + 1; i <= nn; i++) at(a, nn, i, j) = 0;
}

}  // namespace

extern "C" {

void chol_(double *a, const int *n, double *work, int *jpvt, const int *job, int *info) {
    checked_cholesky(a, n, work, jpvt, job, info);
}

void zchol_(blas_complex16 *a, const int *n, blas_complex16 *work, int *jpvt, const int *job,
            int *info) {
    checked_cholesky(a, n, work, jpvt, job, info);
}

// The factor that S's chol returns: dchdc_ on the upper triangle, as it
// stands (no symmetry test), then everything below the factor cleared: the
// strict lower triangle, and with pivoting the rows after the rank.
void chfac_(double *a, const int *n, double *work, int *jpvt, const int *job, int *rank) {
    const int nn = *n;
    dchdc_(a, n, n, work, jpvt, job, rank);
    for (int j = 1; j <= nn; j++) {
        const int first = j < *rank ? j + 1 : *rank + 1;
        for (int i = first; i <= nn; i++) at(a, nn, i, j) = 0;
    }
}

}  // extern "C"
