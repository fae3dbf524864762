// The overwriting test of an operand, shared by the operators and the
// numerical entries that write their result over an argument.
#include "numerical/elementary/elementary.h"

#include "storage/storage.h"

bool op_reusable(const s_object *object, evaluator_record *ev) {
    return object && !object->frame && !object->map && object->Type != S_TYPE_FREED &&
           multiple_ref_count(object, ev) == 0;
}
