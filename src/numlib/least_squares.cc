// The least-squares road of linear models: s_dqrls checks and coerces its
// S arguments and returns the decomposition and the fit as a list of eight;
// dqrls_ decomposes with dqrdca_ and applies the decomposition to each
// response column with dqrsl_; dqrls2_ solves with all p columns; dqrsl1_
// and its complex twin zqrsl1_ apply one operation of the decomposition to
// every column of a matrix.
#include <cstdint>

#include "classes/classes.h"
#include "classes/elements.h"
#include "core/constants.h"
#include "core/errors.h"
#include "linpack/linpack.h"
#include "numlib/linear.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/data_part.h"

namespace {

// Read-only stand-ins for the outputs a dqrsl_ or zqrsl_ job does not
// select.
double unused_output = 0;
blas_complex16 unused_complex_output = 0;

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

struct matrix_shape {
    int rows, cols;
};

// Rows and columns from ".Dim", else (length, 1); an S error when they do
// not describe the data.
matrix_shape shape_of(s_object *object, long length, const char *what, evaluator_record *ev) {
    matrix_shape shape{static_cast<int>(length), 1};
    if (length > INT32_MAX) s_error(ev, "%s is too long for .Call('s_dqrls')", what);
    if (object->mode == S_MODE_STRUCTURE) {
        if (s_object *dim = xact_comp(object, ".Dim", ev)) {
            s_object *d = coevec(dim, S_MODE_INT, 0, 63, ev);
            if (d->length != 2)
                s_error(ev, "%s must be a matrix in .Call('s_dqrls')", what);
            shape.rows = d->value.Long[0];
            shape.cols = d->value.Long[1];
        }
    }
    if (shape.rows < 0 || shape.cols < 0 ||
        static_cast<long>(shape.rows) * shape.cols != length)
        s_error(ev, "the dimensions of %s do not match its length in .Call('s_dqrls')", what);
    return shape;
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
    for (long jj = 0; jj < ny; jj++)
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
    for (long jj = 0; jj < ny; jj++)
        dqrsl_(x, &n, &n, &p, qraux, y + jj * n, work, qty + jj * n, b + jj * p, rsd + jj * n,
               work, &job, &info);
}

void dqrsl1_(double *x, const int *n, double *qraux, const int *k, double *y, const int *ny,
             double *out1, double *out2, const int *job, int *info) {
    qrsl_by_columns(x, n, qraux, k, y, ny, out1, out2, job, info, &unused_output);
}

void zqrsl1_(blas_complex16 *x, const int *n, blas_complex16 *qraux, const int *k,
             blas_complex16 *y, const int *ny, blas_complex16 *out1, blas_complex16 *out2,
             const int *job, int *info) {
    qrsl_by_columns(x, n, qraux, k, y, ny, out1, out2, job, info, &unused_complex_output);
}

s_object *s_dqrls(s_object *x, s_object *y, s_object *tol) {
    evaluator_record *ev = S_evaluator;
    // Neither a matrix's class nor integer extends numeric in the class
    // tables: numeric-like data (logical, integer, single, double) count.
    if (isObjectIndex(x, s_numeric_class()->number, x->Class, ev) != 1 &&
        s_check_data(x, 2, ev) != 1)
        s_error(ev, "x not numeric in .Call('s_dqrls')");
    // The decomposition overwrites the data: never those of a bound object.
    s_object *xdata;
    s_object *xobj = coeves(x, S_MODE_DOUBLE, 0, 63, &xdata, ev);
    if (xdata->frame || xobj->frame) {
        xobj = copy_data(x, nullptr, ev);
        xobj = coeves(xobj, S_MODE_DOUBLE, 0, 63, &xdata, ev);
    }
    matrix_shape xs = shape_of(xobj, xdata->length, "x", ev);
    s_object *ydata;
    s_object *yobj = coeves(y, S_MODE_DOUBLE, 0, 63, &ydata, ev);
    matrix_shape ys = shape_of(yobj, ydata->length, "y", ev);
    if (ys.rows != xs.rows)
        s_error(ev, "y has %d rows and x %d in .Call('s_dqrls')", ys.rows, xs.rows);
    s_object *tolv = coevec(tol, S_MODE_DOUBLE, 0, 63, ev);
    if (tolv->length < 1) s_error(ev, "tol has no value in .Call('s_dqrls')");
    const int n = xs.rows, p = xs.cols, ny = ys.cols;
    s_object *pivot = alcvec(S_MODE_INT, p, ev);
    s_object *coef = alcvec(S_MODE_DOUBLE, static_cast<long>(p) * ny, ev);
    s_object *qraux = alcvec(S_MODE_DOUBLE, p, ev);
    s_object *resid = alcvec(S_MODE_DOUBLE, static_cast<long>(n) * ny, ev);
    s_object *effects = alcvec(S_MODE_DOUBLE, static_cast<long>(n) * ny, ev);
    s_object *work = alcvec(S_MODE_DOUBLE, 2L * p, ev);
    s_object *rank = alcvec(S_MODE_INT, 1, ev);
    s_object *value = alcvec(S_MODE_LIST, 8, ev);
    for (int j = 0; j < p; j++) pivot->value.Long[j] = j + 1;
    const int dx[2] = {n, p}, dy[2] = {n, ny};
    dqrls_(xdata->value.Double, dx, pivot->value.Long, qraux->value.Double,
           ydata->value.Double, dy, coef->value.Double, resid->value.Double,
           effects->value.Double, tolv->value.Double, work->value.Double, rank->value.Long);
    s_object *parts[8] = {xobj, pivot, qraux, coef, resid, effects, tol, rank};
    for (int i = 0; i < 8; i++) s_set_element(value, i, parts[i], ev);
    return value;
}

}  // extern "C"
