// Matrix products: by ddot_ (complex: zdotu_) per element, leaving out the
// entries touched by missing values when asked, through the level-3 BLAS
// (with s_matrix_product, the compiled half of %*% and crossprod), and the
// Euclidean norm; copies between single and double precision.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "storage/storage.h"

using linpack::one;

namespace {

// The level-3 routines reject leading dimensions of 0: an empty product is
// done here, and one over an empty inner dimension is 0.
bool empty_product(int m, int n, int k, void *c, size_t element) {
    if (m > 0 && n > 0 && k > 0) return false;
    if (m > 0 && n > 0) std::memset(c, 0, element * m * static_cast<size_t>(n));
    return true;
}

// One BLAS call cannot be interrupted: a large product is made a block of
// the result's columns at a time, with the interrupt test between blocks.
// A block is about this many multiply-adds for each of the BLAS's threads
// (a fraction of a second), and never fewer than min_block_columns columns:
// thinner blocks leave the library's threads short of work (the optimised
// library splits the columns among them), which cost up to several times
// the time of the whole product in one call.
constexpr double block_work_per_thread = 2147483648.0;
constexpr int min_block_columns = 1024;

// call(first column, count) for the blocks of n columns of an m by n
// result over an inner dimension k.
template <typename Call>
void by_column_blocks(int m, int n, int k, Call call) {
    const double work = static_cast<double>(m) * k * n;
    const double budget = block_work_per_thread * blas_threads();
    int step = n;
    if (work > budget && n > min_block_columns) {
        const double blocks = std::ceil(work / budget);
        step = static_cast<int>(std::ceil(n / blocks));
        if (step < min_block_columns) step = min_block_columns;
    }
    for (int j = 0; j < n; j += step) {
        linear_algebra_check_interrupt();
        call(j, n - j < step ? n - j : step);
    }
    // An interrupt during the last block stops the product all the same.
    linear_algebra_check_interrupt();
}

// a'a: the lower triangle by blocks of its columns, an interrupt test
// between (each block's square on the diagonal by syrk, the rows below it
// by gemm), then copied to the upper.  weight: multiply-adds of one
// element's product, for the size of the blocks.
template <typename T, typename Syrk, typename Gemm, typename Copy>
void crossproduct_of_one(T *a, const int *nr, T *c, const int *nc, int weight, Syrk syrk, Gemm gemm, Copy copy) {
    if (empty_product(*nc, *nc, *nr, c, sizeof *c)) return;
    T alpha{1}, beta{0};
    const long ld = *nc;
    by_column_blocks(*nc, *nc, weight * *nr, [&](int j, int count) {
        T *block = a + static_cast<long>(j) * *nr;
        syrk("L", "T", &count, nr, &alpha, block, nr, &beta, c + j + j * ld, nc, 1, 1);
        int below = *nc - j - count;
        if (below > 0)
            gemm("T", "N", &below, &count, nr, &alpha, block + static_cast<long>(count) * *nr, nr, block, nr, &beta,
                 c + j + count + j * ld, nc, 1, 1);
    });
    for (int j = 1; j < *nc; j++) {
        int len = *nc - j;
        copy(&len, c + j + (j - 1) * ld, &one, c + (j - 1) + j * ld, nc);
    }
}

}  // namespace

extern "C" {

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

}  // extern "C"

namespace {

// Unconjugated dot products with a stride for x.
double dot_plain(int n, double *x, int incx, double *y) { return ddot_(&n, x, &incx, y, &one); }
blas_complex16 dot_plain(int n, blas_complex16 *x, int incx, blas_complex16 *y) {
    return zdotu_(&n, x, &incx, y, &one);
}

// z(i, j) = row i of x . column j of y (x'y: column i of x, the plain
// transpose), leaving out the (i, j) with skip_i(i) or skip_j(j) non-zero
// when those are given.
template <typename T>
void product(T *x, const int *dx, T *y, const int *dy, T *z, bool transposed, const int *skip_i,
             const int *skip_j) {
    const int nr = dx[0], nc = dx[1], ncy = dy[1];
    const long rows = transposed ? nc : nr;
    for (long i = 0; i < rows; i++) {
        linear_algebra_check_interrupt();
        for (long j = 0; j < ncy; j++) {
            if ((skip_i && skip_i[i]) || (skip_j && skip_j[j])) continue;
            z[i + j * rows] = transposed ? dot_plain(nr, x + i * nr, 1, y + j * nr)
                                         : dot_plain(nc, x + i, dx[0], y + j * nc);
        }
    }
}

template <typename T>
void product_skipping_rows(T *x, const int *dx, const int *xmis, int *rmis, T *y, const int *dy,
                           const int *ymis, int *cmis, T *z) {
    rowmis_(xmis, &dx[0], &dx[1], rmis);
    colmis_(ymis, &dy[0], &dy[1], cmis);
    product(x, dx, y, dy, z, false, rmis, cmis);
}

template <typename T>
void crossproduct_skipping(T *x, const int *dx, const int *xmis, int *cmisx, T *y,
                           const int *dy, const int *ymis, int *cmisy, T *z) {
    colmis_(xmis, &dx[0], &dx[1], cmisx);
    colmis_(ymis, &dy[0], &dy[1], cmisy);
    product(x, dx, y, dy, z, true, cmisx, cmisy);
}

}  // namespace

extern "C" {

void dmatp_(double *x, const int *dx, double *y, const int *dy, double *z) {
    product(x, dx, y, dy, z, false, nullptr, nullptr);
}

void dmatpt_(double *x, const int *dx, double *y, const int *dy, double *z) {
    product(x, dx, y, dy, z, true, nullptr, nullptr);
}

void matpm_(double *x, const int *dx, const int *xmis, int *rmis, double *y, const int *dy,
            const int *ymis, int *cmis, double *z) {
    product_skipping_rows(x, dx, xmis, rmis, y, dy, ymis, cmis, z);
}

void matptm_(double *x, const int *dx, const int *xmis, int *cmisx, double *y, const int *dy,
             const int *ymis, int *cmisy, double *z) {
    crossproduct_skipping(x, dx, xmis, cmisx, y, dy, ymis, cmisy, z);
}

void zmatp_(blas_complex16 *x, const int *dx, blas_complex16 *y, const int *dy,
            blas_complex16 *z) {
    product(x, dx, y, dy, z, false, nullptr, nullptr);
}

void zmatpt_(blas_complex16 *x, const int *dx, blas_complex16 *y, const int *dy,
             blas_complex16 *z) {
    product(x, dx, y, dy, z, true, nullptr, nullptr);
}

void zmatpm_(blas_complex16 *x, const int *dx, const int *xmis, int *rmis, blas_complex16 *y,
             const int *dy, const int *ymis, int *cmis, blas_complex16 *z) {
    product_skipping_rows(x, dx, xmis, rmis, y, dy, ymis, cmis, z);
}

void zmatptm_(blas_complex16 *x, const int *dx, const int *xmis, int *cmisx, blas_complex16 *y,
              const int *dy, const int *ymis, int *cmisy, blas_complex16 *z) {
    crossproduct_skipping(x, dx, xmis, cmisx, y, dy, ymis, cmisy, z);
}

void rtod_(const float *r, double *d, const int *n) {
    for (int i = 0; i < *n; i++) d[i] = r[i];
}

void dtor_(const double *d, float *r, const int *n) {
    for (int i = 0; i < *n; i++) r[i] = static_cast<float>(d[i]);
}

void dmatmult_(double *a, const int *da, double *b, const int *db, double *c) {
    if (empty_product(da[0], db[1], db[0], c, sizeof *c)) return;
    double alpha = 1, beta = 0;
    by_column_blocks(da[0], db[1], db[0], [&](int j, int count) {
        dgemm_("N", "N", &da[0], &count, &db[0], &alpha, a, &da[0], b + static_cast<long>(j) * db[0], &db[0],
               &beta, c + static_cast<long>(j) * da[0], &da[0], 1, 1);
    });
}

void dcrossp2_(double *a, const int *da, double *b, const int *db, double *c) {
    if (empty_product(da[1], db[1], da[0], c, sizeof *c)) return;
    double alpha = 1, beta = 0;
    by_column_blocks(da[1], db[1], da[0], [&](int j, int count) {
        dgemm_("T", "N", &da[1], &count, &da[0], &alpha, a, &da[0], b + static_cast<long>(j) * da[0], &da[0],
               &beta, c + static_cast<long>(j) * da[1], &da[1], 1, 1);
    });
}

void dcrossp1_(double *a, const int *nr, double *c, const int *nc) {
    crossproduct_of_one(a, nr, c, nc, 1, dsyrk_, dgemm_, dcopy_);
}

void zmatmult_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
               blas_complex16 *c) {
    if (empty_product(da[0], db[1], db[0], c, sizeof *c)) return;
    blas_complex16 alpha{1, 0}, beta{0, 0};
    by_column_blocks(da[0], db[1], 4 * db[0], [&](int j, int count) {
        zgemm_("N", "N", &da[0], &count, &db[0], &alpha, a, &da[0], b + static_cast<long>(j) * db[0], &db[0],
               &beta, c + static_cast<long>(j) * da[0], &da[0], 1, 1);
    });
}

void zcrossp2_(blas_complex16 *a, const int *da, blas_complex16 *b, const int *db,
               blas_complex16 *c) {
    if (empty_product(da[1], db[1], da[0], c, sizeof *c)) return;
    blas_complex16 alpha{1, 0}, beta{0, 0};
    by_column_blocks(da[1], db[1], 4 * da[0], [&](int j, int count) {
        zgemm_("T", "N", &da[1], &count, &da[0], &alpha, a, &da[0], b + static_cast<long>(j) * da[0], &da[0],
               &beta, c + static_cast<long>(j) * da[1], &da[1], 1, 1);
    });
}

void zcrossp1_(blas_complex16 *a, const int *nr, blas_complex16 *c, const int *nc) {
    crossproduct_of_one(a, nr, c, nc, 4, zsyrk_, zgemm_, zcopy_);
}

// The operands are read where they lie (converted only from another mode)
// and the result is left uncleared, since every road below writes all of
// it: at a few hundred rows, copying an operand or clearing the result
// costs a good part of the product itself.
s_object *s_matrix_product(s_object *x, s_object *y, s_object *extents, s_object *kind) {
    evaluator_record *ev = S_evaluator;
    s_object *e = coevec(extents, S_MODE_INT, 0, 0, ev);
    s_object *how = coevec(kind, S_MODE_INT, 0, 0, ev);
    if (e->length != 3 || how->length != 1 || how->value.Long[0] < 0 || how->value.Long[0] > 2)
        s_error(ev, "bad extents or kind in .Call('s_matrix_product')");
    const int n = e->value.Long[0], m = e->value.Long[1], k = e->value.Long[2];
    const int crossed = how->value.Long[0];
    if (n < 0 || m < 0 || k < 0 || (crossed == 2 && n != m))
        s_error(ev, "bad extents in .Call('s_matrix_product')");
    const bool cplx = Data_mode(x, ev) == S_MODE_COMPLEX || Data_mode(y, ev) == S_MODE_COMPLEX;
    const long mode = cplx ? S_MODE_COMPLEX : S_MODE_DOUBLE;
    s_object *xd = coevec(x, mode, 0, 1, ev);
    s_object *yd = crossed == 2 ? xd : coevec(y, mode, 0, 1, ev);
    if (xd->length != static_cast<long>(n) * k || yd->length != static_cast<long>(k) * m)
        s_error(ev, "the extents do not match the operands in .Call('s_matrix_product')");
    s_object *value = alcvec_u(mode, static_cast<long>(n) * m, ev);
    const int dx[2] = {crossed ? k : n, crossed ? n : k}, dy[2] = {k, m};
    if (cplx) {
        auto *a = reinterpret_cast<blas_complex16 *>(xd->value.Complex);
        auto *b = reinterpret_cast<blas_complex16 *>(yd->value.Complex);
        auto *c = reinterpret_cast<blas_complex16 *>(value->value.Complex);
        if (crossed == 2) zcrossp1_(a, &k, c, &n);
        else if (crossed == 1) zcrossp2_(a, dx, b, dy, c);
        else zmatmult_(a, dx, b, dy, c);
    } else {
        double *a = xd->value.Double, *b = yd->value.Double, *c = value->value.Double;
        if (crossed == 2) dcrossp1_(a, &k, c, &n);
        else if (crossed == 1) dcrossp2_(a, dx, b, dy, c);
        else dmatmult_(a, dx, b, dy, c);
    }
    return value;
}

void d2norm_(const int *n, double *x, double *result) { *result = dnrm2_(n, x, &one); }

void nrmsub_(const int *n, double *x, double *result) { *result = dnrm2_(n, x, &one); }

}  // extern "C"
