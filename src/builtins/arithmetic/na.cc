// Filling with NA and the removal of missing values from objects.
#include "builtins/arithmetic/na.h"

#include "core/core.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

#include <cstring>

extern "C" {

// Fills from offset to the end of the object, in place. An offset at or beyond the length leaves
// the object unchanged, and a negative one is an error.
S_EXPORT void na_fill(s_object *obj, long offset, evaluator_record *ev) {
    if (offset < 0) s_error(ev, "internal botch: offset for na_fill is %ld, must be >= 0", offset);
    long n = static_cast<long>(obj->length) - offset;
    if (n < 1) return;
    int32_t mode = obj->mode;
    const void *na = na_value(mode);
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        // The NA is copied as bytes here and in the numeric cases below, so its bit pattern
        // arrives unchanged and no floating-point conversion is involved.
        for (long i = 0; i < n; ++i) std::memcpy(obj->value.Long + offset + i, na, sizeof(int32_t));
        return;
    case S_MODE_REAL:
        for (long i = 0; i < n; ++i)
            std::memcpy(obj->value.Float + offset + i, na, sizeof(float));
        return;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; ++i)
            std::memcpy(obj->value.Double + offset + i, na, sizeof(double));
        return;
    // Both the real and the imaginary part are written, so na must point to two doubles for this
    // mode.
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; ++i)
            std::memcpy(obj->value.Complex + offset + i, na, 2 * sizeof(double));
        return;
    case S_MODE_CHAR: {
        if (S_is_env_removable_char()) S_set_arena_why(obj, WHY_ATOMIC, ev);
        // Character elements do not use na_value: each one gets the same pointer to the text of
        // Empty_name, so the filled elements share one string.
        char *empty = Empty_name->value.Char;
        for (long i = 0; i < n; ++i) obj->value.String[offset + i] = empty;
        return;
    }
    default:
        // Elements of recursive objects become S_void. Modes that match none of these tests are
        // left unchanged.
        if (mode == S_MODE_LIST || mode == S_MODE_STRUCTURE || mode > TOK_LAST ||
            (is_language_mode(mode) && !is_leaf_language_mode(mode))) {
            for (long i = 0; i < n; ++i) obj->value.tree[offset + i] = S_void;
        }
        return;
    }
}

}  // extern "C"

namespace {

// Stops at the first missing element. Modes without a case report false, as empty objects do, so
// do_na_rm hands them back unchanged.
bool has_na_or_nan(const s_object *obj) {
    long n = obj->length;
    switch (obj->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = 0; i < n; ++i)
            if (static_cast<uint32_t>(obj->value.Long[i]) == na_pattern) return true;
        return false;
    case S_MODE_REAL:
        for (long i = 0; i < n; ++i)
            if (kernel_na_code_single(obj->value.Float + i)) return true;
        return false;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; ++i)
            if (kernel_na_code_double(obj->value.Double + i)) return true;
        return false;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; ++i) {
            // The imaginary part is reached as c + 1, which relies on it directly following the
            // real part. One missing part makes the element missing.
            const double *c = &obj->value.Complex[i].re;
            if (kernel_na_code_double(c) || kernel_na_code_double(c + 1)) return true;
        }
        return false;
    default: return false;
    }
}

// Moves the kept elements down over the dropped ones; returns the count kept.
template <typename T, typename Drop>
long squeeze(T *values, long n, Drop drop) {
    // w never passes i, so no element is overwritten before it is read. With 3, NA, 5, 7 the 5
    // moves to place 1 and the 7 to place 2, and 3 is returned.
    long w = 0;
    for (long i = 0; i < n; ++i) {
        if (drop(values + i)) continue;
        // Skipping w == i saves needless copies and avoids calling memcpy with the same source and
        // target.
        if (w != i) std::memcpy(values + w, values + i, sizeof(T));
        ++w;
    }
    return w;
}

}  // namespace

// Returns obj itself when nothing is missing. Otherwise an object with its frame set is copied
// first, so the elements are moved in the copy. If every element is missing, the result has length
// 0.
s_object *do_na_rm(s_object *obj, evaluator_record *ev) {
    if (!has_na_or_nan(obj)) return obj;
    if (!mode_is_atomic(obj->mode)) s_error(ev, "Internal error : do_na_rm handles atomic data only");
    if (obj->frame) obj = copy_data(obj, nullptr, ev);
    long n = obj->length, w = 0;
    switch (obj->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        w = squeeze(obj->value.Long, n, [](const int32_t *p) { return static_cast<uint32_t>(*p) == na_pattern; });
        break;
    case S_MODE_REAL:
        w = squeeze(obj->value.Float, n, [](const float *p) { return kernel_na_code_single(p) != 0; });
        break;
    case S_MODE_DOUBLE:
        w = squeeze(obj->value.Double, n,
                    [](const double *p) { return kernel_na_code_double(p) != 0; });
        break;
    case S_MODE_COMPLEX:
        w = squeeze(obj->value.Complex, n, [](const s_complex *p) {
            return kernel_na_code_double(&p->re) || kernel_na_code_double(&p->im);
        });
        break;
    default: s_error(ev, "Internal erorr : do_na_rm");
    }
    // Atomic objects carry no attributes (those live in structures), so the
    // length word is all there is to shorten.
    obj->length = static_cast<int32_t>(w);
    return obj;
}
