// The three-valued condition of && and ||: the operand evaluated when it is
// not already one logical value, then read as TRUE, FALSE or NA.
#include "eval/argvalues.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

extern "C" {

S_EXPORT int32_t condition_value(s_object *expr, s_object *call, evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(expr, "vector arg to logical_value", ev);
    if (expr->length == 0) s_error_call(call, ev, "No data to interpret as logical value");
    if (expr->mode == S_MODE_LGL && expr->length == 1) return expr->value.Long[0];
    s_object *v = Eval(expr, ev->cur_frame, ev);
    if (!v || v == S_void || v->mode == S_MODE_MISSING)
        s_error_call(call, ev, "Can't evaluate as a logical");
    // One logical value is read as it is; anything else through a copy.
    if (v->mode == S_MODE_LGL && v->length == 1) return v->value.Long[0];
    if (v->length == 0)
        s_error_call(call, ev, "No data to interpret as logical value");
    s_object *l = coerced_scalar_copy(v, S_MODE_LGL, ev);
    if (!l) s_error_call(call, ev, "Can't evaluate as a logical");
    if (l->length > 1)
        eval_warning_call(call, ev, "Condition has %ld elements: only the first used",
                       static_cast<long>(l->length));
    int32_t w = l->value.Long[0];
    return static_cast<uint32_t>(w) == na_pattern ? static_cast<int32_t>(na_pattern) : w;
}

}  // extern "C"
