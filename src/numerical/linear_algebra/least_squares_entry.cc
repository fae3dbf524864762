// .Call('s_dqrls'), the S entry of the least-squares road: checks and
// coerces its S arguments, runs dqrls_ and returns the decomposition and the
// fit as a list of eight.
#include <cstdint>

#include "classes/classes.h"
#include "core/core.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "storage/storage.h"

namespace {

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
