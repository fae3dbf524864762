// The built-in routines that evaluate S code (through the evaluator's
// services of core/upcalls.h): the quick apply of an expression over
// a list and the S library's standard levels of a "string" object; and the
// program name, which the session gives through the same services.
#pragma once

#include <S.h>

struct evaluator_record;

// The value of standardLevels(object), the S library's levels of a
// "string" object without any.
s_object *do_standard_levels(s_object *object, evaluator_record *ev);

extern "C" {
// .Call: the list with each element replaced by the value of the
// expression evaluated with the element assigned to name in frame.
S_EXPORT s_object *S_qapply(s_object *list, s_object *expression, s_object *name, s_object *frame);
// .C: the name the program was started with.
S_EXPORT void S_ProgName(char **text_out);
}
