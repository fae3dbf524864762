// One-line summaries of objects, the comment lines of a function, the
// debugging dump DP and the line reader sgets.  (Quoting of strings and
// names is io/text_quoting.h.)
#pragma once

#include "io/text_quoting.h"

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// ---- summaries ----
// One text of at most width characters (the page width of "stdout" when
// width < 1); the element limit is restored on every path.
char *short_dp(s_object *object, long width, evaluator_record *ev);
// The debugging dump of one object to the evaluator's output stream.
void DP(s_object *object);
// .Call routine: the debugging dump of the object; returns S_void.
extern "C" S_EXPORT s_object *s_debug_print(s_object *object);

extern "C" {
// .Call: one-element character vector of short_dp(object, max).
S_EXPORT s_object *s_deparse_text(s_object *object, s_object *max);
// .Call: the comment lines of a function, or NULL.
S_EXPORT s_object *function_comments(s_object *f);
}
