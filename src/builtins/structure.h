// Object structure operations: the data part of a structure, deleting a
// component, wrapping a plain vector into a structure in place, preparing a
// value to be stored inside another object, subsets of "string" objects and
// the class queries class(x), oldClass(x) and data class.
#pragma once

#include <S.h>

#include "storage/components.h"
#include "storage/object.h"

struct evaluator_record;
struct class_record;
struct ix;

extern "C" {
// .Internal: class (0), data class (1), oldClass (2), class<- (16).
S_EXPORT s_object *S_class(s_object *call, s_object *args, evaluator_record *ev);
}

// The data part of x (x when not a structure); *position_out (when given)
// gets the 1-based position of a ".Data" component found by name, else 0.
s_object *x_data_slot(s_object *x, int32_t *position_out, evaluator_record *ev);
// A new structure of n NULL components with x's Type and element name, of
// class cl (null: the class of mode structure).  The caller fills it and
// copies its header over x's.
s_object *new_structure(long n, s_object *x, class_record *cl, evaluator_record *ev);
// Turns x into a plain vector of its mode in place.
void make_data_vector(s_object *x, evaluator_record *ev);
// The value made fit to be stored inside target.
s_object *prepare_replacement(s_object *value, s_object *target, evaluator_record *ev);
// The count prepare_replacement gave v (its result for target) goes back,
// when v is not stored after all.
void unprepare_replacement(s_object *v, s_object *target, evaluator_record *ev);
// The labels of a factor's codes as a character vector (NA for a missing
// code), or null when x is not a factor.
s_object *factor_labels(s_object *x, evaluator_record *ev);
// x[subscript] (value absent) and x[subscript] <- value for a "string" object.
s_object *subset_string(s_object *x, s_object *subscript, s_object *value,
                        evaluator_record *ev);
s_object *string_subset(s_object *x, ix *record, s_object *offsets, s_object *value,
                        evaluator_record *ev);

// Small tests shared by the structure code.
// The class is x's mode class, "vector", or extends "vector".
bool is_vector_class(s_object *x, evaluator_record *ev);
