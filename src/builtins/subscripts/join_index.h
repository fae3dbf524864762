// The index pairs of a merge join of two sorted group codings.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/join_index.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

extern "C" {
// X and Y hold group codes 1, 2, ... ascending with missing codes last; the
// result is a list of two integer vectors, positions in X and in Y, of every
// pair of elements with the same code (NA for an augmented side).
S_EXPORT s_object *S_join_index(s_object *X, s_object *Y, s_object *augmentX, s_object *augmentY);
}
