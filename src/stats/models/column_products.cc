// Column products for interactions and the compression of sparse designs.
// The Zcol/Zrow cell arrays are column-major over nrow rows: cell k belongs
// to row k mod nrow; the checks of S_Zcol and S_Zrow keep every index of
// the working routines inside the arrays.
#include "stats/models/column_products.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "storage/storage.h"
#include "core/core.h"

namespace {

// Near zero: below the square root of the double precision epsilon.
constexpr double near_zero = 0x1p-26;  // 2^-26, the square root of 2^-52

// The double NA: the NA word in both halves.

double product(double a, double b) {
    // A NaN in either operand becomes NA, so the result does not depend on which NaN the hardware
    // would pass on.
    if (std::isnan(a) || std::isnan(b)) return na_double_value;
    return a * b;
}

// An operand of S_ColumnProds: its doubles, rows, columns and column names.
struct operand {
    // A plain vector counts as one column of data->length rows. names stays null unless there is a
    // character vector with one entry per column.
    s_object *data = nullptr;
    long rows = 0, cols = 1;
    s_object *names = nullptr;
};

operand read_operand(s_object *x, const char *bad, evaluator_record *ev) {
    operand o;
    s_object *dim = get_dim(x);
    if (dim && dim != blt_in_NULL) {
        if (dim->mode != S_MODE_INT || dim->length != 2) s_error(ev, "%s", bad);
        o.rows = dim->value.Long[0];
        o.cols = dim->value.Long[1];
        s_object *cn = get_dimnames_el(x, 1, ev);
        // Column names of the wrong mode or length are ignored, not refused.
        if (cn && cn->mode == S_MODE_CHAR && cn->length == o.cols) o.names = cn;
    }
    o.data = coevec(x, S_MODE_DOUBLE, 0, 0, ev);
    if (!dim || dim == blt_in_NULL) o.rows = o.data->length;
    // Later code indexes data by rows and cols alone, so the two must account for exactly the
    // values present.
    if (o.rows * o.cols != o.data->length) s_error(ev, "%s", bad);
    return o;
}

bool given(s_object *x) {
    return x && x != blt_in_NULL && x != S_void && x->mode != S_MODE_NULL && x->mode != S_MODE_MISSING;
}

}  // namespace

// Replaces the p columns of block by their products with the q columns of piece and updates *p.
// The piece index varies fastest: left columns A, B and piece columns x, y give Ax, Ay, Bx, By.
// The caller provides room in block for rows * p * q values, or rows * q when *p is 0, and labels,
// if given, must hold one entry per column of block.
void column_products(double *block, const double *piece, long *p, long q, long rows,
                     std::vector<std::string> *labels, const std::vector<std::string> &piece_labels,
                     int flags) {
    // With no columns yet, piece is taken over as it stands and the flags have no effect.
    if (*p == 0) {
        std::memcpy(block, piece, sizeof(double) * rows * q);
        if (labels) *labels = piece_labels;
        *p = q;
        return;
    }
    const long previous = *p;
    // The products are written over block, so the old columns are read from a copy.
    std::vector<double> before(block, block + rows * previous);
    std::vector<std::string> old_labels;
    if (labels) old_labels.swap(*labels);
    long kept = 0;
    for (long i = 0; i < previous; i++) {
        const long group = kept;
        for (long j = 0; j < q; j++) {
            double *out = block + kept * rows;
            const double *a = before.data() + i * rows, *b = piece + j * rows;
            // NA cells do not count as large: a column holding only NAs and values near zero is
            // still reported as small.
            bool all_small = true;
            for (long r = 0; r < rows; r++) {
                out[r] = product(a[r], b[r]);
                if (!std::isnan(out[r]) && std::fabs(out[r]) >= near_zero) all_small = false;
            }
            // kept does not advance, so the next product overwrites the dropped column.
            if ((flags & PRODUCT_DROP_ZERO) && all_small) continue;
            if (labels) labels->push_back(old_labels[i] + piece_labels[j]);
            kept++;
        }
        // Within the columns from one left column, the last is subtracted from the others and then
        // removed: three columns c1, c2, c3 become c1 - c3 and c2 - c3, and a lone column
        // disappears. After dropping, the last one kept serves as c3. The test skips a group that
        // lost all its columns.
        if ((flags & PRODUCT_SUM_ZERO) && kept > group) {
            const double *last = block + (kept - 1) * rows;
            for (long c = group; c < kept - 1; c++) {
                double *col = block + c * rows;
                // Multiplying by 1 through product turns a NaN made by infinity times zero into NA
                // before the subtraction.
                for (long r = 0; r < rows; r++) col[r] = product(1, col[r]) - last[r];
            }
            kept--;
            if (labels) labels->pop_back();
        }
    }
    *p = kept;
}

extern "C" {

s_object *S_ColumnProds(s_object *left, s_object *right, s_object *flags) {
    evaluator_record *ev = S_evaluator;
    if (!given(left) || !given(right)) s_error(ev, "bad object");
    operand l = read_operand(left, "bad left hand matrix", ev);
    operand r = read_operand(right, "bad right hand matrix", ev);
    if (l.rows != r.rows)
        s_error(ev, "Number of rows or elements must be equal. Got %d and %d", static_cast<int>(r.rows),
                static_cast<int>(l.rows));
    // Missing, empty or non-integer flags mean 0: nothing is dropped and no sum is imposed.
    int bits = flags && flags->mode == S_MODE_INT && flags->length >= 1 ? flags->value.Long[0] : 0;
    const long rows = l.rows, width = l.cols * r.cols;
    std::vector<double> block(static_cast<size_t>(rows * (width > l.cols ? width : l.cols)));
    std::memcpy(block.data(), l.data->value.Double, sizeof(double) * rows * l.cols);
    // Labels join a name from each side, so both sides need them; otherwise the result has no
    // dimnames.
    const bool named = l.names && r.names;
    std::vector<std::string> labels, piece_labels;
    if (named) {
        for (long i = 0; i < l.cols; i++) labels.emplace_back(l.names->value.String[i]);
        for (long j = 0; j < r.cols; j++) piece_labels.emplace_back(r.names->value.String[j]);
    }
    long p = l.cols;
    column_products(block.data(), r.data->value.Double, &p, r.cols, rows, named ? &labels : nullptr,
                    piece_labels, bits & (PRODUCT_DROP_ZERO | PRODUCT_SUM_ZERO));
    // Allocated only now because p may have shrunk in column_products.
    s_object *x = alcvec(S_MODE_DOUBLE, rows * p, ev);
    std::memcpy(x->value.Double, block.data(), sizeof(double) * rows * p);
    s_object *dim = alcvec(S_MODE_INT, 2, ev);
    dim->value.Long[0] = static_cast<int32_t>(rows);
    dim->value.Long[1] = static_cast<int32_t>(p);
    set_dim(x, dim);
    if (named) {
        s_object *names = alcvec(S_MODE_CHAR, p, ev);
        // The labels are destroyed on return, so the result gets its own copies of the strings.
        for (long k = 0; k < p; k++) names->value.String[k] = c_s_cpy(labels[k].c_str(), ev);
        s_object *dn = alcvec(S_MODE_LIST, 2, ev);
        dn->value.tree[0] = blt_in_NULL;
        dn->value.tree[1] = names;
        set_dimnames(x, dn);
    }
    return x;
}

// A counting sort of the cells by column. Each entry of offsets starts at its column's first
// position and moves on with every cell stored, so on return it holds the column's end. With nrow
// 2 and columns 1, 2, 2, 1, counts is 2, 2, offsets runs from 0, 2 to 2, 4, and rows becomes 1, 2,
// 2, 1. Cells keep their input order within a column, so rows need not ascend. With nnz <= 0 no
// output is touched.
void Zcol(int32_t nrow, int32_t ncol, int32_t nnz, int32_t *counts, int32_t *rows, double *values,
          const int32_t *columns, const double *cells, int32_t *offsets) {
    if (nnz <= 0) return;
    for (long c = 0; c < ncol; c++) counts[c] = 0;
    for (long k = 0; k < nnz; k++) counts[columns[k] - 1]++;
    offsets[0] = 0;
    for (long c = 1; c < ncol; c++) offsets[c] = offsets[c - 1] + counts[c - 1];
    for (long k = 0; k < nnz; k++) {
        int32_t &at = offsets[columns[k] - 1];
        rows[at] = static_cast<int32_t>(k % nrow + 1);
        values[at] = cells[k];
        at++;
    }
}

void Zrow(int32_t nrow, int32_t, int32_t nnz, int32_t *integers, double *values, const int32_t *cell_integers,
          const double *cells, int32_t *offsets) {
    if (nnz <= 0) return;
    // Every row holds the same number of cells, so the starts need no counting. With nrow 2 and
    // nnz 6, m is 3, the rows start at 0 and 3, and offsets ends as 3, 6.
    const long m = nnz / nrow;
    for (long r = 0; r < nrow; r++) offsets[r] = static_cast<int32_t>(r * m);
    for (long k = 0; k < nnz; k++) {
        int32_t &at = offsets[k % nrow];
        integers[at] = cell_integers[k];
        values[at] = cells[k];
        at++;
    }
}

// The checks that keep the working routines inside their arrays.
static void check_cells(int32_t nrow, int32_t nnz, const char *routine, evaluator_record *ev) {
    // Passes before nrow is looked at, since the working routines return at once for such nnz.
    if (nnz <= 0) return;
    if (nrow < 1) s_error(ev, "%s: nrow is %d, must be at least 1", routine, static_cast<int>(nrow));
    // With a remainder the rows of Zrow would overlap: for nnz 7 and nrow 3, m is 2 but the first
    // row has three cells, the third landing on the second row's start.
    if (nnz % nrow)
        s_error(ev, "%s: nnz (%d) is not a multiple of nrow (%d)", routine, static_cast<int>(nnz),
                static_cast<int>(nrow));
}

void S_Zcol(int32_t *nrow, int32_t *ncol, int32_t *nnz, int32_t *counts, int32_t *rows, double *values,
            int32_t *columns, double *cells, int32_t *offsets) {
    evaluator_record *ev = S_evaluator;
    check_cells(*nrow, *nnz, "S_Zcol", ev);
    // Zcol uses these values as indices into counts and offsets, so all are checked before
    // anything is written.
    for (long k = 0; k < *nnz; k++)
        if (columns[k] < 1 || columns[k] > *ncol)
            s_error(ev, "S_Zcol: column %d of cell %ld is outside 1 .. %d", static_cast<int>(columns[k]),
                    k + 1, static_cast<int>(*ncol));
    Zcol(*nrow, *ncol, *nnz, counts, rows, values, columns, cells, offsets);
}

void S_Zrow(int32_t *nrow, int32_t *ncol, int32_t *nnz, int32_t *integers, double *values,
            int32_t *cell_integers, double *cells, int32_t *offsets) {
    // cell_integers is only copied, never used as an index, so its values need no range check.
    check_cells(*nrow, *nnz, "S_Zrow", S_evaluator);
    Zrow(*nrow, *ncol, *nnz, integers, values, cell_integers, cells, offsets);
}

}  // extern "C"
