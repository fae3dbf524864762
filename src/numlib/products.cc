// Matrix products: by ddot_ per element, leaving out the entries touched by
// missing values when asked, through the level-3 BLAS, and the Euclidean
// norm; copies between single and double precision.
#include <cstring>

#include "linpack/blas_calls.h"
#include "numlib/linear.h"

using linpack::one;

namespace {

// The level-3 routines reject leading dimensions of 0: an empty product is
// done here, and one over an empty inner dimension is 0.
bool empty_product(int m, int n, int k, void *c, size_t element) {
    if (m > 0 && n > 0 && k > 0) return false;
    // With m = 2, n = 3, k = 0 six elements are cleared; without rows or columns c has no elements
    // and is not touched.
    if (m > 0 && n > 0) std::memset(c, 0, element * m * static_cast<size_t>(n));
    return true;
}

}  // namespace

extern "C" {

// mis is stored by columns, so flag (i, j) is at i + j * nr; the long j keeps that product from
// overflowing int. One nonzero flag settles a row, and without columns each rmis entry is 0.
void rowmis_(const int *mis, const int *nr, const int *nc, int *rmis) {
    for (int i = 0; i < *nr; i++) {
        rmis[i] = 0;
        for (long j = 0; j < *nc; j++)
            if (mis[i + j * *nr] != 0) {
                rmis[i] = 1;
                break;
            }
    }
}

void colmis_(const int *mis, const int *nr, const int *nc, int *cmis) {
    for (long j = 0; j < *nc; j++) {
        cmis[j] = 0;
        for (int i = 0; i < *nr; i++)
            if (mis[i + j * *nr] != 0) {
                cmis[j] = 1;
                break;
            }
    }
}

// The flags are computed first, then dot products for unflagged pairs only: an entry of z whose
// row of x or column of y is flagged keeps what it held on entry, so the caller decides its value.
// y must have nc rows, since its columns are taken nc apart.
void matpm_(double *x, const int *dx, const int *xmis, int *rmis, double *y, const int *dy,
            const int *ymis, int *cmis, double *z) {
    const int nr = dx[0], nc = dx[1], ncy = dy[1];
    rowmis_(xmis, &dx[0], &dx[1], rmis);
    colmis_(ymis, &dy[0], &dy[1], cmis);
    for (int i = 0; i < nr; i++)
        for (long j = 0; j < ncy; j++)
            if (!rmis[i] && !cmis[j])
                z[i + j * nr] = ddot_(&nc, x + i, &dx[0], y + j * nc, &one);
}

void dmatp_(double *x, const int *dx, double *y, const int *dy, double *z) {
    const int nr = dx[0], nc = dx[1], ncy = dy[1];
    for (int i = 0; i < nr; i++)
        for (long j = 0; j < ncy; j++) z[i + j * nr] = ddot_(&nc, x + i, &dx[0], y + j * nc, &one);
}

// The product is x'y, so both operands are read down contiguous columns, both are flagged per
// column, and z has nc rows. Skipped entries keep their old contents, as in matpm_.
void matptm_(double *x, const int *dx, const int *xmis, int *cmisx, double *y, const int *dy,
             const int *ymis, int *cmisy, double *z) {
    const int nr = dx[0], nc = dx[1], ncy = dy[1];
    colmis_(xmis, &dx[0], &dx[1], cmisx);
    colmis_(ymis, &dy[0], &dy[1], cmisy);
    for (long i = 0; i < nc; i++)
        for (long j = 0; j < ncy; j++)
            if (!cmisx[i] && !cmisy[j]) z[i + j * nc] = linpack::dot(nr, x + i * nr, y + j * nr);
}

void dmatpt_(double *x, const int *dx, double *y, const int *dy, double *z) {
    const int nr = dx[0], nc = dx[1], ncy = dy[1];
    for (long i = 0; i < nc; i++)
        for (long j = 0; j < ncy; j++) z[i + j * nc] = linpack::dot(nr, x + i * nr, y + j * nr);
}

void rtod_(const float *r, double *d, const int *n) {
    for (int i = 0; i < *n; i++) d[i] = r[i];
}

void dtor_(const double *d, float *r, const int *n) {
    for (int i = 0; i < *n; i++) r[i] = static_cast<float>(d[i]);
}

void dmatmult_(double *a, const int *da, double *b, const int *db, double *c) {
    if (empty_product(da[0], db[1], db[0], c, sizeof *c)) return;
    // With beta = 0 dgemm_ ignores the old contents of c, so c may be uninitialised. The two
    // trailing 1s are the Fortran lengths of the character arguments.
    double alpha = 1, beta = 0;
    dgemm_("N", "N", &da[0], &db[1], &db[0], &alpha, a, &da[0], b, &db[0], &beta, c, &da[0], 1,
           1);
}

void dcrossp2_(double *a, const int *da, double *b, const int *db, double *c) {
    if (empty_product(da[1], db[1], da[0], c, sizeof *c)) return;
    double alpha = 1, beta = 0;
    // da[0] serves as the row count of both operands and as b's leading dimension; db[0] is not
    // consulted and must equal it.
    dgemm_("T", "N", &da[1], &db[1], &da[0], &alpha, a, &da[0], b, &da[0], &beta, c, &da[1], 1,
           1);
}

void dcrossp1_(double *a, const int *nr, double *c, const int *nc) {
    if (empty_product(*nc, *nc, *nr, c, sizeof *c)) return;
    double alpha = 1, beta = 0;
    dsyrk_("L", "T", nc, nr, &alpha, a, nr, &beta, c, nc, 1, 1);
    const long ld = *nc;
    // dsyrk_ fills just the lower triangle; each step copies the part of a column below the
    // diagonal to the matching row. For nc = 3, j = 1 moves elements 1 and 2 to 3 and 6, stepping
    // by nc.
    for (int j = 1; j < *nc; j++) {
        int len = *nc - j;
        dcopy_(&len, c + j + (j - 1) * ld, &one, c + (j - 1) + j * ld, nc);
    }
}

void zmatmult_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
               blas_complex16 *c) {
    if (empty_product(da[0], db[1], db[0], c, sizeof *c)) return;
    blas_complex16 alpha{1, 0}, beta{0, 0};
    zgemm_("N", "N", &da[0], &db[1], &db[0], &alpha, a, &da[0], b, &db[0], &beta, c, &da[0], 1,
           1);
}

void zcrossp2_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
               blas_complex16 *c) {
    if (empty_product(da[1], db[1], da[0], c, sizeof *c)) return;
    blas_complex16 alpha{1, 0}, beta{0, 0};
    // "T" transposes without conjugating, so the elements are plain sums of products, not
    // Hermitian inner products.
    zgemm_("T", "N", &da[1], &db[1], &da[0], &alpha, a, &da[0], b, &da[0], &beta, c, &da[1], 1,
           1);
}

void zcrossp1_(blas_complex16 *a, const int *nr, blas_complex16 *c, const int *nc) {
    if (empty_product(*nc, *nc, *nr, c, sizeof *c)) return;
    blas_complex16 alpha{1, 0}, beta{0, 0};
    // zsyrk_ gives a symmetric, not a Hermitian, matrix, so the copy to the upper triangle needs
    // no conjugation.
    zsyrk_("L", "T", nc, nr, &alpha, a, nr, &beta, c, nc, 1, 1);
    const long ld = *nc;
    for (int j = 1; j < *nc; j++) {
        int len = *nc - j;
        zcopy_(&len, c + j + (j - 1) * ld, &one, c + (j - 1) + j * ld, nc);
    }
}

void d2norm_(const int *n, double *x, double *result) { *result = dnrm2_(n, x, &one); }

void nrmsub_(const int *n, double *x, double *result) { *result = dnrm2_(n, x, &one); }

}  // extern "C"
