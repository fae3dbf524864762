// Object structure operations above storage's (storage/structure.h): the
// labels of a factor, subsets of "string" objects and the class queries
// class(x), oldClass(x) and data class.
#pragma once

#include <S.h>

#include "storage/components.h"
#include "storage/object.h"
#include "storage/structure.h"

struct evaluator_record;
struct class_record;
struct ix;

extern "C" {
// .Internal: class (0), data class (1), oldClass (2), class<- (16).
S_EXPORT s_object *S_class(s_object *call, s_object *args, evaluator_record *ev);
}

// The labels of a factor's codes as a character vector (NA for a missing
// code), or null when x is not a factor.
s_object *factor_labels(s_object *x, evaluator_record *ev);
// x[subscript] (value absent) and x[subscript] <- value for a "string" object.
s_object *subset_string(s_object *x, s_object *subscript, s_object *value,
                        evaluator_record *ev);
s_object *string_subset(s_object *x, ix *record, s_object *offsets, s_object *value,
                        evaluator_record *ev);
// The offsets slot of a "string" object (another object is converted first).
s_object *string_offsets(s_object *x, evaluator_record *ev);
