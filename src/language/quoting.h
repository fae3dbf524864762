// One-line summaries of objects, the comment lines of a function, the
// debugging dump DP and the line reader sgets.  (Quoting of strings and
// names is io/text_quoting.h.)
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/quoting.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include "io/io.h"

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// ---- summaries ----
// .Call routine: the debugging dump of the object; returns S_void.
extern "C" S_EXPORT s_object *s_debug_print(s_object *object);

extern "C" {
// .Call: one-element character vector of short_dp(object, max).
S_EXPORT s_object *s_deparse_text(s_object *object, s_object *max);
// .Call: the comment lines of a function, or NULL.
S_EXPORT s_object *function_comments(s_object *f);
}
