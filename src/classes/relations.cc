// Class services on the class records: is-tests through the path table,
// class setting, old-style inheritance, the old form of objects for old
// dumps, and the undoing of class definitions read from meta data.
#include "classes/classes.h"
#include "classes/classes_state.h"
#include "classes/methods.h"
#include "classes/paths.h"
#include "classes/slots.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage_types.h"

namespace {


// The deparsed text of a class vector, at most 40 characters.
std::string short_text(s_object *classes, evaluator_record *ev) {
    // A null result from deparse leaves the text empty. The lines are joined without separators,
    // and the cut at 40 counts bytes, with no mark that anything was dropped.
    std::string text;
    s_object *lines = deparse(classes, nullptr, ev);
    for (long i = 0; lines && i < lines->length; i++) text += lines->value.String[i];
    if (text.size() > 40) text.resize(40);
    return text;
}

// The classes after position i of the list, as a character vector.
s_object *superclass_vector(class_record **supers, evaluator_record *ev) {
    // The array ends with a null pointer, which is how its length is found here; a null array
    // counts as no superclasses and gives a vector of length 0.
    long n = 0;
    while (supers && supers[n]) n++;
    s_object *v = alcvec(S_MODE_CHAR, n, ev);
    // The strings are the class records' own names, not copies, so the vector must not be used to
    // change or free them.
    for (long k = 0; k < n; k++) v->value.String[k] = supers[k]->name;
    return v;
}

// Replaces x's header by the converted object's, keeping x's element name.
void take_header(s_object *x, s_object *converted) {
    // An in-place conversion returns x itself, and then there is nothing to take over.
    if (converted == x) return;
    // The name belongs to x's place in its parent, not to its value. copy_header overwrites it, so
    // it is kept aside here and put back afterwards.
    char *name = x->name;
    copy_header(x, converted);
    x->name = name;
}

}  // namespace

// ---- definitions -------------------------------------------------------------

void unset_class_rep(class_record *cl, evaluator_record *ev) {
    // Takes the definition out of the record but leaves the record itself, with its name and
    // number, so pointers to it held by objects and by inheritance arrays stay usable. What is
    // freed here is also set to null, which lets the function run twice on one record. The slot
    // names, name vector, prototype, validity and access are just let go, not freed.
    if (!cl) return;
    if (cl->meta_name) S_ok_free(cl->meta_name, ev);
    if (cl->slot_table) name_tableDelete(cl->slot_table, ev);
    if (cl->slot_classes) S_ok_free(cl->slot_classes, ev);
    // The classes coerced through were found from the old definition.
    if (cl->coerce_via) index_tableDelete(cl->coerce_via, ev);
    cl->coerce_via = nullptr;
    cl->meta_name = nullptr;
    cl->slot_table = nullptr;
    cl->slot_classes = nullptr;
    cl->slot_count = 0;
    cl->slot_names = nullptr;
    cl->name_vector = nullptr;
    cl->prototype = nullptr;
    cl->validity = nullptr;
    cl->access = nullptr;
    cl->db_index = -1;
    unset_paths(cl, ev);
}

// ---- old-style inheritance ---------------------------------------------------

void do_old_classes(s_object *classes, evaluator_record *ev) {
    // Records what a class vector says about each undefined class in it: a class extends those
    // that follow it. For "a", "b", "c" the class a gets b and c, b gets c, and c gets a vector
    // with just its own name, unless it already has one.
    long n = classes->length;
    if (n < 1) return;
    class_record *first = make_s_class(classes->value.String[0], 1, ev);
    s_object *known = old_inheritance_vector(first->number);
    // A recorded vector begins with the class's own name, so its length compares directly with n:
    // the vector "a", "b" has length 2 for one superclass. This early return keeps repeated class
    // setting cheap, before any list is built or definition completed.
    if (known && known->length >= n) return;
    // A function checkOldClass, when one is defined, sees (a copy of) each
    // vector recorded; its value is not used.  A vector recorded from inside
    // it is not shown to it again.
    bool &checking = class_st().checking_old_class;
    if (!checking) {
        // The guard sets the flag before the call and its destructor clears it on leaving the
        // block. If the function sets a class vector itself, the inner do_old_classes finds the
        // flag on, skips the call and still records its vector.
        if (s_object *check = find_s_function("checkOldClass", ev)) {
            struct guard {
                bool &on;
                explicit guard(bool &flag) : on(flag) { on = true; }
                ~guard() { on = false; }
            } in_check(checking);
            call_class_function(check, copy_data(classes, nullptr, ev), ev);
        }
    }
    // The classes in order, each once.
    std::vector<class_record *> list;
    // The first occurrence decides the position: "a", "b", "a" becomes a, b with one warning.
    // Comparing record pointers is enough, because the names are turned into records first.
    for (long i = 0; i < n; i++) {
        class_record *cl = make_s_class(classes->value.String[i], 1, ev);
        if (std::find(list.begin(), list.end(), cl) != list.end()) {
            s_warning(ev, "Duplicate old-style class, \"%s\", ignored in inheritance", cl->name);
            continue;
        }
        list.push_back(cl);
    }
    // Definitions are completed before the loop below asks undefined_class, so a class whose
    // definition is still to be read is not taken for an undefined one. From here on n counts the
    // distinct classes, not the elements of the argument.
    for (class_record *cl : list) complete_class(cl, ev);
    n = static_cast<long>(list.size());
    // The vectors allocated from here to the end of the function are handed to the inheritance
    // table and must outlive the current evaluation, hence the constant frame.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    for (long i = 0; i < n; i++) {
        class_record *cl = list[static_cast<size_t>(i)];
        // A class with a definition has its relations from there, and a class vector does not
        // override them.
        if (!undefined_class(cl)) continue;
        // The number of classes that follow this one: with three classes it is 2, 1 and 0 for i =
        // 0, 1 and 2.
        long after = n - i - 1;
        class_record **supers = get_old_inheritance(cl->number);
        // Last in the vector, a class is not said to extend nothing: what it
        // was recorded to extend stays.
        if (after == 0 && old_inheritance_vector(cl->number)) continue;
        if (supers) {
            long k = 0;
            while (k < after && supers[k] == list[static_cast<size_t>(i + 1 + k)]) k++;
            // Both lists must end together. With b, c recorded and just b given, k reaches after =
            // 1 but supers[1] is c, so the lists differ; with b recorded and b, c given, the loop
            // stops at the null with k = 1 below after = 2.
            if (k == after && !supers[k]) continue;
            s_object *fresh = alcvec(S_MODE_CHAR, after, ev);
            for (long j = 0; j < after; j++) fresh->value.String[j] = list[static_cast<size_t>(i + 1 + j)]->name;
            s_warning(ev, "old-style inheritance for class \"%s\" was %s; latest version, %s, will be used",
                      cl->name, short_text(superclass_vector(supers, ev), ev).c_str(),
                      short_text(fresh, ev).c_str());
            // The warning above still reads the old array, so it can be freed no earlier than
            // here. The variable is given a new value at once.
            S_ok_free(supers, ev);
        }
        // The last class extends nothing: it gets its vector and no array.
        supers = after > 0 ? static_cast<class_record **>(
                                 S_ok_calloc(static_cast<size_t>(after) + 1, sizeof(class_record *), ev))
                           : nullptr;
        // One element more than the superclasses, since the class itself comes first. The array of
        // records, by contrast, leaves the class out.
        s_object *vector = alcvec(S_MODE_CHAR, after + 1, ev);
        vector->value.String[0] = cl->name;
        // Fills array and vector side by side. The array was allocated zeroed with after + 1
        // entries, and the last is left as the null that ends it. When after is 0 the array is
        // null and the loop does not run.
        for (long k = 0; k < after; k++) {
            supers[k] = list[static_cast<size_t>(i + 1 + k)];
            vector->value.String[k + 1] = supers[k]->name;
        }
        set_perm_ref(vector, cons_frame, ev);
        set_old_inheritance(cl->number, supers, vector);
        // A class without relations of its own extends its superclasses simply.
        if (!cl->first_path && after > 0) {
            // Builds the form add_contained_paths expects, a list named by the classes extended.
            // An empty integer vector serves as the entry for a simple relation; its element name
            // carries the superclass.
            s_object *entries = alcvec(S_MODE_LIST, after, ev);
            for (long k = 0; k < after; k++) {
                s_object *simple = alcvec(S_MODE_INT, 0, ev);
                simple->name = supers[k]->name;
                entries->value.tree[k] = simple;
            }
            add_contained_paths(cl, entries, cons_frame, ev);
        }
    }
}

// ---- setting classes --------------------------------------------------------------

void set_class(s_object *object, s_object *classes, evaluator_record *ev) {
    // Null, void, an object of mode null and an empty vector all mean "no class" and lead to
    // remove_class. Otherwise the object gets the class named first; further names just describe
    // what that class extends.
    if (!object) return;
    tag_named_components(object, ev);
    long n = 0;
    if (classes && classes != S_void && classes->mode != S_MODE_NULL) {
        classes = coevec(classes, S_MODE_CHAR, 1, 1, ev);
        n = classes->length;
    }
    if (n == 0) {
        remove_class(object, ev);
        return;
    }
    // The inheritance is recorded before the class is set, so the relations are in place when the
    // object is converted. A single name says nothing about inheritance and skips this step.
    if (n >= 2) do_old_classes(classes, ev);
    s_set_class_to_class(object, make_s_class(classes->value.String[0], 0, ev), ev);
}

// Gives the object class K, which must not be null. With a prototype or a mode of its own, K may
// require the data to change, so the object is converted; otherwise just the class pointer
// changes. An object already of class K is left alone, without a check.
void s_set_class_to_class(s_object *object, class_record *K, evaluator_record *ev) {
    if (K == object->Class) return;
    complete_class(K, ev);
    if (K->prototype || token_class_mode(K, ev) >= 0) {
        class_record *O = object->Class;
        // A list with a class of slots: its elements by slot names.
        bool by_slots = K->slot_table && (O == s_named_class() || O == s_list_class() || O == s_structure_class());
        s_object *converted = by_slots ? list_to_class(object, K, object->frame != nullptr, ev) : as_class(object, K, 0, ev);
        if (!converted)
            s_error(ev, "can't set the class (currently \"%s\") to \"%s\"",
                    class_name_of(object), K->name);
        // The result goes into the object's own header, so callers holding the pointer see the
        // converted object. The class is then set explicitly, whatever class the conversion left
        // in the header.
        take_header(object, converted);
        object->Class = K;
        return;
    }
    // A class without prototype converts nothing: the object is checked
    // as it stands.
    object->Class = K;
    // With a null finding a failed check raises an error instead of returning a message. The class
    // is already set at this point, since the check must see the object as one of class K.
    verify_object(object, nullptr, ev);
}

// The class words for cl, its own name first. A recorded vector is returned itself, not a copy, so
// callers must not modify it. Without a number or a recorded vector the answer is built from the
// class alone.
s_object *old_is_classes(class_record *cl, evaluator_record *ev) {
    if (!cl) return blt_in_NULL;
    if (cl->number) {
        if (s_object *v = old_inheritance_vector(cl->number)) return v;
    }
    return class_name_vector(cl, ev);
}

// Converts the value to the class the slot demands and stores it; a value that cannot be converted
// is an error. The caller must look at step afterwards: it tells whether the object's class still
// has to be settled or set.
s_object *store_slot_conversion(s_object *x, const char *name, s_object *value, class_step *step,
                                evaluator_record *ev) {
    class_record *slot_class = attribute_slot_class(x, name, ev);
    s_object *converted = as_class(value, slot_class, 1, ev);
    if (!converted)
        s_error(ev, "can't coerce object of class \"%s\" to class \"%s\"", class_name_of(value),
                slot_class->name);
    return store_converted_slot(x, name, converted, step, ev);
}

// Carries out the class work that an attribute operation left over, as named by need.step. The
// answer passed in is returned unchanged, except when the class words are asked for or a slot
// value had to be converted first.
s_object *finish_attribute(s_object *x, s_object *answer, const attribute_need &need,
                           evaluator_record *ev) {
    switch (need.step) {
    case attribute_step::class_words:
        return old_is_classes(x->Class ? x->Class : token_class(x->mode, ev), ev);
    case attribute_step::verify:
        verify_object(need.object, nullptr, ev);
        break;
    case attribute_step::settle:
        s_modernize_class(x, ev);
        break;
    case attribute_step::set_class:
        set_class(x, need.object, ev);
        break;
    case attribute_step::as_slot_class: {
        class_step step = class_step::none;
        answer = store_slot_conversion(x, need.name, need.object, &step, ev);
        // Storing the converted value can itself leave a step to do. It is carried out here
        // directly, with the value as stored, so the caller gets a finished object.
        if (step == class_step::settle) s_modernize_class(x, ev);
        else if (step == class_step::set_class) set_class(x, answer, ev);
        break;
    }
    default:
        break;
    }
    return answer;
}

namespace {

// The names of a structure's recursive data as the data's element names;
// a structure of only the data becomes the data.
void names_into_elements(s_object *object, evaluator_record *ev) {
    if (object->mode != S_MODE_STRUCTURE || object->length < 1) return;
    s_object *data = object->value.tree[0];
    if (!mode_is_recursive(data->mode)) return;
    // Positions from x_which_comp count from 1, with 0 or less for a missing component, hence p -
    // 1 below. An object of the named class has its names second by construction, so no search is
    // needed.
    long p = object->Class == s_named_class() && object->length >= 2 ? 2 : x_which_comp(".Names", object, ev);
    if (p > 0) {
        s_object *names = coevec(object->value.tree[p - 1], S_MODE_CHAR, 1, 1, ev);
        if (names->length != data->length)
            s_error(ev, "internal error: expected no. of names (%ld) == no. of elements (%ld)",
                    static_cast<long>(names->length), static_cast<long>(data->length));
        for (long i = 0; i < data->length; i++) {
            // An element may be held elsewhere too. Putting the name on a duplicate of its header
            // leaves the other holders' element names as they were.
            s_object *el = duplicate_header(data->value.tree[i], ev);
            el->name = names->value.String[i];
            data->value.tree[i] = el;
        }
    }
    if (object->length == 1) take_header(object, data);
}

}  // namespace

// Rewrites the object in place, parts included. A defined class with slots becomes a plain object
// of its mode with slot names on the elements. An undefined class is written out as a "class"
// attribute and the object marked with the common class, which s_modernize_class can later settle
// again.
void make_old(s_object *object, evaluator_record *ev) {
    if (!object) return;
    // This may replace the object's whole header by that of its data, so the class and mode must
    // be read after it.
    names_into_elements(object, ev);
    class_record *O = object->Class;
    if (O) complete_class(O, ev);
    class_record *mode_class = token_class(object->mode, ev);
    if (O && O != s_structure_class() && (!undefined_class(O) || O == mode_class)) {
        if (class_has_slots(O)) {
            insert_slot_names(object, O, ev);
            object->Class = mode_class;
        }
    } else {
        if (O && O != s_structure_class()) {
            bool was_structure = object->mode == S_MODE_STRUCTURE;
            // The class stored is the object's class: nothing is left to settle.
            class_step step = class_step::none;
            // The attribute holds the whole inheritance: for an undefined class a recorded as
            // extending b it is "a", "b". This is what old_class_vector reads back.
            s_object *stored = store_attribute(object, "class", old_is_classes(O, ev), &step, ev);
            if (step == class_step::as_slot_class)
                stored = store_slot_conversion(object, "class", stored, &step, ev);
            if (step == class_step::set_class) set_class(object, stored, ev);
            // Storing the attribute may have wrapped a plain vector into a structure whose first
            // component still carries class O. It gets the class of its mode, or the recursion
            // below would store the attribute in it once more.
            if (!was_structure && object->mode == S_MODE_STRUCTURE && object->length >= 1 &&
                object->value.tree[0]->Class == O)
                object->value.tree[0]->Class = token_class(object->value.tree[0]->mode, ev);
        }
        object->Class = s_COMMON_class();
    }
    // The mode is read again here because the steps above may have turned a vector into a
    // structure; its new components are then visited as well.
    if (mode_is_recursive(object->mode))
        for (long i = 0; i < object->length; i++) make_old(object->value.tree[i], ev);
}

s_object *fnd_data(s_object *object, evaluator_record *ev) {
    // Each round converts to a class nearer the data; a round that changes
    // nothing is refused, so the loop ends.
    for (;;) {
        while (object->mode == S_MODE_STRUCTURE && object->length > 0) object = object->value.tree[0];
        // The loop above has stripped the structures, so this is the class of the innermost first
        // component. Without a class there is nothing to convert, and the object is returned as
        // found.
        class_record *K = object->Class;
        class_record *own = token_class(object->mode, ev);
        if (!K) return object;
        complete_class(K, ev);
        bool atomic = mode_is_atomic(object->mode) && object->mode != S_MODE_LIST;
        // Atomic data counts as found when its class is just that of its mode, or when the class
        // has no prototype and so cannot prescribe another form. A plain list has its mode's class
        // too, but no atomic data inside, and ends in the error below.
        if (atomic && (K == own || !K->prototype)) return object;
        if (!atomic && K == own) s_error(ev, "needed atomic data, got an object of class \"%s\"", K->name);
        class_record *best = nullptr;
        double nearest = 0;
        for (class_record *c : {s_numeric_class(), s_integer_class(), s_logical_class(), s_complex_class(),
                                s_character_class()}) {
            const path_data *p = path_between(K, c);
            // The smallest distance wins, and on a tie the class earlier in the list, because the
            // comparison is strict. With numeric at 2 and integer at 1 integer is taken; with both
            // at 1 it is numeric.
            if (p && p->distance >= 0 && (!best || p->distance < nearest)) {
                best = c;
                nearest = p->distance;
            }
        }
        if (best) return as_class(object, best, 0, ev);
        if (object->mode == S_MODE_NAME) return as_class(object, s_character_class(), 0, ev);
        if (K != s_vector_class() && !class_extends(K, s_vector_class(), ev))
            s_error_call(object, ev, "class \"%s\" is not a vector object", K->name);
        // With no direct way to an atomic class the object goes through the vector class and the
        // loop starts over on the result. The same class, mode, length and element pointer mean
        // that nothing was converted, and another round would not end.
        s_object *v = as_class(object, s_vector_class(), 0, ev);
        if (!v || (v->Class == K && v->mode == object->mode && v->length == object->length &&
                   v->value.tree == object->value.tree))
            s_error(ev, "internal error: apparent loop in finding the data in object of class \"%s\"", K->name);
        object = v;
    }
}

// The offset counts from 0. It is checked against the slot count and against the names vector
// separately, because the two are kept apart in the record; a class whose definition was unset has
// no names at all.
bool is_data_slot(const class_record *K, long offset) {
    if (!class_has_slots(K) || !K->slot_names || offset < 0 || offset >= K->slot_count ||
        offset >= K->slot_names->length)
        return false;
    const char *name = K->slot_names->value.String[offset];
    return name && std::strcmp(name, ".Data") == 0;
}

// Looks at the first slot alone: when that is .Data its value is returned, otherwise the object
// itself, null included. The class is completed first, since the slot names come from its
// definition.
s_object *slot_data_part(s_object *object, evaluator_record *ev) {
    class_record *K = object ? object->Class : nullptr;
    if (!K || !mode_is_recursive(object->mode) || object->length < 1) return object;
    complete_class(K, ev);
    return is_data_slot(K, 0) ? object->value.tree[0] : object;
}

// Flattens an old class attribute into one character vector. A structure with data "a" and an
// "inheritance" component "b" gives "a", "b"; that component may be such a structure again, which
// the recursion handles. A character value is returned itself, not copied.
s_object *old_class_vector(s_object *value, evaluator_record *ev) {
    if (value->mode == S_MODE_CHAR) return value;
    if (value->mode != S_MODE_STRUCTURE || value->length < 1) return coevec(value, S_MODE_CHAR, 1, 1, ev);
    s_object *data = coevec(value->value.tree[0], S_MODE_CHAR, 1, 1, ev);
    long p = x_which_comp("inheritance", value, ev);
    s_object *more = p > 0 ? old_class_vector(value->value.tree[p - 1], ev) : nullptr;
    long n = more ? more->length : 0;
    s_object *v = alcvec(S_MODE_CHAR, data->length + n, ev);
    for (long i = 0; i < data->length; i++) v->value.String[i] = data->value.String[i];
    for (long i = 0; i < n; i++) v->value.String[data->length + i] = more->value.String[i];
    return v;
}

class_record *make_valid_ts(s_object *object, s_object *, evaluator_record *) {
    return object->Class = s_ts_class();
}

class_record *make_valid_category(s_object *object, s_object *, evaluator_record *) {
    return object->Class = s_category_class();
}

// Finds the class an object should have from its mode and components. A "class" component decides
// alone; without one, .Dim is tried before .Label, .Tsp and .Names, so a structure with several of
// these gets the class of the earliest in that order.
s_object *s_modernize_class(s_object *object, evaluator_record *ev) {
    if (!object) return object;
    if (object->mode == S_MODE_STRUCTURE) {
        long p = x_which_comp("class", object, ev);
        if (p > 0) {
            s_object *value = old_class_vector(object->value.tree[p - 1], ev);
            if (value->length < 1) s_error(ev, "invalid old-style class attribute");
            // The full vector is recorded as inheritance, because the object itself keeps just the
            // first class; the other words would be lost with the component.
            do_old_classes(value, ev);
            object->Class = make_s_class(value->value.String[0], 0, ev);
            // Closes the gap left by the class component. With three components and p = 2, the
            // third moves to index 1 and the length drops to 2.
            for (long i = p; i < object->length; i++)
                object->value.tree[i - 1] = object->value.tree[i];
            object->length--;
            return object;
        }
        object->Class = s_structure_class();
        long dim = x_which_comp(".Dim", object, ev);
        if (dim > 0) {
            // Bound objects and structures with other components keep their
            // components and get the class alone, as stored ones do when read.
            if (!make_valid_array(object, 1, nullptr, nullptr, ev))
                object->Class = object->value.tree[dim - 1]->length == 2 ? s_matrix_class()
                                                                          : s_array_class();
        } else if (x_which_comp(".Label", object, ev) > 0) {
            make_valid_category(object, nullptr, ev);
        } else if (x_which_comp(".Tsp", object, ev) > 0) {
            // No components are checked or rearranged for this class; the presence of .Tsp is
            // enough.
            make_valid_ts(object, nullptr, ev);
        } else if (object->length == 2 && x_which_comp(".Names", object, ev) > 0) {
            // Exactly the data and the names make a named object. With any further component the
            // structure class set above stays.
            object->Class = s_named_class();
        }
        return object;
    }
    if (object->mode == TOK_NAME) return object;
    object->Class = token_class(object->mode, ev);
    return object;
}

// ---- validity ----------------------------------------------------------------------

namespace {

// The full check, repairing an object not shared: empty when valid.
std::string full_check(s_object *object, evaluator_record *ev) {
    // A reference count of 0 or 1 permits repair. A negative count is treated like a shared
    // object: checked, but not changed.
    long count = get_ref_count(object, ev);
    return validity_check(object, "", count >= 0 && count < 2, ev);
}

}  // namespace

// With a finding the caller gets the message and decides what to do; without one an invalid object
// raises an error. The finding is cleared first, so it can be read after any return. The message
// is copied through ev, as the local string ends with the function.
const char *verify_object(s_object *object, const char **finding, evaluator_record *ev) {
    if (finding) *finding = nullptr;
    if (!object) return nullptr;
    // The default session pays one test: checks only when asked for, and
    // always for objects whose class is still to be settled.
    options_record *o = ev->options;
    if ((!o || (o->verify < 1 && !o->check)) && object->Class != s_COMMON_class()) return nullptr;
    std::string message = full_check(object, ev);
    if (message.empty()) return nullptr;
    if (!finding) s_error(ev, "Invalid object %s", message.c_str());
    *finding = c_s_cpy(message.c_str(), ev);
    return *finding;
}

// The same full check as in verify_object, but regardless of the options and without raising an
// error for a finding. Null means valid, or no object.
const char *validity_finding(s_object *object, evaluator_record *ev) {
    if (!object) return nullptr;
    std::string message = full_check(object, ev);
    return message.empty() ? nullptr : c_s_cpy(message.c_str(), ev);
}

// Checks in three stages and returns the first message found, or null: the object's structure, its
// class's validity, then its elements. Structure comes first because the later stages follow the
// class pointer.
const char *check_object(s_object *obj, evaluator_record *ev) {
    if (const char *f = Sanity(obj, nullptr, ev)) return f;
    // The validity methods run only when the options ask for them (verify 1
    // or more, or check on), and always for an object whose class is still
    // to be settled.
    const options_record *o = ev->options;
    bool asked = (o && (o->verify >= 1 || o->check)) || obj->Class == s_COMMON_class();
    if (obj->Class->validity && asked)
        if (const char *f = validity_finding(obj, ev)) {
            std::string message = std::string("Failed validity test for class \"") + class_name_of(obj) +
                                  "\" " + f;
            return c_s_cpy(message.c_str(), ev);
        }
    return check_obj_elements(obj, ev);
}

// Level 0 checks nothing, 1 runs the light check and 2 the full one, which may repair an object
// with at most one reference. Another level is an error even for a null object.
void verify_object_or_unclass(s_object *object, int level, evaluator_record *ev) {
    if (level < 0 || level > 2) s_error(ev, "Unknown verification level: %d", level);
    if (level == 0 || !object) return;
    std::string message;
    if (level == 1) {
        message = validity_check_light(object, "", ev);
    } else {
        long count = get_ref_count(object, ev);
        message = validity_check(object, "", count == 0 || count == 1, ev);
    }
    if (message.empty()) return;
    // A matrix whose structure does not hold is kept as a plain structure.
    if (object->mode == S_MODE_STRUCTURE && object->Class == s_matrix_class()) {
        // Passing NULL as the class takes set_class's way to remove_class, so the components
        // survive without the matrix claim.
        set_class(object, blt_in_NULL, ev);
        return;
    }
    s_error(ev, "Invalid object %s", message.c_str());
}

s_object *s_unset_class(s_object *classes) {
    evaluator_record *ev = S_evaluator;
    s_object *names = coevec(classes, S_MODE_CHAR, 0, 0, ev);
    bool dropped = false;
    for (long i = 0; names && i < names->length; i++) {
        class_record *cl = get_s_class(names->value.String[i], ev);
        if (!cl) continue;
        // A meta name marks a definition that can be undone; a class without one keeps its record
        // as it is. The answer is TRUE when at least one definition was dropped.
        if (cl->meta_name) {
            unset_class_rep(cl, ev);
            dropped = true;
        }
        // Set for every class found, whether or not a definition was dropped; names without a
        // record were skipped above.
        cl->read = 2;
    }
    // One notice after the loop covers all the definitions dropped, and none is given when nothing
    // changed.
    if (dropped) set_classes_changed();
    return dropped ? blt_in_TRUE : blt_in_FALSE;
}
