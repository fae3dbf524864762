// The reversal of a plain vector, behind rev(): one pass from the end into a
// new block, with no index vector.  Objects with attributes, character data
// and lists go the subscript way (their names, classes and strings follow
// the rules of subsetting).
#include "builtins/reverse.h"

#include <algorithm>
#include <cstdint>

#include "core/constants.h"
#include "core/errors.h"
#include "storage/alloc.h"
#include "storage/object.h"

namespace {

template <class T>
void reverse_into(const void *from, void *to, long n) {
    std::reverse_copy(static_cast<const T *>(from), static_cast<const T *>(from) + n, static_cast<T *>(to));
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
