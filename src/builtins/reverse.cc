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

namespace {

template <class T>
void reverse_into(const void *from, void *to, long n) {
    std::reverse_copy(static_cast<const T *>(from), static_cast<const T *>(from) + n, static_cast<T *>(to));
}

}  // namespace

extern "C" S_EXPORT s_object *S_rev(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length < 1) s_error(ev, "Not enough arguments to .Internal");
    s_object *x = args->value.tree[0];
    long n = x->length;
    if (x->map || !x->value.Ptr) return blt_in_NULL;
    s_object *r;
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        r = alcvec_u(x->mode, n, ev);
        reverse_into<int32_t>(x->value.Ptr, r->value.Ptr, n);
        return r;
    case S_MODE_REAL:
        r = alcvec_u(x->mode, n, ev);
        reverse_into<float>(x->value.Ptr, r->value.Ptr, n);
        return r;
    case S_MODE_DOUBLE:
        r = alcvec_u(x->mode, n, ev);
        reverse_into<double>(x->value.Ptr, r->value.Ptr, n);
        return r;
    case S_MODE_COMPLEX:
        r = alcvec_u(x->mode, n, ev);
        reverse_into<s_complex>(x->value.Ptr, r->value.Ptr, n);
        return r;
    case S_MODE_RAW:
        r = alcvec_u(x->mode, n, ev);
        reverse_into<unsigned char>(x->value.Ptr, r->value.Ptr, n);
        return r;
    default:
        return blt_in_NULL;
    }
}
