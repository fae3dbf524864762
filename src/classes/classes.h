// Class records and class tables: the one record per class name of the
// session, the class numbers the method tables and is-relations key on, and
// the class-system services the rest of the engine calls.
#pragma once

struct s_upcalls;

#include <S.h>

#include "core/class_record.h"
#include "storage/class_paths.h"  // isClassIndex, class_extends: table walks
#include "storage/class_table.h"

#include <cstdint>

struct attribute_need;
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
// Does the class system's part of what storage's attribute rules left
// (storage/attributes.h) for x: names its classes (class_words), checks
// the object whose levels went (verify), settles x or sets its class.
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
