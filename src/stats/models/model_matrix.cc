// S_ModelMatrix: the design of a model frame's terms without contrast
// functions.  Main effects of factor code 1 are indicator columns (or
// sum-to-zero columns under the restriction); interactions reuse the
// blocks of earlier terms through good_fit and multiply the rest in by
// column_products, dropping empty cells.  Every count read from the terms
// object is checked against the arrays before it is used.
#include "core/core.h"
#include "stats/models/model_matrix.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "core/evaluator.h"
#include "classes/classes.h"
#include "language/language.h"
#include "stats/models/column_products.h"
#include "stats/models/formula_objects.h"
#include "stats/models/term_patterns.h"
#include "storage/storage_types.h"

namespace {

// A block with zero columns stands for a term that gave nothing, and for the intercept's slot when
// there is no intercept. Code that changes columns must keep x at rows times columns values and
// labels at one entry per column. An interaction in S_ModelMatrix is the exception while it is
// being built: there x is allocated at the predicted width first and trimmed afterwards.
struct block {
    std::vector<double> x;            // rows by columns, column-major
    long columns = 0;
    std::vector<std::string> labels;  // one per column
};

// Names k columns of variable v. A single column is called v itself, whatever names holds. Names
// are used only when they are character and exactly k long; otherwise the labels are numbered, so
// v = "x" and k = 3 give x1, x2, x3.
std::vector<std::string> column_labels(s_object *names, long k, const std::string &v) {
    std::vector<std::string> out;
    if (k < 1) return out;
    if (k == 1) return {v};
    const bool named = names && names->mode == S_MODE_CHAR && names->length == k;
    std::string prefix = v;
    // The prefix is dropped when the first column name already starts with v followed by 1. For v
    // = "x", names x1 and x2 stay as they are instead of becoming xx1 and xx2, while names lo and
    // hi become xlo and xhi.
    if (v.empty() || (named && names->value.String[0] &&
                      std::string(names->value.String[0]).rfind(v + "1", 0) == 0))
        prefix.clear();
    for (long i = 0; i < k; i++)
        out.push_back(named ? prefix + (names->value.String[i] ? names->value.String[i] : "")
                            : v + std::to_string(i + 1));
    return out;
}

// The S caller hands over data frames as numeric matrices and logical or
// character values as factors; what is left of them here is refused.
s_object *prepare(s_object *value, const std::string &name, evaluator_record *ev) {
    if (has_old_class(value, "data.frame", ev))
        s_error(ev, "Invalid data frame as variable \"%s\": not all numeric", name.c_str());
    return value;
}

// Null when neither attribute exists; .Label wins when both do.
s_object *levels_of(s_object *x, evaluator_record *ev) {
    s_object *l = attribute(x, ".Label", ev);
    if (!l) l = attribute(x, "levels", ev);
    return l;
}

bool is_factor(s_object *x, evaluator_record *ev) {
    // A levels attribute is enough without a factor class, and a factor class is enough without
    // levels. Callers therefore still have to test levels_of for null after this returns true.
    return has_old_class(x, "factor", ev) || has_old_class(x, "ordered", ev) || levels_of(x, ev);
}

long matrix_columns(s_object *x) {
    s_object *dim = get_dim(x);
    // The -1 keeps a plain vector apart from a matrix with 0 columns. Arrays that are not two-way
    // also give -1, so code_variable treats them as one column and its length check refuses them
    // unless they hold exactly one value per row.
    return dim && dim != blt_in_NULL && dim->mode == S_MODE_INT && dim->length == 2 ? dim->value.Long[1] : -1;
}

// Coding 0 and 1: one indicator column per level; 2: sum-to-zero columns.
block code_variable(s_object *value, const std::string &name, int coding, long rows, evaluator_record *ev) {
    // Looking a variable up by name gives null when the frame lacks it, so an absent variable and
    // an empty one end in the same message here.
    if (!value || value->length == 0) s_error(ev, "No data for variable \"%s\"", name.c_str());
    value = prepare(value, name, ev);
    block b;
    if (is_factor(value, ev)) {
        s_object *levels = levels_of(value, ev);
        if (!levels) s_error(ev, "missing levels attribute in factor");
        const long nl = levels->length;
        s_object *codes = coevec(data_part(value), S_MODE_INT, 0, 1, ev);
        if (codes->length != rows) s_error(ev, "No data for variable \"%s\"", name.c_str());
        s_object *lnames = coevec(levels, S_MODE_CHAR, 0, 1, ev);
        // Sum-to-zero coding needs two levels to leave a column. A one-level factor falls back to
        // its single indicator column instead of a block with no columns.
        const bool sum_zero = coding == 2 && nl >= 2;
        b.columns = sum_zero ? nl - 1 : nl;
        // Starting from zeros lets the loop write just the nonzero cells of a row: one 1 for an
        // ordinary code, or a whole row for a missing code or the last level under sum-to-zero
        // coding.
        b.x.assign(static_cast<size_t>(rows * b.columns), 0.0);
        for (long r = 0; r < rows; r++) {
            const int32_t c = codes->value.Long[r];
            if (c == static_cast<int32_t>(S_NA_WORD)) {
                // A missing code makes the whole row of the block missing. Left at zero, the row
                // would look like an observation that belongs to no level.
                for (long j = 0; j < b.columns; j++) b.x[j * rows + r] = na_double_value;
                continue;
            }
            // The code becomes a column index below, so it must be within 1 to nl before anything
            // is written.
            if (c < 1 || c > nl)
                s_error(ev, "Factor \"%s\" has code %d outside 1 to %ld", name.c_str(), static_cast<int>(c), nl);
            // The last level has no column of its own and takes -1 in all of them. With three
            // levels there are two columns: code 1 gives (1, 0), code 2 gives (0, 1) and code 3
            // gives (-1, -1), so the three rows add up to zero.
            if (sum_zero && c == nl)
                for (long j = 0; j < b.columns; j++) b.x[j * rows + r] = -1;
            else
                b.x[(c - 1) * rows + r] = 1;
        }
        if (sum_zero) {
            // Sum-to-zero columns are contrasts between levels, so they are numbered and do not
            // carry level names. A two-level factor leaves one column, which is called by the
            // variable's name alone.
            for (long j = 0; j < b.columns; j++) b.labels.push_back(name + std::to_string(j + 1));
            if (b.columns == 1) b.labels = {name};
        } else {
            b.labels = column_labels(lnames, nl, name);
        }
        return b;
    }
    const long k = matrix_columns(value);
    s_object *d = data_part(value);
    if (d->mode != S_MODE_DOUBLE && d->mode != S_MODE_INT && d->mode != S_MODE_REAL) {
        const char *cl = value->Class && value->Class->name ? value->Class->name : "unknown";
        s_error(ev, "Invalid class for model term (\"%s\")", cl);
    }
    s_object *dbl = coevec(d, S_MODE_DOUBLE, 0, 1, ev);
    b.columns = k >= 0 ? k : 1;
    // A vector must hold rows values and a k-column matrix rows times k. This has to come before
    // the copy below, which reads exactly that many doubles.
    if (dbl->length != rows * b.columns) s_error(ev, "No data for variable \"%s\"", name.c_str());
    b.x.assign(dbl->value.Double, dbl->value.Double + rows * b.columns);
    b.labels = k >= 0 ? column_labels(get_dimnames_el(value, 1, ev), k, name) : std::vector<std::string>{name};
    return b;
}

// The columns a variable adds to an interaction.
long variable_width(s_object *value, int code, const std::string &name, evaluator_record *ev) {
    value = prepare(value, name, ev);
    if (is_factor(value, ev)) {
        s_object *levels = levels_of(value, ev);
        // The width counts all levels even where sum-to-zero coding will drop one, so
        // S_ModelMatrix uses the product of these widths as an upper bound and not as the final
        // column count. A factor coded 1 that has no levels counts as one column.
        long nl = levels ? levels->length : 1;
        return code == 1 && nl <= 1 ? 1 : nl;
    }
    long k = matrix_columns(value);
    return k >= 0 ? k : 1;
}

// Makes an integer matrix from nr times nc values already in column-major order. The copy is
// skipped when either extent is zero.
s_object *int_matrix(const std::vector<int32_t> &v, long nr, long nc, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_INT, nr * nc, ev);
    if (nr > 0 && nc > 0) std::memcpy(x->value.Long, v.data(), sizeof(int32_t) * nr * nc);
    s_object *dim = alcvec(S_MODE_INT, 2, ev);
    dim->value.Long[0] = static_cast<int32_t>(nr);
    dim->value.Long[1] = static_cast<int32_t>(nc);
    // The comma operator sets the dimension first and then returns x, not the result of set_dim.
    return set_dim(x, dim), x;
}

// Builds a dimnames list; a null argument becomes the NULL object, meaning that side has no names.
s_object *two_names(s_object *rows, s_object *cols, evaluator_record *ev) {
    s_object *dn = alcvec(S_MODE_LIST, 2, ev);
    dn->value.tree[0] = rows ? rows : blt_in_NULL;
    dn->value.tree[1] = cols ? cols : blt_in_NULL;
    return dn;
}


// The blocks of a design, the intercept's first when there is one.
std::vector<block> initial_blocks(long nterms, long rows, bool intercept) {
    // Slot 0 belongs to the intercept and slot t to term t counted from 1. Without an intercept
    // slot 0 stays empty, so the term numbers from reused_term index this vector directly in both
    // cases.
    std::vector<block> blocks(static_cast<size_t>(nterms + 1));
    if (intercept) {
        blocks[0].x.assign(static_cast<size_t>(rows), 1.0);
        blocks[0].columns = 1;
        blocks[0].labels = {"(Intercept)"};
    }
    return blocks;
}

// The first variable of a code column that is present (n when none).
long first_present(const int32_t *col, long n) {
    // A code of zero or less means the variable is not in the term. Callers must compare the
    // result with n before using it as an index.
    long v = 0;
    while (v < n && col[v] <= 0) v++;
    return v;
}

// The earlier term (1-based) whose block an interaction reuses, its
// variables taken from the remaining codes; 0 when none fits.
long reused_term(const std::vector<int32_t> &codes, long t, long nvar, std::vector<int32_t> &remaining,
                 std::vector<int32_t> &orders) {
    // t is the zero-based number of the current term and so also the count of terms before it. It
    // goes in through n as the number of candidates, and good_fit hands back the chosen term in
    // the same variable.
    int32_t n = static_cast<int32_t>(t), len = static_cast<int32_t>(nvar);
    if (t <= 0 || nvar <= 0) return 0;
    good_fit(const_cast<int32_t *>(codes.data()), &n, remaining.data(), orders.data(), &len);
    if (n <= 0) return 0;
    // The reused block already covers these variables, so they leave the codes still to be
    // multiplied in. The result is 1-based, hence n - 1 for its column of codes.
    for (long v = 0; v < nvar; v++)
        if (codes[(n - 1) * nvar + v] > 0) remaining[v] = 0;
    return n;
}

// The blocks joined into one matrix with their column labels, and the
// list of each term's column numbers (the intercept's first), named.
struct joined_design {
    // Both objects are allocated at full size in join_blocks and then filled block by block.
    s_object *x, *index;
    std::vector<std::string> labels, index_names;
};

joined_design join_blocks(const std::vector<block> &blocks, bool intercept, s_object *labels, long rows,
                          evaluator_record *ev) {
    const long nterms = static_cast<long>(blocks.size()) - 1;
    long total = 0;
    // The total is needed before anything is copied, because the matrix is allocated once at its
    // final size.
    for (const block &b : blocks) total += b.columns;
    joined_design j{alcvec(S_MODE_DOUBLE, rows * total, ev), alcvec(S_MODE_LIST, nterms + (intercept ? 1 : 0), ev),
                    {}, {}};
    // at is the next free matrix column and slot the next free index entry. slot cannot be derived
    // from t alone: without an intercept the loop starts at term 1, which still belongs in entry
    // 0.
    long at = 0, slot = 0;
    for (long t = intercept ? 0 : 1; t <= nterms; t++) {
        const block &b = blocks[t];
        if (b.columns) std::memcpy(j.x->value.Double + at * rows, b.x.data(), sizeof(double) * rows * b.columns);
        // A term without columns keeps its place in the index as the NULL object, so the entries
        // stay in step with the term labels.
        s_object *idx = blt_in_NULL;
        if (b.columns) {
            idx = alcvec(S_MODE_INT, b.columns, ev);
            // Column numbers are 1-based, as S counts them. An intercept followed by terms of 2
            // and 1 columns gives the entries 1, then 2 and 3, then 4.
            for (long c = 0; c < b.columns; c++) idx->value.Long[c] = static_cast<int32_t>(at + c + 1);
        }
        j.index->value.tree[slot++] = idx;
        j.index_names.emplace_back(t == 0 ? "(Intercept)" : labels->value.String[t - 1]);
        j.labels.insert(j.labels.end(), b.labels.begin(), b.labels.end());
        at += b.columns;
    }
    set_names(j.index, char_vector(j.index_names, ev));
    s_object *xdim = alcvec(S_MODE_INT, 2, ev);
    xdim->value.Long[0] = static_cast<int32_t>(rows);
    xdim->value.Long[1] = static_cast<int32_t>(total);
    set_dim(j.x, xdim);
    return j;
}

// ---- the model matrix of the model-matrix function ----------------------------------

// The double NA: the NA word in both halves.

// The predicted width of an interaction, in 64 bits: refused before the
// block is made when the matrix could not be held.
void check_width(const std::string &label, long predicted, long rows, evaluator_record *ev) {
    // The limit is on cells, not columns: with 100 rows, 21474836 columns pass and one more is
    // refused.
    if (predicted * rows > 2147483647L)
        s_error(ev, "Interaction %s would have %ld columns of %ld rows: too large", label.c_str(), predicted, rows);
}

// The product of the widths of the variables of an interaction's code
// column; width(value, code, v) is variable v's, component(v) its value.
template <class Component, class Width>
long product_of_widths(const int32_t *col, long nvar, Component component, Width width,
                       const std::string &label, long rows, evaluator_record *ev) {
    long predicted = 1;
    for (long v = 0; v < nvar; v++) {
        if (col[v] <= 0) continue;
        s_object *value = component(v);
        // A variable that the term names but the frame lacks stops here, before width reads its
        // attributes.
        if (!value) s_error(ev, "No data for variable %ld in terms", v + 1);
        predicted *= width(value, col[v], v);
        // Checking after every factor, and not once at the end, keeps the running product small
        // enough for the next multiplication. Many factors with many levels could otherwise
        // overflow it before the check.
        check_width(label, predicted, rows, ev);
    }
    return predicted;
}

// One call of do_model_matrix: the contrasts record, the first-factor flag
// and the contrast functions.
struct design_call {
    // The record and the first-factor flag carry over from one term to the next, so terms must be
    // coded in their order in the model. Coding them in another order could give a different
    // factor the indicator columns.
    evaluator_record *ev;
    long rows;
    s_object *functions;                                     // list of the two contrast functions
    std::vector<std::pair<std::string, s_object *>> record;  // the contrasts record, in order
    bool first_factor;                                       // false only before the first factor

    // Returns the position in the record, or -1 when the name has no entry.
    long find(const std::string &name) const {
        for (size_t i = 0; i < record.size(); i++)
            if (record[i].first == name) return static_cast<long>(i);
        return -1;
    }
    // With replace false an existing entry is kept. Indicator coding uses that, so contrasts the
    // caller supplied for a factor are still there if a later term codes the factor by contrasts.
    void record_contrast(const std::string &name, s_object *element, bool replace) {
        long at = find(name);
        if (at < 0) record.emplace_back(name, element);
        else if (replace) record[at].second = element;
    }

    // The contrast matrix of a factor, or null for indicator coding; every
    // factor met sets the flag (set_flag false: a look-ahead only).
    s_object *contrasts_of(s_object *value, bool use, long nl, const std::string &name) {
        s_object *own = attribute(value, "contrasts", ev);
        // Indicator coding is chosen when the term does not ask for contrasts, or when no factor
        // has been met yet and this one has no contrasts attribute. An entry in the record alone
        // does not override the second case.
        if (!use || (!first_factor && !own)) return nullptr;
        if (!functions || functions->mode != S_MODE_LIST || functions->length < 2)
            s_error(ev, "There must be 2 functions named by options(\"contrasts\"), one for factors and one for "
                        "ordered factors");
        long at = find(name);
        // The order of choice is the record, the factor's own attribute, then the default function
        // for ordered or unordered factors. A character entry in the record is passed over, since
        // column labels are what indicator coding leaves there.
        s_object *source = at >= 0 && data_part(record[at].second)->mode != S_MODE_CHAR ? record[at].second : own;
        if (!source) source = functions->value.tree[has_old_class(value, "ordered", ev) ? 1 : 0];
        s_object *cm = source;
        if (source->mode == S_MODE_FUNCTION) {
            // A function makes nl by nl - 1 contrasts: refused here when
            // there are none or no matrix holds them, before the function
            // tries.
            const long most = max_length(S_MODE_DOUBLE);
            if (nl < 2)
                s_error(ev, "factor %s has %s: it has no contrasts", name.c_str(), nl ? "only one level" : "no levels");
            // Dividing avoids forming nl times nl - 1, which might overflow. The check above has
            // already ruled out nl = 0, so the division is defined.
            if (nl - 1 > most / nl)
                s_error(ev,
                        "the contrasts of factor %s, of %ld levels, would have %ld rows and %ld columns, more "
                        "values than the %ld a matrix can hold",
                        name.c_str(), nl, nl, nl - 1, most);
            // The function gets two arguments, the level names as a character vector and a logical
            // set to 1. Its result is copied before cleanup_call_S runs, so cm does not depend on
            // what that call releases.
            s_object *levels = coevec(levels_of(value, ev), S_MODE_CHAR, 0, 1, ev);
            int32_t yes = 1, lengths[2] = {static_cast<int32_t>(levels->length), 1};
            void *arguments[2] = {levels->value.String, &yes};
            char character[] = "character", logical[] = "logical";
            char *modes[2] = {character, logical};
            s_object *v = call_S(source, 2, arguments, modes, lengths, nullptr, 0, nullptr);
            cm = copy_data(v, nullptr, ev);
            cleanup_call_S(v);
        }
        s_object *dim = get_dim(cm);
        if (!dim || dim == blt_in_NULL) s_error(ev, "Contrasts have no dimension attribute");
        if (dim->length != 2) s_error(ev, "Contrasts are a %ld-way array, should be a matrix", static_cast<long>(dim->length));
        // Extra rows are allowed, because code_factor steps through the matrix by its real row
        // count and looks up just rows 1 to nl.
        if (dim->value.Long[0] < nl)
            s_error(ev, "Contrasts for \"%s\" have %ld rows for %ld levels", name.c_str(),
                    static_cast<long>(dim->value.Long[0]), nl);
        return cm;
    }

    // Codes one variable for a term. A non-factor goes through code_variable and a factor through
    // code_factor; use says whether the term asks for contrasts, and it has no effect on
    // non-factors.
    block code(s_object *value, const std::string &name, bool use) {
        if (!value || value->length == 0) s_error(ev, "No data for variable \"%s\"", name.c_str());
        value = prepare(value, name, ev);
        if (!is_factor(value, ev)) {
            block b = code_variable(value, name, 0, rows, ev);
            // A matrix variable leaves its column labels in the record, replacing any entry of
            // that name. A plain numeric vector leaves nothing.
            if (matrix_columns(value) >= 0) record_contrast(name, char_vector(b.labels, ev), true);
            return b;
        }
        return code_factor(value, name, use);
    }

    // A factor by its contrasts, or by indicator columns for its levels.
    block code_factor(s_object *value, const std::string &name, bool use) {
        s_object *levels = levels_of(value, ev);
        if (!levels) s_error(ev, "missing levels attribute in factor");
        const long nl = levels->length;
        s_object *cm = contrasts_of(value, use, nl, name);
        // This has to follow contrasts_of, which reads the flag. Set earlier, it would give the
        // first factor of a model without an intercept contrasts in place of its indicator
        // columns.
        first_factor = true;
        if (!cm) {
            block b = code_variable(value, name, 0, rows, ev);
            record_contrast(name, char_vector(b.labels, ev), false);
            return b;
        }
        s_object *codes = coevec(data_part(value), S_MODE_INT, 0, 1, ev);
        if (codes->length != rows) s_error(ev, "No data for variable \"%s\"", name.c_str());
        // The contrast matrix may come from the caller, an attribute or a function, so it is
        // brought to double before its cells are read.
        s_object *cmd = coevec(data_part(cm), S_MODE_DOUBLE, 0, 1, ev);
        const long cr = get_dim(cm)->value.Long[0], cc = get_dim(cm)->value.Long[1];
        block b;
        b.columns = cc;
        b.x.resize(static_cast<size_t>(rows * cc));
        for (long r = 0; r < rows; r++) {
            const int32_t c = codes->value.Long[r];
            const bool na = c == static_cast<int32_t>(S_NA_WORD);
            if (!na && (c < 1 || c > nl))
                s_error(ev, "Factor \"%s\" has code %d outside 1 to %ld", name.c_str(), static_cast<int>(c), nl);
            // Row c of the contrast matrix becomes the design row. The matrix is column-major with
            // cr rows: for cr = 3, code 2 and j = 1 the index is 1 * 3 + 2 - 1 = 4, the second row
            // of the second column.
            for (long j = 0; j < cc; j++) b.x[j * rows + r] = na ? na_double_value : cmd->value.Double[j * cr + c - 1];
        }
        b.labels = column_labels(get_dimnames_el(cm, 1, ev), cc, name);
        // The matrix itself is recorded, replacing column labels left by an earlier indicator
        // coding. Later uses of the factor then find it here and do not call the contrast function
        // again.
        record_contrast(name, cm, true);
        return b;
    }

    // The predicted number of columns of an interaction: the product of its
    // variables' widths; component(v) is variable v's value.
    template <class Component>
    long interaction_width(const int32_t *col, long nvar, const std::vector<std::string> &names,
                           Component component, const std::string &label) {
        // The prediction follows the flag in a copy, so looking ahead leaves first_factor as the
        // real coding needs it.
        bool ff = first_factor;
        return product_of_widths(
            col, nvar, component,
            [&](s_object *value, int code, long v) { return width(value, code, names[v], ff); }, label,
            rows, ev);
    }

    // Counts the columns code would make, without making them. ff is the caller's running copy of
    // the first-factor flag and is updated here, so the variables must be passed in the order in
    // which they will be coded.
    long width(s_object *value, int code, const std::string &name, bool &ff) {
        value = prepare(value, name, ev);
        if (is_factor(value, ev)) {
            s_object *levels = levels_of(value, ev);
            const long nl = levels ? levels->length : 1;
            long k = nl;
            if ((ff || attribute(value, "contrasts", ev)) && code == 1) {
                // The look-ahead may already be past the first factor while first_factor is still
                // false, and contrasts_of would then return null. The flag is raised for this one
                // call and put back, so the real coding is not affected.
                const bool saved = first_factor;
                first_factor = true;
                s_object *cm = contrasts_of(value, true, nl, name);
                first_factor = saved;
                k = get_dim(cm)->value.Long[1];
                // A contrast matrix without columns counts as width 1, so it does not turn the
                // whole product into zero.
                if (k < 2) k = 1;
            }
            ff = true;
            return k;
        }
        const long k = matrix_columns(value);
        return k >= 0 ? k : 1;
    }
};

// Previous column i times piece column j into column j p + i.
void multiply_columns(block &b, const block &piece, long rows) {
    // The first piece of an interaction is taken over as it is, since there is nothing to multiply
    // yet.
    if (b.columns == 0) {
        b = piece;
        return;
    }
    const long p = b.columns, q = piece.columns;
    std::vector<double> out(static_cast<size_t>(rows * p * q));
    std::vector<std::string> labels;
    for (long j = 0; j < q; j++)
        for (long i = 0; i < p; i++) {
            // Columns of the earlier product vary fastest. With p = 2 and q = 3, previous column 1
            // and piece column 2 go to column 2 * 2 + 1 = 5, the last of six.
            const double *a = b.x.data() + i * rows, *c = piece.x.data() + j * rows;
            double *o = out.data() + (j * p + i) * rows;
            // A missing value on either side gives the one NA value the rest of the code uses, not
            // whatever NaN the multiplication happens to produce.
            for (long r = 0; r < rows; r++)
                o[r] = std::isnan(a[r]) || std::isnan(c[r]) ? na_double_value : a[r] * c[r];
            // Labels are joined without a separator, so a1 and b2 give a1b2, in the same order as
            // the columns.
            labels.push_back(b.labels[i] + piece.labels[j]);
        }
    b.x.swap(out);
    b.labels.swap(labels);
    b.columns = p * q;
}


// The whole matrix's size, counted from the terms' widths before any
// column is made: one that no vector can hold is refused at once, not
// after the terms have taken gigabytes.
void check_total(long rows, long columns, s_object *formula, evaluator_record *ev) {
    const long most = max_length(S_MODE_DOUBLE);
    // Comparing with a quotient avoids an overflow in rows times columns, and the test for zero
    // columns comes first to keep the division defined.
    if (columns <= 0 || rows <= most / columns) return;
    s_object *f = strip_formula_class(formula);
    const char *text = f ? deparse_call_text(f, 1, ev) : nullptr;
    s_error(ev,
            "the model matrix of %s would have %ld rows and %ld columns, more values than the %ld a matrix can "
            "hold",
            text && *text ? text : "the model", rows, columns, most);
}


}  // namespace

// Checks the terms object, then builds one block per term in model order, since interactions draw
// on the blocks of earlier terms. The blocks are joined into X and returned in a list of eight
// components with the formula, the codes and the column index. The sigma flag asks for sum-to-zero
// columns and takes effect only with an intercept.
extern "C" s_object *S_ModelMatrix(s_object *frame, s_object *sigma) {
    evaluator_record *ev = S_evaluator;
    if (!frame || frame == blt_in_NULL || frame == S_void || !has_old_class(frame, "model.frame", ev))
        s_error(ev, "Invalid model.frame");
    if (!sigma || (data_part(sigma)->mode != S_MODE_LGL && data_part(sigma)->mode != S_MODE_INT) ||
        data_part(sigma)->length < 1)
        s_error(ev, "Invalid sigma restriction flag");
    s_object *terms = attribute(frame, "terms", ev);
    if (!terms) s_error(ev, "Invalid model.frame: missing terms attribute");
    s_object *rn = attribute(frame, "row.names", ev);
    if (!rn || rn->length < 1) s_error(ev, "row.names() not defined");
    const long rows = rn->length;
    s_object *factors = attribute(terms, "factors", ev);
    if (!factors) s_error(ev, "Invalid terms object: no factors matrix");
    s_object *fdim = get_dim(factors);
    s_object *response_attr = attribute(terms, "response", ev);
    // Whatever nonzero integer the attribute holds, response becomes 1. It then serves as an
    // offset, which means the response is taken to be the first row of the factors matrix.
    const long response = response_attr && data_part(response_attr)->mode == S_MODE_INT &&
                                  data_part(response_attr)->length >= 1 && data_part(response_attr)->value.Long[0]
                              ? 1 : 0;
    if (!fdim || fdim == blt_in_NULL || fdim->mode != S_MODE_INT || fdim->length != 2)
        s_error(ev, "Invalid terms object: bad factors matrix");
    const long nv_all = fdim->value.Long[0], nterms = fdim->value.Long[1];
    s_object *vnames = get_dimnames_el(factors, 0, ev);
    s_object *codes_all = coevec(data_part(factors), S_MODE_INT, 0, 1, ev);
    // The test nv_all == response refuses a model whose only variable is the response. Together
    // with nterms <= 0 it means that an intercept-only model is an error here.
    if (nv_all <= 0 || nv_all == response || nterms <= 0 || !vnames || vnames->mode != S_MODE_CHAR ||
        vnames->length != nv_all || codes_all->length != nv_all * nterms)
        s_error(ev, "Invalid terms object: bad factors matrix");
    s_object *ord_attr = attribute(terms, "order", ev);
    if (!ord_attr || data_part(ord_attr)->length != nterms) s_error(ev, "Invalid terms object: no order vector");
    s_object *ord = coevec(data_part(ord_attr), S_MODE_INT, 0, 1, ev);
    s_object *lab_attr = attribute(terms, "term.labels", ev);
    if (!lab_attr || data_part(lab_attr)->mode != S_MODE_CHAR || data_part(lab_attr)->length != nterms)
        s_error(ev, "Invalid terms object: not term labels");
    s_object *labels = data_part(lab_attr);
    s_object *formula = attribute(terms, "formula", ev);
    s_object *fcall = strip_formula_class(formula);
    if (!formula || !fcall || fcall->mode != TOK_CALL) s_error(ev, "Invalid terms object: no formula");
    const int intercept = logical_value(attribute(terms, "intercept", ev), nullptr, ev);
    const bool restrict_sum = intercept && logical_value(sigma, nullptr, ev);

    // The response's row leaves the codes, its left side the formula.
    const long nvar = nv_all - response;
    std::vector<int32_t> codes(static_cast<size_t>(nvar * nterms));
    std::vector<std::string> names;
    for (long v = 0; v < nvar; v++) names.emplace_back(vnames->value.String[v + response]);
    for (long t = 0; t < nterms; t++)
        for (long v = 0; v < nvar; v++) codes[t * nvar + v] = codes_all->value.Long[t * nv_all + v + response];
    // The left side is removed from a copy, so the formula attached to the terms object stays
    // whole.
    s_object *formula_copy = copy_data(formula, nullptr, ev);
    s_object *fc = strip_formula_class(formula_copy);
    // A two-sided formula is a call of length 3: the operator, the left side and the right side.
    // Moving the right side forward and shortening the call turns y ~ x into ~ x.
    if (response && fc->length == 3) {
        fc->value.tree[1] = fc->value.tree[2];
        fc->length = 2;
    }

    // The frame's components by exact name.
    s_object *fdata = data_part(frame);
    auto component = [&](long v) -> s_object * {
        for (long k = 0; k < fdata->length; k++) {
            s_object *e = fdata->value.tree[k];
            if (e && e->name && names[v] == e->name) return e;
        }
        return nullptr;
    };

    // The vector has its final size from the start and does not grow below. The reference b and
    // the pointer use into it therefore stay valid while a term is built.
    std::vector<block> blocks = initial_blocks(nterms, rows, intercept);
    std::vector<int32_t> orders(ord->value.Long, ord->value.Long + nterms);
    for (long t = 0; t < nterms; t++) {
        const int32_t *col = codes.data() + t * nvar;
        const std::string label = labels->value.String[t] ? labels->value.String[t] : "";
        block &b = blocks[t + 1];
        if (orders[t] < 2) {
            const long v = first_present(col, nvar);
            if (v == nvar) continue;
            // Code 2 asks for all indicator columns and is exempt from the restriction. For code
            // 1, restrict_sum decides between sum-to-zero and indicator columns.
            b = code_variable(component(v), names[v], col[v] == 2 ? 0 : restrict_sum ? 2 : 1, rows, ev);
        } else {
            const long predicted = product_of_widths(
                col, nvar, component,
                [&](s_object *value, int code, long v) { return variable_width(value, code, names[v], ev); },
                label, rows, ev);
            // Storage for the widest possible result is set aside first, because column_products
            // gets a raw pointer and cannot enlarge the vector. b.columns stays 0 until the first
            // piece goes in.
            b.x.assign(static_cast<size_t>(rows * predicted), 0.0);
            std::vector<int32_t> remaining(col, col + nvar);
            // Every step clears at least one variable from remaining, through a reused term or a
            // single variable, so nvar steps are enough.
            for (long step = 0; step < nvar; step++) {
                if (first_present(remaining.data(), nvar) == nvar) break;
                const long n = reused_term(codes, t, nvar, remaining, orders);
                block piece;
                const block *use = &piece;
                int flags = 0;
                if (n > 0) {
                    // An earlier block is read in place through a pointer, which avoids copying it
                    // for each interaction.
                    use = &blocks[n];
                } else {
                    const long v = first_present(remaining.data(), nvar);
                    if (v == nvar) s_error(ev, "Internal error: nothing left in term %s", label.c_str());
                    s_object *value = component(v);
                    // The piece is made with one column per level even under the restriction; in
                    // that case the restriction reaches column_products through the flags value.
                    // flags stays 0 for non-factors and for variables not coded 1.
                    piece = code_variable(value, names[v], 0, rows, ev);
                    if (remaining[v] == 1 && is_factor(prepare(value, names[v], ev), ev))
                        flags = restrict_sum ? 6 : 5;
                    remaining[v] = 0;
                }
                // These checks must come before column_products writes, since the buffer holds
                // just the predicted columns. This one covers a product with columns already
                // there: 2 existing times 3 new against a prediction of 4 is an error. The next
                // covers the first piece, when b.columns is still 0.
                if (b.columns * (use->columns ? use->columns : 1) > predicted && b.columns)
                    s_error(ev, "Internal error: predicted %ld columns for %s, got %ld", predicted, label.c_str(),
                            b.columns * use->columns);
                if (use->columns > predicted)
                    s_error(ev, "Internal error: predicted %ld columns for %s, got %ld", predicted, label.c_str(),
                            use->columns);
                column_products(b.x.data(), use->x.data(), &b.columns, use->columns, rows, &b.labels, use->labels,
                                flags);
            }
            for (int32_t c : remaining)
                if (c > 0) s_error(ev, "Internal error: didn't complete term %s", label.c_str());
            // Drops the unused tail when fewer columns came out than were predicted.
            b.x.resize(static_cast<size_t>(rows * b.columns));
        }
        // A term with a single column is named by the term label, whatever label its coding gave
        // it.
        if (b.columns == 1) b.labels = {label};
    }

    joined_design j = join_blocks(blocks, intercept, labels, rows, ev);
    s_object *X = j.x, *indices = j.index;
    // The matrix gets column names only; the row names serve here for the row count.
    set_dimnames(X, two_names(nullptr, char_vector(j.labels, ev), ev));

    // The table holds the codes without the response's row, to match the variable names beside it.
    s_object *table = int_matrix(codes, nvar, nterms, ev);
    std::vector<std::string> term_labels;
    for (long t = 0; t < nterms; t++) term_labels.emplace_back(labels->value.String[t]);
    set_dimnames(table, two_names(char_vector(names, ev), char_vector(term_labels, ev), ev));
    s_object *order_copy = alcvec(S_MODE_INT, nterms, ev);
    std::memcpy(order_copy->value.Long, orders.data(), sizeof(int32_t) * nterms);
    s_object *icpt = alcvec(S_MODE_LGL, 1, ev);
    icpt->value.Long[0] = intercept ? 1 : 0;

    s_object *result = alcvec(S_MODE_LIST, 8, ev);
    // The parts and the names set below correspond by position, so an entry added to or moved in
    // one list needs the same change in the other.
    s_object *parts[8] = {X, formula_copy, order_copy, icpt, char_vector(names, ev),
                          char_vector(term_labels, ev), table, indices};
    for (int i = 0; i < 8; i++) result->value.tree[i] = parts[i];
    set_names(result, char_vector({"X", "formula", "order", "intercept", "variables", "termLabels",
                                   "termsTable", "termIndicies"}, ev));
    return result;
}

// Takes terms, frame, contrast functions, row names, intercept flag and contrasts list, in that
// order. The total width is estimated first and an impossible size refused; then each term is
// coded through design_call, which also collects the contrasts used. The matrix returned carries
// formula, order, term labels, assign and contrasts as attributes.
extern "C" s_object *do_model_matrix(s_object *, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 6)
        s_error(ev, "Only %ld arg's to .Internal; need 6", args ? static_cast<long>(args->length) : 0L);
    s_object *terms = arg_at(args, 0), *frame = arg_at(args, 1), *contrasts = arg_at(args, 5);
    const int intercept = logical_value(arg_at(args, 4), nullptr, ev);
    s_object *rn = coevec(data_part(arg_at(args, 3)), S_MODE_CHAR, 0, 1, ev);
    if (!rn || rn->length < 1) s_error(ev, "row.names() not defined");
    const long rows = rn->length;
    // The flag starts true when there is an intercept, so even the first factor is coded by
    // contrasts. Without one, the first factor can keep a column for each level.
    design_call d{ev, rows, data_part(arg_at(args, 2)), {}, intercept != 0};
    if (contrasts && contrasts != blt_in_NULL && contrasts->mode != S_MODE_NULL && contrasts->length > 0) {
        s_object *cl = data_part(contrasts);
        if (cl->mode != S_MODE_LIST)
            s_error(ev, "contrasts argument must be a list (found \"%s\")", token_name(cl->mode, ev));
        // Contrasts given by the caller go into the record before any coding, which puts them
        // ahead of the factor's attribute and the default functions. Elements without a name
        // cannot be matched to a variable and are skipped.
        for (long i = 0; i < cl->length; i++)
            if (cl->value.tree[i] && cl->value.tree[i]->name) d.record.emplace_back(cl->value.tree[i]->name, cl->value.tree[i]);
    }
    s_object *factors = attribute(terms, "factors", ev);
    s_object *fdim = factors ? get_dim(factors) : nullptr;
    s_object *vnames = factors ? get_dimnames_el(factors, 0, ev) : nullptr;
    if (!factors || !fdim || fdim == blt_in_NULL || fdim->length != 2 || data_part(factors)->length == 0 || !vnames ||
        vnames->length != fdim->value.Long[0])
        s_error(ev, "Invalid terms object: no factors matrix");
    const long nvar = fdim->value.Long[0], nterms = fdim->value.Long[1];
    s_object *codes_obj = coevec(data_part(factors), S_MODE_INT, 0, 1, ev);
    std::vector<int32_t> codes(codes_obj->value.Long, codes_obj->value.Long + nvar * nterms);
    s_object *ord_attr = attribute(terms, "order", ev), *lab_attr = attribute(terms, "term.labels", ev);
    if (!ord_attr || !lab_attr || data_part(ord_attr)->length < nterms || data_part(lab_attr)->length < nterms)
        s_error(ev, "Invalid terms object: \"order\" or \"term.labels\" shorter than the terms");
    s_object *ord = coevec(data_part(ord_attr), S_MODE_INT, 0, 1, ev);
    s_object *labels = coevec(data_part(lab_attr), S_MODE_CHAR, 0, 1, ev);
    std::vector<int32_t> orders(ord->value.Long, ord->value.Long + nterms);
    std::vector<std::string> names;
    for (long v = 0; v < nvar; v++) names.emplace_back(vnames->value.String[v] ? vnames->value.String[v] : "");
    s_object *fdata = data_part(frame);
    auto component = [&](long v) -> s_object * {
        if (!fdata || !is_recursive(fdata)) return nullptr;
        // When the frame lines up with the variables the component is found at its own position.
        // Otherwise, or if the name there differs, the search below goes by name.
        if (fdata->length == nvar && fdata->value.tree[v] && fdata->value.tree[v]->name &&
            names[v] == fdata->value.tree[v]->name)
            return fdata->value.tree[v];
        for (long k = 0; k < fdata->length; k++) {
            s_object *e = fdata->value.tree[k];
            if (e && e->name && names[v] == e->name) return e;
        }
        return nullptr;
    };

    {
        // The widths as the terms below will code them (a factor's contrasts
        // or levels, a matrix's columns), the first-factor flag followed
        // through the terms in the same order.
        long total = intercept ? 1 : 0;
        // This pass follows the flag in its own copy, so the real coding below still starts from
        // the initial state.
        bool ff = d.first_factor;
        for (long t = 0; t < nterms; t++) {
            const int32_t *col = codes.data() + t * nvar;
            long width = 1;
            bool any = false;
            // A main effect counts just its first present variable, as the coding below does; an
            // interaction multiplies all of them.
            for (long v = 0; v < nvar && (orders[t] >= 2 || !any); v++) {
                if (col[v] <= 0) continue;
                s_object *value = component(v);
                if (!value || value->length == 0) continue;  // refused below, by the term's own message
                width *= d.width(value, col[v], names[v], ff);
                any = true;
                // Stopping here keeps the product from overflowing with the next variable. The
                // oversized width still enters total, and check_total then refuses it: its
                // quotient is 0 and there is at least one row.
                if (width > max_length(S_MODE_DOUBLE)) break;
            }
            if (any) total += width;
            if (total > max_length(S_MODE_DOUBLE)) break;
        }
        check_total(rows, total, attribute(terms, "formula", ev), ev);
    }
    std::vector<block> blocks = initial_blocks(nterms, rows, intercept);
    long short_term = -1;  // without intercept: the first multi-column term, reused one column short
    for (long t = 0; t < nterms; t++) {
        block &b = blocks[t + 1];
        const int32_t *col = codes.data() + t * nvar;
        const std::string label = labels->value.String[t] ? labels->value.String[t] : "";
        if (orders[t] >= 2) {
            // The prediction is made when the term's turn comes, so it sees the first-factor flag
            // and the contrasts recorded by the terms before it.
            const long predicted = d.interaction_width(col, nvar, names, component, label);
            std::vector<int32_t> remaining(col, col + nvar);
            for (long step = 0; step < nvar; step++) {
                if (first_present(remaining.data(), nvar) == nvar) break;
                const long n = reused_term(codes, t, nvar, remaining, orders);
                block piece;
                if (n > 0) {
                    // The block is copied because it may lose a column and the stored one must
                    // stay complete for the final matrix.
                    piece = blocks[n];
                    // Take factors a of 3 levels and b of 2 without an intercept, all codes 1 and
                    // contrasts one column short of the levels. Term a holds 3 columns, but a:b is
                    // predicted at 2 * 1 = 2. Reusing a with its first 2 columns fits; all 3 would
                    // fail the check below. n counts from 1 and short_term from 0.
                    if (n - 1 == short_term && piece.columns > 1) {
                        piece.columns--;
                        // Storage is column-major, so cutting off the tail removes exactly the
                        // last column.
                        piece.x.resize(static_cast<size_t>(rows * piece.columns));
                        piece.labels.pop_back();
                    }
                } else {
                    const long v = first_present(remaining.data(), nvar);
                    if (v == nvar) s_error(ev, "Internal error: nothing left in term %s", label.c_str());
                    // Only a remaining code of 1 asks for contrasts; any other positive code gives
                    // a factor all its indicator columns.
                    piece = d.code(component(v), names[v], remaining[v] == 1);
                    remaining[v] = 0;
                }
                // An empty b counts as one column, so the first piece is checked by its own width.
                const long need = (b.columns ? b.columns : 1) * piece.columns;
                if (need > predicted)
                    s_error(ev, "Internal error: predicted %ld columns for %s, but need at least %ld", predicted,
                            label.c_str(), need);
                multiply_columns(b, piece, rows);
            }
            for (int32_t c : remaining)
                if (c > 0) s_error(ev, "Internal error: didn't complete term %s", label.c_str());
        } else if (const long v = first_present(col, nvar); v < nvar) {
            b = d.code(component(v), names[v], col[v] == 1);
        } else {
            continue;  // a main effect without a variable gives no columns
        }
        if (b.columns == 1) b.labels = {label};
        // Set after the term is coded and just once, so it points to the first term with more than
        // one column, whether that term is a factor or a matrix.
        if (!intercept && short_term < 0 && b.columns > 1) short_term = t;
    }

    joined_design j = join_blocks(blocks, intercept, labels, rows, ev);
    s_object *X = j.x, *assign = j.index;
    s_object *order_out = alcvec(S_MODE_INT, static_cast<long>(j.index_names.size()), ev);
    // The intercept, when present, takes order 0 in the first entry, which keeps this vector in
    // step with term.labels and assign.
    for (long t = intercept ? 0 : 1, slot = 0; t <= nterms; t++) order_out->value.Long[slot++] = t == 0 ? 0 : orders[t - 1];
    s_object *record = alcvec(S_MODE_LIST, static_cast<long>(d.record.size()), ev);
    std::vector<std::string> record_names;
    for (size_t i = 0; i < d.record.size(); i++) {
        // Entries that belong to an evaluation frame are copied, so the contrasts attribute does
        // not depend on that frame; the others are attached as they are.
        record->value.tree[i] = d.record[i].second->frame ? copy_data(d.record[i].second, nullptr, ev)
                                                          : d.record[i].second;
        record_names.push_back(d.record[i].first);
    }
    set_names(record, char_vector(record_names, ev));
    set_dimnames(X, two_names(rn, char_vector(j.labels, ev), ev));
    s_object *formula = attribute(terms, "formula", ev);
    // The formula is optional here: a terms object without one still gives a matrix, just without
    // this attribute.
    if (formula) set_attr(X, "formula", formula, ev);
    set_attr(X, "order", order_out, ev);
    set_attr(X, "term.labels", char_vector(j.index_names, ev), ev);
    set_attr(X, "assign", assign, ev);
    set_attr(X, "contrasts", record, ev);
    set_class(X, char_vector({"model.matrix", "matrix"}, ev), ev);
    return X;
}
