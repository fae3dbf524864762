// The markers of the frames.
#include "storage/frame_markers.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/allocation.h"
#include "storage/class_hooks.h"
#include "storage/frames.h"
#include "storage/refcount.h"

namespace {

// A reference header of the mode without values, bound to the constants.
s_object *marker(long mode, evaluator_record *ev) {
    // New_vector supplies the header, and the fields that make it a marker are overwritten: no
    // length, no room, no values, and cons_frame as its frame.
    s_object *m = New_vector(ev);
    m->mode = static_cast<int32_t>(mode);
    m->Class = mode_class(mode, ev);
    m->length = 0;
    m->nalloc = 0;
    m->value.Ptr = nullptr;
    m->Type = S_TYPE_REFERENCE;
    m->frame = cons_frame;
    return m;
}

}  // namespace

// Made at the first call; later calls return the same object.
s_object *unset_marker(evaluator_record *ev) {
    if (!unset_variable()) unset_variable() = marker(TOK_UNKNOWN, ev);
    return unset_variable();
}

// Each object is made only while its slot is null, so repeated calls keep those already in use.
void make_frame_markers(evaluator_record *ev) {
    unset_marker(ev);
    if (!missing_arg()) missing_arg() = marker(TOK_MISSING, ev);
    if (!blt_in_empty()) {
        blt_in_empty() = alcvec(S_MODE_LIST, 0, ev);
        set_ref_count(blt_in_empty(), -1, ev);
        blt_in_empty()->frame = cons_frame;
    }
}
