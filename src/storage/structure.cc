// The structure of objects: the data part of a structure, the in-place
// wrapping of a vector into a structure, values prepared for storing inside
// another object, components by name, the length of the data part and the
// attribute store.  A structure keeps its attributes as named components
// (".Data" first); an object of a class with slots keeps them by slot
// position.  The class system is asked through the upcall table
// (core/upcalls.h) for the data part as a vector; a value to convert to its
// slot's class is handed back to the caller of the attribute store.
#include "storage/structure.h"

#include <cstring>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/allocation.h"
#include "storage/class_hooks.h"
#include "storage/class_paths.h"
#include "storage/class_table.h"
#include "storage/coerce.h"
#include "storage/components.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/frames.h"
#include "storage/headers.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/storage_state.h"

namespace {

bool is_data_name(const char *name) {
    // A nameless first component passes as the data part too, so x_data_slot accepts structures
    // whose components were never named.
    return !name || !*name || std::strcmp(name, ".Data") == 0;
}

// A class whose objects carry their definition with them: a prototype, or
// one of the classes of the modes.
bool has_prototype(class_record *cl, evaluator_record *ev) {
    return cl && (cl->prototype || token_class_mode(cl, ev) >= 0);
}

long slot_position(class_record *cl, const char *name, evaluator_record *ev) {
    // Positions count from 1, so callers index with p - 1 and read 0 as "no such slot"; a class
    // without a slot table gives the same answer.
    if (!cl || !cl->slot_table) return 0;
    int32_t hash = -1;
    return text_lookup(name, &hash, cl->slot_table, nullptr, ev);
}

}  // namespace

// ---- small tests ---------------------------------------------------------------

bool is_vector_class(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    if (!cl || cl == s_vector_class()) return true;
    // The range test comes first so that mode_class is asked only about modes within the token
    // range. The class walk below is left for objects these two quick tests do not settle.
    if (x->mode >= 0 && x->mode <= TOK_LAST && cl == mode_class(x->mode, ev)) return true;
    return class_extends(cl, s_vector_class(), ev) != 0;
}

// ---- data part and components ------------------------------------------------

s_object *x_data_slot(s_object *x, int32_t *position_out, evaluator_record *ev) {
    // The position stays 0 when the data part is x itself or its first component. Only a ".Data"
    // found by name reports its position, counted from 1.
    if (position_out) *position_out = 0;
    if (!x || x->mode != S_MODE_STRUCTURE) return x;
    if (x->length >= 1) {
        s_object *first = x->value.tree[0];
        // In a class with slots the first component is taken as the data part whatever its name;
        // otherwise the name decides.
        if (class_has_slots(x->Class) || is_data_name(first->name)) return first;
        long p = x_which_comp(".Data", x, ev);
        if (p > 0) {
            if (position_out) *position_out = static_cast<int32_t>(p);
            return x->value.tree[p - 1];
        }
    }
    // s_error does not return, so callers may use the result of a non-null x without a test.
    s_error(ev, "Structure (class \"%s\") has no visible data component", class_name_of(x));
}

s_object *new_structure(long n, s_object *x, class_record *cl, evaluator_record *ev) {
    // The n components are left for the caller to fill. Only type, name and class are settled
    // here, along with the reference counts when x is bound to a frame.
    s_object *s = alcvec(S_MODE_STRUCTURE, n, ev);
    s->Type = x->Type;
    s->name = x->name;
    s->Class = cl ? cl : s_structure_class();
    if (x->frame) {
        s_object *frame = ev->cur_frame_obj;
        // This applies when the current frame object is a replacement whose first element is x, or
        // another header over the same values. x is then counted in its frame, and turning the
        // frame object into a plain list keeps a later call from matching and counting it again.
        if (frame && frame->Class == s_replace_class() && frame->length >= 1 &&
            is_recursive(frame)) {
            s_object *target = frame->value.tree[0];
            if (target == x ||
                (target->value.Ptr == x->value.Ptr && target->length == x->length)) {
                incr_ref_count(x, 0, x->frame, ev);
                frame->Class = s_list_class();
            }
        }
        incr_ref_count(s, 0, x->frame, ev);
    }
    return s;
}

void make_data_vector(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    // Outside structures, an object of a virtual class needs no conversion: its values stay and
    // only the class changes to that of its mode.
    if (x->mode != S_MODE_STRUCTURE && cl && cl->is_virtual) {
        x->Class = mode_class(x->mode, ev);
        return;
    }
    s_object *v = upcalls().as_class(x, s_vector_class(), 0, ev);
    if (!v)
        s_error(ev, "the data part of a structure must be a vector; got class \"%s\"",
                class_name_of(x));
    if (v == x) return;
    // Equal pointer and length mean v is a new header over x's own values, whose counts can stay
    // as they are.
    bool other = v->value.Ptr != x->value.Ptr || v->length != x->length;
    if (other && x->frame) {
        // The new values are counted before the old ones are released, so parts that both share do
        // not drop to zero in between.
        incr_ref_count(v, 1, x->frame, ev);
        decr_in_frame(x, mode_is_recursive(x->mode) ? 1 : 0, x->frame, ev);
    }
    // The caller's pointer to x stays good, because x's own header takes over v instead of v being
    // returned.
    become(x, v);
}

namespace {
// The frame object prepare_replacement counts v in, or null when it counts
// nothing.
s_object *replacement_count_frame(s_object *v, s_object *target, evaluator_record *ev) {
    // An unbound target counts nothing for what is stored in it, so neither does its replacement.
    if (!target || !target->frame || !v || !has_counted_values(v)) return nullptr;
    s_object *frame = v->frame;
    // A header not yet bound is counted in the frame where its storage lies.
    if (!frame) frame = get_frame_pointer(get_storage_frame(v, ev), ev);
    return frame && frame != blt_in_NULL ? frame : nullptr;
}
}  // namespace

s_object *prepare_replacement(s_object *value, s_object *target, evaluator_record *ev) {
    // The result may be another object than value, so callers must store what is returned. The
    // count it adds is the one unprepare_replacement takes back.
    s_object *v = s_copy_for_replace(target, value, ev);
    if (s_object *frame = replacement_count_frame(v, target, ev)) {
        // A new header over values counted elsewhere (set_dim makes one) is
        // bound before it is counted, as incr_ref_count would bind it: the
        // check mode refuses an unbound header whose values carry a count.
        if (!v->frame) v->frame = frame;
        incr_ref_count(v, 1, frame, ev);
    }
    return v;
}

void unprepare_replacement(s_object *v, s_object *target, evaluator_record *ev) {
    // v is bound by now, so the count goes back without freeing anything.
    if (replacement_count_frame(v, target, ev)) decr_ref_count(v, 1, nullptr, ev);
}

void wrap_in_structure(s_object *x, s_object *value, evaluator_record *ev) {
    // The data part must be a plain vector before it is wrapped, since its old class would
    // otherwise end up inside the structure.
    if (!is_vector_class(x, ev)) make_data_vector(x, ev);
    s_object *s = new_structure(2, x, nullptr, ev);
    // The data part is a component, not the frame's reference to x.
    s_object *data = duplicate_header(x, ev);
    data->Type = S_TYPE_OBJECT;
    data->name = make_name(".Data", ev)->value.Char;
    data->frame = x->frame;
    s->value.tree[0] = data;
    s->value.tree[1] = value;
    become(x, s);
}

// ---- components by name ---------------------------------------------------------

int *set_name_text_switch() { return &storage_st().always_use_set_name_text; }

char *set_name_text(const char *name, evaluator_record *ev) {
    if (!name) name = "";
    // With the switch on, the name is interned. With it off, the caller's pointer itself is
    // stored, so that text must outlive the component that bears it.
    if (storage_st().always_use_set_name_text) return make_name(name, ev)->value.Char;
    return const_cast<char *>(name);
}

void s_set_comp(s_object *x, const char *name, s_object *value, evaluator_record *ev) {
    if (!is_recursive(x))
        s_error(ev, "Can't set a component in non-list object of class \"%s\"", class_name_of(x));
    long p = x_which_comp(name, x, ev);
    // An unknown name goes one past the end: with 3 components p becomes 4 and the value lands in
    // tree[3].
    if (p == 0) p = x->length + 1;
    if (x->length < p) set_length2(x, p, ev);
    // Name and type are set on a fresh header, so the caller's value keeps its own.
    s_object *h = duplicate_header(value, ev);
    h->name = set_name_text(name, ev);
    h->Type = S_TYPE_OBJECT;
    x->value.tree[p - 1] = h;
}

void tag_named_components(s_object *object, evaluator_record *ev) {
    // Only the two-component form is tagged, where position alone tells data from names. Callers
    // that change the class or add a component must do this first, or the test no longer matches.
    if (object->Class != s_named_class() || object->mode != S_MODE_STRUCTURE || object->length != 2)
        return;
    object->value.tree[0]->name = make_name(".Data", ev)->value.Char;
    object->value.tree[1]->name = make_name(".Names", ev)->value.Char;
}

void insert_slot_names(s_object *object, class_record *cl, evaluator_record *ev) {
    if (!class_has_slots(cl) || !cl->slot_names) return;
    if (!is_recursive(object))
        s_error(ev, "invalid prototype for class \"%s\": must be list or list-like to have slots",
                cl->name);
    // An object may be shorter than its class's slot list, or longer, so only positions present in
    // both are named.
    long n = cl->slot_count < object->length ? cl->slot_count : object->length;
    for (long i = 0; i < n; i++) {
        s_object *el = object->value.tree[i];
        char *slot = cl->slot_names->value.String[i];
        // Addresses are compared, not text, so an equal name stored elsewhere is still replaced by
        // the class's own.
        if (el->name == slot) continue;
        long count = get_ref_count(el, ev);
        // A header with two or more references, or a negative count, is duplicated before
        // renaming, so that its other holders do not see the name change.
        if (count < 0 || count >= 2) {
            el = duplicate_header(el, ev);
            object->value.tree[i] = el;
        }
        el->name = slot;
    }
}

void remove_class(s_object *object, evaluator_record *ev) {
    // The names must go in while the class is still the named one, as tag_named_components tests
    // for it.
    tag_named_components(object, ev);
    // A structure may hold its class vector as a component (one restored
    // from a dump does): the class goes with it.
    if (object->mode == S_MODE_STRUCTURE) {
        long p = x_which_comp("class", object, ev);
        if (p > 0) {
            // The object is made its own before a component is deleted from it.
            s_copy_if_needed(object, object->Type == S_TYPE_REFERENCE, ev);
            del_comp(object, p, ev);
        }
    }
    class_record *old = object->Class;
    complete_class_record(old, ev);
    class_record *fresh =
        object->mode == S_MODE_STRUCTURE ? s_structure_class() : mode_class(object->mode, ev);
    if (fresh == old) return;
    // Slots are known by position only through the old class, so their names are written into the
    // components before that class is dropped. Afterwards x_which_comp can find them by name.
    if (old && class_has_slots(old) && !old->is_virtual) insert_slot_names(object, old, ev);
    object->Class = fresh;
}

// ---- the attribute store --------------------------------------------------------

namespace {

// The class whose slots hold x's attributes, or null when x keeps them as
// components.
class_record *slotted_class(s_object *x, evaluator_record *ev) {
    // A structure of any class but the plain structure class answers with that class; so does
    // another object whose class has no prototype and is not a mode's class. An ordinary vector of
    // its mode's class gives null. The class returned may still lack a slot table, which callers
    // test separately.
    if ((x->mode == S_MODE_STRUCTURE || !has_prototype(x->Class, ev)) &&
        x->Class != s_structure_class())
        return x->Class;
    return nullptr;
}

// store_attribute's work; converted: value is the conversion to its slot's
// class that the caller made, stored as it is.
s_object *store_attribute_value(s_object *x, const char *name, s_object *value, bool converted,
                                class_step *step, evaluator_record *ev) {
    if (step) *step = class_step::none;
    bool null_value = is_null_value(value);
    // A converted value skips copying, naming and counting, so it must arrive with its name set
    // and its reference counted.
    if (!converted) {
        if (x->mode == S_MODE_STRUCTURE) s_copy_if_needed(x, x->Type == S_TYPE_REFERENCE, ev);
        if (!null_value) {
            char *interned = make_name(name, ev)->value.Char;
            // A value bound to a frame under another name gets a new header, because renaming it
            // in place would rename it for its other users.
            if (value->frame && value->name != interned) value = duplicate_header(value, ev);
            value->name = interned;
            // The new value is counted before the old component is released below, and it may
            // change identity here, so the later steps use only the result.
            value = prepare_replacement(value, x, ev);
        }
    }
    class_record *cls = slotted_class(x, ev);

    // Without slots the attribute is a named component. Removing one that is absent changes
    // nothing, and storing the first on a plain vector wraps the vector in a structure.
    if (!cls || !cls->slot_table) {
        if (x->mode == S_MODE_STRUCTURE) {
            long p = x_which_comp(name, x, ev);
            if (p == 0) {
                if (!null_value) {
                    // This comes before the append, because a third component would make the
                    // object too long for the tagging to apply.
                    tag_named_components(x, ev);
                    append_data(x, x->length, 1, nullptr, ev);
                    x->value.tree[x->length - 1] = value;
                }
            } else if (null_value) {
                del_comp(x, p, ev);
            } else {
                s_object *old = x->value.tree[p - 1];
                // Storing the very component already in place must not release it.
                if (x->frame && old != value) decr_ref_count(old, 1, x->frame, ev);
                x->value.tree[p - 1] = value;
            }
        } else if (!null_value) {
            wrap_in_structure(x, value, ev);
        }
    } else {
        long p = slot_position(cls, name, ev);
        if (p == 0) {
            // A name the class has no slot for cannot be kept by position. The object falls back
            // to a plain structure with its slots turned into named components, and clearing cls
            // keeps the class from being put back at the end.
            if (!null_value) {
                insert_slot_names(x, cls, ev);
                x->Class = s_structure_class();
                append_data(x, x->length, 1, nullptr, ev);
                x->value.tree[x->length - 1] = value;
                cls = nullptr;
            }
        } else {
            class_record *slot_class = cls->slot_classes ? cls->slot_classes[p - 1] : nullptr;
            if (!null_value && !converted && slot_class && value->Class != slot_class) {
                // Only the class system converts between classes: the value
                // goes back to the caller, nothing stored.
                if (!step) s_error(ev, "internal error: a slot value to convert with nobody to convert it");
                *step = class_step::as_slot_class;
                return value;
            }
            // The object may be shorter than its class's slot list, in which case there is no old
            // value to release.
            s_object *old = p <= x->length ? x->value.tree[p - 1] : nullptr;
            if (x->frame && old) decr_ref_count(old, 1, x->frame, ev);
            s_object *stored = value;
            // A slot cannot disappear, since later slots are found by position. Removal stores the
            // prototype's component instead, or the null object when the prototype has none at
            // that position.
            if (null_value) {
                s_object *proto = cls->prototype;
                stored = proto && is_recursive(proto) && proto->length >= p
                             ? proto->value.tree[p - 1]
                             : blt_in_NULL;
                if (x->frame) incr_ref_count(stored, 1, x->frame, ev);
            }
            if (s_check_on(ev) && !in_bucket(stored, ev->alloc_frame, ev))
                s_warning(ev, "in set_attr: header not in current frame");
            if (p > x->length) set_length2(x, p, ev);
            x->value.tree[p - 1] = stored;
        }
    }

    // The class attribute takes effect only after it is stored. Removal is completed here, while a
    // new class is left to the caller through step.
    if (std::strcmp(name, "class") == 0) {
        if (null_value) {
            remove_class(x, ev);
        } else {
            if (!step) s_error(ev, "internal error: a class stored with nobody to set it");
            *step = class_step::set_class;
        }
    } else if (cls) {
        // The steps above may have changed the class: wrapping gives the structure class, and
        // set_length2 may give the named class.
        x->Class = cls;
    } else if (x->mode == S_MODE_STRUCTURE && x->Class == s_structure_class()) {
        if (step) *step = class_step::settle;
    }
    return value;
}

}  // namespace

s_object *store_attribute(s_object *x, const char *name, s_object *value, class_step *step,
                          evaluator_record *ev) {
    // When step comes back as as_slot_class, nothing was stored: the caller converts the returned
    // value and hands it to store_converted_slot.
    return store_attribute_value(x, name, value, false, step, ev);
}

s_object *store_converted_slot(s_object *x, const char *name, s_object *converted, class_step *step,
                               evaluator_record *ev) {
    return store_attribute_value(x, name, converted, true, step, ev);
}

class_record *attribute_slot_class(s_object *x, const char *name, evaluator_record *ev) {
    // The class is found just as the store finds it, so this names the class a value for that slot
    // is compared with. Null means there is no slot or no class recorded for it.
    class_record *cls = slotted_class(x, ev);
    if (!cls || !cls->slot_table || !cls->slot_classes) return nullptr;
    long p = slot_position(cls, name, ev);
    return p > 0 ? cls->slot_classes[p - 1] : nullptr;
}

// ---- length -------------------------------------------------------------------------------

s_object *string_offsets_slot(s_object *object, evaluator_record *ev) {
    class_record *cl = get_s_class("string", ev);
    complete_class_record(cl, ev);
    s_object *names = cl ? cl->slot_names : nullptr;
    if (!class_has_slots(cl) || !names || names->mode != S_MODE_CHAR)
        s_error(ev, "internal error: the string class is not available");
    // Here p counts from 0, unlike the positions of slot_position, so -1 marks a missing slot.
    long p = -1;
    for (long i = 0; i < names->length; i++)
        if (std::strcmp(names->value.String[i], "offsets") == 0) p = i;
    if (p < 0) s_error(ev, "Class \"string\" has no \"%s\" slot", "offsets");
    if (!mode_is_recursive(object->mode) || object->length <= p)
        s_error(ev, "invalid \"string\" object: it has no \"%s\" slot", "offsets");
    return object->value.tree[p];
}

long get_length2(s_object *x, evaluator_record *ev) {
    if (!x) return 0;
    // A string object has as many elements as offsets, whatever the number of its own components.
    if (is_string_object(x, ev)) return string_offsets_slot(x, ev)->length;
    if (x->mode == S_MODE_STRUCTURE) return x_data_slot(x, nullptr, ev)->length;
    bool vector_like = x->mode == S_MODE_LIST || x->mode == S_MODE_RAW || is_language_mode(x->mode);
    // A list-like object of another class that extends vector may hold components that are not
    // elements, so its length is asked of its vector form. If there is none, the plain length
    // stands.
    if (vector_like && x->Class && x->Class != mode_class(x->mode, ev) &&
        (x->Class == s_vector_class() || class_extends(x->Class, s_vector_class(), ev))) {
        s_object *v = upcalls().as_class(x, s_vector_class(), 0, ev);
        if (v) return v->length;
    }
    return x->length;
}

s_object *set_length2(s_object *x, long n, evaluator_record *ev) { return set_length_data(x, n, ev); }

s_object *set_length_data(s_object *x, long n, evaluator_record *ev) {
    if (is_string_object(x, ev)) {
        if (string_offsets_slot(x, ev)->length != n) {
            s_copy_check(x, ev);
            // The slot is looked up again because s_copy_check may have replaced the components,
            // and the earlier pointer could belong to a shared original.
            set_length_data(string_offsets_slot(x, ev), n, ev);
        }
        return x;
    }
    bool structure = x->mode == S_MODE_STRUCTURE;
    s_object *data = structure ? x_data_slot(x, nullptr, ev) : x;
    // An unchanged length returns before any copying, so a structure then keeps all its
    // attributes.
    if (n == data->length) return x;
    if (n < min_length(data->mode))
        s_error(ev, "Trying to set too short a length for mode \"%s\"",
                token_name(data->mode, ev));
    s_object *names = nullptr;
    if (structure) {
        s_copy_check(x, ev);
        // The copy may have given x new components, so the data part is fetched again.
        data = x_data_slot(x, nullptr, ev);
        names = get_attr_comp(x, ".Names", 1, ev);
        if (names == blt_in_NULL) names = nullptr;
        if (!names) {
            // Every attribute goes: x becomes its data part.
            become(x, data);
            data = x;
            structure = false;
        } else {
            // Only data and names outlive a change of length. Both pointers were fetched before
            // either position is written, so their former places do not matter.
            x->value.tree[0] = data;
            x->value.tree[1] = names;
            x->length = 2;
            x->Class = s_named_class();
        }
    }
    if (data->map) {
        if (set_length_mapped(data, n, ev)) return x;
        // A map that cannot be resized is replaced by an ordinary copy, whose map is cleared so
        // that the steps below treat it as heap data.
        s_object *copy = copy_lev(data, 0, nullptr, ev);
        copy->map = nullptr;
        become(data, copy);
    } else {
        s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
    }
    if (n > data->length) {
        append_data(data, data->length, n - data->length, nullptr, ev);
        if (structure) x->value.tree[0] = prepare_replacement(data, x, ev);
        if (names) {
            // The names may be shared with other objects, so a protected version is resized. With
            // data growing from 3 to 5, a names vector of 3 gets 2 more elements.
            s_object *safe = s_protect_object(names, ev);
            if (safe->length < n) append_data(safe, safe->length, n - safe->length, nullptr, ev);
            x->value.tree[1] = prepare_replacement(safe, x, ev);
        }
    } else {
        // Shrinking only lowers the length; the block is not reallocated.
        data->length = static_cast<int32_t>(n);
        if (names) {
            s_object *safe = s_protect_object(names, ev);
            if (safe->length > n) safe->length = static_cast<int32_t>(n);
            x->value.tree[1] = safe;
        }
    }
    return x;
}
