// The built-in constant objects.  All live in the constant frame -2, are
// permanent and are bound to cons_frame, so reference counting and the
// clearing of evaluation frames never touch them.
#include "storage/constant_objects.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/allocation.h"
#include "storage/class_table.h"
#include "storage/frames.h"
#include "storage/names.h"
#include "storage/refcount.h"

namespace {

// A permanent constant of the constant frame (the caller has switched there).
s_object *constant(s_object *obj, evaluator_record *ev) {
    set_perm_ref(obj, cons_frame, ev);
    return obj;
}

s_object *one_string(const char *text, const char *tag, evaluator_record *ev) {
    s_object *obj = alcvec(S_MODE_CHAR, 1, ev);
    obj->value.String[0] = make_name(text, ev)->value.Char;
    if (tag) obj->name = make_name(tag, ev)->value.Char;
    return constant(obj, ev);
}

// "COMMON" (virtual, has validity, no number) and "internal_symbol".
void make_common_classes(evaluator_record *ev) {
    s_COMMON_class() = make_s_class("COMMON", 0, ev);
    s_COMMON_class()->is_virtual = 1;
    s_COMMON_class()->has_validity = 1;
    s_internal_symbol_class() = make_s_class("internal_symbol", 1, ev);
}

}  // namespace

void first_init_data(evaluator_record *ev) {
    // TRUE is made here and nowhere else, and goes only with the clean-up.
    if (blt_in_TRUE) s_error(ev, "System error: first_init_data: recalled");
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);

    make_common_classes(ev);
    ev->cur_frame_obj = alcvec(S_MODE_LIST, 0, ev);

    S_void = New_vector(ev);
    S_void->mode = S_MODE_MISSING;
    S_void->length = 0;
    if (s_missing_class()) S_void->Class = s_missing_class();
    S_void->frame = cons_frame;
    blt_in_MISSING = S_void;

    blt_in_TRUE = alcvec(S_MODE_LGL, 1, ev);
    blt_in_TRUE->value.Long[0] = 1;
    constant(blt_in_TRUE, ev);
    blt_in_FALSE = alcvec(S_MODE_LGL, 1, ev);
    blt_in_FALSE->value.Long[0] = 0;
    constant(blt_in_FALSE, ev);

    blt_in_NA = alcvec(S_MODE_LGL, 1, ev);
    set_na(blt_in_NA->value.Long, S_MODE_LGL, ev);
    constant(blt_in_NA, ev);
    blt_in_NaN = alcvec(S_MODE_DOUBLE, 1, ev);
    set_na3(blt_in_NaN->value.Double, S_MODE_DOUBLE, NA_CODE_NAN, ev);
    constant(blt_in_NaN, ev);

    blt_in_NULL = alcvec(S_MODE_NULL, 0, ev);
    blt_in_NULL->frame = cons_frame;

    blt_in_Inf = alcvec(S_MODE_DOUBLE, 1, ev);
    set_inf(blt_in_Inf->value.Double, S_MODE_DOUBLE, 1, ev);
    constant(blt_in_Inf, ev);
    blt_in_1 = alcvec(S_MODE_INT, 1, ev);
    blt_in_1->value.Long[0] = 1;
    constant(blt_in_1, ev);

    default_class_value() = one_string("default", "class", ev);
    empty_text_value() = one_string("", nullptr, ev);
    none_name() = make_name("<none>", ev);
    internal_class_value() = one_string("INTERNAL", "class", ev);
}

void first_init_dataCleanup() {
    blt_in_NULL = blt_in_TRUE = blt_in_FALSE = blt_in_NA = blt_in_NaN = blt_in_Inf = nullptr;
    blt_in_MISSING = S_void = blt_in_1 = nullptr;
    default_class_value() = empty_text_value() = none_name() = internal_class_value() = nullptr;
}
