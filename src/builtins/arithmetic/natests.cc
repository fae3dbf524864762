// NA tests: the element codes of every mode (missing, not-a-number,
// infinite), flags or positions of the elements found, the data examined
// (a structure's data part, a "string" object's offsets).
#include "builtins/arithmetic/natests.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "builtins/arithmetic/na.h"
#include "builtins/arithmetic/ops.h"
#include "builtins/strings/string_class.h"
#include "builtins/structure/structure.h"
#include "builtins/subscripts/components.h"
#include "classes/classes.h"
#include "core/core.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

constexpr int32_t kNaInt = static_cast<int32_t>(S_NA_WORD);

bool absent(const s_object *x) { return !x || x == S_void || x->mode == S_MODE_MISSING; }

inline bool uses_infinite_codes(long index) { return index == INF_POSITIONS || index == INF_FLAGS; }

// +1 / -1 for an infinity, else 0 (NaNs included).
inline int inf_sign(double v) { return v == dPosInf ? 1 : (v == dNegInf ? -1 : 0); }

// The element code of element i of d for the index.
int element_code(s_object *d, long i, long index, evaluator_record *ev) {
    const bool inf = uses_infinite_codes(index);
    int t = 0;
    switch (d->mode) {
    case S_MODE_LGL:
    case S_MODE_INT: t = inf ? 0 : (d->value.Long[i] == kNaInt ? NA_CODE_NA : 0); break;
    case S_MODE_REAL:
        if (inf) {
            float v = d->value.Float[i];
            t = v == sPosInf ? 1 : (v == sNegInf ? -1 : 0);
        } else {
            t = kernel_na_code_single(d->value.Float + i);
        }
        break;
    case S_MODE_DOUBLE:
        t = inf ? inf_sign(d->value.Double[i]) : kernel_na_code_double(d->value.Double + i);
        break;
    case S_MODE_COMPLEX: {
        const s_complex &z = d->value.Complex[i];
        if (inf) {
            int re = inf_sign(z.re), im = inf_sign(z.im);
            t = (re > 0 ? INF_REAL : re < 0 ? INF_REAL_NEG : 0) |
                (im > 0 ? INF_IMAG : im < 0 ? INF_IMAG_NEG : 0);
        } else if (z.re != z.re || z.im != z.im) {
            t = test_na(&z, S_MODE_COMPLEX, ev);
        }
        break;
    }
    case S_MODE_CHAR: t = !inf && d->value.String[i] == na_string ? NA_CODE_NA : 0; break;
    default:
        if (mode_is_recursive(d->mode)) t = absent(d->value.tree[i]) ? 1 : 0;
        break;
    }
    if (index == NAN_POSITIONS || index == NAN_FLAGS) t &= NA_CODE_NAN | NA_CODE_NAN_IM;
    return t;
}


// The flags of the n elements of d.  An element that is no NaN (no NA
// word) has code 0 for the missing-value and NaN tests, so only the others
// are classified; the mode is known outside the loop.
// The candidates are marked first in a loop the compiler turns into vector
// code, then only they are classified, when there are any.
void flag_elements(s_object *d, long n, long index, int32_t *out, evaluator_record *ev) {
    bool candidates = false;
    if (!uses_infinite_codes(index) && d->mode == S_MODE_DOUBLE) {
        const double *v = d->value.Double;
        for (long i = 0; i < n; i++) candidates |= (out[i] = v[i] != v[i]) != 0;
    } else if (!uses_infinite_codes(index) && (d->mode == S_MODE_INT || d->mode == S_MODE_LGL)) {
        const int32_t *v = d->value.Long;
        for (long i = 0; i < n; i++) candidates |= (out[i] = v[i] == kNaInt) != 0;
    } else {
        for (long i = 0; i < n; i++) out[i] = element_code(d, i, index, ev) != 0;
        return;
    }
    if (candidates)
        for (long i = 0; i < n; i++)
            if (out[i]) out[i] = element_code(d, i, index, ev) != 0;
}

// The object whose elements are examined; may replace *x (a categorical
// structure loses its ".Label" component for index 0).
s_object *na_funs_data(s_object **xp, long index, evaluator_record *ev) {
    s_object *x = *xp;
    s_object *d = x;
    if (x && x->mode == S_MODE_STRUCTURE) {
        if (index == NA_FLAGS) {
            long p = x_which_comp(".Label", x, ev);
            if (p > 0) {
                if (x->length == 2) {
                    x = x->value.tree[0];
                } else {
                    if (!op_reusable(x, ev)) x = copy_lev(x, 0, nullptr, ev);
                    del_comp(x, p, ev);
                }
                *xp = x;
            }
        }
        d = x->mode == S_MODE_STRUCTURE && x->length > 0 ? x->value.tree[0] : x;
    }
    if (absent(d) || !is_string_object(d, ev)) return d;
    // A "string" object is examined through its offsets, where a missing
    // string holds the NA word.
    class_record *string_class = get_s_class("string", ev);
    if (string_class && d->Class != string_class) {
        s_object *c = as_class(d, string_class, 0, ev);
        if (c) d = c;
    }
    s_object *offsets = nullptr, *text = nullptr, *table = nullptr, *levels = nullptr;
    get_string_slots(d, &offsets, &text, &table, &levels);
    return offsets ? offsets : d;
}

}  // namespace

s_object *do_na_funs(s_object *x, long index, s_object *call, evaluator_record *ev) {
    const bool checking = s_check_on(ev);
    if (checking && x)
        if (const char *f = check_object(x, ev)) s_error(ev, "Bad object in argument: %s", f);
    s_object *d = na_funs_data(&x, index, ev);
    const long n = absent(d) ? 0 : d->length;
    const bool structure_form =
        index == NA_FLAGS && x && x->mode == S_MODE_STRUCTURE && d != x;

    s_object *result = nullptr;
    std::vector<int32_t> found;
    switch (index) {
    case NA_FLAGS:
    case NAN_FLAGS:
    case INF_FLAGS:
        if (absent(d)) return x;
        result = alcvec_u(S_MODE_LGL, n, ev);
        flag_elements(d, n, index, result->value.Long, ev);
        break;
    case NA_POSITIONS:
    case NAN_POSITIONS:
    case INF_POSITIONS:
        for (long i = 0; i < n; i++)
            if (element_code(d, i, index, ev)) found.push_back(static_cast<int32_t>(i + 1));
        result = alcvec(S_MODE_INT, static_cast<long>(found.size()), ev);
        if (!found.empty())
            std::memcpy(result->value.Long, found.data(), found.size() * sizeof(int32_t));
        break;
    case NA_ANY:
        if (absent(d) || mode_is_recursive(d->mode)) return blt_in_FALSE;
        for (long i = 0; i < n; i++)
            if (element_code(d, i, index, ev)) return blt_in_TRUE;
        return blt_in_FALSE;
    default: s_error_call(call, ev, "unknown index (%ld) in S_na_funs", index);
    }

    if (structure_form) {
        // The flags take the data's place in a copy, keeping dim and names.
        s_object *copy = copy_with_slots(x, 1, ev);
        s_object *slot = copy->value.tree[0];
        copy_header(slot, result);
        slot->name = make_name(".Data", ev)->value.Char;
        result = copy;
    }
    if (checking)
        if (const char *f = check_object(result, ev)) s_error(ev, "Bad object in result: %s", f);
    return result;
}

extern "C" S_EXPORT s_object *S_na_funs(s_object *call, s_object *args, evaluator_record *ev) {
    s_object *x = args && args->length > 0 ? args->value.tree[0] : blt_in_NULL;
    return do_na_funs(x, ev->internal_index, call, ev);
}
