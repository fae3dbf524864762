// R X = B in place for an upper-triangular R and several right-hand sides,
// by columns of R from the last, stopping at the first zero diagonal
// element met (for complex elements, both parts zero); real and complex.
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linear_algebra/textbook.h"
#include "numerical/linpack/linpack.h"

using linpack::at;

namespace {

template <typename T>
void back_substitute(const T *x, int ld, int k, T *b, int nb, int *info) {
    T *r = const_cast<T *>(x);  // read only; the BLAS take non-const pointers
    *info = 0;
    for (int j = k; j >= 1; j--) {
        const T rjj = at(r, ld, j, j);
        if (rjj == T(0)) {
            *info = j;
            return;
        }
        for (int jb = 1; jb <= nb; jb++) {
            T &bj = at(b, ld, j, jb);
            bj = numlib::textbook_quot(bj, rjj);
            if (j > 1) linpack::axpy(j - 1, -bj, &at(r, ld, 1, j), &at(b, ld, 1, jb));
        }
    }
}

}  // namespace

extern "C" {

void dbksl_(const double *x, const int *ldx, const int *k, double *b, const int *nb, int *info) {
    back_substitute(x, *ldx, *k, b, *nb, info);
}

void zbksl_(const blas_complex16 *x, const int *ldx, const int *k, blas_complex16 *b,
            const int *nb, int *info) {
    back_substitute(x, *ldx, *k, b, *nb, info);
}

}  // extern "C"
