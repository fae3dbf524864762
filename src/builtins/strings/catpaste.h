// cat() and paste(): writing the elements of objects as strings to a
// connection, and joining vectors of strings element by element.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: (objects..., file, sep, fill, labels, append); returns S_void.
S_EXPORT s_object *S_cat(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: (vectors..., sep, collapse); a character vector.
S_EXPORT s_object *S_paste(s_object *call, s_object *args, evaluator_record *ev);
}
