// Attributes: attr(x, which) and attr(x, which) <- value by storage's rules
// (storage/attributes.h) with what they leave done here, the generic store
// set_attr (structure components, or slots of a class with slots),
// attributes(x) and its replacement, and mode(x) <- value.
#include "builtins/structure/attributes.h"

#include <cstring>

#include "builtins/subscripts/components.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/seq.h"
#include "builtins/structure/structure.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "language/language.h"
#include "storage/storage_types.h"

namespace {

// Attributes are read and written by storage functions that report, through an attribute_need or a
// class_step, the work they leave to this level. S_attribute and set_attr carry out that
// remainder: reaching the levels of a string object, coercing a value to character or giving the
// object its class. S_get_attrs goes through the components and gathers those that count as
// attributes into a named list. set_attributes works the other way: it strips the object to its
// data and sends the list's elements one at a time through S_attribute, so that both ways of
// setting follow the same rules.
s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = make_name(text, ev)->value.Char;
    return v;
}

// A value already of the character class is returned as it is, not copied. Otherwise class
// conversion is tried first, and coevec is the fallback when that yields null.
s_object *as_character(s_object *v, evaluator_record *ev) {
    if (v->Class == s_character_class()) return v;
    s_object *chars = as_class(v, s_character_class(), 0, ev);
    return chars ? chars : coevec(v, S_MODE_CHAR, 0, 1, ev);
}

}  // namespace

// ---- attr(x, which) ----------------------------------------------------------------------

s_object *S_attribute(s_object *x, s_object *which, s_object *value) {
    evaluator_record *ev = S_evaluator;
    if (is_absent(x) || is_absent(which)) return blt_in_NULL;
    // One record serves the whole call: attribute_name, the get or set and finish_attribute all
    // receive it, so need.step must be tested right after the call that sets it.
    attribute_need need;
    const char *name = attribute_name(which, as_character(which, ev), &need, ev);
    if (is_absent(value)) {
        s_object *answer = get_attribute(x, name, &need, ev);
        // A null value asks string_class_levels for the levels; the assignment below passes the
        // new ones through the same function.
        if (need.step == attribute_step::string_levels) return string_class_levels(need.object, nullptr, ev);
        return finish_attribute(x, answer, need, ev);
    }
    // A class with slots given to a plain vector converts it as class<-
    // does (or refuses it): kept as a component beside the data, the class
    // would read the vector and its class as that class's slots.
    if (std::strcmp(name, "class") == 0 && value->mode == S_MODE_CHAR && value->length == 1 && mode_is_atomic(x->mode)) {
        // The class is completed before its slots and its virtual flag are examined. A virtual
        // class is not converted here and goes on to the ordinary store.
        class_record *K = make_s_class(value->value.String[0], 0, ev);
        complete_class(K, ev);
        if (class_has_slots(K) && !K->is_virtual) {
            set_class(x, value, ev);
            return value;
        }
    }
    s_object *answer = set_attribute(x, name, value, &need, ev);
    // The store has asked for a character value, so it is repeated with the coerced one. The
    // answer is still the caller's own value, and the tests below see the step left by the second
    // call.
    if (need.step == attribute_step::character) {
        set_attribute(x, name, as_character(value, ev), &need, ev);
        answer = value;
    }
    if (need.step == attribute_step::string_levels) {
        string_class_levels(need.object, value, ev);
        return value;
    }
    return finish_attribute(x, answer, need, ev);
}

// ---- set_attr --------------------------------------------------------------------------

s_object *set_attr(s_object *x, const char *name, s_object *value, evaluator_record *ev) {
    class_step step = class_step::none;
    s_object *stored = store_attribute(x, name, value, &step, ev);
    // This must precede the two tests below, because the conversion receives step and can change
    // what is left to do.
    if (step == class_step::as_slot_class) stored = store_slot_conversion(x, name, stored, &step, ev);
    if (step == class_step::settle) s_modernize_class(x, ev);
    else if (step == class_step::set_class) set_class(x, stored, ev);
    // The stored object is returned, which need not be the value passed in.
    return stored;
}

// ---- attributes(x) ------------------------------------------------------------------------

s_object *S_get_attrs(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (is_absent(x)) return alcvec(S_MODE_LIST, 0, ev);
    // Outside a structure, names are the only attribute looked for, so the list has one element or
    // none.
    if (x->mode != S_MODE_STRUCTURE) {
        s_object *names = get_names(x);
        if (names == blt_in_NULL || names->length == 0) return alcvec(S_MODE_LIST, 0, ev);
        s_object *list = alcvec(S_MODE_LIST, 1, ev);
        // The label "names" goes on a copy or on a new header, so the names object inside x keeps
        // its own. Whether the data is copied too depends on x->frame.
        s_object *h = x->frame ? copy_data(names, nullptr, ev) : duplicate_header(names, ev);
        h->name = set_name_text("names", ev);
        list->value.tree[0] = h;
        return list;
    }
    class_record *cl = x->Class;
    complete_class(cl, ev);
    // A virtual class without a prototype marks an old-style object; if no component turns out to
    // be its class attribute, one is made from the class record after the loop.
    bool old_style = cl && cl->is_virtual && !cl->prototype;

    // Component names: the slot names, else the element names; the data
    // part is the component x_data_slot finds.
    s_object *names = nullptr;
    // A nonzero value says that the names are held outside the data part, so the loop does not
    // report the data's own element names as well.
    int found_names = 0;
    if (class_has_slots(cl) && !cl->is_virtual && cl->slot_names) {
        names = cl->slot_names;
    } else if (cl == s_named_class() && x->length == 2) {
        names = alcvec(S_MODE_CHAR, 2, ev);
        names->value.String[0] = make_name(".Data", ev)->value.Char;
        names->value.String[1] = make_name(".Names", ev)->value.Char;
        found_names = 1;
    } else {
        names = element_names(x, &found_names, ev);
    }
    int32_t data_pos = 0;
    // Without slots the data part is the first component if that is unnamed or called ".Data";
    // otherwise it is looked up by name. The position is 1-based, hence the comparison with i + 1
    // below.
    if (!class_has_slots(cl)) {
        s_object *first = x->length >= 1 ? x->value.tree[0] : nullptr;
        if (first && (!first->name || !*first->name || std::strcmp(first->name, ".Data") == 0))
            data_pos = 1;
        else
            data_pos = static_cast<int32_t>(x_which_comp(".Data", x, ev));
    } else {
        data_pos = 1;
    }

    // A component adds at most one entry, and the class of an old-style object may add one more,
    // so this size suffices; the length is cut to n at the end.
    s_object *list = alcvec(S_MODE_LIST, x->length + 1, ev);
    long n = 0;
    bool has_class = false;
    for (long i = 0; i < x->length; i++) {
        s_object *comp = x->value.tree[i];
        // Names are taken by position first; a component beyond them, or an object without them,
        // falls back on the component's own name, and a null one becomes "".
        const char *comp_name = names != blt_in_NULL && i < names->length
                                    ? names->value.String[i]
                                    : (comp->name ? comp->name : "");
        const char *attr = i + 1 == data_pos ? nullptr : new_attr_name(comp_name, ev);
        // No attribute name means the data part or a component that new_attr_name does not count
        // as an attribute. Its element names can still be reported as "names".
        if (!attr) {
            if (found_names) continue;
            s_object *data_names = element_names(comp, nullptr, ev);
            if (data_names == blt_in_NULL || data_names->length == 0) continue;
            data_names->name = set_name_text("names", ev);
            list->value.tree[n++] = data_names;
            continue;
        }
        // An empty place (an old matrix's room for dimnames) is no attribute.
        if (comp->mode == S_MODE_NULL && !class_has_slots(cl)) continue;
        if (std::strcmp(attr, "class") == 0) has_class = true;
        s_object *h = x->frame ? copy_data(comp, nullptr, ev) : duplicate_header(comp, ev);
        h->name = set_name_text(attr, ev);
        list->value.tree[n++] = h;
    }
    if (old_style && !has_class) {
        // The label is put on a copy of the class names, not on the object that old_is_classes
        // returns.
        s_object *classes = copy_data(old_is_classes(cl, ev), nullptr, ev);
        classes->name = set_name_text("class", ev);
        list->value.tree[n++] = classes;
    }
    list->length = static_cast<int32_t>(n);
    return list;
}

// The old attributes are dropped before the new ones are looked at, so whatever value does not
// mention is gone. The function returns the list of attributes and not the changed object.
s_object *set_attributes(s_object *x, s_object *value, evaluator_record *ev) {
    // All changes below go to target, the object s_protect_object returns, and not to x.
    s_object *target = s_protect_object(x, ev);
    if (target->mode == S_MODE_STRUCTURE) {
        s_object *data = x_data_slot(target, nullptr, ev);
        // The data part lives inside target, so its header is duplicated before target is
        // overwritten with it.
        s_object *h = duplicate_header(data, ev);
        become(target, h);
    }
    // Names are no structure component on a plain vector, so the step above does not remove them.
    set_names(target, blt_in_NULL);
    if (is_null_value(value) || value->length == 0) {
        verify_object_or_unclass(target, 2, ev);
        return alcvec(S_MODE_LIST, 0, ev);
    }
    s_object *list = value->mode == S_MODE_LIST && value->Class == s_list_class()
                         ? value
                         : ASlist(value);
    // The first "dim" and the first "dimnames" are remembered; -1 means not found.
    long dim = -1, dimnames = -1;
    for (long i = 0; i < list->length; i++) {
        const char *name = list->value.tree[i]->name;
        if (!name) continue;
        if (std::strcmp(name, "dim") == 0 && dim < 0) dim = i;
        if (std::strcmp(name, "dimnames") == 0 && dimnames < 0) dimnames = i;
    }
    if (dim >= 0 && dimnames >= 0 && dimnames < dim) {
        // dim goes first, so that dimnames can be checked against it.
        if (list == value) list = copy_lev(list, 0, nullptr, ev);
        // The two elements change places and the others stay: with dimnames at 0 and dim at 2,
        // element 1 is still set between them. When the list is the caller's own value it has been
        // copied first, so the caller's order is kept.
        s_object *t = list->value.tree[dim];
        list->value.tree[dim] = list->value.tree[dimnames];
        list->value.tree[dimnames] = t;
    }
    for (long i = 0; i < list->length; i++) {
        s_object *el = list->value.tree[i];
        // The number in the message is 1-based and counts in the list after the exchange of dim
        // and dimnames.
        if (!el->name || !*el->name) s_error(ev, "Attribute number %ld has no name", i + 1);
        // S_attribute expects the name as a character vector, which one_string makes. Going
        // through it gives a "class" element the same conversion as a direct attr assignment.
        S_attribute(target, one_string(el->name, ev), el);
    }
    // The check waits until all attributes are in place, since an object with half of them need
    // not be valid for its class.
    verify_object_or_unclass(target, 2, ev);
    return list;
}

// ---- mode ---------------------------------------------------------------------------------

s_object *set_mode_from_name(s_object *x, s_object *value, evaluator_record *ev) {
    // store_mode takes this record, but nothing is read back from it here; the result of
    // store_mode is the answer.
    attribute_need need;
    return store_mode(x, as_character(value, ev), &need, ev);
}
