// Method tables of generic functions and the selection of a method by the
// classes of the signature arguments: tables built from the M#<generic>
// meta-objects of every meta database, keyed by the whole tuple of class
// numbers, with the inherited selections cached beside the real entries.
#pragma once

#include <S.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct evaluator_record;
struct name_table;
struct class_record;

// A signature: one class number per signature argument of the table.
using signature_tuple = std::vector<int32_t>;
struct signature_hash {
    size_t operator()(const signature_tuple &t) const noexcept {
        uint64_t h = 1469598103934665603ull;
        for (int32_t n : t) h = (h ^ static_cast<uint32_t>(n)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// One method of a table (position p is methods[p - 1]; position 1 the default).
struct method_entry {
    s_object *definition = nullptr;  // the method's body; a "methodRef" until resolved
    name_table *formals = nullptr;   // names for the body; 0 until built on first use
    int32_t db_key = 0;              // identity serial of the database it came from
    int32_t row = 0;                 // its row in that database's M# object
    s_object *signature = nullptr;   // character vector of its classes; empty for the default
    signature_tuple key;             // its own signature; empty until stored
};

// A generic function's method table.  The first six fields are what the
// evaluator's dispatch glue reads.
struct methods_generic {
    s_object *name = nullptr;              // the generic's interned name object
    s_object *function = nullptr;          // the generic function definition
    name_table *formals = nullptr;         // its formals table; filled by the evaluator
    int32_t n_signature = 0;               // number of signature arguments
    int32_t *signature_positions = nullptr;  // 1-based formal position of each (positions.data())
    s_object *body = nullptr;              // the generic's body

    // Signature -> 2 * position, plus 1 for an inherited (cached) selection.
    std::unordered_map<signature_tuple, long, signature_hash> index;
    std::vector<method_entry> methods;     // by position - 1; [0] is the default
    std::vector<int32_t> positions;        // signature argument positions
    std::vector<s_object *> arg_names;     // interned names of the signature arguments
    s_object *name_vector = nullptr;       // one-string vector of the generic's name
    s_object *group = nullptr;             // interned name of its group generic; empty name for none
    int32_t structure_methods = 0;         // its methods and its groups' naming a class of structures
};

// The ordinary function of that name along the search list, or null.
s_object *find_s_function(const char *name, evaluator_record *ev);

// The value a generics-table entry holds for a generic whose table is to be
// built on its next use (entered by the database layer on attach/detach).
long generic_pending_marker();

// The generic of that name: null when it is none or its table is being
// built; builds the table when its entry is pending.
methods_generic *get_generic(s_object *name, evaluator_record *ev);
// Whether a call of the generic may select a signature method for an
// argument that is a structure (a matrix, an array): its table is still to
// be built, or it or its groups hold a method whose signature names a class
// extending "structure".  One lookup, so that structures without such
// methods keep to the built-in code at no cost.
bool structure_methods_possible(s_object *name, evaluator_record *ev);
// The group generic of a generic: its table's group, else the first match in
// the "Groups" meta-objects; the empty name when none.
s_object *get_group_generic(s_object *name, evaluator_record *ev);

// The result of selecting a method.
struct method_selection {
    methods_generic *table = nullptr;  // the table holding the position (own or a group's)
    long position = 0;                 // 1: the default
    s_object *signature = nullptr;     // value for .Signature; null when the method has none
    std::vector<char> coerced;         // per argument: objects[j] was replaced by a coerced value
                                       // (empty when none was)
    bool was_coerced(long j) const { return j >= 0 && static_cast<size_t>(j) < coerced.size() && coerced[static_cast<size_t>(j)]; }
};

// Selects the method for the argument classes (n of them; objects may be
// null, then prototypes stand in).  Coerces in objects[] the arguments that
// matched through an inherited relation.  The position is always found.
method_selection locate_method_signature(class_record **classes, long n, s_object **objects,
                                         methods_generic *table, evaluator_record *ev);
// The stored definition at a position of a table, resolving a method
// reference; *formals the name table built for it (0: the generic's).
s_object *method_at(methods_generic *table, long position, name_table **formals,
                    evaluator_record *ev);
// A method as a function: the generic's formals with the selected body (a
// new object of the current frame).
s_object *method_function(methods_generic *table, s_object *body, evaluator_record *ev);
// Records the name table the evaluator built for a method body.
void set_method_formals(methods_generic *table, long position, name_table *formals);

// The default method's definition (position 1), or null when none.
s_object *find_default_method(methods_generic *generic, name_table **formals,
                              evaluator_record *ev);
// TRUE/FALSE (want_body 0) or the definition/NULL (want_body set) of the
// method a call with these classes would select; see the .Call entries.
s_object *method_def_signature(class_record **classes, long count, s_object **values,
                               methods_generic *generic, int want_body, evaluator_record *ev);
// The signature of the selected non-default method, named by the arguments.
s_object *method_sig_signature(class_record **classes, long count, s_object **values,
                               methods_generic *generic, evaluator_record *ev);

// Resolves a method reference held in a definitions slot into the body of
// the function it names; returns the slot's content.
s_object *ensure_method_body(s_object **slot, evaluator_record *ev);
// The integer key of a signature with the key base (the class count + 1
// when the table was keyed): n[0] + sum of base^j * (n[j] - 1), unsigned.
uint32_t signature_key(const signature_tuple &numbers, uint32_t base);
// Steps through the signature index from *slot (-1 to start): 1 with the
// class numbers of the next entry (at most max of them) and its value, 0
// and *slot -1 at the end.  The index must not change during a walk.
int mtable_walk(methods_generic *table, int32_t *numbers, long max, long *slot, long *value);
// A "methodsGeneric" made from an ordinary function: the function is the
// default, and the generic has its formals with a body that dispatches.
s_object *methods_generic_from_function(s_object *name, s_object *function, s_object *name_object,
                                        evaluator_record *ev);

// Frees every table built in the session (session end).
void method_tablesCleanup();

extern "C" {
// Switches: may selections of the default be cached (initially 1); skip the
// coercion of inherited arguments that need none (initially 0).
S_EXPORT int S_set_can_store_flag(int32_t *value);
S_EXPORT int s_set_use_needs_coerce_for_dispatch(int32_t *value);
// Marks the generics named to have their tables built again on their next
// call (after their methods changed); TRUE.
S_EXPORT s_object *s_c_reset_generic(s_object *names);
// For a generic, the list (generic, keys, database, signatures, methods,
// table, position) with one element per method; else a warning and the
// empty list.
S_EXPORT s_object *s_c_mtable_summary(s_object *name);
// The "methodsGeneric" of a generic made from the function definition.
S_EXPORT s_object *s_c_f_to_gen(s_object *name, s_object *definition);
// One-string vector with the group generic of a generic ("" for none).
S_EXPORT s_object *s_c_get_group(s_object *name);
}
