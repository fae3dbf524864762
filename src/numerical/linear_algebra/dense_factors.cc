// The compiled halves of S's solve, chol and det over the blocked LAPACK
// factorisations (the optimised library's while the BLAS switch is on):
// LU with partial pivoting for a square system and the determinant, and
// the Cholesky factor of a positive definite matrix.  The data are scanned
// for missing and infinite values here, where it costs one pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "core/core.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/lapack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "storage/storage.h"

namespace {

// The extents of x when it is a matrix: {rows, columns}, else {-1, -1}.
struct extents {
    long rows = -1, columns = -1;
};

extents matrix_extents(s_object *x) {
    s_object *dim = get_dim(x);
    if (!dim || dim == blt_in_NULL || dim->mode != S_MODE_INT || dim->length != 2) return {};
    return {dim->value.Long[0], dim->value.Long[1]};
}

// The order of a square matrix, or -1.
long square_order(s_object *a) {
    const extents e = matrix_extents(a);
    return e.rows == e.columns && e.rows >= 0 ? e.rows : -1;
}

// The values of x as doubles (converted only when they are not).
s_object *double_data(s_object *x, evaluator_record *ev) {
    s_object *data = nullptr;
    coeves(x, S_MODE_DOUBLE, 0, 0, &data, ev);
    return data;
}

// Whether every value is finite (not missing, not NaN, not infinite).
bool all_finite(const double *v, size_t n) {
    bool finite = true;
    for (size_t i = 0; i < n; i++) finite &= v[i] - v[i] == 0;
    return finite;
}

// Matrices of this order or less are factored on one of the BLAS's
// threads (one_blas_thread).
constexpr long ONE_THREAD_UP_TO = 256;

struct small_on_one_thread {
    std::optional<one_blas_thread> single;
    explicit small_on_one_thread(long n) {
        if (n <= ONE_THREAD_UP_TO) single.emplace();
    }
};

using matrix_buffer = std::unique_ptr<double[]>;

// A copy of the n by n data, for the factorisation to overwrite, with what
// the same pass learns of them: the 1-norm of the matrix (its largest
// column sum of sizes), the largest squared 2-norm of a column, and whether
// every value is finite (x - x is 0 only for a finite x).  Four partial
// sums a column keep the adds from waiting on each other; the norms only
// set the bar of solve's condition test, so their order of summing does
// not matter.
struct scanned_copy {
    matrix_buffer data;
    double anorm = 0, widest_squared = 0;
    bool finite = true;
};

scanned_copy copy_scanned(const double *a, long n) {
    scanned_copy c;
    c.data.reset(new double[static_cast<size_t>(n) * n]);
    double check = 0;
    for (long j = 0; j < n; j++) {
        const double *from = a + j * n;
        double *to = c.data.get() + j * n;
        double s[4] = {}, ss[4] = {}, z[4] = {};
        long i = 0;
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; k++) {
                const double v = from[i + k];
                to[i + k] = v;
                s[k] += std::fabs(v);
                ss[k] += v * v;
                z[k] += v - v;
            }
        for (; i < n; i++) {
            const double v = from[i];
            to[i] = v;
            s[0] += std::fabs(v);
            ss[0] += v * v;
            z[0] += v - v;
        }
        c.anorm = std::max(c.anorm, (s[0] + s[1]) + (s[2] + s[3]));
        c.widest_squared = std::max(c.widest_squared, (ss[0] + ss[1]) + (ss[2] + ss[3]));
        check += (z[0] + z[1]) + (z[2] + z[3]);
    }
    c.finite = check == 0;
    return c;
}

// Element k of x's dimnames, or NULL.
s_object *dimnames_element(s_object *x, int k) {
    s_object *dn = get_dimnames(x);
    if (!dn || dn == blt_in_NULL || dn->mode != S_MODE_LIST || dn->length <= k) return blt_in_NULL;
    s_object *e = dn->value.tree[k];
    return e ? e : blt_in_NULL;
}

bool has_labels(s_object *labels) { return labels && labels != blt_in_NULL && labels->length > 0; }

// dimnames(value) <- list(rows, columns), when either has labels.
void label_matrix(s_object *value, s_object *rows, s_object *columns, evaluator_record *ev) {
    if (!has_labels(rows) && !has_labels(columns)) return;
    s_object *dn = alcvec(S_MODE_LIST, 2, ev);
    dn->value.tree[0] = rows;
    dn->value.tree[1] = columns;
    set_dimnames(value, dn);
}

s_object *dim_vector(long rows, long columns, evaluator_record *ev) {
    s_object *dim = alcvec(S_MODE_INT, 2, ev);
    dim->value.Long[0] = static_cast<int32_t>(rows);
    dim->value.Long[1] = static_cast<int32_t>(columns);
    return dim;
}

}  // namespace

extern "C" {

// The solution of a x = b by LU with partial pivoting; b NULL stands for
// the identity.  NULL comes back whenever the factors cannot settle the
// answer (a missing or infinite value, a zero pivot, or a matrix near what
// solve's slower road calls singular at tol): that road then decides, and
// says what was wrong.  There a column is collinear when its part outside
// the span of the columns before it is below tol times its norm; that part
// is at least the smallest singular value s, which is at least
// 1 / (sqrt(n) |inv(a)|_1), so every column passes when
// 1 / (sqrt(n) |inv(a)|_1) >= tol times the largest column norm.  The
// condition estimate gives |inv(a)|_1 to within a small factor (it can
// only be low), hence the margin of 10.
s_object *s_lu_solve(s_object *a, s_object *b, s_object *tol) {
    evaluator_record *ev = S_evaluator;
    // Anything but a double square matrix, double right-hand sides of as
    // many rows and one number for tol goes the slower road.
    const long n = square_order(a);
    if (n < 1 || Data_mode(a, ev) != S_MODE_DOUBLE) return blt_in_NULL;
    if (Data_mode(tol, ev) != S_MODE_DOUBLE || tol->length != 1) return blt_in_NULL;
    const double tolerance = double_data(tol, ev)->value.Double[0];
    if (std::isnan(tolerance)) return blt_in_NULL;
    const bool identity = !b || b == blt_in_NULL;
    long m = n;
    extents be;
    s_object *bd = nullptr;
    if (!identity) {
        if (Data_mode(b, ev) != S_MODE_DOUBLE) return blt_in_NULL;
        bd = double_data(b, ev);
        be = matrix_extents(b);
        if (be.rows < 0) {
            if (get_dim(b) && get_dim(b) != blt_in_NULL) return blt_in_NULL;  // an array
            if (bd->length != n) return blt_in_NULL;
            m = 1;
        } else {
            if (be.rows != n) return blt_in_NULL;
            m = be.columns;
        }
    }
    s_object *ad = double_data(a, ev);
    if (ad->length != n * n) return blt_in_NULL;
    if (!identity && !all_finite(bd->value.Double, static_cast<size_t>(n) * m)) return blt_in_NULL;
    linear_algebra_check_interrupt();
    // The 1-norm of a, for the condition estimate, its largest column norm,
    // and whether it is all finite, learnt while copying it.
    scanned_copy scan = copy_scanned(ad->value.Double, n);
    if (!scan.finite) return blt_in_NULL;
    const double anorm = scan.anorm;
    const double widest = std::sqrt(scan.widest_squared);
    matrix_buffer &lu = scan.data;
    const int order = static_cast<int>(n), columns = static_cast<int>(m);
    small_on_one_thread threads(n);
    std::unique_ptr<int[]> pivots(new int[n]);
    int info = 0;
    lapack::now<lapack::dgetrf_t>(lapack::fast::dgetrf)(&order, &order, lu.get(), &order, pivots.get(), &info);
    linear_algebra_check_interrupt();
    if (info != 0) return blt_in_NULL;
    double rcond = 0;
    {
        std::unique_ptr<double[]> work(new double[4 * static_cast<size_t>(n)]);
        std::unique_ptr<int[]> iwork(new int[n]);
        lapack::now<lapack::dgecon_t>(lapack::fast::dgecon)("1", &order, lu.get(), &order, &anorm, &rcond,
                                                            work.get(), iwork.get(), &info, 1);
    }
    // rcond = 1 / (anorm |inv(a)|_1): the test above reads
    // rcond anorm / widest >= 10 sqrt(n) tol.
    const double margin = 10 * std::sqrt(static_cast<double>(n)) * tolerance;
    if (info != 0 || !(rcond * anorm >= margin * widest)) return blt_in_NULL;
    s_object *value = alcvec_u(S_MODE_DOUBLE, static_cast<long>(n) * m, ev);
    double *x = value->value.Double;
    if (identity) {
        std::memset(x, 0, sizeof(double) * static_cast<size_t>(n) * n);
        for (long i = 0; i < n; i++) x[i * n + i] = 1;
    } else {
        std::memcpy(x, bd->value.Double, sizeof(double) * static_cast<size_t>(n) * m);
    }
    lapack::now<lapack::dgetrs_t>(lapack::fast::dgetrs)("N", &order, &columns, lu.get(), &order, pivots.get(), x,
                                                        &order, &info, 1);
    // The coefficients take the labels of a's columns; a matrix of them
    // those of b's columns too.
    s_object *labels = dimnames_element(a, 1);
    if (!identity && be.rows < 0) {
        if (has_labels(labels)) set_names(value, labels);
        return value;
    }
    set_dim(value, dim_vector(n, m, ev));
    label_matrix(value, labels, identity ? blt_in_NULL : dimnames_element(b, 1), ev);
    return value;
}

// det(x) of a square double matrix: NA for a missing value, 0 for an exactly
// singular one; the product of the LU pivots scaled by powers of ten as it
// goes, so that huge and tiny products do not overflow on the way.
s_object *s_determinant(s_object *x) {
    evaluator_record *ev = S_evaluator;
    const long n = square_order(x);
    s_object *xd = double_data(x, ev);
    if (n < 1 || xd->length != n * n)
        s_error(ev, "x must be a square double matrix in .Call('s_determinant')");
    s_object *value = alcvec(S_MODE_DOUBLE, 1, ev);
    const double *v = xd->value.Double;
    const size_t nn = static_cast<size_t>(n) * n;
    linear_algebra_check_interrupt();
    scanned_copy scan = copy_scanned(v, n);
    if (!scan.finite) {
        for (size_t i = 0; i < nn; i++)
            if (std::isnan(v[i])) {
                value->value.Double[0] = na_double_value;
                return value;
            }
        s_error(ev, "infinite values in x");
    }
    matrix_buffer &lu = scan.data;
    const int order = static_cast<int>(n);
    small_on_one_thread threads(n);
    std::unique_ptr<int[]> pivots(new int[n]);
    int info = 0;
    lapack::now<lapack::dgetrf_t>(lapack::fast::dgetrf)(&order, &order, lu.get(), &order, pivots.get(), &info);
    linear_algebra_check_interrupt();
    if (info > 0) return value;  // an exactly zero pivot
    double d1 = 1, d2 = 0;
    for (long i = 0; i < n; i++) {
        if (pivots[i] != i + 1) d1 = -d1;
        // A huge pivot gives up 300 powers of ten first: d1 (below 10) times
        // a pivot above 1.8e307 overflowed, and the scaling below never
        // ended on the infinity.
        double pivot = lu[i * n + i];
        if (std::fabs(pivot) > 1e300) pivot /= 1e300, d2 += 300;
        d1 *= pivot;
        if (d1 == 0) break;
        while (std::fabs(d1) < 1) d1 *= 10, d2 -= 1;
        while (std::fabs(d1) >= 10) d1 /= 10, d2 += 1;
    }
    value->value.Double[0] = d1 * std::pow(10.0, d2);
    return value;
}

// chol(x) without pivoting: the upper triangular R with R'R = x of a
// positive definite matrix, only the upper triangle of x being read; the
// lower triangle of R is zero and R keeps x's dimnames.  The errors are
// chol's own, in the order of its checks.
s_object *s_cholesky(s_object *x) {
    evaluator_record *ev = S_evaluator;
    const long n = square_order(x);
    if (n < 0) s_error(ev, "chol requires a square matrix");
    const long mode = Data_mode(x, ev);
    if (mode != S_MODE_INT && mode != S_MODE_REAL && mode != S_MODE_DOUBLE)
        s_error(ev, "chol requires a numeric matrix");
    s_object *dbl = double_data(x, ev);
    const size_t nn = static_cast<size_t>(n) * n;
    if (dbl->length != static_cast<long>(nn)) s_error(ev, "chol requires a square matrix");
    if (!all_finite(dbl->value.Double, nn)) s_error(ev, "infinite or missing values in x");
    s_object *r = alcvec_u(S_MODE_DOUBLE, static_cast<long>(nn), ev);
    double *v = r->value.Double;
    for (long j = 0; j < n; j++) {
        std::memcpy(v + j * n, dbl->value.Double + j * n, sizeof(double) * (j + 1));
        std::memset(v + j * n + j + 1, 0, sizeof(double) * (n - j - 1));
    }
    if (n > 0) {
        const int order = static_cast<int>(n);
        int info = 0;
        linear_algebra_check_interrupt();
        small_on_one_thread threads(n);
        lapack::now<lapack::dpotrf_t>(lapack::fast::dpotrf)("U", &order, v, &order, &info, 1);
        linear_algebra_check_interrupt();
        if (info > 0)
            s_error(ev, "matrix not positive definite: the leading minor of order %d is not positive", info);
    }
    set_dim(r, dim_vector(n, n, ev));
    if (s_object *dn = get_dimnames(x); dn && dn != blt_in_NULL) set_dimnames(r, dn);
    return r;
}

}  // extern "C"
