// The face of the class system: class records and class tables (the one
// record per class name of the session, the class numbers the method
// tables and is-relations key on), and the class-system services the rest
// of the engine calls: elements and slots, method tables and the selection
// of a method, the old-style dispatch values and the state's drop.  The
// headers beside it in src/classes/ are the layer's own.
#pragma once

struct s_upcalls;

#include <S.h>

#include "core/evaluator.h"
#include "storage/storage.h"  // isClassIndex, class_extends: table walks
#include "storage/storage.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct attribute_need;
enum class class_step;
struct engine_record;
struct evaluator_record;
struct name_table;
struct index_table;

// ---- class records and tables ---------------------------------------------

// make_s_class(name, 1), then the definition when it was never looked for.
class_record *make_class_and_rep(const char *name, evaluator_record *ev);
// Frees every record and the class tables (session end).
void classes_initCleanup(evaluator_record *ev);
// The class system as start-up left it, for tests that each want a clean
// one: the classes made since are forgotten, every definition read is
// dropped (to be read again on use), the is-relations, the method tables
// and the saved dispatch values emptied.
void classes_reset(evaluator_record *ev);

extern "C" {
// The names of the classes in number order; without those unset while the
// definitions-changed flag is set.
S_EXPORT s_object *s_get_classes_def(void);
// TRUE when the name has an entry in the evaluator's generics table.
S_EXPORT s_object *is_generic(s_object *name);
// Forgets the definitions of the named classes (read again on next use).
S_EXPORT s_object *s_unset_class(s_object *classes);
// The definition of the named class as the session holds it: a
// "classRepresentation" rebuilt from its record and its is-relations.
S_EXPORT s_object *get_class_def(s_object *class_name);
// The 1-based search position of the database that defined the named
// class; NA when it has no definition or that database is not attached.
S_EXPORT s_object *s_find_class(s_object *class_name);
// Does nothing; returns NULL.
S_EXPORT s_object *do_method_tables(s_object *x);
// Debugging dump of the class names to the standard error stream.
S_EXPORT void D_C(void);
// The object converted to the class of target by the older rules: the
// NULL object gives a new object of that class; else through mode classes,
// lists by slot names, or a class through which a coercion is asserted.
S_EXPORT s_object *s_coerce_any(s_object *object, s_object *target, s_object *flag);
}

// ---- class services used across the engine -------------------------------
// The is-relations, conversion along them, class setting and validity.
// Until the meta-data reader and the path table are in, these work on the
// class records alone: a class is only itself (and an ANY); see relations.cc.

// What the class-definition reader needs of a meta database, supplied by
// the database layer through wire_engine (the classes layer lies below it).
struct class_meta_db {
    const char *name;      // name of the regular database it belongs to
    int is_library;        // a directory attached as a required library
    int32_t identity[2];   // equal for the same database attached twice
};
// A permanent copy of x in the constant frame (null for null).
s_object *permanent_copy(s_object *x, evaluator_record *ev);
// The meta database at search position p (-1 the session meta data, then
// 0 .. n_search - 1), or -3 where the position has none.
long meta_db_at(long p, evaluator_record *ev);

// The object of that name in the session meta data, or null.
s_object *metaGet0(const char *name, evaluator_record *ev);
// Reads the stored definition of a class into its record from the first
// meta database (session meta data, then search order) holding C#<name>;
// 1 when found.
int find_class_rep(class_record *cl, evaluator_record *ev);
// Reads the definition when it was never looked for.
inline void complete_class(class_record *cl, evaluator_record *ev) {
    if (cl && !cl->meta_name) find_class_rep(cl, ev);
}
// Drops a record's cached definition.
void unset_class_rep(class_record *cl, evaluator_record *ev);

// 1 when the object (of class record object_class) is a `to`.
int isObjectIndex(s_object *object, int32_t to, class_record *object_class,
                  evaluator_record *ev);
// 1 when the path from -> to exists and is direct.
int inherits_directly(class_record *from, class_record *to, evaluator_record *ev);

// The method table of the generic "coerce" (the setAs methods), or null
// while there is none.
struct methods_generic;
methods_generic *init_coerce(evaluator_record *ev);
// The object converted to the class, or null when no conversion applies.
s_object *as_class(s_object *object, class_record *cl, int check, evaluator_record *ev);
// The value for a slot of class S: itself, or converted along its
// is-relation when it is an S; else the value of a coerce method set for
// its class and S; null when neither applies.
s_object *as_slot_value(s_object *value, class_record *S, evaluator_record *ev);
// A list (or the data of a "named" object) converted to a class with slots:
// its elements matched to the slots by names, else by position, each
// converted to its slot's class; null when the object cannot be matched.
// With copy, the object is copied first.
s_object *list_to_class(s_object *object, class_record *T, int copy, evaluator_record *ev);
// Sets the object's class from a character vector (NULL or empty removes it).
void set_class(s_object *object, s_object *classes, evaluator_record *ev);
// The object given class K (nothing when it has it): converted to K's
// prototype's class or by slot names when K has a prototype, else given K
// as it stands and verified.
void s_set_class_to_class(s_object *object, class_record *K, evaluator_record *ev);
// The atomic data part of an object: structures followed to their first
// element, an object of a class converted to the nearest basic data class
// it extends ("numeric", "integer", "logical", "complex", "character"),
// else through "vector".  Errors for data that is not atomic.
s_object *fnd_data(s_object *object, evaluator_record *ev);
// Whether slot `offset` of class K (a class with slots) is ".Data", the
// slot that holds the data of a basic class K contains.
bool is_data_slot(const class_record *K, long offset);
// The data an object of a class with slots holds in its first slot
// ".Data" (a class containing a basic class); the object itself otherwise.
s_object *slot_data_part(s_object *object, evaluator_record *ev);
// A "class" attribute value as a character vector: a structure's data
// followed by the classes of its "inheritance" component.
s_object *old_class_vector(s_object *value, evaluator_record *ev);
// Old structures with a .Tsp or .Label component given their class; the
// class is returned.
class_record *make_valid_ts(s_object *object, s_object *x, evaluator_record *ev);
class_record *make_valid_category(s_object *object, s_object *x, evaluator_record *ev);
// Records the old-style inheritance a class vector gives (each class
// without prototype extends the classes after it).
void do_old_classes(s_object *classes, evaluator_record *ev);
// The old-style class vector of a class, or its name vector.
s_object *old_is_classes(class_record *cl, evaluator_record *ev);
// Gives an old object its class; returns it.
s_object *s_modernize_class(s_object *object, evaluator_record *ev);
// Stores attribute `name` of x, a slot, after the attribute store handed its
// value back (class_step::as_slot_class): the value converted to the slot's
// class (an error when it can't be), then stored; returns the stored value
// and, through step, what is left as store_attribute does.
s_object *store_slot_conversion(s_object *x, const char *name, s_object *value, class_step *step,
                                evaluator_record *ev);
// Does the class system's part of what storage's attribute rules left
// (storage/attributes.h) for x: names its classes (class_words), checks
// the object whose levels went (verify), converts and stores a slot's value
// (as_slot_class), settles x or sets its class.
// Returns the answer of attr(), the one given when the step has none.
s_object *finish_attribute(s_object *x, s_object *answer, const attribute_need &need,
                           evaluator_record *ev);
// The object in the old form for Version 3 dumps, changed in place: names as
// element names, slot names for the slots, old-style inheritance as a
// "class" attribute and the class COMMON; recursively for the elements.
void make_old(s_object *object, evaluator_record *ev);

// Validity, checked only with options verify (1 or more) or check on, and
// always for an object of class COMMON, whose class it settles: 0 for a
// valid object; else the finding (stored through `finding` when given,
// else raised as "Invalid object %s").  Repairs unless the object is shared.
const char *verify_object(s_object *object, const char **finding, evaluator_record *ev);
// The finding of the full check whatever the options (repairing an object
// not shared), or null for a valid object.
const char *validity_finding(s_object *object, evaluator_record *ev);
// check_obj with the object's validity method first, when the options ask
// for it (verify 1 or more, or check on) and always for an object whose
// class is still to be settled: null, or the first finding.
const char *check_object(s_object *obj, evaluator_record *ev);
// Whatever the options: level 0 nothing, 1 the light check, 2 the full
// check (repairing an object not shared); an invalid "matrix" structure
// loses its class instead of raising.
void verify_object_or_unclass(s_object *object, int level, evaluator_record *ev);

// Fills the class system's section of the upcall table (core/upcalls.h).
void classes_install_upcalls(s_upcalls &up);

// ---- The built-in classes at start-up

void reset_builtin_classes(evaluator_record *ev);

// ---- Elements of objects by position

// Element i (0-based) of x: a one-element vector of an atomic x (NA when out
// of range), the element itself of a recursive x (NULL when out of range).
s_object *element_at(s_object *x, long i, evaluator_record *ev);
// Stores value as element i of x (negative i appends); returns x, which is a
// new vector when its mode had to change.
s_object *set_element(s_object *x, long i, s_object *value, int keep_name, evaluator_record *ev);
// Removes element i of x (a bound x is copied first); returns the result.
s_object *delete_element(s_object *x, long i, evaluator_record *ev);
// The element store compiled code uses (SET_ELEMENT).
void s_set_element(s_object *list, long position, s_object *value, evaluator_record *ev);

// ---- Slots and new objects

// 1-based position of the slot (a name object or a string) in the object's
// class; 0 when the class has no slots or no such slot.
long find_slot_position(s_object *object, s_object *slot, evaluator_record *ev);
s_object *new_S_object(class_record *cl, evaluator_record *ev);
// The slot assignment object@slot <- value (in place; returns the object).
s_object *do_AT_GETS(s_object *object, s_object *slot, s_object *value, evaluator_record *ev);

// ---- Is-relations between classes

// An S function called by the evaluator (the class_method entry of
// core/upcalls.h) with the object as its one argument; null when the
// evaluator is not installed.
s_object *call_class_function(s_object *function, s_object *object, evaluator_record *ev);

// ---- Method tables of generic functions and the selection of a method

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

// ---- The dispatch values of the last old-style method lookup

struct old_method_context {
    std::vector<std::string> classes;  // classes left for NextMethod
    std::string method, generic, group;
    bool group_set = false;            // a method found by class (group "")
};

// ---- The class system's state

// Frees the engine's record of this folder (null leaves it alone).
void drop_classes_state(engine_record &engine);
// The name ".Class" of this engine, which an old-style method's frame binds.
s_object *dot_class_name(evaluator_record *ev);
