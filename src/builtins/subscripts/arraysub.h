// Array subscripts (one per dimension, x[i, j, ...]), matrices of indices
// (x[m], one row per element), and extraction: the elements an index record
// selects, with names, dim, dimnames and levels and the drop rule.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct ix;


// The record for n per-dimension subscripts of an array with the integer
// vector dim and the dimnames list (or null).
ix *array_ix(s_object **subscripts, long n, s_object *dim, s_object *dimnames, int exact,
             evaluator_record *ev);
// The record for a matrix of indices, or no_ix when the subscript is not one.
ix *matrix_ix(long length, s_object *dim, s_object *subscript, evaluator_record *ev);

// x[record] with the drop rule; dim is x's dim as the caller found it (null
// or NULL for none).
s_object *extract_subset(s_object *x, ix *record, int drop, int string_object, s_object *dim,
                         evaluator_record *ev);
// A new vector of data's mode holding the elements the record selects.
s_object *subset_values(s_object *data, ix *record, evaluator_record *ev);

// The shared one-element linear vector of all-single array subscripts is
// given back when the record holding it is freed.
void arraysub_release_linear(s_object *codes);
// Shutdown and tests: forgets the shared one-element vector.
void arraysub_stateCleanup();
