// Is-relations between classes: the path records of (from, to) pairs and
// the chains of each class, built from the contains component of class
// definitions.
#pragma once

#include <S.h>

#include <cstdint>

#include "classes/classes.h"

struct path_data {
    class_record *target;       // the class extended
    double distance;            // 4 per simple step; negative: explicitly no relation
    s_object *test;             // test method, standard_test_marker(), or null
    s_object *coerce;           // coerce method or null
    s_object *replace;          // replace method or null
    class_record *first_class;  // first class reached from the source
    class_record *last_class;   // class from which the target is reached
    int32_t data_offset;        // 0-based slot of contained data; 0 simple; -1 indirect
    int32_t next;               // next record of the same source, -1 at the end
};

// Enters the relations of K's contains component (a list named by the
// classes extended); methods are copied and bound to frame_object.
void add_contained_paths(class_record *K, s_object *contains, s_object *frame_object,
                         evaluator_record *ev);
// Gives B the relation to A: kind 1 simple, else tested by the standard test.
void add_reverse_path(class_record *A, class_record *B, int kind, evaluator_record *ev);
// Drops every record of K's chain.
void unset_paths(class_record *K, evaluator_record *ev);
// The record from -> to, or null.
const path_data *path_between(class_record *from, class_record *to);
// The record at a 0-based table index, or null.
const path_data *path_record(int32_t index);
// Stands for the test "standardIsTest".
s_object *standard_test_marker();
// Old-style inheritance between two undefined classes (relations.cc).
bool old_style_extends(class_record *from, class_record *to);
// The evaluator's call of a test method on an object (its first value as
// logical is the answer); installed by the evaluator.
using class_test_caller = int (*)(s_object *test, s_object *object, evaluator_record *ev);
void set_class_test_caller(class_test_caller caller);
// Set when an is-test answered through a test method (read by selection).
int last_is_test_conditional();
// Frees the table (session end).
void path_infoCleanup();
