// Array and matrix subscripts and extraction: per-dimension records joined
// into linear positions by an odometer (first dimension fastest), matrices
// of indices, the gathering of selected elements with missing values beyond
// the end, and the names, dim, dimnames and levels of the result.
#include "builtins/subscripts/arraysub.h"
#include "builtins/builtins_state.h"

#include <cstring>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "builtins/structure/tsp.h"
#include "builtins/subscripts/subassign.h"
#include "builtins/subscripts/subindex.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage_types.h"

namespace {

// The one-element linear vector of all-single array subscripts, made once in
// the constant frame.  It serves one record at a time: a record built while
// another holds it gets a vector of its own.
s_object *take_shared_linear(evaluator_record *ev) {
    // A null result means the vector is in use; array_ix then allocates a vector of its own with
    // ix_code_vector. The pointer is kept in the builtin state from one call to the next.
    builtin_state &st = builtin_st();
    if (st.shared_linear_busy) return nullptr;
    if (!st.shared_linear) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *v = alcvec(S_MODE_INT, 1, ev);
        set_perm_ref(v, cons_frame, ev);
        st.shared_linear = v;
    }
    // The flag stays set until arraysub_release_linear gets this vector back, so two live records
    // cannot overwrite each other's single code.
    st.shared_linear_busy = true;
    return st.shared_linear;
}

// A null pointer, a NULL object and a missing argument count alike as absent, so what get_dim or
// get_levels returns can be passed here without a test of its own.
bool null_or_missing(const s_object *v) {
    return !v || v->mode == S_MODE_NULL || v->mode == S_MODE_MISSING;
}

// Non-empty: present and holding at least one element.
bool non_empty(const s_object *v) { return !null_or_missing(v) && v->length >= 1; }

bool array_class_of(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    return cl == s_matrix_class() || cl == s_array_class() || class_extends(cl, s_array_class(), ev);
}

bool is_character_class(s_object *v, evaluator_record *ev) {
    return v->mode == S_MODE_CHAR || class_extends(v->Class, s_character_class(), ev);
}

// The argument itself comes back when it is already of integer mode, so callers only read the
// result. They need integer mode because they index value.Long directly.
s_object *integer_dims(s_object *dim, evaluator_record *ev) {
    return dim->mode == S_MODE_INT ? dim : coevec(dim, S_MODE_INT, 0, 1, ev);
}

}  // namespace

// The test is by identity: a record that got a vector of its own leaves the flag alone.
void arraysub_release_linear(s_object *codes) {
    if (codes == builtin_st().shared_linear) builtin_st().shared_linear_busy = false;
}

// Just the state is reset, no storage is freed here. The next take_shared_linear then makes a new
// vector.
void arraysub_stateCleanup() {
    builtin_st().shared_linear = nullptr;
    builtin_st().shared_linear_busy = false;
}

// ---- array subscripts ----------------------------------------------------------------

namespace {

// Odometer state of one dimension: where its codes are read and the
// position (-1: NA) with the count left in the current run.
struct dim_cursor {
    // Codes are 1-based positions, ix_na_code for NA, or a pair of words -count, first for a run.
    // The position kept here is 0-based, and cursor already points past the code that was loaded.
    const int32_t *codes;
    long ncodes;
    long cursor;
    long position;
    long left;
};

// Loads the code at the cursor and steps over it. With codes {-3, 5} the cursor ends at 2 with
// position 4 and left 3, which stands for elements 5, 6 and 7.
void load_code(dim_cursor &c) {
    int32_t v = c.codes[c.cursor];
    // NA is tested first, because the branches below would read the word as a position or a run
    // count.
    if (v == ix_na_code) {
        c.position = -1;
        c.left = 1;
        c.cursor += 1;
    } else if (v >= 1) {
        c.position = v - 1;
        c.left = 1;
        c.cursor += 1;
    } else {
        // A run takes two words, so the cursor moves by two. The bound on the second word keeps a
        // cut-off pair from reading past the codes.
        c.left = -static_cast<long>(v);
        c.position = c.cursor + 1 < c.ncodes ? c.codes[c.cursor + 1] - 1 : 0;
        c.cursor += 2;
    }
}

// A matrix subscript m[i, j]: the row codes moved to each selected column
// in turn are the linear codes, one pass over the row codes per column and
// with the row record's runs kept, instead of the odometer's walk of every
// position.  A column at NA gives NA for each row.  False (nothing done)
// when either record holds no integer codes.
bool matrix_codes(ix *r, long nrow, evaluator_record *ev) {
    // Both code vectors are checked before the record is touched, so after a false result array_ix
    // can go on with the odometer on the same record.
    const s_object *rows = r->d[0]->i, *cols = r->d[1]->i;
    if (!rows || rows->mode != S_MODE_INT || !cols || cols->mode != S_MODE_INT) return false;
    const int32_t *in = rows->value.Long, *col = cols->value.Long;
    const long nr = rows->length, ncw = cols->length, row_len = r->d[0]->len;
    // Visits every selected column, in order: its position (1-based) or 0 at NA.
    auto each_column = [&](auto &&visit) {
        // A run of columns is opened up into single visits: codes {-3, 2} visit columns 2, 3 and
        // 4. The walk is done twice, once to size the output and once to fill it, so both passes
        // see the same columns.
        for (long j = 0; j < ncw; j++) {
            int32_t v = col[j];
            if (v == ix_na_code) {
                visit(0L);
            } else if (v >= 1) {
                visit(static_cast<long>(v));
            } else if (j + 1 < ncw) {
                long first = col[++j];
                for (long k = 0; k < -static_cast<long>(v); k++) visit(first + k);
            }
        }
    };
    // Counts code words, not elements. A real column repeats the nr row words, while an NA column
    // needs one NA word per selected row. Row codes {-3, 2} with columns 1 and NA take 2 + 3 = 5
    // words for 6 elements.
    long words = 0;
    each_column([&](long c) { words += c > 0 ? nr : row_len; });
    s_object *codes = ix_code_vector(words > 0 ? words : 1, ev);
    r->i = codes;
    r->allocd = 1;
    int32_t *out = codes->value.Long;
    long largest = 0, written = 0, ncols = 0;
    each_column([&](long c) {
        ncols++;
        if (c == 0) {
            for (long k = 0; k < row_len; k++) out[written++] = ix_na_code;
            return;
        }
        // Columns lie one after another, nrow elements each. With nrow 4, column 3 starts after 8
        // elements, so row 2 becomes position 10.
        long offset = (c - 1) * nrow;
        for (long j = 0; j < nr; j++) {
            int32_t v = in[j];
            if (v == ix_na_code) {
                out[written++] = v;
            } else if (v >= 1) {
                long p = v + offset;
                if (p > largest) largest = p;
                out[written++] = static_cast<int32_t>(p);
            } else if (j + 1 < nr) {
                // Only the start of a run moves with the column; its count word is copied
                // unchanged. For rows {-3, 2} at offset 8, first is 10 and last is 10 + 3 - 1 =
                // 12. An empty run is dropped after its second word has been consumed.
                long first = in[++j] + offset, last = first - v - 1;
                if (v == 0) continue;
                if (last > largest) largest = last;
                out[written++] = v;
                out[written++] = static_cast<int32_t>(first);
            }
        }
    });
    // The vector's length is in code words, the record's len in selected elements. They differ as
    // soon as a run is present, and subset_values allocates its result by len.
    codes->length = static_cast<int32_t>(written);
    r->len = static_cast<int32_t>(row_len * ncols);
    // The maximum stays 0 when every selected element is NA.
    r->max = static_cast<int32_t>(largest);
    return true;
}

}  // namespace

// Builds one record per dimension, then joins them by the cheapest way that fits: a single
// position, the matrix shortcut, or the odometer. The caller must pass as many subscripts as dim
// has elements, since the extents are read by subscript number.
ix *array_ix(s_object **subscripts, long n, s_object *dim, s_object *dimnames, int exact,
             evaluator_record *ev) {
    // The holder keeps the unfinished record until release() hands it to the caller.
    ix_holder r(new_ix(ev));
    s_object *dims = integer_dims(dim, ev);
    r->d = static_cast<ix **>(S_ok_calloc(static_cast<size_t>(n), sizeof(ix *), ev));
    r->nd = static_cast<int32_t>(n);
    // Dimnames count only as a list with one component per dimension. Otherwise they are ignored,
    // and a character subscript then raises the error for missing dimnames.
    bool use_dimnames = !null_or_missing(dimnames) && mode_is_recursive(dimnames->mode) &&
                        dimnames->length == dims->length;
    int32_t missing_dim = -1;
    for (long k = 0; k < n; k++) {
        s_object *s = subscripts[k];
        long extent = dims->value.Long[k];
        s_object *component = use_dimnames ? dimnames->value.tree[k] : nullptr;
        // A NULL component becomes a null pointer, so the code below has one form of "no names
        // here" to test.
        if (component && component->mode == S_MODE_NULL) component = nullptr;
        if (is_absent(s)) {
            s = S_void;
        } else if (is_character_class(s, ev)) {
            // Character data of another class is converted to the plain character class first; if
            // as_class gives nothing, coevec does the conversion by mode.
            if (s->Class != s_character_class()) {
                s_object *chars = as_class(s, s_character_class(), 0, ev);
                s = chars ? chars : coevec(s, S_MODE_CHAR, 0, 1, ev);
            }
            if (!use_dimnames) s_error(ev, "No dimnames attribute for array subset");
            if (!non_empty(component)) s_error(ev, "No dimnames for dimension %ld", k + 1);
        } else {
            s = coevec(s, S_MODE_ANY, 0, 0, ev);
        }
        ix *dk = vector_ix(s, extent, component, exact, nullptr, ev);
        r->d[k] = dk;
        if (s->mode == S_MODE_MISSING) missing_dim = missing_dim < 0 ? static_cast<int32_t>(k) : -1;
        // Bounds are checked per dimension, because the joined position alone could still be
        // valid: in a 3 by 4 matrix, row 5 of column 1 would land on row 2 of column 2. An empty
        // subscript selects nothing and passes.
        if (dk->len > 0 && dk->max > extent)
            s_error(ev, "Array subscript (%d) out of bounds, should be at most %d",
                    static_cast<int>(dk->max), static_cast<int>(extent));
        // A record without names takes the component of its dimension, or the NULL object when
        // there is none.
        if (ix_names_empty(dk)) dk->names = component ? component : blt_in_NULL;
    }
    r->missing_dim = missing_dim;

    bool all_single = builtin_st().int_index_shortcut != 0;
    long total = 1;
    for (long k = 0; k < n; k++) {
        if (!r->d[k]->single) all_single = false;
        // The number of elements is stored in 32 bits, so 50000 by 50000 selected elements are
        // refused. After an overflow total holds a wrapped product, which is why the message falls
        // back to the limit when total is not above it.
        if (__builtin_mul_overflow(total, static_cast<long>(r->d[k]->len), &total) ||
            total > 2147483647L)
            s_error(ev, "Trying to allocate a vector with too many elements (%ld)",
                    total > 2147483647L ? total : 2147483647L);
    }

    // One element in every dimension needs no odometer. Folding from the last dimension down,
    // extents 3 and 4 with subscripts 2 and 3 give 2, then 2 * 3 + 1 = 7, stored as the 1-based
    // position 8.
    if (all_single) {
        long linear = 0;
        for (long k = n - 1; k >= 0; k--)
            linear = linear * dims->value.Long[k] + (r->d[k]->i->value.Long[0] - 1);
        s_object *v = take_shared_linear(ev);
        if (v) {
            // The record marks the vector as borrowed instead of setting allocd, which stands for
            // a vector allocated for this record.
            r->shares_linear = 1;
        } else {
            v = ix_code_vector(1, ev);
            r->allocd = 1;
        }
        v->value.Long[0] = static_cast<int32_t>(linear + 1);
        r->i = v;
        r->len = 1;
        r->max = static_cast<int32_t>(linear + 1);
        r->single = 1;
        return r.release();
    }

    // A false result from matrix_codes leaves the record as it was, and the general way below
    // takes over. Empty selections are not sent there.
    if (builtin_st().arr_index_shortcut && n == 2 && total > 0)
        if (matrix_codes(r.get(), dims->value.Long[0], ev)) return r.release();

    s_object *codes = ix_code_vector(total, ev);
    r->i = codes;
    r->allocd = 1;
    ix_code_writer w(codes->value.Long);
    if (total > 0) {
        // Up to five dimensions keep their cursors on the stack. More dimensions, or the shortcut
        // switched off, use S_alloc.
        constexpr long fixed_dims = 5;
        dim_cursor fixed[fixed_dims];
        dim_cursor *c = builtin_st().arr_index_shortcut && n <= fixed_dims
                            ? fixed
                            : static_cast<dim_cursor *>(S_alloc(n, sizeof(dim_cursor), ev));
        // A positive total means that every dimension selects at least one element, so there is a
        // first code to load for each.
        for (long k = 0; k < n; k++) {
            c[k].codes = r->d[k]->i->value.Long;
            c[k].ncodes = r->d[k]->i->length;
            c[k].cursor = 0;
            load_code(c[k]);
        }
        const int32_t *extent = dims->value.Long;
        for (long combination = 0; combination < total; combination++) {
            long linear = 0;
            bool na = false;
            // The fold runs from the last dimension to the first, as in the single-element case.
            // An NA in one dimension makes the whole combination NA, and the sum that took in its
            // -1 is thrown away.
            for (long k = n - 1; k >= 0; k--) {
                if (c[k].position < 0) na = true;
                linear = linear * extent[k] + c[k].position;
            }
            if (na) w.na();
            else w.position(linear + 1);
            if (w.written > total) s_error(ev, "Array subscripting failed");
            // Advances the odometer: the first dimension that can still move does so and ends the
            // loop, while exhausted ones before it start again. Rows 1 to 2 with columns 1 and 3
            // give (1,1), (2,1), (1,3), (2,3). Running through all dimensions is legal only after
            // the last combination.
            for (long k = 0;; k++) {
                if (k == n) {
                    if (combination != total - 1) s_error(ev, "Problem with subset");
                    break;
                }
                dim_cursor &ck = c[k];
                // Within a run the position just goes up by one. An NA has left 1, so its -1 is
                // not counted up into a real position.
                if (--ck.left > 0) {
                    ck.position++;
                    break;
                }
                if (ck.cursor < ck.ncodes) {
                    load_code(ck);
                    break;
                }
                // Back to the first code of this dimension; the loop then carries into the next
                // one.
                ck.cursor = 0;
                load_code(ck);
            }
        }
    }
    // The flush must come before written and largest are read, so that they take in what the
    // writer still holds.
    w.flush();
    codes->length = static_cast<int32_t>(w.written);
    r->len = static_cast<int32_t>(total);
    r->max = static_cast<int32_t>(w.largest);
    return r.release();
}

// Returns no_ix when m cannot be a matrix of indices for these dimensions, so the caller can treat
// it as another kind of subscript. Errors are kept for matrices of the right shape with bad
// entries.
ix *matrix_ix(long length, s_object *dim, s_object *m, evaluator_record *ev) {
    if (null_or_missing(dim)) return no_ix;
    s_object *mdim = get_dim(m);
    if (null_or_missing(mdim) || mdim->length != 2) return no_ix;
    s_object *dims = integer_dims(dim, ev);
    mdim = integer_dims(mdim, ev);
    long nrow = mdim->value.Long[0], ncol = mdim->value.Long[1];
    if (ncol != dims->length || nrow < 0) return no_ix;
    s_object *data = coevec(m, S_MODE_ANY, 0, 0, ev);
    if (is_absent(data)) return no_ix;
    // Floating-point indices are converted to integers; any other mode than integer is then
    // declined, logical and character data included.
    if (data->mode == S_MODE_REAL || data->mode == S_MODE_DOUBLE)
        data = coevec(data, S_MODE_INT, 0, 1, ev);
    if (data->mode != S_MODE_INT) return no_ix;
    // The loop below reads entry[row + j * nrow], so the data must fill the shape its dim claims.
    if (static_cast<long>(data->length) < nrow * ncol) return no_ix;

    s_object *positions = ix_code_vector(nrow, ev);
    const int32_t *entry = data->value.Long;
    const int32_t *extent = dims->value.Long;
    long written = 0;
    // Each row gives one position, one NA or nothing. For extents 3 and 4, the row (2, 3) is
    // folded from the right: 2, then 1 + 3 * 2 = 7, stored as position 8.
    for (long row = 0; row < nrow; row++) {
        long linear = 0;
        enum { SELECT, NOTHING, NA } decision = SELECT;
        for (long j = ncol - 1; j >= 0; j--) {
            int32_t v = entry[row + j * nrow];
            // After an NA the row is searched only for a zero, because a zero drops the row
            // wherever it stands: (0, NA) and (NA, 0) both select nothing.
            if (decision == NA) {
                if (v == 0) {
                    decision = NOTHING;
                    break;
                }
                continue;
            }
            if (v == ix_na_code) {
                decision = NA;
                continue;
            }
            if (v < 0) s_error(ev, "Negative entry in a subscript matrix");
            if (v == 0) {
                decision = NOTHING;
                break;
            }
            // Each entry is checked against its own dimension: an entry past
            // it would otherwise land on an element of another row or column.
            if (v > extent[j])
                s_error(ev, "Array subscript (%ld) out of bounds, should be at most %ld",
                        static_cast<long>(v), static_cast<long>(extent[j]));
            linear = (v - 1) + extent[j] * linear;
        }
        if (decision == SELECT) {
            // The sum is kept in a long, so a position too large for a 32-bit code is caught
            // before the cast.
            if (linear + 1 > 2147483647L)
                s_error(ev, "Array subscript (%ld) out of bounds, should be at most %ld", linear + 1,
                        length);
            positions->value.Long[written++] = static_cast<int32_t>(linear + 1);
        } else if (decision == NA) {
            positions->value.Long[written++] = ix_na_code;
        }
    }
    // Dropped rows leave the vector shorter than nrow.
    positions->length = static_cast<int32_t>(written);
    // numeric_ix may keep the vector as the record's codes or build others. The pointer comparison
    // tells which: the record either takes ownership or the vector is freed here.
    ix *r = numeric_ix(positions, length, ev);
    if (r->i == positions) r->allocd = 1;
    else try_to_free(positions, 0, ev->alloc_frame, ev);
    return r;
}

// ---- gathering elements --------------------------------------------------------------------

namespace {

// Recognises codes that are exactly one run: {-5, 3} gives count 5 and first 3. Two words with a
// positive or NA first word are two separate elements. Either output pointer may be null.
int single_run(s_object *codes, long *count, long *first) {
    if (!codes || codes->mode != S_MODE_INT || codes->length != 2) return 0;
    int32_t k = codes->value.Long[0];
    if (k > 0 || k == ix_na_code) return 0;
    if (count) *count = -static_cast<long>(k);
    if (first) *first = codes->value.Long[1];
    return 1;
}


// A mapped view of elements first .. first+count-1 of a mapped vector, or null.
s_object *map_subset(s_object *data, long count, long first, evaluator_record *ev) {
    // A view cannot hold missing values, so the run must lie fully inside the data: of 100
    // elements, 10 from 91 fit and 11 do not. A null result makes subset_values copy the elements
    // instead.
    if (!data->map || count < s_scrap(ev) || first < 1 || first - 1 + count > data->length)
        return nullptr;
    int size;
    switch (data->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE:
    case S_MODE_COMPLEX:
        size = mode_size(data->mode);
        break;
    default:
        s_error(ev, "Don't know how to map objects of mode \"%s\"", token_name(data->mode, ev));
    }
    void *values = nullptr;
    // The start is a byte address: for doubles of 8 bytes, first 3 is 16 bytes in.
    char *start = static_cast<char *>(data->value.Ptr) + (first - 1) * static_cast<long>(size);
    s_mmap *m = copy_mmap(data->map, start, &values, count, size, ev);
    if (!m) return nullptr;
    // The header is made only once the mapping exists, so a failed mapping leaves nothing behind
    // here. Its length and nalloc both equal the run's count.
    s_object *view = New_vector(ev);
    view->mode = data->mode;
    view->Class = data->Class;
    view->length = view->nalloc = static_cast<int32_t>(count);
    view->map = m;
    view->value.Ptr = values;
    return view;
}


// Copies the selected elements of src (n of them) into dst, writing
// missing(dst) for NA codes and positions past the end; at single
// positions fix(dst) normalises NA and NaN.
template <typename T, typename Missing, typename Fix>
void gather(const T *src, long n, T *dst, const ix *record, Missing missing, Fix fix) {
    // dst needs room for record->len elements. Two counters run side by side: j over code words
    // and k over elements written, which part ways at runs.
    const s_object *codes = record->i;
    if (!codes || codes->mode != S_MODE_INT || !codes->value.Long) return;
    const int32_t *c = codes->value.Long;
    long nc = codes->length;
    // A plain position inside the data is the common code: one unsigned
    // compare.  The NA word stays outside the limit.
    const uint32_t limit = static_cast<uint32_t>(n < ix_na_code - 1 ? n : ix_na_code - 1);
    // Scattered positions are bound by memory latency: the element a few
    // codes ahead is asked for early (an address only, never read here).
    constexpr long ahead = 16;
    const uintptr_t base = reinterpret_cast<uintptr_t>(src);
    long k = 0;
    for (long j = 0; j < nc; j++) {
        if (j + ahead < nc) {
            // The word ahead may be half of a run. A count such as -3 wraps to a huge number and
            // fails the limit, and a run's start merely prefetches its first element.
            uint32_t later = static_cast<uint32_t>(c[j + ahead]) - 1u;
            if (later < limit) __builtin_prefetch(reinterpret_cast<const void *>(base + later * sizeof(T)));
        }
        int32_t v = c[j];
        // Subtracting 1 as unsigned turns position 1 into 0 and turns zero or a negative word into
        // a value near 4294967295, so one comparison rejects run counts and positions past the end
        // together.
        uint32_t offset = static_cast<uint32_t>(v) - 1u;
        if (offset < limit) {
            dst[k] = src[offset];
            fix(dst + k);
            k++;
        } else if (v == ix_na_code || v >= 1) {
            // Catches a position inside the data that the clipped limit turned away; the rest are
            // NA or past the end.
            if (v != ix_na_code && v <= n) {
                dst[k] = src[v - 1];
                fix(dst + k);
            } else {
                missing(dst + k);
            }
            k++;
        } else if (j + 1 < nc) {
            // Splits a run into the part inside the data and the part beyond it. With n 10, start
            // 8 and count 5, three elements are copied and two are written as missing. A start
            // past the end makes the whole run missing.
            long count = -static_cast<long>(v), s = c[++j];
            long inside = s >= 1 && s <= n ? (count < n - s + 1 ? count : n - s + 1) : 0;
            if (inside > 8) {
                std::memcpy(dst + k, src + (s - 1), static_cast<size_t>(inside) * sizeof(T));
                k += inside;
            } else {
                for (long m = 0; m < inside; m++) dst[k++] = src[s - 1 + m];
            }
            for (long m = inside; m < count; m++) missing(dst + k++);
        }
    }
}

// The fix of modes whose elements are copied as they are.
struct no_fix {
    template <typename T>
    void operator()(T *) const {}
};

}  // namespace

// With nothing to select by, data itself comes back and not a copy, so a caller must not assume
// that it owns the result.
s_object *subset_values(s_object *data, ix *record, evaluator_record *ev) {
    if (is_absent(data) || data->mode == S_MODE_NULL || !record || record == no_ix) return data;
    long n = data->length;
    long count = 0, first = 0;
    // A single run of a mapped vector is tried as a view first; if that is declined, the ordinary
    // copy follows.
    if (data->map && single_run(record->i, &count, &first))
        if (s_object *view = map_subset(data, count, first, ev)) return view;

    long mode = data->mode;
    long len = record->len;
    // Raw bytes have no missing value, so the codes are walked for NA and for positions past the
    // end before the result is allocated.
    if (mode == S_MODE_RAW) {
        bool meaningless = false;
        walk_ix_codes(
            record, [&](long p) { meaningless |= p > n; }, [&]() { meaningless = true; },
            [&](long c, long s) { meaningless |= s + c - 1 > n; });
        if (meaningless) s_error(ev, "NA's meaningless in raw data");
    }
    bool pointers = mode == S_MODE_CHAR || mode_is_recursive(mode);
    s_object *result = pointers ? alcvec(mode, len, ev) : alcvec_u(mode, len, ev);
    switch (mode) {
    // Logical and integer data share one element type, and the NA word of the codes is also the NA
    // written into the elements.
    case S_MODE_LGL:
    case S_MODE_INT:
        gather(data->value.Long, n, result->value.Long, record,
               [](int32_t *p) { *p = ix_na_code; }, no_fix{});
        break;
    case S_MODE_REAL:
        // Missing elements are written as NA through set_na3. An element that is already NA or NaN
        // is written again with its own code, so the two stay distinct.
        gather(
            data->value.Float, n, result->value.Float, record,
            [ev](float *p) { set_na3(p, S_MODE_REAL, NA_CODE_NA, ev); },
            [ev](float *p) {
                if (int code = kernel_na_code_single(p)) set_na3(p, S_MODE_REAL, code, ev);
            });
        break;
    case S_MODE_DOUBLE:
        gather(
            data->value.Double, n, result->value.Double, record,
            [ev](double *p) { set_na3(p, S_MODE_DOUBLE, NA_CODE_NA, ev); },
            [ev](double *p) {
                if (int code = kernel_na_code_double(p)) set_na3(p, S_MODE_DOUBLE, code, ev);
            });
        break;
    case S_MODE_COMPLEX:
        gather(
            data->value.Complex, n, result->value.Complex, record,
            [ev](s_complex *p) { set_na3(p, S_MODE_COMPLEX, NA_CODE_NA, ev); },
            [ev](s_complex *p) {
                if (int code = test_na(p, S_MODE_COMPLEX, ev)) set_na3(p, S_MODE_COMPLEX, code, ev);
            });
        break;
    case S_MODE_RAW:
        gather(data->value.Raw, n, result->value.Raw, record, [](unsigned char *p) { *p = 0; },
               no_fix{});
        break;
    case S_MODE_CHAR: {
        char *empty = Empty_name->value.Char;
        gather(data->value.String, n, result->value.String, record,
               [empty](char **p) { *p = empty; }, no_fix{});
        // gather copies only the pointers, so up to here the result shares its characters with the
        // source.
        if (S_is_env_removable_char() && len > 0) S_copy_strings(result, result, ev);
        break;
    }
    default:
        if (mode_is_recursive(mode)) {
            // Elements are shared; every missing one is a NULL of its own.
            gather(data->value.tree, n, result->value.tree, record,
                   [ev](s_object **p) { *p = alcvec(S_MODE_NULL, 0, ev); }, no_fix{});
        }
        break;
    }
    return result;
}

// ---- extraction --------------------------------------------------------------------------------

namespace {

// The data part of x as make_ix takes it.
s_object *data_part(s_object *x, evaluator_record *ev) {
    // Data that is not a structure is its own data part. A structure of a virtual class is asked
    // for its data slot, others hold the data as their first component, and a structure without
    // components gives NULL.
    if (x->mode != S_MODE_STRUCTURE) return x;
    class_record *cl = x->Class;
    complete_class(cl, ev);
    if (cl && cl->is_virtual) return x_data_slot(x, nullptr, ev);
    return x->length >= 1 ? x->value.tree[0] : blt_in_NULL;
}

// A dimnames component subset by the dimension's record, keeping its name.
s_object *subset_component(s_object *component, ix *d, evaluator_record *ev) {
    if (null_or_missing(component)) return blt_in_NULL;
    s_object *c = component;
    // A structured component is reduced to its plain data. The name and frame are set on a
    // duplicate header, so the object coevec returned keeps its own.
    if (c->mode == S_MODE_STRUCTURE) {
        s_object *plain = coevec(c, S_MODE_ANY, 0, 0, ev);
        c = duplicate_header(plain, ev);
        c->frame = nullptr;
        c->name = component->name;
    }
    // An empty component is returned without subsetting, which would fill it with missing names.
    if (c->length < 1) return c;
    s_object *sub = subset_values(c, d, ev);
    sub->name = component->name;
    return sub;
}

s_object *int_vector(const long *values, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, n, ev);
    for (long k = 0; k < n; k++) v->value.Long[k] = static_cast<int32_t>(values[k]);
    return v;
}

}  // namespace

// The elements are gathered first, then names and dimensions are worked out from the record, and
// at the end they are attached with the levels. Without a usable record x comes back unchanged.
s_object *extract_subset(s_object *x, ix *record, int drop, int string_object, s_object *dim_given,
                         evaluator_record *ev) {
    if (!record || record == no_ix) return x;
    class_record *cl = x->Class;
    bool array_context =
        (x->mode >= S_MODE_LIST && array_class_of(x, ev)) ||
        ((cl == s_structure_class() || class_extends(cl, s_structure_class(), ev)) &&
         !null_or_missing(dim_given));
    s_object *dim = nullptr, *dimnames = nullptr;
    if (array_context) {
        dim = get_dim(x);
        dimnames = get_dimnames(x);
        if (null_or_missing(dim)) dim = nullptr;
        if (null_or_missing(dimnames) || !mode_is_recursive(dimnames->mode)) dimnames = nullptr;
        // A one-dimensional array that is dropped becomes a plain vector. Putting its dimnames
        // into the record lets the names step below treat them as ordinary names; note that this
        // changes the caller's record.
        if (drop && dim && dim->length == 1 && dimnames && dimnames->length >= 1 &&
            !null_or_missing(dimnames->value.tree[0]))
            record->names = dimnames->value.tree[0];
    }
    s_object *levels = string_object ? nullptr : get_levels(x);
    if (null_or_missing(levels)) levels = nullptr;

    s_object *result;
    if (string_object) {
        result = string_subset(x, record, string_offsets(x, ev), S_void, ev);
    } else {
        s_object *data = coevec(data_part(x, ev), S_MODE_ANY, 0, 0, ev);
        result = subset_values(data, record, ev);
    }
    bool array_record = record->nd > 0 && record->d;
    // An empty result needs no attributes, except with array subscripts and drop off, where the
    // shape is kept, such as 0 by 3.
    if (is_absent(result) || (result->length == 0 && !(array_record && !drop))) return result;

    s_object *names = nullptr;
    if (!ix_names_empty(record) && x->mode == S_MODE_STRUCTURE) {
        // Names long enough are only read: no padded copy is needed.
        s_object *given = record->names;
        bool enough = given->mode == S_MODE_CHAR && given->length >= record->max;
        names = subset_values(enough ? given : ix_names(record, ev), record, ev);
    }

    s_object *new_dim = nullptr, *new_dimnames = nullptr;
    // Only a record with one sub-record per dimension can describe the shape of the result. Others
    // go on with names alone.
    if (array_context && array_record && dim && dim->length >= 1 && record->nd == dim->length) {
        long n = record->nd;
        long *counts = static_cast<long *>(S_alloc(n, sizeof(long), ev));
        bool some_small = false;
        for (long k = 0; k < n; k++) {
            counts[k] = record->d[k]->len;
            // Under drop an empty result has already returned, so a small count there means an
            // extent of 1.
            if (counts[k] < 2) some_small = true;
        }
        s_object **components = nullptr;
        if (dimnames) {
            if (dimnames->length != n)
                s_error(ev, "invalid array structure: %ld dimensions, but %ld dimnames", n,
                        static_cast<long>(dimnames->length));
            components = static_cast<s_object **>(S_alloc(n, sizeof(s_object *), ev));
            for (long k = 0; k < n; k++)
                components[k] = subset_component(dimnames->value.tree[k], record->d[k], ev);
        }
        auto make_dimnames = [&](const long *which, long m) {
            s_object *list = alcvec(S_MODE_LIST, m, ev);
            for (long j = 0; j < m; j++) list->value.tree[j] = components[which[j]];
            return list;
        };
        // Dimensions with one element are removed. Counts 1, 3, 4 leave dim 3, 4 with the matching
        // dimnames; counts 1, 5 leave a plain vector named by the second dimension; counts 1, 1
        // leave one element, whose name is chosen below.
        if (drop && some_small) {
            long *kept = static_cast<long *>(S_alloc(n, sizeof(long), ev));
            long *kept_counts = static_cast<long *>(S_alloc(n, sizeof(long), ev));
            long m = 0;
            for (long k = 0; k < n; k++)
                if (counts[k] >= 2) {
                    kept_counts[m] = counts[k];
                    kept[m++] = k;
                }
            if (m >= 2) {
                new_dim = int_vector(kept_counts, m, ev);
                if (components) new_dimnames = make_dimnames(kept, m);
            } else if (m == 1) {
                if (components && non_empty(components[kept[0]])) names = components[kept[0]];
            } else if (components) {
                // For a single element the names come from the one dimension that has some. If
                // several do, the dimension recorded in missing_dim decides; otherwise the names
                // found earlier stay.
                long non_empty_count = 0, only = -1;
                for (long k = 0; k < n; k++)
                    if (non_empty(components[k])) {
                        non_empty_count++;
                        only = k;
                    }
                long missing = record->missing_dim;
                if (non_empty_count == 1)
                    names = components[only];
                else if (missing >= 0 && missing < n && non_empty(components[missing]))
                    names = components[missing];
            }
        } else {
            // With drop off, or no extent below 2, the dimensions are kept as they are, ones and
            // zeros included.
            new_dim = int_vector(counts, n, ev);
            if (components) {
                long *all = static_cast<long *>(S_alloc(n, sizeof(long), ev));
                for (long k = 0; k < n; k++) all[k] = k;
                new_dimnames = make_dimnames(all, n);
            }
        }
    }

    if (new_dim) {
        // An array carries its names in its dimnames.
        set_dim(result, new_dim);
        if (new_dimnames) set_dimnames(result, new_dimnames);
    } else if (names) {
        // The names may be shared with a dimnames component, so the name and frame are cleared on
        // a duplicate header.
        s_object *plain = duplicate_header(names, ev);
        plain->name = Empty_name->value.Char;
        plain->frame = nullptr;
        set_names(result, plain);
    }
    // The levels are attached whole, not subset by the record.
    if (levels) set_levels(result, levels, ev);
    return result;
}
