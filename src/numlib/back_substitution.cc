// R X = B in place for an upper-triangular R and several right-hand sides,
// by columns of R from the last, stopping at the first zero diagonal
// element met.
#include "linpack/blas_calls.h"
#include "numlib/linear.h"

using linpack::at;

extern "C" void dbksl_(const double *x, const int *ldx, const int *k, double *b, const int *nb,
                       int *info) {
    const int ld = *ldx;
    double *r = const_cast<double *>(x);  // read only; the BLAS take non-const pointers
    *info = 0;
    for (int j = *k; j >= 1; j--) {
        const double rjj = at(r, ld, j, j);
        if (rjj == 0) {
            *info = j;
            return;
        }
        for (int jb = 1; jb <= *nb; jb++) {
            double &bj = at(b, ld, j, jb);
            bj /= rjj;
            if (j > 1) linpack::axpy(j - 1, -bj, &at(r, ld, 1, j), &at(b, ld, 1, jb));
        }
    }
}
