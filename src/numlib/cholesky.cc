// Cholesky factor of a matrix that must be exactly symmetric: the test
// comes first (no tolerance; a NaN fails it), then dchdc_, then the strict
// lower triangle is cleared so the array holds the triangular factor alone.
#include "linpack/blas_calls.h"
#include "linpack/linpack.h"
#include "numlib/linear.h"

using linpack::at;

extern "C" void chol_(double *a, const int *n, double *work, int *jpvt, const int *job,
                      int *info) {
    const int nn = *n;
    for (int i = 2; i <= nn; i++)
        for (int j = 1; j < i; j++)
            if (!(at(a, nn, j, i) == at(a, nn, i, j))) {
                *info = -1;
                return;
            }
    dchdc_(a, n, n, work, jpvt, job, info);
    for (int j = 1; j < nn; j++)
        for (int i = j + 1; i <= nn; i++) at(a, nn, i, j) = 0;
}
