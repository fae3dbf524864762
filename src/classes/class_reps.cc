// Class representations read from the meta databases: the C#<class>
// object of the first meta database (session meta data first, then the
// search list) that has one, its slots, prototype, virtual flag, validity
// method and access information cached in the class record.  The database
// layer supplies the reading through its entries of the upcall table.
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "classes/classes_state.h"
#include "classes/paths.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {


// Components of a classRepresentation.
enum { REP_SLOTS = 0, REP_CONTAINS = 1, REP_VIRTUAL = 2, REP_PROTOTYPE = 4,
       // A valid representation has at least components 0 to 6. The slot names at index 7 are an
       // optional eighth component, so the length must be checked against REP_MIN_LENGTH before
       // that index is read.
       REP_VALIDITY = 5, REP_ACCESS = 6, REP_SLOT_NAMES = 7, REP_MIN_LENGTH = 7 };

// The definitions live as long as the class records.
s_object *keep(s_object *x, evaluator_record *ev) { return permanent_copy(x, ev); }

s_object *as_character(s_object *x, evaluator_record *ev) {
    return coevec(x, S_MODE_CHAR, 0, 1, ev);
}

// Only the first element is looked at, and any value other than 1 counts as not true. A null
// pointer or an empty vector is not true either.
bool is_true_value(const s_object *x) {
    return x && x->mode == S_MODE_LGL && x->length >= 1 && x->value.Long[0] == 1;
}

// A validity component that stands for no method: TRUE, the name TRUE, or
// a function whose body is one of those.
bool no_validity(s_object *v) {
    if (!v || v->mode == S_MODE_NULL) return true;
    // The body is the last element of a function object, so function(object) TRUE is reduced to
    // its TRUE here and then judged like a bare value.
    if (v->mode == TOK_FUNCTION && v->length >= 1) v = v->value.tree[v->length - 1];
    if (is_true_value(v)) return true;
    return v->mode == S_MODE_NAME && v->value.Char && std::strcmp(v->value.Char, "TRUE") == 0;
}

// The element names of a recursive object or vector (null when none).
s_object *element_names(s_object *x, evaluator_record *ev) {
    // Anything but a two-element named structure ends up as null, which take_slots answers by
    // numbering the slots.
    if (!x || !mode_is_recursive(x->mode) || x->mode != S_MODE_STRUCTURE) return nullptr;
    // A named vector is a structure of the data and the names.
    if (x->Class == s_named_class() && x->length == 2) return as_character(x->value.tree[1], ev);
    return nullptr;
}

// The data part of a component (a named vector stands for its data).
s_object *data_of(s_object *x) {
    if (x && x->Class == s_named_class() && x->mode == S_MODE_STRUCTURE && x->length == 2)
        return x->value.tree[0];
    return x;
}

// Slot names, slot classes and the slot table of a class with n slots.
void take_slots(class_record *cl, s_object *rep, long n, evaluator_record *ev) {
    s_object *classes = as_character(data_of(rep->value.tree[REP_SLOTS]), ev);
    // The separate slot names component wins over names carried by the slots themselves; the
    // latter are used only when the representation has no eighth component.
    s_object *names = rep->length > REP_MIN_LENGTH ? rep->value.tree[REP_SLOT_NAMES]
                                                    : element_names(rep->value.tree[REP_SLOTS], ev);
    if (names && names->mode != S_MODE_NULL) names = as_character(data_of(names), ev);
    // Names are taken whole or not at all: if their number differs from n, every slot is renamed
    // by its position, so two slots become "1" and "2".
    if (!names || names->mode != S_MODE_CHAR || names->length != n) {
        s_warning(ev, "Invalid slots names for class \"%s\", using 1:%ld", cl->name, n);
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        names = alcvec(S_MODE_CHAR, n, ev);
        for (long i = 0; i < n; i++)
            names->value.String[i] = make_name(std::to_string(i + 1).c_str(), ev)->value.Char;
    }
    // The slot table is keyed by interned name objects, so each name is interned before a table
    // size is chosen for this particular set.
    std::vector<s_object *> interned(static_cast<size_t>(n));
    for (long i = 0; i < n; i++) interned[static_cast<size_t>(i)] = make_name(names->value.String[i], ev);
    int32_t collisions = 0;
    // The size search may go up to ten entries a slot but never stops below 150: 3 slots give a
    // bound of 150, 20 slots give 200.
    long bound = 10 * n > 150 ? 10 * n : 150;
    int32_t size = good_table_length(interned.data(), static_cast<int32_t>(n),
                                     static_cast<int32_t>(bound), &collisions, ev);
    // The record may hold slots from an earlier reading, or from a chapter's definition that a
    // library's now replaces within the same find_class_rep call, so the old table and array are
    // released before the pointers are overwritten.
    if (cl->slot_table) name_tableDelete(cl->slot_table, ev);
    if (cl->slot_classes) S_ok_free(cl->slot_classes, ev);
    cl->slot_table = name_table_alloc(-size, 1.5, CONSTANT_FRAME, ev);
    cl->slot_classes =
        static_cast<class_record **>(S_ok_calloc(static_cast<size_t>(n), sizeof(class_record *), ev));
    // The record keeps this vector beyond the current call, so it must come from the constant
    // frame and not from the frame of whoever triggered the reading.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    s_object *kept = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        kept->value.String[i] = interned[static_cast<size_t>(i)]->value.Char;
        // Table positions count from 1 while slot_classes and slot_names count from 0: the first
        // slot is entered as 1 and its class is slot_classes[0].
        Name_enter(interned[static_cast<size_t>(i)], cl->slot_table, -1, i + 1, ev);
        const char *slot_class = i < classes->length ? classes->value.String[i] : "ANY";
        // Only the record of the slot's class is asked for here. Its definition is read later, by
        // slot_prototype, if the prototype's element has to be checked against it.
        cl->slot_classes[i] = make_s_class(slot_class, 0, ev);
    }
    set_perm_ref(kept, cons_frame, ev);
    cl->slot_names = kept;
}

// A new list of n elements (NULL), the first min(n, length) from x.
s_object *list_of_length(s_object *x, long n, evaluator_record *ev) {
    // The elements are shared with x, not copied, and x must be recursive because its value is
    // read as a tree. A null x gives a list of NULLs.
    s_object *out = alcvec(S_MODE_LIST, n, ev);
    for (long i = 0; i < n; i++)
        out->value.tree[i] = x && i < x->length ? x->value.tree[i] : blt_in_NULL;
    return out;
}

// The prototype of a class with slots: a list of one element per slot whose
// elements are of the slots' classes, with warnings for what was mended.
s_object *slot_prototype(class_record *cl, s_object *p, evaluator_record *ev) {
    // Needs slot_count, slot_classes and slot_names as take_slots leaves them. A prototype that is
    // already a list of the right length is changed in place; the lasting copy is made afterwards
    // by take_definition.
    long n = cl->slot_count;
    p = data_of(p);
    if (!p || !mode_is_recursive(p->mode)) {
        s_warning(ev,
                  "For class \"%s\" with %ld slots, prototype should be a recursive object, "
                  "not \"%s\": coerced to \"list\"",
                  cl->name, n, p ? class_name_of(p) : "NULL");
        // An atomic prototype whose length equals the slot count is spread over the slots, one
        // element each. Otherwise the whole vector goes into the first slot: c(1, 2) for three
        // slots gives the list c(1, 2), NULL, NULL. With a single slot that is a sensible reading,
        // so the second warning is left out.
        if (!p || p->length != n) {
            if (n != 1)
                s_warning(ev, "In class \"%s\", inconsistent number of slots vs prototype; only the "
                              "first slot set",
                          cl->name);
            s_object *one = list_of_length(nullptr, n, ev);
            if (n >= 1 && p) one->value.tree[0] = p;
            p = one;
        } else {
            p = coevec(p, S_MODE_LIST, 0, 1, ev);
        }
    } else if (p->mode != S_MODE_LIST) {
        // Other recursive modes are rebuilt as a plain list, keeping their length, so that the
        // length check and the element replacements below work on one form.
        p = list_of_length(p, p->length, ev);
    }
    // A longer prototype is cut and a shorter one filled up with NULL, so from here on index i is
    // valid for the prototype and for the slot arrays alike.
    if (p->length != n) {
        s_warning(ev, "class \"%s\" has %ld slots, prototype of length %ld (changed to %ld)",
                  cl->name, n, static_cast<long>(p->length), n);
        p = list_of_length(p, n, ev);
    }
    for (long i = 0; i < n; i++) {
        s_object *el = p->value.tree[i];
        // Slot names belong to the class record, so element names are removed. The header is
        // duplicated first because the element may be referred to elsewhere, and its name must not
        // vanish there.
        if (el->name && *el->name) {
            el = duplicate_header(el, ev);
            el->name = const_cast<char *>("");
            p->value.tree[i] = el;
        }
        class_record *S = cl->slot_classes[i];
        // An element of exactly the slot's class needs no check, and a slot of class ANY takes
        // every value.
        if (!S || el->Class == S || S == s_ANY_class()) continue;
        // This can recurse into find_class_rep for the slot's class. The recursion ends because
        // meta_name is set before a definition is read, so complete_class does nothing for a class
        // already being read.
        if (S != cl) complete_class(S, ev);
        const char *slot = cl->slot_names->value.String[i];
        // The value 2 marks a class whose definition is still being taken. If A has a slot of
        // class B and B one of class A, reading A reads B, and B's check of its A slot finds A at
        // 2 and leaves the element unverified.
        if (!S->number || S->is_virtual == 2) {
            s_warning(ev,
                      "internal error in element %ld of prototype for \"%s\": class \"%s\" for slot "
                      "\"%s\" undefined, can't verify prototype slot",
                      i, cl->name, S->name, slot);
            continue;
        }
        if (isObjectIndex(el, S->number, el->Class, ev) == 1) {
            // An element that is already an S stays as it is when it cannot
            // be converted.
            if (s_object *as = as_class(el, S, 0, ev)) p->value.tree[i] = as;
            else
                s_warning(ev,
                          "internal error in element %ld of prototype for \"%s\": couldn't convert "
                          "\"%s\" to \"%s\"",
                          i, cl->name, class_name_of(el), S->name);
            continue;
        }
        // A virtual class without prototype, which is also how an undefined or old-style class
        // looks, offers nothing to convert to, so the element is accepted as it stands.
        if (S->is_virtual && !S->prototype) continue;
        // The element is not an S, but a conversion may still apply. If none does, the prototype
        // of S takes its place; when S has no prototype either, the element stays without a
        // warning.
        if (s_object *as = as_class(el, S, 0, ev)) {
            p->value.tree[i] = as;
        } else if (S->prototype) {
            s_warning(ev,
                      "class \"%s\", slot \"%s\", incompatible prototype slot \"%s\" for \"%s\", "
                      "used the \"%s\" prototype",
                      cl->name, slot, class_name_of(el), S->name, S->name);
            p->value.tree[i] = S->prototype;
        }
    }
    return p;
}

// Takes one definition into the record.
void take_definition(class_record *cl, s_object *rep, long d, evaluator_record *ev) {
    // Remembers which meta database supplied the definition; s_find_class later turns this index
    // back into a search position.
    cl->db_index = d;
    s_object *slots = rep->value.tree[REP_SLOTS];
    // A named slots component is a structure of length 2, the data and the names, so its own
    // length says nothing about the slots. Through data_of, five named slots count as 5.
    long n = slots ? data_of(slots)->length : 0;
    if (slots && slots->mode == S_MODE_NULL) n = 0;
    // A first reading does not warn, since the record then has no earlier slot count of 1 or more
    // to compare with.
    if (cl->slot_count >= 1 && cl->slot_count != n)
        s_warning(ev,
                  "No. of slots in class \"%s\" changed from %d to %ld; (existing objects may cause "
                  "problems)",
                  cl->name, static_cast<int>(cl->slot_count), n);
    cl->slot_count = static_cast<int32_t>(n);
    if (n > 0) {
        take_slots(cl, rep, n, ev);
    } else {
        if (cl->slot_table) name_tableDelete(cl->slot_table, ev);
        cl->slot_table = nullptr;
        cl->slot_names = nullptr;
    }
    // Set before the prototype is checked, because slot_prototype can read other classes that
    // refer back to this one; the final value follows once the prototype is stored.
    cl->is_virtual = 2;
    s_object *p = rep->value.tree[REP_PROTOTYPE];
    // Must follow take_slots, whose slot classes and names the check reads. A class without slots
    // keeps its prototype as it was stored.
    if (n > 0) p = slot_prototype(cl, p, ev);
    cl->prototype = keep(p, ev);
    cl->is_virtual = is_true_value(rep->value.tree[REP_VIRTUAL]) ? 1 : 0;
    s_object *validity = rep->value.tree[REP_VALIDITY];
    cl->validity = no_validity(validity) ? nullptr : keep(validity, ev);
    s_object *access = rep->value.tree[REP_ACCESS];
    cl->access = access && access->mode != S_MODE_NULL ? keep(as_character(access, ev), ev) : nullptr;
    make_class_as_char(cl, ev);
    cl->read = 1;
    s_object *contains = rep->value.tree[REP_CONTAINS];
    if (contains && mode_is_recursive(contains->mode) && contains->length > 0) {
        // The path records outlast this call, so what is allocated for them must come from the
        // constant frame. Without a contains list, the relations of an earlier reading are dropped
        // instead.
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        add_contained_paths(cl, contains, cons_frame, ev);
    } else {
        unset_paths(cl, ev);
    }
}

// The old-style inheritance stored for a class without representation
// (COld#<name>, the first along the meta databases), recorded when found.
void read_old_classes(class_record *cl, evaluator_record *ev) {
    std::string name = std::string("COld#") + cl->name;
    const s_upcalls &services = upcalls();
    for (long p = -1; p < ev->n_search; p++) {
        long d = meta_db_at(p, ev);
        if (d == -3) continue;
        s_object *classes = services.meta_read(name.c_str(), d, ev);
        if (!classes) continue;
        s_object *vector = classes->mode == S_MODE_CHAR ? classes : coevec(classes, S_MODE_CHAR, 0, 0, ev);
        if (!vector || vector->mode != S_MODE_CHAR)
            s_error(ev, "The meta-object \"%s\" in \"%s\" is not an old-style class vector", name.c_str(),
                    services.meta_describe(d, ev).name);
        // The vector names the class first; one of its superclasses alone gets it put in front.
        if (vector->length < 1 || std::strcmp(vector->value.String[0], cl->name) != 0) {
            // For class "b" a stored vector holding just "a" becomes "b", "a", the order
            // do_old_classes needs to record that "b" extends "a".
            s_object *full = alcvec(S_MODE_CHAR, vector->length + 1, ev);
            full->value.String[0] = cl->name;
            for (long i = 0; i < vector->length; i++) full->value.String[i + 1] = vector->value.String[i];
            vector = full;
        }
        do_old_classes(vector, ev);
        // The first database with an entry decides; later ones are not merged in.
        return;
    }
}

}  // namespace

s_object *permanent_copy(s_object *x, evaluator_record *ev) {
    if (!x) return nullptr;
    // The frame is switched before copying so that the copy's storage is permanent, and the
    // previous frame returns when the scope ends.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    // The class system's own copy of a definition: options("object.depth")
    // bounds the copies of the user's objects, not this.
    unbounded_copies unbounded(ev);
    s_object *copy = copy_data(x, nullptr, ev);
    set_perm_ref(copy, cons_frame, ev);
    return copy;
}

long meta_db_at(long p, evaluator_record *ev) {
    // Position -1 is the session meta data. The position is not checked against n_search, so
    // callers must keep their loops below it.
    if (p < 0) return ev->session_meta_db;
    return ev->meta_db_index ? ev->meta_db_index[p] : -3;
}


// Walks the meta databases in order and takes the first definition found, except that a library's
// definition later replaces a chapter's. A record with no definition is still completed, as an
// undefined or old-style class, and 0 is returned even when old-style inheritance was found.
int find_class_rep(class_record *cl, evaluator_record *ev) {
    if (!cl) return 0;
    const s_upcalls &services = upcalls();
    // Returning before meta_name is set matters: a null meta_name means the definition was never
    // looked for, so the next use of the class tries again.
    if (!services.meta_read || ev->n_search < 1) {
        // Nothing can be read yet: the record is left to be read later,
        // meanwhile undefined (an old-style class) unless it is the
        // engine's own.
        if (!cl->prototype && (cl->number > builtin_class_count() || !cl->number)) cl->is_virtual = 1;
        return 0;
    }
    // Set whether or not a definition is found later, so a failed search is not repeated at each
    // use. It also stops the recursion between classes that name each other in their slots.
    if (!cl->meta_name) {
        size_t len = std::strlen(cl->name);
        // Three extra bytes hold the two prefix characters and the terminator: "matrix" needs 6 +
        // 3 = 9 bytes for "C#matrix".
        char *meta = static_cast<char *>(S_ok_malloc(len + 3, ev));
        meta[0] = 'C';
        meta[1] = '#';
        std::memcpy(meta + 2, cl->name, len + 1);
        cl->meta_name = meta;
    }
    if (!cl->number) make_s_class(cl->name, 1, ev);
    // Cleared before the search so that a prototype from an earlier reading cannot remain when no
    // definition is found this time.
    cl->prototype = nullptr;
    bool taken = false;
    if (cl != s_COMMON_class()) {
        std::string validity_name = std::string("V#") + cl->name;
        long taken_db = -3;
        for (long p = -1; p < ev->n_search; p++) {
            long d = meta_db_at(p, ev);
            if (d == -3) continue;
            s_object *rep = services.meta_read(cl->meta_name, d, ev);
            if (!rep) continue;
            if (rep->mode != S_MODE_LIST || rep->length < REP_MIN_LENGTH)
                s_error(ev, "The meta-object defining class \"%s\" is not a valid clss representation",
                        cl->name);
            // The flag is raised by any database that holds both the definition and the validity
            // object, including one whose definition is passed over below.
            if (services.meta_exists(validity_name.c_str(), d, ev)) cl->has_validity = 1;
            if (taken) {
                class_meta_db earlier = services.meta_describe(taken_db, ev);
                class_meta_db here = services.meta_describe(d, ev);
                // The same database attached at two positions is not a conflict, so its second
                // copy is skipped without a warning.
                if (earlier.identity[0] == here.identity[0] && earlier.identity[1] == here.identity[1])
                    continue;
                bool quiet = ev->options && ev->options->conflicts_ok >= 1;
                // With a chapter's definition taken first and a library's found further on, the
                // library's replaces it. Between two libraries, two chapters, or a library
                // followed by a chapter, the earlier one stays. The conflicts_ok option silences
                // the warnings but does not change the choice.
                if (here.is_library && !earlier.is_library) {
                    if (!quiet)
                        s_warning(ev,
                                  "multiple definitions for class \"%s\"; using library \"%s\" "
                                  "rather than chapter \"%s\"",
                                  cl->name, here.name, earlier.name);
                } else {
                    if (!quiet)
                        s_warning(ev,
                                  "multiple definitions for class \"%s\"; using chapter \"%s\" "
                                  "rather than \"%s\"",
                                  cl->name, earlier.name, here.name);
                    continue;
                }
            }
            take_definition(cl, rep, d, ev);
            taken = true;
            taken_db = d;
        }
    }
    if (taken) return 1;
    // The engine's own classes keep the record start-up gave them until
    // their definitions are read; any other class is undefined: virtual,
    // without prototype, that is an old-style class.
    if (cl->number > builtin_class_count()) cl->is_virtual = 1;
    if (!cl->name_vector) make_class_as_char(cl, ev);
    // Old-style inheritance is looked for only when the class is neither built in nor the class of
    // a token code.
    if (cl->number > builtin_class_count() && token_class_mode(cl, ev) < 0) read_old_classes(cl, ev);
    return 0;
}

// ---- reading a definition back ---------------------------------------------------

namespace {

s_object *string_list(const char *const *texts, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) v->value.String[i] = c_s_cpy(texts[i], ev);
    return v;
}

// One contains entry of the rebuilt definition, for the path record r of K.
s_object *contains_entry(class_record *K, const path_data *r, evaluator_record *ev) {
    // The methods are tested first, so a relation that has any of them is always given as a
    // three-part list, even if it also has a data offset.
    if (r->test || r->coerce || r->replace) {
        s_object *methods = alcvec(S_MODE_LIST, 3, ev);
        // The standard test marker only stands for the usual test inside the path table, so it is
        // shown as NULL and not copied out as a function.
        s_object *parts[3] = {r->test == standard_test_marker() ? nullptr : r->test, r->coerce, r->replace};
        const char *names[3] = {"test", "coerce", "replace"};
        for (int i = 0; i < 3; i++) {
            // A copy is named, never the path record's own function, which other users of the
            // relation still hold.
            s_object *m = parts[i] ? copy_data(parts[i], nullptr, ev) : alcvec(S_MODE_NULL, 0, ev);
            m->name = make_name(names[i], ev)->value.Char;
            methods->value.tree[i] = m;
        }
        return methods;
    }
    // An offset of -1 gives the name of a class on the path: the last class, unless that is K
    // itself, in which case the first.
    if (r->data_offset == -1) {
        class_record *M = r->last_class != K ? r->last_class : r->first_class;
        return string_list(&M->name, 1, ev);
    }
    if (r->distance < 0) return alcvec(S_MODE_NULL, 0, ev);
    s_object *offset = alcvec(S_MODE_INT, 1, ev);
    offset->value.Long[0] = r->data_offset;
    return offset;
}

s_object *copy_or_null(s_object *x, evaluator_record *ev) {
    return x ? copy_data(x, nullptr, ev) : alcvec(S_MODE_NULL, 0, ev);
}

}  // namespace

s_object *s_find_class(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    const char *name = class_name && class_name->mode == S_MODE_CHAR && class_name->length >= 1
                           ? class_name->value.String[0]
                           : nullptr;
    if (!name) s_error(ev, "class name must be a character string");
    class_record *cl = make_class_and_rep(name, ev);
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    v->value.Long[0] = static_cast<int32_t>(S_NA_WORD);
    // The search covers attached positions only, not the session meta data at -1, so a class
    // defined just in the session gives NA. A match at position 0 is returned as 1.
    if (cl->prototype && cl->db_index >= 0)
        for (long p = 0; p < ev->n_search; p++)
            if (meta_db_at(p, ev) == cl->db_index) {
                v->value.Long[0] = static_cast<int32_t>(p + 1);
                break;
            }
    return v;
}

s_object *metaGet0(const char *name, evaluator_record *ev) {
    const s_upcalls &services = upcalls();
    if (!services.meta_read || ev->session_meta_db < 0) return nullptr;
    return services.meta_read(name, ev->session_meta_db, ev);
}

s_object *get_class_def(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    const char *name = string_value(class_name, ev);
    if (!name) s_error(ev, "the class must be given as a character string");
    class_record *K = make_class_and_rep(name, ev);
    // The list follows the component indices of a stored representation, with the slot names
    // always present as the eighth element.
    s_object *def = alcvec(S_MODE_LIST, REP_SLOT_NAMES + 1, ev);
    long n = K->slot_count > 0 ? K->slot_count : 0;
    s_object *slots = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) slots->value.String[i] = K->slot_classes[i]->name;
    def->value.tree[0] = slots;
    long count = 0;
    // first_path is one more than the record index, with 0 for no relations, while next is an
    // index already and negative at the end. A first_path of 5 starts at record 4. The records are
    // counted first because the list needs its length.
    for (int32_t i = K->first_path - 1; i >= 0; i = path_record(i)->next) count++;
    s_object *contains = alcvec(S_MODE_LIST, count, ev);
    long k = 0;
    for (int32_t i = K->first_path - 1; i >= 0; i = path_record(i)->next) {
        const path_data *r = path_record(i);
        s_object *entry = contains_entry(K, r, ev);
        // contains_entry returns a new object in every case, so naming it after the target class
        // changes nothing shared.
        entry->name = r->target->name;
        contains->value.tree[k++] = entry;
    }
    def->value.tree[1] = contains;
    def->value.tree[2] = K->is_virtual ? blt_in_TRUE : blt_in_FALSE;
    def->value.tree[3] = alcvec(S_MODE_NULL, 0, ev);
    def->value.tree[4] = copy_or_null(K->prototype, ev);
    def->value.tree[5] = copy_or_null(K->validity, ev);
    def->value.tree[6] = copy_or_null(K->access, ev);
    def->value.tree[7] = K->slot_names ? copy_data(K->slot_names, nullptr, ev) : alcvec(S_MODE_CHAR, 0, ev);
    // The built-in TRUE and FALSE are objects shared by the whole engine, so the virtual flag is
    // replaced by a copy that the returned definition can own.
    for (long i = 0; i < def->length; i++)
        if (def->value.tree[i] == blt_in_TRUE || def->value.tree[i] == blt_in_FALSE)
            def->value.tree[i] = copy_data(def->value.tree[i], nullptr, ev);
    def->Class = s_class_rep_class();
    return def;
}
