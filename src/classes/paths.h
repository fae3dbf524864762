// Is-relations between classes: the path records of (from, to) pairs and
// the chains of each class, built from the contains component of class
// definitions.
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/paths.h is private to src/classes/: include classes/classes.h"
#endif

#include <S.h>

#include <cstdint>

#include "classes/classes.h"
#include "storage/storage.h"

// Enters the relations of K's contains component (a list named by the
// classes extended); methods are copied and bound to frame_object.
void add_contained_paths(class_record *K, s_object *contains, s_object *frame_object,
                         evaluator_record *ev);
// Gives B the relation to A: kind 1 simple, else tested by the standard test.
void add_reverse_path(class_record *A, class_record *B, int kind, evaluator_record *ev);
// A cleared record (next -1) from the free list or the end of the table;
// its 0-based index.
int32_t get_path_data_pos(evaluator_record *ev);
// Drops every record of K's chain.
void unset_paths(class_record *K, evaluator_record *ev);
// The record from -> to, or null.
const path_data *path_between(class_record *from, class_record *to);
// The record at a 0-based table index, or null.
const path_data *path_record(int32_t index);
// Stands for the test "standardIsTest".
s_object *standard_test_marker();
// Set when an is-test answered through a test method (read by selection).
int last_is_test_conditional();
void clear_is_test_conditional();
// The classes K is: the old-style inheritance of an undefined class, else K
// and the targets of its paths, nearest first.
s_object *all_is_classes(class_record *K, evaluator_record *ev);
// 1 when an object of class from must be converted to be used as a to: the
// path has a coerce method on the way.
int needs_coerce_for_dispatch(class_record *from, class_record *to, int depth,
                              evaluator_record *ev);
// With the class missing (null, void or of mode missing), the classes the
// object is; else TRUE when the object is of that class, FALSE when not.
s_object *checkIsObject(s_object *object, s_object *class_name, evaluator_record *ev);
// The object with its part of class T replaced by value (as(object, T) <- value),
// starting from class from (null: the object's class).
s_object *as_class_replace(s_object *object, class_record *T, int strict, s_object *value,
                           class_record *from, evaluator_record *ev);
// Frees the table (session end).
void path_infoCleanup();

extern "C" {
// class1 is (TRUE), is not (FALSE) or may be (maybe) a class2; with class2
// empty, the classes class1 is.
S_EXPORT s_object *S_c_is(s_object *class1, s_object *class2, s_object *maybe);
// TRUE when the object is of the named class.
S_EXPORT s_object *S_c_isObject(s_object *object, s_object *class_name);
// The classes with a prototype that extend the named class, in number order.
S_EXPORT s_object *s_c_from_classes(s_object *class_name);
// as(object, Class) <- value.
S_EXPORT s_object *do_as_gets(s_object *object, s_object *class_name, s_object *strict,
                              s_object *value);
// .Internal is(object) and is(object, class).
S_EXPORT s_object *S_is(s_object *call, s_object *arguments, evaluator_record *ev);
// Switches: the quick answers of is-tests (initially 1) and the warning for
// unknown classes (initially 0).
S_EXPORT int s_set_is_obj_shortcut(int32_t *value);
S_EXPORT int s_set_warn_if_class_unknown(int32_t *value);
// Debugging dump of the chain starting at a 1-based record.
S_EXPORT void DPATH(int32_t first);
}
