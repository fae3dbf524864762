// Repetition, binding and splitting: rep() of integer vectors, the binding of
// vectors and matrices by rows or columns into a matrix with dimnames, the
// distribution of an atomic vector into groups, and the version text.
//
// Binding makes two passes: the first finds the extents, the result mode and
// the labels; the second converts each argument and places it column-major.
#include "builtins/structure/rep_bind.h"
#include "builtins/builtins_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/strings/string_class.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage_types.h"

namespace {

inline bool is_na_word(int32_t w) { return w == static_cast<int32_t>(S_NA_WORD); }

// ---- binding -------------------------------------------------------------------------

struct bound_arg {
    // The second pass skips an argument whose data is null, so this stays null exactly when the
    // first pass added neither to count nor to labels.
    s_object *data = nullptr;  // matrix, or vector part; null when it contributes nothing
    bool matrix = false;
    long rows = 0, cols = 0;   // extents of a matrix
};

// The argument expressions of the call, one per object argument, or none
// when they cannot be paired with the arguments.
std::vector<s_object *> argument_expressions(long k, evaluator_record *ev) {
    std::vector<s_object *> out;
    // Without a frame there is no call to read, and the caller then falls back on the arguments'
    // own names.
    if (ev->cur_frame < 1) return out;
    s_object *call = frame_call_of(ev->cur_frame, ev);
    if (!call || !mode_is_recursive(call->mode)) return out;
    for (long i = 1; i < call->length; i++) {
        s_object *e = call->value.tree[i];
        // deparse.level is an argument of the call but not an object to bind, so it must not take
        // a place in the pairing.
        if (e->name && std::strcmp(e->name, "deparse.level") == 0) continue;
        // A literal ... stands for an unknown number of arguments, so positions in the call would
        // no longer match positions in the argument list.
        if (e->mode == S_MODE_NAME && e->value.Char && std::strcmp(e->value.Char, "...") == 0)
            return {};
        out.push_back(e);
    }
    // The caller indexes this list by argument number without a bounds check, so a list of any
    // other length than k is emptied rather than returned in part.
    if (static_cast<long>(out.size()) != k) out.clear();
    return out;
}

bool has_slot_class(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    // A class that is merely the class of the mode counts as no class, which lets plain vectors
    // skip the conversion. Any other class is completed before its slots are asked for.
    if (!cl || cl == token_class(x->mode, ev)) return false;
    complete_class(cl, ev);
    return class_has_slots(cl);
}

// Copies one element of `width` bytes.
inline void put(char *to, long i, const char *from, long j, size_t width) {
    // The indexes are widened before they are multiplied, so the byte offset is computed in
    // size_t. For character data only the pointer moves, not the text.
    std::memcpy(to + static_cast<size_t>(i) * width, from + static_cast<size_t>(j) * width, width);
}

}  // namespace

extern "C" {

// ---- rep -------------------------------------------------------------------------------

S_EXPORT s_object *S_rep(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length != 2) s_error_call(call, ev, "rep() takes 2 arguments");
    s_object *xa = args->value.tree[0], *ta = args->value.tree[1];
    if (is_absent(xa)) s_error_call(call, ev, "argument \"x\" can't be made integer");
    s_object *x = coevec(xa, S_MODE_INT, 1, 63, ev);
    if (!x) s_error_call(call, ev, "argument \"x\" can't be made integer");
    long n = x->length;
    // An empty x is returned before times is looked at, so a missing or negative times raises no
    // error here.
    if (n == 0) return x;
    if (is_absent(ta)) s_error_call(call, ev, "argument \"times\" can't be made integer");
    s_object *t = coevec(ta, S_MODE_INT, 1, 63, ev);
    if (!t) s_error_call(call, ev, "argument \"times\" can't be made integer");
    long nt = t->length;
    for (long i = 0; i < nt; i++) {
        // Tested before the sign, so that a missing count gets its own message.
        if (is_na_word(t->value.Long[i]))
            s_error_call(call, ev, "No missing values allowed in \"times\"");
        if (t->value.Long[i] < 0) s_error_call(call, ev, "Negative values in \"times\" meaningless");
    }
    if (nt == 1) {
        long times = t->value.Long[0];
        // At most 2^31 x 2^31: the product fits, and alcvec refuses what is too long.
        const long total = times * n;
        s_object *r = alcvec_u(S_MODE_INT, total, ev);
        // The copies made so far are copied again: a short x repeated
        // often costs a few long copies, not one call per repeat.
        int32_t *out = r->value.Long;
        // With times 0 the total is 0 and neither the first copy nor the loop runs.
        long done = total > 0 ? n : 0;
        if (done > 0) std::memcpy(out, x->value.Long, static_cast<size_t>(n) * sizeof(int32_t));
        while (done < total) {
            // The step never exceeds what is already written, so source and target of the memcpy
            // do not overlap. Each copy starts at a multiple of n, which keeps the pattern in
            // phase. With n = 3 and times = 5, done goes 3, 6, 12, 15.
            long step = std::min(done, total - done);
            std::memcpy(out + done, out, static_cast<size_t>(step) * sizeof(int32_t));
            done += step;
        }
        return r;
    }
    // An empty times also ends here, since n is at least 1 by now.
    if (nt != n) s_error_call(call, ev, "rep() only defined for length(times)==1 or length(x)");
    long total = 0;
    for (long i = 0; i < n; i++) total += t->value.Long[i];
    s_object *r = alcvec_u(S_MODE_INT, total, ev);
    long p = 0;
    // A count of 0 drops its element: x = 5 6 7 with times = 2 0 1 gives 5 5 7. The counts were
    // summed from the same vector, so p ends exactly at total.
    for (long i = 0; i < n; i++)
        for (long k = 0; k < t->value.Long[i]; k++) r->value.Long[p++] = x->value.Long[i];
    return r;
}

S_EXPORT s_object *S_version(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    (void)args;
    s_object *r = alcvec(S_MODE_CHAR, 1, ev);
    r->value.String[0] = c_s_cpy(S_VERSION_TEXT, ev);
    return r;
}

S_EXPORT int s_set_rcbind_zero_dim_ok(int *value) {
    int old = builtin_st().rcbind_zero_dim_ok;
    // A null value, or a negative *value, only reads the setting. Since the old setting is written
    // back into *value, a second call with the same variable restores it: starting from 1, passing
    // 0 sets 0 and leaves 1 in the variable.
    if (value) {
        if (*value >= 0) builtin_st().rcbind_zero_dim_ok = *value;
        *value = old;
    }
    return old;
}

// ---- rbind and cbind --------------------------------------------------------------------

S_EXPORT s_object *S_rcbind(s_object *call, s_object *args, evaluator_record *ev) {
    // d indexes dim and dimnames directly. Extents along d add up into count, while those along 1
    // - d must agree and become other. Binding a 3 x 2 and a 3 x 4 matrix by columns (d = 1) gives
    // count 6 and other 3.
    long d = ev->internal_index;
    if (d != 0 && d != 1)
        s_error_call(call, ev, "Unknown internal index (%d) in rcbind", static_cast<int>(d));
    long n = args->length;
    if (n < 1) s_error(ev, "Not enough arguments to .Internal");
    // The last argument is the deparse level; the k before it are the objects to bind.
    long deparse_level = long_value(args->value.tree[n - 1], call, ev);
    if (deparse_level < 0 || deparse_level > 2)
        s_error_call(call, ev, "Illegal value (%d) for deparse.level", static_cast<int>(deparse_level));
    long k = n - 1;
    const char *other_word = d == 1 ? "rows" : "columns";
    std::vector<s_object *> exprs;
    if (deparse_level > 0) exprs = argument_expressions(k, ev);

    std::vector<bound_arg> bound(static_cast<size_t>(k));
    // Kept in step with count: a matrix adds one label for each row or column it brings, a vector
    // one, and blanks are pushed where there is no name. The label vector can therefore be used as
    // dimnames without further checks.
    std::vector<char *> labels;
    s_object *other_names = nullptr;
    long count = 0, other = 0, longest = 0;
    bool other_set = false;
    // The result stays logical if no argument contributes a mode.
    long mode = S_MODE_LGL;
    int string_flags = 0;  // what "string" arguments brought (string_object_flags)

    for (long i = 0; i < k; i++) {
        s_object *given = args->value.tree[i];
        s_object *a = given;
        bound_arg &b = bound[static_cast<size_t>(i)];
        if (a->Class) complete_class(a->Class, ev);
        s_object *dim = a->mode == S_MODE_STRUCTURE ? get_dim(a) : blt_in_NULL;
        if (dim != blt_in_NULL && dim->length == 2) {
            long extent[2] = {dim->value.Long[0], dim->value.Long[1]};
            if (other_set && extent[1 - d] != other)
                s_error(ev, "Number of %s of matrices and lengths of names vectors must match (see arg %ld)",
                        other_word, i + 1);
            other = extent[1 - d];
            other_set = true;
            count += extent[d];
            b.matrix = true;
            b.rows = extent[0];
            b.cols = extent[1];
            b.data = a;
            s_object *dn = get_dimnames(a);
            s_object *mine = dn != blt_in_NULL && dn->length == 2 ? dn->value.tree[d] : nullptr;
            s_object *theirs = dn != blt_in_NULL && dn->length == 2 ? dn->value.tree[1 - d] : nullptr;
            if (mine && mine->mode != S_MODE_CHAR && mine->mode != S_MODE_NULL)
                mine = coevec(mine, S_MODE_CHAR, 0, 1, ev);
            // Dimnames whose length does not fit the extent are replaced by blanks, but the same
            // number of labels is still pushed.
            for (long j = 0; j < extent[d]; j++)
                labels.push_back(mine && mine->mode == S_MODE_CHAR && mine->length == extent[d]
                                     ? mine->value.String[j]
                                     : Empty_name->value.Char);
            // Later arguments overwrite earlier ones, so the last matrix or vector with names
            // supplies the names of the other side.
            if (theirs && theirs->mode != S_MODE_NULL && theirs->length > 0) other_names = theirs;
            mode = coerce_to(mode, Data_mode(a, ev), ev);
            continue;
        }
        if (a->mode == S_MODE_STRUCTURE) a = x_data_slot(a, nullptr, ev);
        if (has_slot_class(a, ev)) {
            if (!s_vector_class() || !isObjectIndex(a, s_vector_class()->number, a->Class, ev))
                s_error(ev, "No method for binding objects of class \"%s\"", class_name_of(a));
            // A string object is reduced to a character vector for binding. Its flags are gathered
            // here because the conversion leaves only the text, and they are applied to the
            // finished result.
            bool string_object = is_string_object(a, ev);
            if (string_object) string_flags |= string_object_flags(a, ev);
            class_record *target = string_object ? s_character_class() : s_vector_class();
            if (s_object *v = as_class(a, target, 1, ev)) a = v;
        }
        // An absent or empty vector leaves count, labels and mode alone, so an empty character
        // vector does not turn a numeric result into text. A matrix with a zero extent does not
        // come this way and still counts.
        if (is_absent(a) || a->length == 0) continue;
        // The names are read from the argument as given, because a may by now be only its data
        // part.
        s_object *names = get_names(given);
        if (names != blt_in_NULL && names->length > 0) {
            if (other_set && names->length != other)
                s_error(ev, "Number of %s of matrices and lengths of names vectors must match (see arg %ld)",
                        other_word, i + 1);
            other = names->length;
            other_set = true;
            other_names = names;
        }
        mode = coerce_to(mode, a->mode, ev);
        count++;
        // This length decides the other extent only when no matrix or named vector has fixed it;
        // binding vectors of length 2 and 6 then gives 6.
        if (a->length > longest) longest = a->length;
        b.data = a;
        const char *label = Empty_name->value.Char;
        if (given->name && *given->name) {
            label = given->name;
        } else if (!exprs.empty()) {
            s_object *e = exprs[static_cast<size_t>(i)];
            // Level 1 labels only arguments written as a bare name, level 2 deparses any
            // expression. An explicit argument name wins over both.
            if (deparse_level == 2 || (deparse_level == 1 && e->mode == S_MODE_NAME))
                label = short_dp(e, 0, ev);
        }
        labels.push_back(const_cast<char *>(label));
    }
    if (!other_set) other = longest;

    // Setting 0 requires both extents to be positive, 1 requires at least one, and any other value
    // always builds a matrix. Binding a 0 x 3 matrix by columns has count 3 and other 0: NULL
    // under setting 0, a 0 x 3 result under 1.
    bool make = builtin_st().rcbind_zero_dim_ok == 0   ? count > 0 && other > 0
                : builtin_st().rcbind_zero_dim_ok == 1 ? count > 0 || other > 0
                                          : true;
    if (!make) return blt_in_NULL;

    long nrow = d == 0 ? count : other, ncol = d == 0 ? other : count;
    s_object *result = alcvec_to_fill(mode, nrow * ncol, ev);
    size_t width = static_cast<size_t>(mode_size(mode));
    char *to = static_cast<char *>(result->value.Ptr);
    long p = 0;
    for (long i = 0; i < k; i++) {
        bound_arg &b = bound[static_cast<size_t>(i)];
        if (!b.data) continue;
        // A structure's value holds its parts, not its elements, so matrices go through coevec
        // even when their mode already matches.
        s_object *v = Data_mode(b.data, ev) == mode && b.data->mode != S_MODE_STRUCTURE
                          ? b.data
                          : coevec(b.data, mode, 0, 1, ev);
        const char *from = static_cast<const char *>(v->value.Ptr);
        if (b.matrix) {
            if (d == 0) {
                // Each source column is b.rows long but lands in a column of nrow, so elements
                // move singly. For a 2-row matrix placed at p = 1 in a 3-row result, source index
                // 3 (r = 1, j = 1) goes to 2 + 3 = 5.
                for (long j = 0; j < b.cols; j++)
                    for (long r = 0; r < b.rows; r++) put(to, (p + r) + j * nrow, from, r + j * b.rows, width);
                p += b.rows;
            } else {
                // The first pass made b.rows equal to nrow, so the whole matrix is one contiguous
                // run starting at column p.
                if (width > 0 && b.rows * b.cols > 0)
                    std::memcpy(to + static_cast<size_t>(p * nrow) * width, from,
                                static_cast<size_t>(b.rows * b.cols) * width);
                p += b.cols;
            }
            continue;
        }
        long len = v->length;
        // The remainder needs len to be at least 1, which holds because the first pass dropped
        // empty vectors. With other = 6, length 2 recycles silently and length 4 warns; with other
        // = 3, length 5 warns and only its first three values are used.
        if (other % len != 0)
            s_warning_call(call, ev, "Number of %s of result is not a multiple of vector length (arg %ld)",
                           d == 0 ? "columns" : "rows", i + 1);
        if (d != 0 && len == other) {
            // A whole column at once.
            if (width > 0) std::memcpy(to + static_cast<size_t>(p * nrow) * width, from, static_cast<size_t>(len) * width);
        } else {
            for (long j = 0; j < other; j++) {
                // A bound row is spread with a stride of nrow; a bound column lies together from p
                // * nrow.
                long at = d == 0 ? p + j * nrow : j + p * nrow;
                put(to, at, from, j % len, width);
            }
        }
        p++;
    }
    // Until here a character result shares its string pointers with the arguments, since the
    // copies above moved pointers only.
    if (mode == S_MODE_CHAR) S_copy_strings(result, result, ev);
    // The call may hand back another object, so dim and dimnames are set afterwards on what it
    // returns.
    result = string_flagged_result(result, string_flags, ev);

    s_object *dim = alcvec(S_MODE_INT, 2, ev);
    dim->value.Long[d] = static_cast<int32_t>(count);
    dim->value.Long[1 - d] = static_cast<int32_t>(other);
    set_dim(result, dim);

    bool any_label = false;
    for (char *l : labels)
        if (l && *l) any_label = true;
    // A side without names has NULL for its dimnames.
    s_object *label_vector = blt_in_NULL;
    if (any_label) {
        label_vector = alcvec(S_MODE_CHAR, static_cast<long>(labels.size()), ev);
        for (size_t j = 0; j < labels.size(); j++) label_vector->value.String[j] = labels[j];
        S_copy_strings(label_vector, label_vector, ev);
    }
    s_object *names = other_names ? copy_data(other_names, nullptr, ev) : blt_in_NULL;
    // Names taken from a dimnames list can carry an element name of their own. It is cleared on a
    // new header, so the object that copy_data returned is not altered.
    if (other_names && names->name && *names->name) {
        names = s_header_for_object(names, nullptr, ev);
        names->name = Empty_name->value.Char;
    }
    if (any_label || other_names) {
        s_object *dimnames = alcvec(S_MODE_LIST, 2, ev);
        dimnames->value.tree[d] = label_vector;
        dimnames->value.tree[1 - d] = names;
        set_dimnames(result, dimnames);
    }
    return result;
}

// ---- split ----------------------------------------------------------------------------------

S_EXPORT s_object *S_split_atomic(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length != 3)
        s_error_call(call, ev, "Should have 3 arguments to S_split, has %ld",
                     static_cast<long>(args->length));
    s_object *x = args->value.tree[0];
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *data = x->length >= 1 ? x_data_slot(x, nullptr, ev) : nullptr;
        if (!data) s_error_call(call, ev, "Invalid structure: no data");
        x = data;
    }
    long groups = long_value(args->value.tree[2], call, ev);
    s_object *codes = args->value.tree[1];
    if (codes->mode != S_MODE_INT) s_error_call(call, ev, "Second arg to S_split must have mode integer");
    long n = x->length, nc = codes->length;
    // Without codes nothing can be placed: every group stays empty.
    auto code_at = [&](long i) -> long {
        if (nc == 0) return 0;
        // Codes are recycled along x: five values with codes 1 2 put values 1, 3, 5 in group 1 and
        // 2, 4 in group 2. A missing or out-of-range code yields 0, and that value is left out of
        // the result.
        int32_t c = codes->value.Long[i % nc];
        return is_na_word(c) || c < 1 || c > groups ? 0 : c;
    };
    std::vector<long> size(static_cast<size_t>(groups > 0 ? groups : 0), 0);
    for (long i = 0; i < n; i++)
        if (long c = code_at(i)) size[static_cast<size_t>(c - 1)]++;
    s_object *result = alcvec(S_MODE_LIST, groups, ev);
    // Each group is allocated at its exact counted size. The filling loop asks the same code_at,
    // so it cannot run past these lengths.
    for (long g = 0; g < groups; g++) result->value.tree[g] = alcvec(x->mode, size[static_cast<size_t>(g)], ev);
    size_t width;
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE:
    case S_MODE_COMPLEX:
    case S_MODE_CHAR: width = static_cast<size_t>(mode_size(x->mode)); break;
    default: s_error_call(call, ev, "Invalid mode in S_split");
    }
    std::vector<long> next(size.size(), 0);
    const char *from = static_cast<const char *>(x->value.Ptr);
    for (long i = 0; i < n; i++) {
        long c = code_at(i);
        if (!c) continue;
        s_object *g = result->value.tree[c - 1];
        // Positions advance separately for each group, which keeps the values of a group in their
        // order in x.
        long at = next[static_cast<size_t>(c - 1)]++;
        if (x->mode == S_MODE_CHAR) {
            char *text = x->value.String[i];
            // A missing string is recognised by its pointer, not its text, so na_string itself is
            // stored; a copy would read as an ordinary string.
            g->value.String[at] = text == na_string ? na_string : c_s_cpy(text, ev);
        } else {
            put(static_cast<char *>(g->value.Ptr), at, from, i, width);
        }
    }
    return result;
}

}  // extern "C"
