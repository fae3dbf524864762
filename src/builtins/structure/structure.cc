// Object structure operations above storage's: factor labels, "string"
// subsets and the class queries behind class(), oldClass() and the data
// class.
#include "builtins/structure/structure.h"
#include "builtins/builtins_state.h"

#include <cstring>

#include "builtins/subscripts/arraysub.h"
#include "builtins/strings/string_class.h"
#include "builtins/structure/attributes.h"
#include "builtins/subscripts/subassign.h"
#include "builtins/subscripts/components.h"
#include "builtins/subscripts/subindex.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// The permanent vectors c("factor") and c("ordered", "factor").
s_object *factor_vector(bool ordered, evaluator_record *ev) {
    builtin_state &st = builtin_st();
    s_object *&slot = ordered ? st.ordered_factor_class : st.factor_class;
    if (!slot) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *v = alcvec(S_MODE_CHAR, ordered ? 2 : 1, ev);
        long i = 0;
        if (ordered) v->value.String[i++] = make_name("ordered", ev)->value.Char;
        v->value.String[i] = make_name("factor", ev)->value.Char;
        set_perm_ref(v, cons_frame, ev);
        slot = v;
    }
    return slot;
}

// The component called name of a structure (exact, slot-aware), or null.
s_object *named_component(s_object *x, const char *name, evaluator_record *ev) {
    long p = x_which_comp(name, x, ev);
    return p > 0 && p <= x->length ? x->value.tree[p - 1] : nullptr;
}

}  // namespace

// ---- the offsets of a "string" ----------------------------------------------------

s_object *string_offsets(s_object *x, evaluator_record *) {
    s_object *offsets = nullptr;
    get_string_slots(x, &offsets, nullptr, nullptr, nullptr);
    return offsets;
}

// ---- "string" subsets ------------------------------------------------------------

s_object *subset_string(s_object *x, s_object *subscript, s_object *value,
                        evaluator_record *ev) {
    if (subscript && (subscript->mode == S_MODE_CHAR || is_string_object(subscript, ev)))
        s_error(ev, "can't do string subsets of strings yet; try match(subset, data)");
    // A regular expression selects by the strings, not by their offsets.
    if (subscript && subscript->mode >= S_MODE_LIST &&
        object_is_class(subscript, s_regularExpression_class(), ev))
        subscript = regular_expression_positions(subscript, x, ev);
    s_object *offsets = nullptr;
    get_string_slots(x, &offsets, nullptr, nullptr, nullptr);
    bool replacing = !is_absent(value);
    s_object *subscripts[1] = {subscript};
    ix *record = make_ix(offsets, subscript ? subscripts : nullptr, subscript ? 1 : 0,
                            replacing, 0, 0, ev);
    // The record goes also when the subset raises an error.
    struct record_guard {
        ix *record;
        void (*free)(ix *);
        ~record_guard() { free(record); }
    } guard{record, free_ix};
    s_object *result = string_subset(x, record, offsets, value, ev);
    return replacing ? value : result;
}

s_object *string_subset(s_object *x, ix *record, s_object *offsets, s_object *value,
                        evaluator_record *ev) {
    if (is_absent(value)) return do_subset_string(subset_values(offsets, record, ev), x, ev);
    s_object *target = s_protect_object(x, ev);
    s_object *codes = s_match_strings(target, value, 1, ev);
    s_object *slot = nullptr;
    get_string_slots(target, &slot, nullptr, nullptr, nullptr);
    replace_subset(slot, record, codes, ev);
    s_object *after = nullptr;
    get_string_slots(target, &after, nullptr, nullptr, nullptr);
    if (s_check_on(ev) && after != slot)
        s_error(ev, "internal replacement code for strings didn't preserve offset slot");
    return target;
}

// ---- class queries ----------------------------------------------------------------

namespace {

s_object *old_data_class(s_object *x, evaluator_record *ev) {
    if (s_object *dim = named_component(x, ".Dim", ev)) {
        if (dim->length == 2) return class_name_vector(s_matrix_class(), ev);
        if (dim->length > 0) return class_name_vector(s_array_class(), ev);
    }
    if (named_component(x, ".Label", ev)) {
        s_object *ordered = named_component(x, "ordered", ev);
        return factor_vector(ordered && ordered->length > 0, ev);
    }
    if (named_component(x, ".Tsp", ev)) return class_name_vector(s_ts_class(), ev);
    long mode = mode_is_atomic(x->mode) ? x->mode : Data_mode(x, ev);
    return class_name_vector(token_class(mode, ev), ev);
}

}  // namespace

s_object *factor_labels(s_object *x, evaluator_record *ev) {
    if (!x || x->mode != S_MODE_STRUCTURE) return nullptr;
    s_object *levels = named_component(x, ".Label", ev);
    if (!levels) return nullptr;
    class_record *cl = x->Class;
    if (!cl) return nullptr;
    complete_class(cl, ev);
    s_object *classes = cl == s_structure_class() ? get_attr_comp(x, "class", 1, ev)
                        : cl->is_virtual && !cl->prototype ? old_is_classes(cl, ev)
                                                           : blt_in_NULL;
    bool factor = false;
    if (classes->mode == S_MODE_CHAR)
        for (long i = 0; i < classes->length && !factor; i++)
            factor = std::strcmp(classes->value.String[i], "factor") == 0;
    if (!factor) return nullptr;
    s_object *texts = coevec(levels, S_MODE_CHAR, 0, 1, ev);
    s_object *codes = coevec(x_data_slot(x, nullptr, ev), S_MODE_INT, 0, 1, ev);
    s_object *value = alcvec(S_MODE_CHAR, codes->length, ev);
    for (long i = 0; i < codes->length; i++) {
        long k = codes->value.Long[i];
        value->value.String[i] = k >= 1 && k <= texts->length ? texts->value.String[k - 1] : na_string;
    }
    return value;
}

s_object *S_class(s_object *call, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    s_object *x = args && args->length >= 1 ? args->value.tree[0] : blt_in_NULL;
    class_record *cl = x->Class ? x->Class : token_class(x->mode, ev);
    switch (index) {
    case 0:
        return class_name_vector(cl, ev);
    case 1: {
        if (cl == s_structure_class() && multiple_ref_count(x, ev))
            s_copy_if_needed(x, x->Type == S_TYPE_REFERENCE, ev);
        verify_object(x, nullptr, ev);
        if (cl == s_structure_class()) return old_data_class(x, ev);
        bool flag = args->length >= 2 && logical_value(args->value.tree[1], call, ev);
        if (flag && (std::strcmp(cl->name, "AsIs") == 0 || std::strcmp(cl->name, "named") == 0)) {
            s_object *classes = get_attr_comp(x, "class", 1, ev);
            if (classes->mode == S_MODE_CHAR && classes->length >= 2) {
                s_object *v = alcvec(S_MODE_CHAR, 1, ev);
                v->value.String[0] = classes->value.String[1];
                return v;
            }
            s_object *data = x_data_slot(x, nullptr, ev);
            class_record *dc = data->Class ? data->Class : token_class(data->mode, ev);
            return class_name_vector(dc, ev);
        }
        return class_name_vector(cl, ev);
    }
    case 2:
        if (cl == s_structure_class()) return get_attr_comp(x, "class", 1, ev);
        complete_class(cl, ev);
        if (cl->is_virtual && !cl->prototype) return old_is_classes(cl, ev);
        return blt_in_NULL;
    case 16: {
        s_object *value = args->length >= 2 ? args->value.tree[args->length - 1] : blt_in_NULL;
        if (!is_null_value(value) && value->length > 0) value = coevec(value, S_MODE_CHAR, 1, 1, ev);
        set_class(x, value, ev);
        return x;
    }
    default:
        s_error(ev, "Invalid index, %ld, for internal interface to class function", index);
    }
}
