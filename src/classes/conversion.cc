// This file implements as_class, the conversion of an object to another
// class: along the is-relation path between the classes (contained data,
// coerce methods, intermediate classes), and else between the classes of
// data modes.  The classes passed through are carried along, so that
// classes extending each other in a loop end with a warning.
#include "classes/classes.h"
#include "classes/classes_state.h"
#include "classes/elements.h"
#include "classes/methods.h"
#include "classes/paths.h"
#include "classes/slots.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {


// Conversion between the classes of data modes (and to "vector").
s_object *as_mode_class(s_object *object, class_record *cl, evaluator_record *ev) {
    // For "vector" nothing is converted: the object's data part is handed back, and only when its
    // class is exactly the class of its mode. Data of any other class gives null.
    if (cl == s_vector_class()) {
        s_object *data = x_data_slot(object, nullptr, ev);
        long mode = data->mode;
        // The range test stands before the table lookup because the mode is used as an index into
        // S_vector_modes.
        bool vector_mode = mode >= 1 && mode <= 21 && S_vector_modes[mode] && mode != 21;
        if (vector_mode && data->Class == token_class(mode, ev)) return data;
        return nullptr;
    }
    long mode = token_class_mode(cl, ev);
    // A class qualifies only if its mode is atomic or list; for other classes the answer is null,
    // which callers take as "no conversion here".
    bool data_mode = mode >= 0 && mode < 22 && (mode_is_atomic(mode) || mode == S_MODE_LIST);
    if (!data_mode) return nullptr;
    long from_mode = Data_mode(object, ev);
    if (!(mode_is_atomic(from_mode) || from_mode == S_MODE_LIST)) return nullptr;
    s_object *converted = coevec(object, mode, 0, 1, ev);
    if (converted) converted->Class = cl;
    return converted;
}

// Sets the class on a duplicated header, so the object passed in keeps its own Class.
s_object *with_class(s_object *object, class_record *cl, evaluator_record *ev) {
    s_object *h = duplicate_header(object, ev);
    h->Class = cl;
    return h;
}


}  // namespace

// Only the name is kept in the class state; the generic is looked up again on each call.
methods_generic *init_coerce(evaluator_record *ev) {
    s_object *&coerce_name = class_st().coerce_name;
    if (!coerce_name) coerce_name = make_name("coerce", ev);
    return get_generic(coerce_name, ev);
}

namespace {

// A coerce method set with setAs for the classes from K to T (inherited
// ones included; the default only when accepted), called as
// method(object, prototype of T); null when none applies or its value is
// not a T.
s_object *coerce_by_generic(s_object *object, class_record *K, class_record *T, bool accept_default,
                            evaluator_record *ev) {
    methods_generic *g = init_coerce(ev);
    // The method takes two arguments, so a generic with a shorter signature cannot be used, and
    // the call itself needs the class_replace upcall.
    if (!g || !g->function || g->n_signature < 2 || !upcalls().class_replace) return nullptr;
    s_object *prototype = prototype_object(T, 0, ev);
    class_record *classes[2] = {K, T};
    s_object *objects[2] = {object, prototype};
    method_selection sel = locate_method_signature(classes, 2, objects, g, ev);
    // Position 1 is the default method and anything below 1 means no selection, so with
    // accept_default false only positions from 2 up go on.
    if (sel.position < 1 || (sel.position == 1 && !accept_default)) return nullptr;
    s_object *body = method_at(sel.table, sel.position, nullptr, ev);
    if (!body) return nullptr;
    s_object *r = upcalls().class_replace(method_function(g, body, ev), objects[0], prototype, ev);
    if (!r || r->Class == T) return r;
    // A result that is the object itself, or identical to it, is still returned. The warning is
    // left out when T is virtual and the result's class differs from K, since a virtual target can
    // be met without changing the data.
    if (r == object || s_identical_objects(r, object) == blt_in_TRUE) {
        if (sel.position == 1) return nullptr;
        if (!(T->is_virtual && r->Class != K))
            s_warning(ev, "a coerce method seems to have left the original object unchanged");
        return r;
    }
    // A value whose class has an is-relation to T is accepted as it stands and keeps its own
    // class.
    if (r->Class && isObjectIndex(r, T->number, r->Class, ev) == 1) return r;
    s_warning(ev, "a coerce method from class \"%s\" to \"%s\" produced an object of class \"%s\" instead",
              K->name, T->name, class_name_of(r));
    return nullptr;
}

// An object of class "list" (or a "named" one with such data) with elements;
// an object of another class held in a list is not one.
bool non_empty_list(s_object *object) {
    // A "named" structure holds its data as the first component, so the tests below look at that
    // component instead of the wrapper.
    if (object->Class == s_named_class() && object->mode == S_MODE_STRUCTURE && object->length >= 1)
        object = object->value.tree[0];
    bool list = object->Class ? object->Class == s_list_class() : object->mode == S_MODE_LIST;
    return list && object->mode == S_MODE_LIST && object->length > 0;
}

// A class with slots holds the data of a basic class it contains in the
// slot ".Data" at the relation's offset; -1 when the relation from K to T
// is not by such a slot.
long data_slot_at(class_record *K, class_record *T, long offset) {
    // For example, a relation at offset 2 gives 2 when T has no slots and slot 2 of K is its data
    // slot; if T has slots, the result is -1 and the caller copies slots instead.
    return !class_has_slots(T) && is_data_slot(K, offset) ? offset : -1;
}

// Tries the cheap identities first, then the stored path from K to T, and only then the looser
// conversions: a coerce method, a list by slot names, the prototype's class, the data mode. With
// check set, the object must already be a T and the looser conversions are not reached. K is
// passed apart from the object so that a caller can name the class to start from.
s_object *as_worker(s_object *object, class_record *T, int check, class_record *K,
                    std::vector<class_record *> &passed, evaluator_record *ev) {
    if (!object) return nullptr;
    complete_class(T, ev);
    complete_class(K, ev);
    if (K == T || T == s_ANY_class()) return object;
    if (check && !isObjectIndex(object, T->number, K, ev))
        s_error(ev, "Not a valid object of class \"%s\"", T->name);
    // Two records with the same nonzero number count as one class; a zero number never matches.
    if (K->number && K->number == T->number) return object;
    const path_data *p = path_between(K, T);
    if (p && p->distance >= 0) {
        // Offset -1 marks a relation that has to go through another class, so the work is split
        // into K to M and M to T.
        if (p->data_offset == -1) {
            // When last_class is K itself, going there would make no progress, so first_class is
            // taken.
            class_record *M = p->last_class != K ? p->last_class : p->first_class;
            // M already being in the list means the chain has come round. With passed holding A
            // and B and M being A again, the conversion ends in null instead of recursing without
            // end.
            for (class_record *c : passed) {
                if (c != M) continue;
                // A loop through a virtual class ends without a warning unless the evaluator's
                // check option is on.
                if (!(ev->options && ev->options->check) && M->is_virtual) return nullptr;
                std::string message = std::string("in coercing to \"") + T->name +
                                      "\", loop in class extensions: \"" + M->name + "\" from \"" + K->name + "\"";
                for (class_record *q : passed) message += std::string(" from \"") + q->name + "\"";
                s_warning(ev, "%s", message.c_str());
                return nullptr;
            }
            // M stays on the list during both halves and is taken off afterwards, so the list
            // holds just the classes of the current chain. A class used in a finished branch can
            // then be used again in another.
            passed.push_back(M);
            s_object *x = as_worker(object, M, check, K, passed, ev);
            s_object *y = x ? as_worker(x, T, check, M, passed, ev) : nullptr;
            passed.pop_back();
            // Under check a failed chain is final; otherwise a null falls through to the looser
            // conversions below.
            if (y || check) return y;
        } else if (!p->test || isObjectIndex(object, T->number, K, ev)) {
            // A coerce method on the relation takes precedence over any copying by offset, and its
            // result, null included, is returned as it is.
            if (p->coerce) return call_class_function(p->coerce, object, ev);
            if (!T->is_virtual) {
                // Between the classes of modes the data itself is converted.
                if (token_class_mode(T, ev) >= 0 && token_class_mode(K, ev) >= 0)
                    if (s_object *x = as_mode_class(object, T, ev)) return x;
                long d = data_slot_at(K, T, p->data_offset);
                if (d >= 0 && mode_is_recursive(object->mode) && d < object->length) {
                    s_object *data = object->value.tree[d];
                    // An object with a nonzero frame yields a copy of the data; with a zero frame
                    // the element itself is returned, still shared with the object.
                    return object->frame ? copy_data(data, nullptr, ev) : data;
                }
                // If T has no fewer slots than K, or the object has no elements to pick from,
                // there is nothing to cut out and only the class changes.
                if (T->slot_count >= K->slot_count || !mode_is_recursive(object->mode)) return with_class(object, T, ev);
                // The part of the object from the contained data on.
                long n = T->slot_count;
                s_object *out = alcvec(class_extends(T, s_structure_class(), ev) ? S_MODE_STRUCTURE : S_MODE_LIST, n, ev);
                // With offset 1, two slots in T and five elements in the object, the result holds
                // elements 1 and 2. The second bound stops the copy at the end of a shorter
                // object. Elements are shared by pointer, not duplicated.
                for (long i = 0; i < n && p->data_offset + i < object->length; i++)
                    out->value.tree[i] = object->value.tree[p->data_offset + i];
                out->Class = T;
                return out;
            }
            // For a virtual T the object normally keeps its own class, as it already counts as a
            // T. Only when K is virtual too and neither has a prototype does it get T's class.
            if (K->is_virtual && !K->prototype && !T->prototype) return with_class(object, T, ev);
            return object;
        } else if (check) {
            // The relation is conditional and its test failed for this object, which under check
            // is an ordinary null, not an error.
            return nullptr;
        }
    }
    // With check set, every usable path has returned by now, so isObjectIndex accepted the object
    // although no path with a distance of zero or more exists.
    if (check) s_error(ev, "Internal inconsistency in path_table");
    if (s_object *x = coerce_by_generic(object, K, T, false, ev)) return x;
    if (class_has_slots(T) && non_empty_list(object))
        if (s_object *x = list_to_class(object, T, 1, ev)) return x;
    // A class without slots holding the data of its prototype's class (one
    // that contains "numeric", say): the object as that class, given T.
    class_record *P = T->prototype ? T->prototype->Class : nullptr;
    // P differing from T matters: as_class would otherwise be asked for T again and recurse. The
    // object is first made a P, then a new header gives it class T.
    if (P && P != T && P->number && !class_has_slots(T) && isObjectIndex(object, P->number, K, ev))
        if (s_object *x = as_class(object, P, 0, ev)) return with_class(x, T, ev);
    return as_mode_class(object, T, ev);
}

}  // namespace

s_object *call_class_function(s_object *function, s_object *object, evaluator_record *ev) {
    const s_upcalls &s = upcalls();
    // Gives null when no class_method upcall is set, so callers see the same result as for a
    // failed conversion.
    return s.class_method ? s.class_method(function, object, ev) : nullptr;
}

s_object *as_class(s_object *object, class_record *cl, int check, evaluator_record *ev) {
    // The code below uses both pointers without testing them again, so it relies on s_error not
    // returning.
    if (!cl) s_error(ev, "C programming error: unset class pointer in AS()");
    if (!object) s_error(ev, "C programming error: unset object pointer in AS()");
    if (object->Class == cl || cl == s_ANY_class()) return object;
    // Without a class there is no relation to follow, so only the conversion by data mode is
    // tried.
    if (!object->Class) return as_mode_class(object, cl, ev);
    std::vector<class_record *> passed;
    return as_worker(object, cl, check, object->Class, passed, ev);
}

// Stricter than as_class: a value without a class, or already of class S, is returned untouched,
// and null tells the caller that the value cannot stand as an S.
s_object *as_slot_value(s_object *value, class_record *S, evaluator_record *ev) {
    class_record *K = value->Class;
    if (!K || K == S) return value;
    complete_class(S, ev);
    if (S->number && isObjectIndex(value, S->number, K, ev) == 1) return as_class(value, S, 0, ev);
    // Not an S: only a coerce method set for the classes may make it one;
    // the general conversions (a character string read as a number, say)
    // would change what the user gave without a word.
    return coerce_by_generic(value, K, S, false, ev);
}

// ---- a list converted by slot names ------------------------------------------------

namespace {

bool has_name(const s_object *x) { return x && x->name && x->name[0]; }

}  // namespace

// Fills a new T from the elements, matching slots by name or by position. Null means the object is
// not of a shape that can be matched, so the caller may try something else; an element that cannot
// be coerced, or elements left over, are errors.
s_object *list_to_class(s_object *object, class_record *T, int copy, evaluator_record *ev) {
    complete_class(T, ev);
    if (!class_has_slots(T)) return nullptr;
    if (copy) object = copy_data(object, nullptr, ev);
    // The elements, and the names a "named" object keeps beside its data.
    s_object *elements = object;
    s_object *names = nullptr;
    bool named = object->Class == s_named_class();
    if (named) {
        // Both components are needed: the data at index 0 and the names at index 1.
        if (object->mode != S_MODE_STRUCTURE || object->length < 2) return nullptr;
        elements = object->value.tree[0];
        if (!mode_is_recursive(elements->mode)) return nullptr;
        names = coevec(object->value.tree[1], S_MODE_CHAR, 1, 1, ev);
    } else if (!mode_is_recursive(object->mode)) {
        return nullptr;
    }
    // A structure's "class" component is no element to convert.
    long skip = -1;
    // The component number is turned into an index by taking one off; a skip of -1 matches no
    // element.
    if (!named && object->mode == S_MODE_STRUCTURE &&
        (object->Class == s_structure_class() || (object->Class && object->Class->is_virtual && !object->Class->prototype)))
        skip = x_which_comp("class", object, ev) - 1;
    // From components a, class, b with class skipped, el holds a and b and n is 2. All later
    // indexes refer to el, not to the object's own elements.
    std::vector<s_object *> el;
    for (long i = 0; i < elements->length; i++)
        if (i != skip) el.push_back(elements->value.tree[i]);
    long n = static_cast<long>(el.size());
    if (n == 0) return nullptr;
    long slots = T->slot_count;
    // Three elements for a class of two slots stop here. A virtual T or an object of class
    // "structure" is let through and meets the test on leftover elements further down.
    if (n > slots && !T->is_virtual && object->Class != s_structure_class())
        s_error(ev, "class \"%s\" has %d slots, got %d elements in list", T->name, static_cast<int>(slots),
                static_cast<int>(n));
    s_object *out = new_S_object(T, ev);
    if (!out || !mode_is_recursive(out->mode) || out->length < slots) return nullptr;
    enum { by_position, by_names, by_components } match = by_position;
    if (named) {
        // Names and elements are paired by index, so their counts must agree; nothing was skipped
        // for a "named" object, so the indexes still line up.
        if (names->length != n) return nullptr;
        match = by_names;
    } else if (has_name(el[0])) {
        match = by_components;
    } else if (slots > n) {
        return nullptr;
    }
    // Marks elements already placed, so that none fills two slots. Of two elements named "a", the
    // first goes into slot "a" and the second counts as left over.
    std::vector<char> used(static_cast<size_t>(n), 0);
    long n_used = 0;
    for (long i = 0; i < slots; i++) {
        const char *slot = T->slot_names->value.String[i];
        long j = -1;
        if (match == by_position) {
            // Matching by position is chosen only when there are at least as many elements as
            // slots, so i is a valid index into el.
            j = i;
        } else {
            for (long k = 0; k < n && j < 0; k++) {
                const char *name = match == by_names ? names->value.String[k] : el[k]->name;
                if (!used[k] && name && std::strcmp(name, slot) == 0) j = k;
            }
        }
        // A slot that no element names keeps the value it got from new_S_object.
        if (j < 0) continue;
        class_record *S = T->slot_classes[i];
        s_object *v = as_class(el[j], S, 0, ev);
        if (!v) s_error(ev, "Couldn't coerce slot \"%s\" to class \"%s\"", slot, S->name);
        // The name is cleared on the next line, so a value that is still the source element, or
        // that carries a name, first gets a header of its own. Otherwise the source list would
        // lose its names.
        if (v == el[j] || has_name(v)) v = duplicate_header(v, ev);
        v->name = Empty_name->value.Char;
        out = set_element(out, i, v, 0, ev);
        used[j] = 1;
        n_used++;
    }
    if (n_used == n) return out;
    // Leftovers are allowed only for a virtual T or when the new object's class extends the matrix
    // class; elsewhere they most likely are misspelled slot names, hence an error.
    if (!T->is_virtual && !class_extends(out->Class, s_matrix_class(), ev))
        s_error(ev, "only %d of the %d component names match slot names for class \"%s\"",
                static_cast<int>(n_used), static_cast<int>(n), T->name);
    // The elements no slot took go on after the slots.
    for (long k = 0; k < n; k++) {
        if (used[k]) continue;
        // Without the copy made at the start, an element with a nonzero frame gets its own header
        // before it is stored.
        s_object *v = !copy && el[k]->frame ? duplicate_header(el[k], ev) : el[k];
        out = set_element(out, -1, v, 1, ev);
    }
    return out;
}

// ---- replacing the part of an object ---------------------------------------------

s_object *as_class_replace(s_object *object, class_record *T, int strict, s_object *value,
                           class_record *F, evaluator_record *ev) {
    // F may be given by the recursive calls below to treat the object as one of the classes on its
    // path; null means the object's own class.
    if (!F) F = object->Class;
    complete_class(T, ev);
    complete_class(F, ev);
    if (F == T) return value;
    if (!F || !isClassIndex(F->number, T->number, 1, nullptr, ev))
        s_error(ev, "Can't replace: original object has no is relation to class \"%s\"", T->name);
    // The check flag is the reverse of strict: without strict the value must already be a T, while
    // with strict any conversion as_class knows is tried.
    s_object *v = as_class(value, T, !strict, ev);
    if (!v) {
        // A null conversion leaves the object unchanged unless strict is set.
        if (!strict) return object;
        s_error(ev, "replacement of class \"%s\" has no `is' relation to class \"%s\"",
                class_name_of(value), T->name);
    }
    const path_data *p = path_between(F, T);
    // For a relation through M the replacement is done in two layers: take the M part out of the
    // object, put the value into that part, then put the changed part back. Working on the object
    // first would lose the rest of the M part.
    if (p && p->data_offset == -1) {
        class_record *M = p->first_class;
        s_object *x = as_class(object, M, !strict, ev);
        if (!x)
            s_error(ev, "Couldn't convert \"%s\" to \"%s\" by \"%s\": did something change?", F->name,
                    T->name, M->name);
        s_object *y = as_class_replace(x, T, strict, v, M, ev);
        return as_class_replace(object, M, strict, y, F, ev);
    }
    // The result of a coerce method can only be put back by the relation's own replace method, so
    // its absence is an error and the copying by offset below is not tried.
    if (p && p->coerce && !p->replace)
        s_error(ev, "No replacement as() method of \"%s\" in \"%s\"", T->name, F->name);
    if (p && p->replace) {
        if (!upcalls().class_replace) s_error(ev, "No replacement as() method of \"%s\" in \"%s\"", T->name, F->name);
        return upcalls().class_replace(p->replace, object, v, ev);
    }
    long o = p ? p->data_offset : 0;
    long d = data_slot_at(F, T, o);
    if (d >= 0 && d < object->length) {
        // The data part takes the value in the slot's own class: an integer
        // vector given for a "numeric" one is stored as numeric.
        if (token_class_mode(T, ev) >= 0 && v->Class != T)
            if (s_object *x = as_mode_class(v, T, ev)) v = x;
        object = copy_data(object, nullptr, ev);
        // Clearing the name must not touch the caller's value, so a value with a frame or a name
        // gets a new header first.
        s_object *e = v->frame || has_name(v) ? duplicate_header(v, ev) : v;
        e->name = Empty_name->value.Char;
        set_element(object, d, e, 1, ev);
        return object;
    }
    if (!class_has_slots(F) || !class_has_slots(T))
        s_error(ev, "Replacement of \"%s\" in \"%s\" undefined (no slots or method)", T->name, F->name);
    // With offset 2 and three slots in T, F needs at least five slots; with four this is an error.
    if (o + T->slot_count > F->slot_count)
        s_error(ev, "not enough slots in \"%s\" offset by %d to replace \"%s\" (did something change?)",
                F->name, static_cast<int>(o), T->name);
    // The object may share its elements with the one it was converted from.
    object = copy_data(object, nullptr, ev);
    // With offset 1 and two slots in T, elements 0 and 1 of the value go to 1 and 2 of the object;
    // the slots outside that range keep their values.
    for (long i = 0; i < T->slot_count && i < v->length && o + i < object->length; i++)
        set_element(object, o + i, v->value.tree[i], 1, ev);
    return object;
}

s_object *do_as_gets(s_object *object, s_object *class_name, s_object *strict, s_object *value) {
    evaluator_record *ev = S_evaluator;
    class_record *T = make_class_and_rep(string_value(class_name, ev), ev);
    // A null or empty strict argument, or one whose logical value is not 1, counts as not strict.
    int s = strict && strict->length > 0 && logical_value(strict, nullptr, ev) == 1;
    return as_class_replace(object, T, s, value, nullptr, ev);
}

// ---- the older coercion entry, with coercions asserted through a class ----------

namespace {

bool is_mode_class(class_record *cl, evaluator_record *ev) {
    return !class_has_slots(cl) && token_class_mode(cl, ev) >= 0;
}

bool in_list(class_record *c, const std::vector<class_record *> &passed) {
    for (class_record *q : passed)
        if (q == c) return true;
    return false;
}

// A method of its own (not the default, not an inherited selection) for (U, T).
bool has_own_coerce(class_record *U, class_record *T, evaluator_record *ev) {
    methods_generic *g = init_coerce(ev);
    if (!g || g->n_signature < 2 || !U->number || !T->number) return false;
    auto it = g->index.find(signature_tuple{U->number, T->number});
    // The stored number holds a flag in its lowest bit and the position above it. So 4 is position
    // 2 and an own method, 5 is the same position reached by inheritance, and 2 is position 1, the
    // default.
    return it != g->index.end() && !(it->second & 1) && it->second / 2 > 1;
}

// The class through which K converts to T stored for T, or null; found when false.
class_record *stored_via(class_record *K, class_record *T, bool *found) {
    *found = false;
    // Three answers are possible: found false means the pair has not been searched; found true
    // with null means it was searched without success; otherwise the class returned is the next
    // step.
    if (!K->coerce_via || !T->number) return nullptr;
    long v = index_lookup(T->number, K->coerce_via, nullptr);
    if (!v) return nullptr;
    *found = true;
    // The ANY class stands in the table for "no class found", since a stored 0 would look like a
    // missing entry.
    class_record *V = class_by_number(static_cast<int32_t>(v));
    return V == s_ANY_class() ? nullptr : V;
}

class_record *coerce_via_class(class_record *K, class_record *T, std::vector<class_record *> &passed,
                               evaluator_record *ev);

// Tells whether U can serve as the step from K towards T: directly, by a coerce method of its own
// or between mode classes, or through further classes.
bool can_coerce_via(class_record *U, class_record *T, class_record *K, std::vector<class_record *> &passed,
                    evaluator_record *ev) {
    if (in_list(U, passed)) return false;
    if (U == T || has_own_coerce(U, T, ev)) return true;
    if (is_mode_class(U, ev) && is_mode_class(T, ev)) return true;
    // K is listed during the deeper search so that the chain cannot lead back to it.
    passed.push_back(K);
    class_record *V = coerce_via_class(U, T, passed, ev);
    passed.pop_back();
    if (!V) return false;
    // Follows the stored steps towards T. A class with nothing stored ends the chain and counts as
    // a success, because it was accepted by a direct conversion; a stored "none" is turned into K
    // and so fails.
    while (V != T && V != K) {
        bool found = false;
        class_record *next = stored_via(V, T, &found);
        if (!found) break;
        V = next ? next : K;
    }
    return V != K && V != T;
}

class_record *find_coerce_via(class_record *K, class_record *T, std::vector<class_record *> &passed,
                              evaluator_record *ev) {
    // first_path counts from 1, so 0 gives -1 and the loop is skipped for a class without paths.
    for (int32_t i = K->first_path - 1; i >= 0;) {
        const path_data *p = path_record(i);
        if (!p) break;
        class_record *U = p->target;
        // Targets that extend T are passed over, and a virtual target is usable only if the
        // relation has a coerce method to make the value.
        if (U && p->distance >= 0 && !class_extends(U, T, ev) && (!U->is_virtual || p->coerce) &&
            can_coerce_via(U, T, K, passed, ev))
            return U;
        i = p->next;
    }
    methods_generic *g = init_coerce(ev);
    if (!g || g->n_signature < 2) return nullptr;
    // Only if no relation served are the coerce methods set for K itself searched; the loop starts
    // at 1 to leave out the default.
    for (size_t i = 1; i < g->methods.size(); i++) {
        const signature_tuple &key = g->methods[i].key;
        if (key.size() < 2 || key[0] != K->number) continue;
        if (key[1] == T->number) return nullptr;
        class_record *U = class_by_number(key[1]);
        if (U && can_coerce_via(U, T, K, passed, ev)) return U;
    }
    return nullptr;
}

class_record *coerce_via_class(class_record *K, class_record *T, std::vector<class_record *> &passed,
                               evaluator_record *ev) {
    bool found = false;
    class_record *V = stored_via(K, T, &found);
    // A T without a number cannot be a key in the table, so it is neither searched nor stored.
    if (found || !T->number) return V;
    V = find_coerce_via(K, T, passed, ev);
    if (!K->coerce_via) K->coerce_via = index_table_alloc(0, 0.75, 0, ev);
    // Failures are stored as well, under the ANY class's number, so the search is not repeated for
    // the same pair.
    index_enter(T->number, K->coerce_via, -1, V ? V->number : s_ANY_class()->number, ev);
    return V;
}

s_object *coerce_object_old(s_object *object, class_record *K, class_record *T, int flag, evaluator_record *ev) {
    complete_class(T, ev);
    complete_class(K, ev);
    // Plain data, whose class is just that of its mode, goes straight to the mode conversion; null
    // lets the other ways be tried.
    if (is_mode_class(T, ev) && object->Class == token_class(object->mode, ev))
        if (s_object *x = as_mode_class(object, T, ev)) return x;
    if (!T->is_virtual) {
        s_object *r = nullptr;
        class_record *P = T->prototype ? T->prototype->Class : nullptr;
        if ((T->slot_table && K == s_named_class()) || K == s_list_class() || K == s_structure_class())
            r = list_to_class(object, T, object->frame ? 1 : 0, ev);
        else if (!T->slot_table && P && P != T && P->number && isObjectIndex(object, P->number, K, ev))
            r = as_class(object, P, 0, ev);
        // The step may have produced an object of the prototype's class, which is then given class
        // T on a new header.
        if (r) return r->Class == T ? r : with_class(r, T, ev);
    }
    std::vector<class_record *> none;
    class_record *V = coerce_via_class(K, T, none, ev);
    if (V) {
        // Starting the list with K keeps the worker from going back through the class it came
        // from.
        std::vector<class_record *> passed{K};
        s_object *r = as_worker(object, V, 0, K, passed, ev);
        if (r) {
            bool found = false;
            stored_via(V, T, &found);
            // If V has its own stored answer for T, the next step is taken by recursion; with none
            // stored, V converts to T directly.
            r = found ? coerce_object_old(r, V, T, flag, ev) : as_worker(r, T, 0, V, passed, ev);
        }
        if (!r) s_error(ev, "an asserted coercion from \"%s\" to \"%s\" via class \"%s\" failed", K->name, T->name, V->name);
        return r;
    }
    // The last resort for a virtual class without prototype is to convert the data part of the
    // structure alone.
    if (K->is_virtual && !K->prototype && object->mode == S_MODE_STRUCTURE) {
        s_object *data = x_data_slot(object, nullptr, ev);
        if (s_object *r = data ? as_class(data, T, 0, ev) : nullptr) return r;
    }
    s_error(ev, "no direct or indirect coerce defined from  \"%s\" to \"%s\"", K->name, T->name);
    return nullptr;
}

}  // namespace

// Only the class of target is used, not its contents. An object without a class is treated as
// NULL, and NULL becomes a new object of the target class.
s_object *s_coerce_any(s_object *object, s_object *target, s_object *flag) {
    evaluator_record *ev = S_evaluator;
    class_record *K = object->Class ? object->Class : s_NULL_class();
    class_record *T = target->Class ? target->Class : s_NULL_class();
    complete_class(K, ev);
    complete_class(T, ev);
    if (K == s_NULL_class()) return new_S_object(T, ev);
    int f = flag && flag->length > 0 && flag->mode != S_MODE_NULL ? static_cast<int>(logical_value(flag, nullptr, ev)) : 0;
    return coerce_object_old(object, K, T, f, ev);
}
