// The compiled-code API's one-element vectors and fresh headers in a chosen
// frame.
#include <S.h>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/names.h"
#include "storage/object.h"

#include <cstring>

extern "C" {

S_EXPORT s_object *STRING_VECTOR(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = text ? const_cast<char *>(text) : Empty_name->value.Char;
    return v;
}

S_EXPORT s_object *NUMERIC_VECTOR(double value, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_DOUBLE, 1, ev);
    std::memcpy(v->value.Double, &value, sizeof value);
    return v;
}

namespace {
s_object *header_copy_here(const s_object *object, evaluator_record *ev) {
    s_object *h = header_to_overwrite(ev);
    copy_header(h, object);
    h->Type = S_TYPE_OBJECT;
    if (object->frame) h->frame = get_frame_pointer(ev->alloc_frame, ev);
    return h;
}
}  // namespace

S_EXPORT s_object *s_header_for_object(s_object *object, long *frame, evaluator_record *ev) {
    long target = frame ? *frame : ev->alloc_frame;
    // Most headers are made in the allocation frame itself: no switch.
    if (target >= ev->alloc_frame) return header_copy_here(object, ev);
    scoped_alloc_frame in_target(target, ev);
    return header_copy_here(object, ev);
}

}  // extern "C"
