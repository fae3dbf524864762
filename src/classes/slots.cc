// This file implements slots and new objects: an object of a class with
// slots is a list whose elements are the slot values in slot order, made
// from a copy of the class's prototype.  It holds the slot operators @ and
// @<-, new(), the validity checks (the full check with the class's
// validity method and the repairs of old forms, and the light check of the
// slots alone) and the making of valid arrays and matrices.
#include "classes/slots.h"
#include "classes/classes_state.h"

#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include "classes/classes.h"
#include "classes/elements.h"
#include "classes/methods.h"
#include "classes/paths.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// Returns the text of a slot argument, taken straight from a name object and through string_value
// otherwise. A null pointer, a NULL object or a value without text ends in an S error, so callers
// can use the result unchecked.
const char *slot_text(s_object *slot, evaluator_record *ev) {
    if (slot && slot->mode == S_MODE_NAME) return slot->value.Char;
    const char *t = slot && slot->mode != S_MODE_NULL ? string_value(slot, ev) : nullptr;
    if (!t) s_error(ev, "slot name must be a character string");
    return t;
}

// Falls back to "NULL" when the object, its class or the class's name is absent, so the error
// messages can print any object.
const char *class_name_of(s_object *x) { return x && x->Class && x->Class->name ? x->Class->name : "NULL"; }

// The element of a recursive object with that element name, -1 when none.
long element_named(s_object *x, const char *name) {
    // The first match wins when names repeat, and elements without a name are passed over. The
    // result counts from 0, while slot positions in this code count from 1.
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i]->name && std::string(x->value.tree[i]->name) == name) return i;
    return -1;
}

}  // namespace

// ---- validity ------------------------------------------------------------------------

namespace {

// Nesting of validity checks, through the elements of an object and through
// validity methods that check again: past the limit a recursion through
// classes ends as an S error, not as a stack overflow.  The limit is its
// own: options("object.depth") bounds copies, and the checks of every task's
// expressions (a few levels each) must not stop on a small value of it.
constexpr long CHECK_DEPTH_LIMIT = 10000;

// K may be null here, because objects without a class are checked too.
[[gnu::noinline]] [[noreturn]] void too_deep(class_record *K, evaluator_record *ev) {
    s_error(ev, "validity of class \"%s\" checked more than %ld levels deep: recursive classes or validity methods?",
            K && K->name ? K->name : "<unknown>", class_st().check_depth);
}

struct check_depth_guard {
    check_depth_guard(class_record *K, evaluator_record *ev) {
        // The depth is tested before it is raised. A constructor that ends in the error has added
        // nothing and its destructor does not run, so the count stays balanced. A nearly full
        // native stack ends the recursion too, even far below the limit.
        if (class_st().check_depth >= CHECK_DEPTH_LIMIT || native_stack_exhausted(true)) too_deep(K, ev);
        ++class_st().check_depth;
    }
    ~check_depth_guard() { --class_st().check_depth; }
    check_depth_guard(const check_depth_guard &) = delete;
    check_depth_guard &operator=(const check_depth_guard &) = delete;
};

// options("check") is off while a validity method runs and has its value
// back afterwards, also when the method fails.
struct check_off_guard {
    // The options record itself is remembered, not looked up again at the end, so the saved value
    // goes back to the record it came from. Without an options record the guard does nothing.
    explicit check_off_guard(evaluator_record *ev) : options(ev->options) {
        if (options) {
            saved = options->check;
            options->check = 0;
        }
    }
    ~check_off_guard() {
        if (options) options->check = saved;
    }
    check_off_guard(const check_off_guard &) = delete;
    check_off_guard &operator=(const check_off_guard &) = delete;
    options_record *options;
    int32_t saved = 0;
};

// Each level puts its own label in front of the message from below. A failing method on element
// "b" of element "a" gives "b: Validity test failed", which the level of "a" turns into "a: b:
// Validity test failed".
[[gnu::noinline]] std::string prefixed(const char *name, const std::string &message) {
    return std::string(name) + ": " + message;
}

[[gnu::noinline]] std::string slot_count_message(const char *name, class_record *K, s_object *object) {
    return " " + std::string(name) + ": Expected " + std::to_string(K->slot_count) + " slots, got " +
           std::to_string(object->length);
}

// The object as the validity method's argument: a header of its own
// without element name.
s_object *method_argument(s_object *object, evaluator_record *ev) {
    // A reference object gets its header from s_header_for_object and keeps the type that gives
    // it. The other objects get a duplicated header that is marked as an ordinary object.
    if (object->Type == S_TYPE_REFERENCE) {
        s_object *h = s_header_for_object(object, nullptr, ev);
        h->name = Empty_name->value.Char;
        return h;
    }
    s_object *h = duplicate_header(object, ev);
    // The name is cleared on the new header only; the element name in the checked object stays as
    // it was.
    h->name = Empty_name->value.Char;
    h->Type = S_TYPE_OBJECT;
    return h;
}

// The verdict of the class's validity method: TRUE valid, FALSE the
// standard text, anything else the text it gives.
[[gnu::noinline]] std::string method_verdict(s_object *object, class_record *K, evaluator_record *ev) {
    s_object *value;
    {
        // The block ends the guard before the verdict is read, so only the call itself runs with
        // the check option off.
        check_off_guard unchecked(ev);
        value = call_class_function(K->validity, method_argument(object, ev), ev);
    }
    // The empty string is the verdict "valid" throughout the checks, so a method that gives no
    // value accepts the object.
    if (!value) return "";
    if (value->mode == S_MODE_LGL || class_extends(value->Class, s_logical_class(), ev)) {
        // For a plain logical value only the first element counts, and it must be exactly 1:
        // FALSE, NA and a vector of length zero all fail. A value of a class that extends logical
        // but has another mode is read through logical_value.
        bool valid = value->mode == S_MODE_LGL ? value->length > 0 && value->value.Long[0] == 1
                                               : logical_value(value, nullptr, ev) == 1;
        return valid ? "" : "Validity test failed";
    }
    // A value from which no text can be had, or whose text is empty, counts as valid, since
    // callers only test whether the message is empty.
    const char *text = string_value(value, ev);
    return text ? text : "";
}

// An old comment expression in its current form, in place: the comments
// as a character vector, then the expression (the last other element).
void convert_old_comments(s_object *object, evaluator_record *ev) {
    // An object with counted values gets its new parts in its own storage frame, because become
    // links them into it. The holder is declared outside the condition so that the switch lasts
    // until the function returns.
    std::optional<scoped_alloc_frame> in_storage;
    if (has_counted_values(object)) switch_alloc_frame(in_storage, get_storage_frame(object, ev), ev);
    long n_comments = 0;
    s_object *expression = nullptr;
    // The first pass counts the comments, so that the vector can be allocated at its final length,
    // and finds the expression. If there are several other elements, the last one is kept.
    for (long i = 0; i < object->length; i++) {
        s_object *el = object->value.tree[i];
        if (el->mode == TOK_OLD_COMMENT) n_comments++;
        else expression = el;
    }
    s_object *comments = alcvec(S_MODE_CHAR, n_comments, ev);
    long k = 0;
    for (long i = 0; i < object->length; i++) {
        s_object *el = object->value.tree[i];
        if (el->mode != TOK_OLD_COMMENT) continue;
        // The text of a comment is either the first element of a recursive comment or the comment
        // object itself. Either way its first string is taken, and an empty one leaves the empty
        // name's text, so every position of the vector is filled.
        s_object *text = el->length > 0 && is_recursive(el) ? el->value.tree[0] : el;
        text = coevec(text, S_MODE_CHAR, 0, 1, ev);
        comments->value.String[k++] = text && text->length > 0 ? text->value.String[0] : Empty_name->value.Char;
    }
    s_object *fresh = alcvec(TOK_COMMENT_EXPR, 2, ev);
    fresh->value.tree[0] = comments;
    // Without an expression the second element is a copy of S_void, so the shared constant is not
    // linked into the object.
    fresh->value.tree[1] = expression ? expression : copy_data(S_void, nullptr, ev);
    // The new value takes over the existing header, so whoever holds a pointer to the object sees
    // the current form.
    become(object, fresh);
}

// An old Version 2 call as the internal call it stands for, in place.
void convert_version2_call(s_object *object, evaluator_record *ev) {
    // A call without elements has no function to convert and stays as it is. With one element,
    // S_void stands in for the second.
    if (object->length < 1) return;
    s_object *second = object->length >= 2 ? object->value.tree[1] : S_void;
    s_object *fresh = version2_to_Internal(object->value.tree[0], second, ev);
    become(object, fresh);
}

// The repairs of old language forms that end every check.
[[gnu::noinline]] void repair_old_forms(s_object *object, bool repair, evaluator_record *ev) {
    // The comment form is converted even when repair is false, so a check that only reports can
    // still change an object of this mode. The call form is converted only on request. Objects
    // accepted by a validity method have returned before this step.
    if (object->mode == TOK_OLD_COMMENT_EXPR) convert_old_comments(object, ev);
    else if (repair && object->mode == TOK_S_CALL) convert_version2_call(object, ev);
}

// The checked element (a header of its own) back in the object: the class
// alone while it still has the stored element's values, else a copy for
// storing.
[[gnu::noinline]] void write_back(s_object *object, long i, s_object *checked, evaluator_record *ev) {
    s_object *stored = object->value.tree[i];
    // When only the class was modernized, the values, length and mode still agree and setting the
    // class is enough. An old call converted through become has another mode or other values and
    // takes the path below.
    if ((checked->value.Ptr == stored->value.Ptr || same_slot_values(checked, stored)) &&
        checked->length == stored->length && checked->mode == stored->mode) {
        stored->Class = checked->Class;
        return;
    }
    // The stored element's name is put on the checked header first, so the replacement is still
    // found under that name.
    checked->name = stored->name;
    object->value.tree[i] = s_copy_for_replace(object, checked, ev);
}

// The element's name in messages: its slot name, else its own name.
const char *element_label(class_record *K, bool slots, long i, s_object *el) {
    // The bound on i matters for virtual classes, whose objects may have more elements than the
    // class has slots; the extra ones go by their own names.
    if (slots && i < K->slot_count) return K->slot_names->value.String[i];
    return el->name ? el->name : "";
}

// The element is an object of slot class S.
[[gnu::noinline]] bool slot_class_holds(s_object *el, class_record *S, evaluator_record *ev) {
    // Identity is tried first because it needs neither a completed class nor a search. A slot
    // class that still has no number after completion accepts only objects of exactly that class.
    if (el->Class == S) return true;
    complete_class(S, ev);
    return S->number && isObjectIndex(el, S->number, el->Class, ev);
}

[[gnu::noinline]] std::string wrong_slot_class(const char *name, const char *slot, s_object *el, class_record *S) {
    return std::string(name) + " (Slot " + slot + "): class \"" + class_name_of(el) + "\" (wanted \"" + S->name +
           "\")";
}

}  // namespace

namespace {

// The recursive halves of the checks keep their frames small (objects may
// nest thousands deep): the message is built in one string passed down,
// and the texts are made by the helpers above.  false when invalid.
bool check_full(s_object *object, const char *name, bool repair, std::string &message, evaluator_record *ev) {
    // Checks one object and then, through itself, its elements. Either the class's validity method
    // decides alone, or the slot count, the slot classes and the elements are checked in that
    // order. The first failure ends everything, and message then holds the path of labels down to
    // it.
    class_record *K = object->Class;
    if (!K || K == s_COMMON_class() || (K == s_structure_class() && object->mode == S_MODE_STRUCTURE))
        object = s_modernize_class(object, ev);
    // The class is read again because modernizing may have changed it. It can still be null, hence
    // the tests of K below.
    K = object->Class;
    // The guard lives until the function returns, so it counts both the descent into elements and
    // a validity method that checks again.
    check_depth_guard nesting(K, ev);
    complete_class(K, ev);
    // A validity method replaces the rest of the check: when it accepts the object, the slots are
    // not compared, the elements are not visited and no old form is repaired.
    if (K && K->validity) {
        message = method_verdict(object, K, ev);
        if (message.empty()) return true;
        message = prefixed(name, message);
        return false;
    }
    // A matrix object held as a structure is not taken apart here; its data, dims and dimnames are
    // left unchecked by this function.
    if (K && mode_is_recursive(object->mode) && !(K == s_matrix_class() && object->mode == S_MODE_STRUCTURE)) {
        bool slots = class_has_slots(K) && K->slot_names;
        // An object of a virtual class may have any number of elements, because the class that
        // really describes it can have more slots.
        if (slots && !K->is_virtual && object->length != K->slot_count) {
            message = slot_count_message(name, K, object);
            return false;
        }
        for (long i = 0; i < object->length; i++) {
            s_object *stored = object->value.tree[i];
            // With repair the element is checked through a header of its own, so changes of class
            // or form reach the object only in write_back, after the element has passed. If a
            // later element fails, those before it have already been written back.
            s_object *el = repair ? duplicate_header(stored, ev) : stored;
            const char *label = element_label(K, slots, i, el);
            // The slot class is compared before the descent, so the element is judged by the class
            // it has now and not by one that modernizing would give it.
            if (slots && i < K->slot_count && !slot_class_holds(el, K->slot_classes[i], ev)) {
                message = wrong_slot_class(name, label, el, K->slot_classes[i]);
                return false;
            }
            if (!check_full(el, label, repair, message, ev)) {
                message = prefixed(name, message);
                return false;
            }
            if (repair) write_back(object, i, el, ev);
        }
    }
    // Repairs come last, so a conversion works on elements that have been checked and, where asked
    // for, already repaired.
    repair_old_forms(object, repair, ev);
    return true;
}

[[gnu::noinline]] std::string light_slot_message(const char *name, class_record *K, const char *slot, s_object *el,
                               class_record *S) {
    // An empty name means the object given by the outermost caller, or an element without a name;
    // the message then gives only the class.
    if (!*name)
        return "in object of class \"" + std::string(K->name) + "\": slot \"" + slot + "\" had class \"" +
               class_name_of(el) + "\", wanted \"" + S->name + "\"";
    return "in slot/element \"" + std::string(name) + "\" of object of class \"" + K->name + "\": slot \"" + slot +
           "\" had class \"" + class_name_of(el) + "\", wanted \"" + S->name + "\"";
}

// Compares slot counts and slot classes down through the elements. It runs no validity method,
// modernizes no class and repairs nothing. An object without a class passes, as does one of a mode
// without elements.
bool check_light(s_object *object, const char *name, std::string &message, evaluator_record *ev) {
    class_record *K = object->Class;
    if (!K) return true;
    check_depth_guard nesting(K, ev);
    complete_class(K, ev);
    if (!mode_is_recursive(object->mode)) return true;
    bool slots = class_has_slots(K) && K->slot_names;
    // The count is compared before the loop, so in a class that is not virtual each element has
    // its slot.
    if (slots && !K->is_virtual && object->length != K->slot_count) {
        message = slot_count_message(name, K, object);
        return false;
    }
    for (long i = 0; i < object->length; i++) {
        s_object *el = object->value.tree[i];
        const char *label = element_label(K, slots, i, el);
        if (slots && i < K->slot_count && !slot_class_holds(el, K->slot_classes[i], ev)) {
            message = light_slot_message(name, K, label, el, K->slot_classes[i]);
            return false;
        }
        if (!check_light(el, label, message, ev)) {
            message = prefixed(name, message);
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns the message, empty when the object is valid. The boolean result of check_full can be
// dropped, because each failing path leaves text in message.
std::string validity_check(s_object *object, const char *name, bool repair, evaluator_record *ev) {
    std::string message;
    check_full(object, name ? name : "", repair, message, ev);
    return message;
}

// As in the full check the empty string means valid, and a null name is taken as an empty one.
std::string validity_check_light(s_object *object, const char *name, evaluator_record *ev) {
    std::string message;
    check_light(object, name ? name : "", message, ev);
    return message;
}

// Returns the position counted from 1, or 0 when the object has no class, the class has no slot
// table or the table lacks the name. Callers subtract 1 to index value.tree.
long find_slot_position(s_object *object, s_object *slot, evaluator_record *ev) {
    class_record *K = object->Class;
    if (!K) return 0;
    complete_class(K, ev);
    if (!K->slot_table) return 0;
    // The table is searched by name objects, so a name is used as given and other text is made
    // into one first.
    s_object *n = slot && slot->mode == S_MODE_NAME ? slot : make_name(slot_text(slot, ev), ev);
    long p = name_lookup(n, K->slot_table, nullptr);
    // The class may know a slot that the object is too short to hold. This stops with an error, so
    // a positive result is always a position inside the object.
    if (p > 0 && p > object->length)
        s_error(ev, "Invalid object from class \"%s\", should have %d slots, has %d", K->name,
                static_cast<int>(K->slot_count), static_cast<int>(object->length));
    return p;
}

// Makes a default object for a class that has no prototype, either from the basic mode it stands
// for or as one of the connection classes. A null result means neither fits, and prototype_object
// then decides what to do.
s_object *mode_class_object(class_record *cl, evaluator_record *ev) {
    long mode = token_class_mode(cl, ev);
    // A negative mode means that the class stands for none. Only atomic modes and plain lists are
    // made here, at the smallest length the mode allows.
    if (mode >= 0 && mode < 22 && (mode_is_atomic(mode) || mode == S_MODE_LIST)) {
        s_object *v = alcvec(mode, min_length(mode), ev);
        v->Class = cl;
        return v;
    }
    for (const char *connection : {"file", "pipe", "fifo", "terminal", "clipboardConnection"}) {
        if (std::strcmp(cl->name, connection) != 0) continue;
        s_object *v = alcvec(S_MODE_LIST, 3, ev);
        const char *names[] = {"description", "pars", "mode"};
        for (int i = 0; i < 3; i++) {
            // The middle element, "pars", is a numeric vector of 20; the two around it are single
            // strings.
            s_object *el = i == 1 ? alcvec(S_MODE_DOUBLE, 20, ev) : alcvec(S_MODE_CHAR, 1, ev);
            if (i != 1) el->value.String[0] = c_s_cpy("", ev);
            el->name = make_name(names[i], ev)->value.Char;
            v->value.tree[i] = el;
        }
        v->Class = cl;
        return v;
    }
    return nullptr;
}

// Gives a new object of the class. When the class has neither a definition nor a basic mode,
// strict chooses between an S error and an empty structure that carries the class.
s_object *prototype_object(class_record *cl, int strict, evaluator_record *ev) {
    complete_class(cl, ev);
    if (!cl->number || !cl->prototype) {
        if (s_object *v = mode_class_object(cl, ev)) return v;
        if (strict) s_error(ev, "No definition for class \"%s\"; can't generate new object", cl->name);
        s_object *v = alcvec(S_MODE_STRUCTURE, 0, ev);
        v->Class = cl;
        return v;
    }
    // The prototype belongs to the class record, so a copy is handed out and the caller may change
    // it freely.
    s_object *copy = copy_data(cl->prototype, nullptr, ev);
    // Classes that extend structure get the structure mode whatever recursive mode their prototype
    // was stored with; atomic prototypes keep theirs.
    if (class_extends(cl, s_structure_class(), ev) && mode_is_recursive(copy->mode)) copy->mode = S_MODE_STRUCTURE;
    // For a virtual class the copy keeps the class its prototype already has.
    if (!cl->is_virtual) copy->Class = cl;
    return copy;
}

// Strict is on here, so making an object of an undefined class is an error; s_class_prototype asks
// for the lenient form.
s_object *new_S_object(class_record *cl, evaluator_record *ev) { return prototype_object(cl, 1, ev); }

// A part of a bound object given back by a .Call entry is a copy of its own.
s_object *own_value(s_object *x, s_object *container, evaluator_record *ev) {
    return container->frame ? copy_data(x, nullptr, ev) : x;
}

// The 1-based position of a slot the object's class must have; 0 for a
// class without slots.
long required_slot(s_object *object, s_object *slot, const char *name, evaluator_record *ev) {
    class_record *K = object->Class;
    if (K) complete_class(K, ev);
    // The result 0 sends @ and @<- on to a search by element name. A class that has slots never
    // gets that far: a name it lacks is an error below.
    if (!K || !K->slot_table) return 0;
    long p = find_slot_position(object, slot, ev);
    if (!p) s_error(ev, "Class \"%s\" has no \"%s\" slot", K->name, name);
    return p;
}

// Looks the name up as a slot first and, for classes without slots, as an element name. For an
// unbound object the result is the stored element itself, so changing it changes the object.
s_object *do_AT(s_object *object, s_object *slot) {
    evaluator_record *ev = S_evaluator;
    const char *name = slot_text(slot, ev);
    if (long p = required_slot(object, slot, name, ev)) {
        return own_value(object->value.tree[p - 1], object, ev);
    }
    // Without slots only a recursive object can be searched, since element_named reads value.tree.
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Invalid use of @ with a \"%s\" object w/o representation", token_name(object->mode, ev));
    long i = element_named(object, name);
    if (i < 0) s_error(ev, "No representation for class \"%s\" and no element named \"%s\"", class_name_of(object), name);
    return own_value(object->value.tree[i], object, ev);
}

// The object and the slot are the first two arguments; further ones are ignored.
s_object *do_AT_Internal(s_object *, s_object *arguments, evaluator_record *ev) {
    if (!arguments || arguments->length < 2) s_error(ev, "Argument where missing");
    return do_AT(arguments->value.tree[0], arguments->value.tree[1]);
}

// Replaces a slot, or an element of that name when the class has no slots, and returns the same
// object. The change is made in place, so a caller that must keep the old value has to copy first,
// as s_set_slot does for bound objects.
s_object *do_AT_GETS(s_object *object, s_object *slot, s_object *value, evaluator_record *ev) {
    const char *name = slot_text(slot, ev);
    if (long p = required_slot(object, slot, name, ev)) {
        class_record *K = object->Class;
        class_record *S = K->slot_classes[p - 1];
        complete_class(S, ev);
        // A value is taken as it is when its class is exactly the slot's, or when the slot's class
        // is virtual and covers it. An object of a class that extends a slot class which is not
        // virtual still goes through as_slot_value.
        if (value->Class != S && !(S->is_virtual && S->number && isObjectIndex(value, S->number, value->Class, ev))) {
            // Assigning NULL or a missing value to a slot of another class resets it to the
            // prototype's value. If the prototype has no such position, the value itself is
            // stored.
            if (value->mode == S_MODE_NULL || value->mode == S_MODE_MISSING) {
                value = K->prototype && p <= K->prototype->length ? K->prototype->value.tree[p - 1] : value;
            } else {
                // A null result means that no conversion to the slot's class exists.
                s_object *v = as_slot_value(value, S, ev);
                if (!v)
                    s_error(ev, "invalid object for slot \"%s\", had class \"%s\", wanted \"%s\"", name,
                            class_name_of(value), S->name);
                value = v;
            }
        }
        // A converted value may live in storage of the conversion's frames.
        value = s_copy_for_replace(object, value, ev);
        // The position counts from 1 and set_element is given an index from 0, so slot 3 is stored
        // at index 2.
        set_element(object, p - 1, value, 1, ev);
        return object;
    }
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Invalid use of @<- with a \"%s\" object w/o representation", token_name(object->mode, ev));
    long i = element_named(object, name);
    if (i < 0) s_error(ev, "No representation and no element named \"%s\"", name);
    set_element(object, i, value, 1, ev);
    return object;
}

s_object *s_has_slot(s_object *object, s_object *name) {
    // The answer is FALSE for a missing slot, but an object too short for a slot its class defines
    // raises the error of find_slot_position instead.
    return find_slot_position(object, name, S_evaluator) ? blt_in_TRUE : blt_in_FALSE;
}

s_object *new_object(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    return new_S_object(make_class_and_rep(slot_text(class_name, ev), ev), ev);
}

s_object *s_slot_names(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    // A class without slots gives a character vector of length zero, not NULL.
    if (!K->slot_names) return alcvec(S_MODE_CHAR, 0, ev);
    // The names are copied because the vector belongs to the class record.
    return copy_data(K->slot_names, nullptr, ev);
}

s_object *S_c_validObject(s_object *object, s_object *test) {
    evaluator_record *ev = S_evaluator;
    // With test TRUE the object is only reported on: the result is TRUE or the message as a
    // string. Otherwise the result is the repaired object, and an invalid one is an S error.
    if (logical_value(test, nullptr, ev) == 1) {
        std::string message = validity_check(object, "", false, ev);
        if (message.empty()) return blt_in_TRUE;
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        v->value.String[0] = c_s_cpy(message.c_str(), ev);
        return v;
    }
    // The repairs change the object in place: a shared one is copied first.
    // The result is a value of its own either way, the argument staying
    // with its frame.
    long count = get_ref_count(object, ev);
    // A negative count is treated like a shared object. Only an unbound object with a count of 0
    // or 1 is repaired without a copy.
    if (count < 0 || count >= 2 || object->frame) object = copy_data(object, nullptr, ev);
    std::string message = validity_check(object, "", true, ev);
    if (!message.empty()) s_error(ev, "invalid object: %s", message.c_str());
    return object;
}

s_object *s_set_slot(s_object *object, s_object *name, s_object *value) {
    evaluator_record *ev = S_evaluator;
    // A bound object is copied so that its binding keeps the old value; an unbound one is changed
    // in place and returned.
    if (object->frame) object = copy_data(object, nullptr, ev);
    return do_AT_GETS(object, name, value, ev);
}

s_object *s_class_prototype(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *cl = make_class_and_rep(slot_text(class_name, ev), ev);
    // A class with neither a prototype nor a basic mode gives NULL here, before prototype_object
    // could make an empty structure for it.
    if (!cl->prototype && token_class_mode(cl, ev) < 0) return blt_in_NULL;
    return prototype_object(cl, 0, ev);
}

s_object *s_prototype(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    s_object *p = K->prototype;
    if (!p) return blt_in_NULL;
    // The prototype itself is returned, not a copy, unless it is a structure of a class with
    // slots. Such a one is given as a plain list, whose elements are still shared with the
    // prototype.
    if (p->mode != S_MODE_STRUCTURE || !class_has_slots(K)) return p;
    s_object *v = alcvec(S_MODE_LIST, p->length, ev);
    for (long i = 0; i < p->length; i++) v->value.tree[i] = p->value.tree[i];
    return v;
}

long get_slot_offset(class_record *cl, const char *slot_name, evaluator_record *ev) {
    complete_class(cl, ev);
    if (!cl->slot_table)
        s_error(ev, "can't get slot position for \"%s\" in class \"%s\": no slots or representation not currently defined",
                slot_name, cl->name);
    long p = name_lookup(make_name(slot_name, ev), cl->slot_table, nullptr);
    if (p < 1) s_error(ev, "class \"%s\" does not have the requested slot \"%s\"", cl->name, slot_name);
    // The offset counts from 0, ready for value.tree: the third slot gives 2. An absent slot or
    // slot table is an error and never a special value.
    return p - 1;
}

// Builds the names from the slot table, not from the stored slot_names. The walk may give them in
// any order, because each entry's value says where its name belongs.
s_object *get_slot_names(class_record *cl, evaluator_record *ev) {
    complete_class(cl, ev);
    long n = cl->slot_table ? cl->slot_count : 0;
    s_object *v = alcvec(S_MODE_CHAR, n, ev);
    long found = 0;
    // The walk starts from -1 and keeps its place in pos between calls.
    int32_t pos = -1;
    s_object *name;
    long value;
    while (cl->slot_table && name_table_walk(cl->slot_table, &pos, &name, &value, ev)) {
        // The value is used as an index into the new vector, so it must be checked before the
        // store.
        if (value < 1 || value > n)
            s_error(ev, "Invalid slot table entry for class \"%s\": %d (should be 1, ..., %d)", cl->name,
                    static_cast<int>(value), static_cast<int>(n));
        v->value.String[value - 1] = name->value.Char;
        found++;
    }
    // With fewer entries than slots some positions would have no name.
    if (found != n)
        s_error(ev, "Expected %d slots for class \"%s\", found %d", static_cast<int>(n), cl->name,
                static_cast<int>(found));
    return v;
}

// Takes size elements from start_at onward as an object of the given class. With start 2 and size
// 3 it takes elements 2 to 4, that is indexes 1 to 3, and the object must have at least 4.
s_object *containedObject(s_object *object, s_object *class_name, s_object *start_at, s_object *size) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    if (!mode_is_recursive(object->mode))
        s_error(ev, "can't extract slots from object of mode \"%s\"", token_name(object->mode, ev));
    long start = long_value(start_at, nullptr, ev), length = long_value(size, nullptr, ev);
    if (start < 1) s_error(ev, "start must be > 0, got %d", static_cast<int>(start));
    if (length < 1) s_error(ev, "Need length >= 1, got %ld", length);
    long end = start + length - 1;
    if (end > object->length)
        s_error(ev, "trying to extract slots up to %d from an object with only %d", static_cast<int>(end),
                static_cast<int>(object->length));
    long n = length;
    // On a mismatch the class's slot count decides the length of the result. Asked for 2 elements
    // for a class of 3 slots, the third becomes NULL; asked for 4, the last is dropped.
    if (class_has_slots(K) && length != K->slot_count) {
        s_warning(ev, "asked for %d slots, but class \"%s\" has %d\n\t(slots mismatch may occur)",
                  static_cast<int>(length), K->name, static_cast<int>(K->slot_count));
        n = K->slot_count;
    }
    s_object *out = alcvec(S_MODE_LIST, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *el = i < length ? object->value.tree[start - 1 + i] : blt_in_NULL;
        // Elements of a bound object are copied, others are shared with it. The NULL used as
        // filler needs no copy.
        out->value.tree[i] = object->frame && i < length ? copy_data(el, nullptr, ev) : el;
    }
    // The class is set without comparing the elements with its slot classes; a caller that needs
    // this has to run a validity check.
    out->Class = K;
    return out;
}

namespace {

// The 0-based slot of a .Call index i (1-based).
long dot_data_slot(s_object *object, s_object *i, evaluator_record *ev) {
    long p = long_value(i, nullptr, ev) - 1;
    class_record *K = object->Class;
    if (K) complete_class(K, ev);
    // A class without slots gives n = 0, so every index is refused. An index of 0 becomes -1 and
    // is refused as well.
    long n = K && class_has_slots(K) ? K->slot_count : 0;
    if (p < 0 || p >= n || p >= object->length)
        s_error(ev, "invalid .Call to get_dot_data: %ld is not a valid slot for class \"%s\"", p,
                class_name_of(object));
    return p;
}

}  // namespace

s_object *get_dot_data(s_object *object, s_object *i) {
    evaluator_record *ev = S_evaluator;
    // The stored element itself is returned, not a copy.
    return object->value.tree[dot_data_slot(object, i, ev)];
}

s_object *set_dot_data(s_object *object, s_object *i, s_object *value) {
    evaluator_record *ev = S_evaluator;
    long p = dot_data_slot(object, i, ev);
    // The value is stored in place without consulting the slot's class, which do_AT_GETS would
    // compare and convert to.
    set_element(object, p, s_copy_for_replace(object, value, ev), 1, ev);
    return object;
}

// Works by position alone and needs no class: any recursive object will do, and the stored element
// itself is returned.
s_object *getSlotNumber(s_object *object, int32_t i) {
    evaluator_record *ev = S_evaluator;
    // NA is tested first so that it gets its own message and is not reported as a number out of
    // range.
    if (static_cast<uint32_t>(i) == S_NA_WORD) s_error(ev, "NA where numeric slot index expected");
    if (i < 1) s_error(ev, "Non-positive slot index (%d)", static_cast<int>(i));
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Internal error: supposed slots representation of mode \"%s\"", token_name(object->mode, ev));
    if (i > object->length)
        s_error(ev, "Tried to get slot index %d when there were only %d", static_cast<int>(i),
                static_cast<int>(object->length));
    return object->value.tree[i - 1];
}

// Finds several slot positions in one call. The arguments after ev are pairs of a slot name and an
// int32_t pointer, ended by a null char pointer; a plain 0 would be passed as an int and must not
// be used. Positions count from 1.
class_record *get_class_slots(const char *class_name, int may_lack_slots, evaluator_record *ev, ...) {
    class_record *K = make_class_and_rep(class_name, ev);
    if (!K->slot_table) {
        // On this return none of the caller's position variables has been written.
        if (may_lack_slots) return nullptr;
        s_error(ev, "internal error in get_class_slots: no slots for class \"%s\"", K->name);
    }
    va_list pairs;
    va_start(pairs, ev);
    long pair = 0;
    while (const char *slot = va_arg(pairs, const char *)) {
        int32_t *position = va_arg(pairs, int32_t *);
        pair++;
        if (!position) {
            // The argument list has to be closed before s_error, because control does not come
            // back from it.
            va_end(pairs);
            s_error(ev, "internal error in get_class_slots: NULL slot index pointer for slot %ld in class \"%s\"",
                    pair, K->name);
        }
        long p = name_lookup(make_name(slot, ev), K->slot_table, nullptr);
        // Positions of the pairs before the failing one have already been stored.
        if (p < 1) {
            va_end(pairs);
            s_error(ev, "internal error in get_class_slots: no \"%s\" slot defined for class \"%s\"", slot, K->name);
        }
        *position = static_cast<int32_t>(p);
    }
    va_end(pairs);
    return K;
}

s_object *s_validity_method(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    return K->validity ? K->validity : blt_in_NULL;
}

// ---- arrays -----------------------------------------------------------------------

namespace {

// The dims as integers and their product; the messages count dims from 0.
s_object *integer_dims(s_object *dims, long *product, evaluator_record *ev) {
    // The coerced dims are what callers must go on using, since product and the reported position
    // refer to them.
    s_object *d = coevec(dims, S_MODE_INT, 0, 1, ev);
    long bad;
    *product = dims_product(d, &bad);
    // A negative bad means that all dims are usable; otherwise it is the index of the offending
    // one.
    if (bad >= 0) {
        int32_t v = d->value.Long[bad];
        if (v == static_cast<int32_t>(S_NA_WORD))
            s_error(ev, "Missing value for dimension %d", static_cast<int>(bad));
        s_error(ev, "Dimension %d negative (%d)", static_cast<int>(bad), static_cast<int>(v));
    }
    return d;
}

// The data with the length the dims imply: plain vectors are cut or
// padded (a copy), data of other classes must have it already.
s_object *fit_array_data(s_object *data, long product, evaluator_record *ev) {
    if (data->Class == mode_class(data->mode, ev)) {
        // Data that already fits is returned uncopied, so the result may be the argument itself.
        if (data->length == product) return data;
        // The copy keeps the caller's vector at its own length: with dims 2 and 3, a vector of 4
        // stays as it is and the copy is set to 6.
        data = copy_data(data, nullptr, ev);
        set_length2(data, product, ev);
        return data;
    }
    long length = data->length;
    // The S function "length" is asked because a class may count its elements in its own way. Its
    // answer is used only if it is a single atomic value; otherwise the stored length stands.
    s_object *f = find_s_function("length", ev);
    s_object *v = f ? call_class_function(f, method_argument(data, ev), ev) : nullptr;
    if (v && v->length == 1 && mode_is_atomic(v->mode)) {
        s_object *n = coevec(v, S_MODE_DOUBLE, 0, 1, ev);
        length = static_cast<long>(n->value.Double[0]);
    }
    if (length != product)
        s_error(ev, "For array with data of class \"%s\", have to set length correctly first",
                class_name_of(data));
    return data;
}

// Null pointer, NULL object and zero length all mean that nothing was given.
bool empty_value(s_object *v) { return !v || v->mode == S_MODE_NULL || v->length == 0; }

s_object *named_component(s_object *v, const char *name, evaluator_record *ev) {
    // Name, type and frame are set on a header of its own, so the original object keeps its name
    // and binding.
    s_object *h = duplicate_header(v, ev);
    h->Type = S_TYPE_OBJECT;
    h->frame = nullptr;
    h->name = make_name(name, ev)->value.Char;
    return h;
}

// The object made in place a matrix (two dims) or array of three elements:
// data, integer dims and dimnames (an empty component when there are none).
class_record *become_array(s_object *object, s_object *data, s_object *dims, s_object *dimnames,
                           evaluator_record *ev) {
    // Exactly two dims make a matrix; one dim, or three and more, make an array.
    class_record *cl = dims->length == 2 ? s_matrix_class() : s_array_class();
    if (!empty_value(dimnames)) dimnames = coevec(dimnames, S_MODE_LIST, 0, 1, ev);
    // The new structure is complete before become overwrites the object. This order matters
    // because data may be the object itself: its header must be duplicated into the first element
    // while it still describes the data.
    s_object *s = alcvec(S_MODE_STRUCTURE, 3, ev);
    s->value.tree[0] = named_component(data, ".Data", ev);
    s->value.tree[1] = named_component(dims, ".Dim", ev);
    s->value.tree[2] = named_component(dimnames ? dimnames : blt_in_NULL, ".Dimnames", ev);
    s->Class = cl;
    become(object, s);
    return cl;
}

// Array classes with slots: dims and dimnames checked and, where the
// dimnames do not fit the dims, replaced by the prototype's.
class_record *valid_slotted_array(s_object *object, s_object *dims, s_object *dimnames,
                                  evaluator_record *ev) {
    // The code below relies on the order data, dims, dimnames at indexes 0, 1 and 2, so it goes on
    // only when the array class has three slots and the object at least three elements.
    if (s_array_class()->slot_count != 3 || object->length < 3) {
        if (s_check_on(ev)) s_warning(ev, "supposed to check slot postions, but not implemented");
        return nullptr;
    }
    long product;
    // Dims and dimnames that were not passed are taken from the object, so the call can also bring
    // an existing array in order.
    s_object *d = integer_dims(dims ? dims : object->value.tree[1], &product, ev);
    s_object *data = fit_array_data(object->value.tree[0], product, ev);
    s_object *dn = dimnames ? coevec(dimnames, S_MODE_LIST, 0, 1, ev) : object->value.tree[2];
    // Dimnames fit when each component is empty or as long as its dim. For dims 2 and 3,
    // components of lengths 2 and 0 fit, while lengths 3 and 3 do not.
    bool unfit = empty_value(dn) && d->length > 0;
    if (!unfit && dn->length == d->length)
        for (long i = 0; i < dn->length && !unfit; i++) {
            long n = dn->value.tree[i]->length;
            unfit = n != 0 && n != d->value.Long[i];
        }
    s_object *proto = s_array_class()->prototype;
    if (unfit && proto && is_recursive(proto) && proto->length >= 3) dn = proto->value.tree[2];
    // The three elements are stored only after all checks have passed, so an error above leaves
    // the object as it was.
    object->value.tree[0] = data;
    object->value.tree[1] = d;
    object->value.tree[2] = dn;
    // The class follows the number of dims only for the two basic classes; an object of a class
    // that extends them keeps its own.
    if (object->Class == s_matrix_class() || object->Class == s_array_class())
        object->Class = d->length == 2 ? s_matrix_class() : s_array_class();
    return object->Class;
}

}  // namespace

// Returns the array class of the object, or null when it is none and cannot be made one. It tries
// classes with slots, then the structure form with named components, then plain data with dims or
// dimnames.
class_record *make_valid_array(s_object *object, int set, s_object *dims, s_object *dimnames,
                               evaluator_record *ev) {
    // Only a change is refused for a bound object: asking its class is safe.
    if (!object || (set && object->frame)) return nullptr;
    // NULL objects count as not given, so the tests below need only look at the pointers.
    if (dims && dims->mode == S_MODE_NULL) dims = nullptr;
    if (dimnames && dimnames->mode == S_MODE_NULL) dimnames = nullptr;
    complete_class(s_array_class(), ev);
    class_record *K = object->Class;
    if (K) complete_class(K, ev);
    // Completing the array class above comes first, because this test and the slot count depend on
    // its definition.
    if (class_has_slots(s_array_class()) &&
        (K == s_array_class() || K == s_matrix_class() || class_extends(K, s_array_class(), ev)))
        return set ? valid_slotted_array(object, dims, dimnames, ev) : K;

    if (K == s_structure_class() && object->mode == S_MODE_STRUCTURE) {
        // The components are found by name, so their order in the structure does not matter;
        // positions count from 1 and 0 or less means absent.
        long pd = x_which_comp(".Data", object, ev), pdim = x_which_comp(".Dim", object, ev);
        long pdn = x_which_comp(".Dimnames", object, ev);
        bool whole = object->length == 3 && pd > 0 && pdim > 0 && pdn > 0;
        // Either all three components or just data and dims are accepted; a structure with
        // anything else is not taken for an array.
        if (!whole && !(object->length == 2 && pd > 0 && pdim > 0)) return nullptr;
        s_object *dim = object->value.tree[pdim - 1];
        if (!set) return dim->length == 2 ? s_matrix_class() : s_array_class();
        s_object *d = coevec(dim, S_MODE_INT, 0, 1, ev);
        return become_array(object, object->value.tree[pd - 1], d,
                            whole ? object->value.tree[pdn - 1] : nullptr, ev);
    }

    if (!dims && !dimnames) return nullptr;
    if (dims && dimnames) s_error(ev, "Not currently written to set dim, dimnames simultaneously");
    long product;
    s_object *d;
    if (dims) {
        d = integer_dims(dims, &product, ev);
    } else {
        // With dimnames alone the dims are the lengths of its components: lengths 2 and 3 give
        // dims 2 and 3 and a product of 6.
        dimnames = coevec(dimnames, S_MODE_LIST, 0, 1, ev);
        d = alcvec(S_MODE_INT, dimnames->length, ev);
        for (long i = 0; i < dimnames->length; i++)
            d->value.Long[i] = static_cast<int32_t>(dimnames->value.tree[i]->length);
        long bad;
        // The position of a bad dim is not looked at, as lengths cannot be negative.
        product = dims_product(d, &bad);
    }
    // The object serves as its own data here: a plain vector of 4 with product 6 is padded in a
    // copy, and that copy becomes the first component of the array.
    return become_array(object, fit_array_data(object, product, ev), d, dimnames, ev);
}
