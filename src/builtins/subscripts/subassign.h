// Subset replacement: x[...] <- value once the subscript is an index record:
// the common mode, extension beyond the end, recycling of the value and the
// names that go with new positions.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/subassign.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;
struct ix;

// Carries out the replacement in x (changed in place); returns the value,
// or S_void when x is absent or the record is no_ix.
s_object *replace_subset(s_object *x, ix *record, s_object *value, evaluator_record *ev);
// The record's names padded with empty names up to its max (stored back).
s_object *ix_names(ix *record, evaluator_record *ev);
// 1 when b's values begin inside a's, or begin before them and reach into them.
int values_overlap(const s_object *a, const s_object *b);
