// Subscript index records and vector subscripts: make_ix, the builders for
// logical, numeric (positive, zero, negative, NA), character (names matched
// exactly, or by unique abbreviation when only reading) and empty
// subscripts, and the release and dump of records.
#include "builtins/subscripts/subindex.h"
#include "builtins/builtins_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builtins/subscripts/arraysub.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage_types.h"

// Turns subscripts into records whose codes say which positions of an object are selected. make_ix
// finds the data, names and dim of the object, then sends a lone subscript to matrix_ix or
// vector_ix and several to array_ix; vector_ix picks a builder by the subscript's mode. The
// builders run their positions through ix_code_writer, at times into the subscript's own storage,
// and allocd tells release_ix whether the codes belong to the record. An ix_holder owns each
// unfinished record, so an error midway still frees it, until release hands it to the caller.
// no_ix is the address of the object below and is recognised by pointer.
ix no_ix_record{};

// ---- records ---------------------------------------------------------------------

s_object *ix_code_vector(long n, evaluator_record *ev) { return alcvec_u(S_MODE_INT, n, ev); }

// Gate for writing codes over a subscript's own values. A subscript that is bound to a frame,
// mapped, of reference type or still counted has other users, who would see their data turn into
// codes.
bool ix_reusable_temporary(const s_object *x, evaluator_record *ev) {
    return x && !x->frame && !x->map && x->Type != S_TYPE_REFERENCE && has_counted_values(x) &&
           get_ref_count(x, ev) == 0;
}

ix *new_ix(evaluator_record *ev) {
    ix *r = static_cast<ix *>(S_ok_calloc(1, sizeof(ix), ev));
    // The cleared memory already gives zero counts and flags and a null d; the object fields need
    // S_void instead, and missing_dim needs -1 because 0 could pass for a dimension.
    r->i = S_void;
    r->names = S_void;
    r->missing_dim = -1;
    return r;
}

bool ix_names_empty(const ix *record) {
    const s_object *n = record->names;
    return is_absent(n) || n->mode == S_MODE_NULL || n->length == 0;
}

namespace {
// The records, and with codes the code vectors they made.
void release_ix(ix *record, bool codes) {
    if (!record || record == no_ix) return;
    // ix_holder's destructor ends up here and has no evaluator to pass, so the global one is used.
    evaluator_record *ev = S_evaluator;
    if (record->d) {
        // The per-dimension records go before the array that points to them.
        for (long k = 0; k < record->nd; k++) release_ix(record->d[k], codes);
        S_ok_free(record->d, ev);
    }
    // Tested before allocd, so that the shared vector is handed back through its own routine and
    // never reaches try_to_free. A subscript serving as its own codes has allocd 0 and is left
    // alone.
    if (record->shares_linear) arraysub_release_linear(record->i);
    else if (codes && record->allocd && record->i && record->i != S_void)
        try_to_free(record->i, 0, ev->alloc_frame, ev);
    S_ok_free(record, ev);
}
}  // namespace

void free_ix(ix *record) { release_ix(record, true); }

void free_ix_unwinding(ix *record) { release_ix(record, false); }

namespace {

// Debugging dump of a record to the standard error stream.
void DIX(ix *record) {
    S_newio_stream *err = S_newio_stderr;
    unsigned long address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record));
    if (!record || record == no_ix) {
        S_newio_fprintf(err, "ix struct 0x%lx: no index\n", address);
        S_newio_fflush(err);
        return;
    }
    S_newio_fprintf(err, "ix struct 0x%lx: len=%ld, max=%ld, allocd=%s\n", address,
                    static_cast<long>(record->len), static_cast<long>(record->max),
                    record->allocd ? "T" : "F");
    if (record->i && record->i != S_void) {
        // Flushed so that the lines so far are out before DP prints the codes.
        S_newio_fflush(err);
        DP(record->i);
    } else {
        S_newio_fprintf(err, "No i component\n");
    }
    if (record->nd > 0) {
        S_newio_fprintf(err, "%ld d components: {\n", static_cast<long>(record->nd));
        for (long k = 0; k < record->nd; k++) DIX(record->d[k]);
        S_newio_fprintf(err, "}\n");
    }
    S_newio_fprintf(err, "End of ix struct 0x%lx\n", address);
    S_newio_fflush(err);
}

}  // namespace

// ---- builders ----------------------------------------------------------------------

namespace {

ix *ix_all(long n, evaluator_record *ev) {
    ix *r = new_ix(ev);
    r->len = r->max = static_cast<int32_t>(n);
    r->allocd = 1;
    if (n <= 0) {
        r->i = ix_code_vector(0, ev);
        return r;
    }
    r->i = ix_code_vector(2, ev);
    // The whole range is one run whatever its size: n = 5 gives the words -5, 1, which stand for
    // positions 1 to 5.
    r->i->value.Long[0] = static_cast<int32_t>(-n);
    r->i->value.Long[1] = 1;
    return r;
}


ix *logical_ix(s_object *s, long n, evaluator_record *ev) {
    ix_holder r(new_ix(ev));
    long ls = s->length;
    // A short subscript is recycled over all n elements and a longer one reaches past the end, so
    // the larger length counts. An empty subscript has nothing to recycle and selects nothing.
    long m = ls == 0 ? 0 : (n > ls ? n : ls);
    // Each subscript element gives at most one code word, so a temporary as
    // long as the selection can take its own codes.
    s_object *codes = ix_reusable_temporary(s, ev) && ls >= m ? s : ix_code_vector(m, ev);
    r->allocd = codes != s;
    r->i = codes;
    const int32_t *in = s->value.Long;
    ix_code_writer w(codes->value.Long);
    for (long p = 0, j = 0; p < m; p++) {
        // Read before the writer runs. When codes is s, at most one word per element already read
        // has been written, so the elements still ahead are intact.
        int32_t v = in[j];
        // Recycling: TRUE TRUE FALSE over n = 5 selects 1, 2, 4 and 5, written as the words -2, 1,
        // -2, 4.
        if (++j == ls) j = 0;
        if (v == 0) continue;
        if (v == ix_na_code) w.na();
        else w.position(p + 1);
    }
    // The writer holds back the current run until it ends; without this the last positions would
    // be lost.
    w.flush();
    // A reused subscript still says it is logical here, and walk_ix_codes skips codes that are not
    // of integer mode.
    codes->mode = S_MODE_INT;
    codes->Class = token_class(S_MODE_INT, ev);
    codes->length = static_cast<int32_t>(w.written);
    r->len = static_cast<int32_t>(w.positions);
    // The length covered, not the last position chosen: TRUE FALSE FALSE FALSE on three elements
    // selects only position 1 but has max 4.
    r->max = static_cast<int32_t>(m);
    return r.release();
}


bool names_empty(const s_object *names) {
    return is_absent(names) || names->mode == S_MODE_NULL || names->length == 0;
}

// The position of the one name that text is a proper prefix of, else -1
// (absent names are skipped; equal names were looked for first).
long unique_abbreviation(const char *text, const char *const *names, long count) {
    // An empty text would be a prefix of every name; both callers turn it away before this.
    size_t n = std::strlen(text);
    long prefix = -1, prefixes = 0;
    for (long i = 0; i < count; i++) {
        const char *name = names[i];
        if (!name || name == na_string) continue;
        if (std::strncmp(name, text, n) == 0) {
            prefix = i;
            // A second candidate settles it: "al" with "alpha" and "alps" among the names gives
            // -1.
            if (++prefixes > 1) return -1;
        }
    }
    return prefix;
}

// Names to match against, with the names appended for unmatched strings.
// The first equal name wins, so a table of first occurrences gives the
// exact matches; abbreviations need the walk in order.
class name_matcher {
  public:
    // Only pointers to the strings are kept, in the vector and as keys of the table, so the
    // strings must outlive the matcher.
    explicit name_matcher(s_object *names) {
        long n = names->length;
        texts_.reserve(static_cast<size_t>(n));
        for (long i = 0; i < n; i++) add(names->value.String[i]);
    }
    long find(const char *text, int exact) const {
        if (!text || !*text || text == na_string) return -1;
        auto hit = first_.find(std::string_view(text));
        if (hit != first_.end()) return hit->second;
        return exact ? -1 : unique_abbreviation(text, texts_.data(), static_cast<long>(texts_.size()));
    }
    long add(const char *text) {
        long k = static_cast<long>(texts_.size());
        texts_.push_back(text);
        // emplace leaves a key that is already there, which is what makes the first of equal names
        // win. Null and NA names take up a position but can't be found.
        if (text && text != na_string) first_.emplace(std::string_view(text), k);
        return k;
    }
    long size() const { return static_cast<long>(texts_.size()); }
    const char *text(long k) const { return texts_[static_cast<size_t>(k)]; }

  private:
    std::vector<const char *> texts_;
    std::unordered_map<std::string_view, long> first_;
};

}  // namespace

long match_subscript_name(const char *text, s_object *names, int exact) {
    if (!text || !*text || text == na_string || names_empty(names) || names->mode != S_MODE_CHAR) return -1;
    const char *const *texts = names->value.String;
    // The whole vector is searched for an equal name before abbreviations count: "ab" with the
    // names "abc", "ab" gives 1, not the earlier "abc".
    for (long i = 0; i < names->length; i++)
        if (texts[i] && texts[i] != na_string && std::strcmp(texts[i], text) == 0) return i;
    return exact ? -1 : unique_abbreviation(text, texts, names->length);
}

namespace {

ix *char_ix(s_object *s, long n, s_object *names, int exact, evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(s, "Vector for character subset", ev);
    ix_holder r(new_ix(ev));
    long ls = s->length;
    // Codes go into a vector of their own: the subscript's strings may still
    // be needed as names.
    s_object *codes = ix_code_vector(ls, ev);
    r->allocd = 1;
    r->i = codes;
    if (names_empty(names)) {
        // Names of length n keep the numbering in step with the data: with n = 3 an unmatched "z"
        // is appended as position 4, just past the end.
        names = alcvec(S_MODE_CHAR, n, ev);
        r->names = names;
    } else if (names->Class != s_character_class()) {
        // name_matcher reads the values as strings, so names of another class are converted first,
        // by coevec when as_class gives nothing.
        s_object *chars = as_class(names, s_character_class(), 0, ev);
        names = chars ? chars : coevec(names, S_MODE_CHAR, 0, 1, ev);
    }
    name_matcher matcher(names);
    long given = matcher.size();
    ix_code_writer w(codes->value.Long);
    for (long j = 0; j < ls; j++) {
        const char *text = s->value.String[j];
        long k = matcher.find(text, exact);
        if (k < 0) {
            // NA is recognised by the address of na_string, so that very pointer is kept; a copy
            // of its text would act as an ordinary name.
            const char *kept = !text ? Empty_name->value.Char
                               : text == na_string ? na_string
                                                   : make_name(text, ev)->value.Char;
            // An appended string can be found by later elements: "b", "z", "z" against the names
            // "a", "b" gives positions 2, 3, 3. Empty and NA strings are never found, so each of
            // them gets a new position.
            k = matcher.add(kept);
        }
        w.position(k + 1);
    }
    w.flush();
    codes->length = static_cast<int32_t>(w.written);
    long m = matcher.size();
    if (m > given) {
        // Never lengthen the given names in place: they may be x's own.
        s_object *grown = alcvec(S_MODE_CHAR, m, ev);
        for (long k = 0; k < m; k++)
            grown->value.String[k] = const_cast<char *>(k < given ? names->value.String[k]
                                                                  : matcher.text(k));
        // Set only when names were appended or x had none; otherwise it stays S_void and make_ix
        // attaches x's own names.
        r->names = grown;
    }
    // Each string yields exactly one position, matched or appended. max below is the number of
    // names, even when only early ones were matched.
    r->len = static_cast<int32_t>(ls);
    r->max = static_cast<int32_t>(m);
    return r.release();
}

}  // namespace

ix *numeric_ix(s_object *s, long n, evaluator_record *ev) {
    ix_holder r(new_ix(ev));
    long ls = s->length;
    if (builtin_st().int_index_shortcut && ls == 1) {
        int32_t v = s->value.Long[0];
        if (v != ix_na_code && v >= 1) {
            // A single positive number is already a valid code, so the subscript itself is stored.
            // allocd stays 0, which keeps free_ix from freeing it.
            r->i = s;
            r->len = 1;
            r->max = v;
            r->single = 1;
            return r.release();
        }
    }
    const int32_t *in = s->value.Long;
    if (builtin_st().int_index_shortcut && ls > 1) {
        // Positions and NAs with few ascending stretches are already codes:
        // the subscript serves as they are, unless runs would save much.
        long starts = 0, largest = 0;
        int32_t previous = 0;
        bool plain = true;
        for (long j = 0; j < ls && plain; j++) {
            int32_t v = in[j];
            if (v == ix_na_code) {
                // An NA breaks a stretch and takes a word of its own.
                starts++;
                previous = 0;
            } else if (v < 1) {
                plain = false;
            } else {
                if (v != previous + 1) starts++;
                if (v > largest) largest = v;
                previous = v;
            }
        }
        // For 3, 1, 4, 1, 5 there are 5 starts and 20 > 5, so the values serve unchanged with max
        // 5. For 2 to 9 there is 1 start and 4 > 8 fails, so the writer below shortens them to -8,
        // 2.
        if (plain && starts * 4 > ls) {
            r->i = s;
            r->len = static_cast<int32_t>(ls);
            r->max = static_cast<int32_t>(largest);
            return r.release();
        }
    }
    s_object *codes = ix_reusable_temporary(s, ev) ? s : ix_code_vector(ls, ev);
    r->allocd = codes != s;
    r->i = codes;
    int32_t *out = codes->value.Long;
    ix_code_writer w(out);
    long negatives = 0, zeros = 0;
    for (long j = 0; j < ls; j++) {
        int32_t v = in[j];
        if (v == ix_na_code) {
            w.na();
        } else if (v == 0) {
            // Zeros select nothing, but they are counted for the check on mixing with negatives.
            zeros++;
        } else if (v < 0) {
            // The excluded 0-based position; with negatives present nothing
            // else may be written, so the writer's runs do not interleave.
            negatives++;
            w.flush();
            // -3 excludes the third element and is stored as 2.
            out[w.written++] = static_cast<int32_t>(-static_cast<long>(v) - 1);
        } else {
            w.position(v);
        }
    }
    w.flush();
    codes->length = static_cast<int32_t>(w.written);
    if (negatives) {
        // NAs and positive numbers are in neither count, so either of them next to a negative
        // fails here. Past this check the code vector holds excluded positions alone.
        if (negatives + zeros != ls) s_error(ev, "Only 0's may be mixed with negative subscripts");
        // For this hand-over len is the number of excluded positions, which negative_ix reads as
        // its count.
        r->len = static_cast<int32_t>(negatives);
        return negative_ix(r.release(), n, ev);
    }
    r->len = static_cast<int32_t>(w.positions);
    r->max = static_cast<int32_t>(w.largest);
    return r.release();
}

// Takes over the record, which is freed on every way out, and returns a new one. With n = 5 and
// the excluded positions 1 and 3, from the subscript -2, -4, the codes are 1, 3, 5.
ix *negative_ix(ix *record, long n, evaluator_record *ev) {
    ix_holder old(record);
    long count = record->len;
    int32_t *excluded = record->i->value.Long;
    // The order lets one pass find the gaps. Sorting in place is possible because numeric_ix puts
    // exclusions only into a new vector or a reusable temporary.
    std::sort(excluded, excluded + count);
    // Every word written stands for at least one position kept, and each gap
    // costs at most two words.
    long words = 2 * count + 2;
    if (words > n) words = n > 0 ? n : 0;
    ix_holder r(new_ix(ev));
    s_object *codes = ix_code_vector(words, ev);
    r->i = codes;
    r->allocd = 1;
    ix_code_writer w(codes->value.Long);
    long previous = -1;
    for (long k = 0; k < count; k++) {
        long e = excluded[k];
        // Excluding a position beyond the end has no effect, and in sorted order all that follow
        // are beyond it too.
        if (e >= n) break;
        for (long p = previous + 1; p < e; p++) w.position(p + 1);
        // A repeated exclusion equals previous: the loop above then finds no gap and nothing
        // moves.
        if (e > previous) previous = e;
    }
    // The positions after the last exclusion. If everything was excluded, len and max both end up
    // 0.
    for (long p = previous + 1; p < n; p++) w.position(p + 1);
    w.flush();
    codes->length = static_cast<int32_t>(w.written);
    r->len = static_cast<int32_t>(w.positions);
    r->max = static_cast<int32_t>(w.largest);
    return r.release();
}

ix *vector_ix(s_object *s, long length, s_object *names, int exact, s_object *x,
              evaluator_record *ev) {
    switch (s->mode) {
    case S_MODE_LGL:
        return logical_ix(s, length, ev);
    case S_MODE_CHAR:
        // Names are looked up only for a character subscript, the one kind that needs them here.
        if (!names && x) names = get_names(x);
        return char_ix(s, length, names, exact, ev);
    case S_MODE_MISSING:
        return ix_all(length, ev);
    default:
        break;
    }
    // Copying: a same-width conversion must not overwrite the subscript.
    s_object *numbers = coevec(s, S_MODE_INT, 0, 1, ev);
    if (is_absent(numbers))
        s_error(ev, "Invalid mode \"%s\" for vector subscript",
                token_name(numbers ? numbers->mode : s->mode, ev));
    if (numbers->mode != S_MODE_INT)
        s_error(ev, "Invalid mode \"%s\" for vector subscript", token_name(numbers->mode, ev));
    // length matters to numeric_ix only for negative subscripts; positions beyond it are kept and
    // show up in max.
    return numeric_ix(numbers, length, ev);
}

// ---- make_ix -----------------------------------------------------------------------

namespace {

bool array_class_of(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    return cl == s_matrix_class() || cl == s_array_class() || class_extends(cl, s_array_class(), ev);
}


bool null_or_missing(const s_object *v) {
    return !v || v->mode == S_MODE_NULL || v->mode == S_MODE_MISSING;
}

typedef s_object *(*reg_match_routine)(s_object *, s_object *, s_object *, s_object *);
}

s_object *regular_expression_positions(s_object *pattern, s_object *x, evaluator_record *ev) {
    // A reference to the cached entry, so the lookup by name stores its result for later calls.
    void *&routine = builtin_st().reg_match_entry;
    if (!routine) routine = upcalls().entry_address("s_reg_match", ev);
    if (!routine) s_error(ev, "No regular matching entry point loaded with this process");
    // x is held for the call, and let go also when the matcher fails.
    struct hold {
        s_object *x;
        evaluator_record *ev;
        ~hold() { decr_ref_count(x, 1, nullptr, ev); }
    };
    // Raised before the guard exists, so that its destructor gives back only a count that was
    // taken.
    incr_ref_count(x, 1, ev->cur_frame_obj, ev);
    hold held{x, ev};
    return reinterpret_cast<reg_match_routine>(routine)(pattern, x, blt_in_TRUE, blt_in_TRUE);
}

ix *make_ix(s_object *x, s_object **subscripts, long n, int exact, int with_names, int no_dim,
            evaluator_record *ev) {
    if (is_absent(x)) return no_ix;
    s_object *data = x;
    if (x->mode == S_MODE_STRUCTURE) {
        class_record *cl = x->Class;
        // The class definition must be complete before is_virtual is read, as that flag decides
        // where the data is found.
        complete_class(cl, ev);
        if (cl && cl->is_virtual)
            data = x_data_slot(x, nullptr, ev);
        else
            data = x->length >= 1 ? x->value.tree[0] : nullptr;
    }
    if (is_absent(data)) return no_ix;
    if (data->mode >= S_MODE_LIST && is_string_object(data, ev)) data = string_offsets(data, ev);
    if (is_absent(data)) return no_ix;
    long length = data->length;

    s_object *names = with_names ? get_names(x) : nullptr;
    // The dim is skipped only for at most one subscript with no_dim set; several subscripts need
    // it whatever the caller said.
    s_object *dim = n <= 1 && no_dim ? nullptr : get_dim(x);
    bool has_dim = !null_or_missing(dim);

    ix_holder r;
    if (n == 0) {
        r.reset(ix_all(length, ev));
    } else if (n == 1 && (no_dim || exact || !has_dim || dim->length != 1)) {
        // One subscript treats x as a plain vector even when it has a dim. The exception is
        // reading a one-way array with neither no_dim nor exact set, which goes to array_ix below.
        s_object *s = subscripts[0];
        if (s && s->mode >= S_MODE_LIST && object_is_class(s, s_regularExpression_class(), ev))
            s = regular_expression_positions(s, x, ev);
        ix *found = no_ix;
        // Only a structure can index an array by matrix. If matrix_ix answers no_ix, the subscript
        // is taken as an ordinary vector after all.
        if (s && s->mode == S_MODE_STRUCTURE && x->mode == S_MODE_STRUCTURE && has_dim)
            found = matrix_ix(length, dim, s, ev);
        if (found != no_ix) {
            r.reset(found);
        } else {
            s_object *plain = is_absent(s) ? s : coevec(s, S_MODE_ANY, 0, 0, ev);
            if (is_absent(plain)) return no_ix;
            r.reset(vector_ix(plain, length, names, exact, x, ev));
        }
    } else {
        if (!has_dim)
            s_error(ev, "No dim attribute for array subset of object of class \"%s\"",
                    class_name_of(x));
        if (n != dim->length)
            s_error(ev, "Using %ld subscripts for %ld-way array", n, static_cast<long>(dim->length));
        r.reset(array_ix(subscripts, n, dim, get_dimnames(x), exact, ev));
    }
    if (r.get() == no_ix) return no_ix;

    // Names grown by char_ix are already in the record and must win over x's, since they cover the
    // new positions.
    if (with_names && ix_names_empty(r.get())) {
        if (!names) names = get_names(x);
        if (!is_absent(names)) r->names = names;
    }
    // A matrix or array can't be extended by a subscript as a vector can: with 6 elements,
    // position 7 stops here, before any data is touched. As max is the length covered for
    // logicals, seven of them fail even if the last is FALSE.
    if (x->mode == S_MODE_STRUCTURE && array_class_of(x, ev) && r->max > length)
        s_error(ev, "Array subscript (%ld) out of bounds, should be at most %ld",
                static_cast<long>(r->max), length);
    return r.release();
}
