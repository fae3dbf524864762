// The reversal of a plain vector, behind rev(): one pass from the end into a
// new block, with no index vector.  Objects with attributes, character data
// and lists go the subscript way (their names, classes and strings follow
// the rules of subsetting).
#include "builtins/structure/reverse.h"

#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// Words of 4 and 8 bytes go 16 bytes at a time, reversed within a vector
// register; the rest (and other widths) one element at a time.
template <class T>
void reverse_into(const void *from, void *to, long n) {
    const T *source = static_cast<const T *>(from);
    T *target = static_cast<T *>(to);
    long i = 0;
    if constexpr (sizeof(T) == 4 || sizeof(T) == 8) {
        typedef T block __attribute__((vector_size(16)));
        constexpr long lanes = 16 / sizeof(T);
        for (; i + 2 * lanes <= n; i += 2 * lanes) {
            block a, b;
            std::memcpy(&a, source + n - i - lanes, 16);
            std::memcpy(&b, source + n - i - 2 * lanes, 16);
            if constexpr (lanes == 2) {
                a = __builtin_shufflevector(a, a, 1, 0);
                b = __builtin_shufflevector(b, b, 1, 0);
            } else {
                a = __builtin_shufflevector(a, a, 3, 2, 1, 0);
                b = __builtin_shufflevector(b, b, 3, 2, 1, 0);
            }
            std::memcpy(target + i, &a, 16);
            std::memcpy(target + i + lanes, &b, 16);
        }
    }
    for (; i < n; i++) target[i] = source[n - 1 - i];
}

}  // namespace

extern "C" S_EXPORT s_object *S_rev(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length < 1) s_error(ev, "Not enough arguments to .Internal");
    s_object *x = args->value.tree[0];
    if (x->map || !x->value.Ptr) return blt_in_NULL;
    // Character data keep the subscript way: their strings may be packed
    // in a block of the source's own.
    if (!mode_is_atomic(x->mode) || x->mode == S_MODE_CHAR || mode_size(x->mode) <= 0) return blt_in_NULL;
    long n = x->length;
    s_object *r = alcvec_u(x->mode, n, ev);
    // Elements move as whole words of their size.
    switch (mode_size(x->mode)) {
    case 1: reverse_into<uint8_t>(x->value.Ptr, r->value.Ptr, n); break;
    case 4: reverse_into<uint32_t>(x->value.Ptr, r->value.Ptr, n); break;
    case 8: reverse_into<uint64_t>(x->value.Ptr, r->value.Ptr, n); break;
    default: reverse_into<s_complex>(x->value.Ptr, r->value.Ptr, n); break;
    }
    return r;
}
