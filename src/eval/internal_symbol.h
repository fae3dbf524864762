// Internal-symbol objects: the routine records that .Internal and .Call
// nodes carry, made from a routine name or an object naming one.
#pragma once

#include <S.h>

struct evaluator_record;

// A new object of class "internal_symbol" whose value is the entry-point
// record of the routine for the language (0 .Internal, 3 .Call) and whose
// name is the routine name.
s_object *s_internal_symbol(s_object *x, long language, evaluator_record *ev);
// The routine name an object gives: its name, its text or its string.
const char *internal_routine_text(s_object *x, evaluator_record *ev);
