// The compiled-code API's one-element vectors and fresh headers in a chosen
// frame.
#include <S.h>

#include "core/constants.h"
#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/frame_switch.h"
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

S_EXPORT s_object *s_header_for_object(s_object *object, long *frame, evaluator_record *ev) {
    long target = frame ? *frame : ev->alloc_frame;
    std::optional<scoped_alloc_frame> guard;
    switch_alloc_frame(guard, target < ev->alloc_frame ? target : ev->alloc_frame, ev);
    s_object *h = New_vector(ev);
    *h = *object;
    h->Type = S_TYPE_OBJECT;
    if (object->frame) h->frame = get_frame_pointer(ev->alloc_frame, ev);
    return h;
}

}  // extern "C"
