// The deparser: any object back to S source text, laid out on lines that fit
// the page with the configured indentation and the operator parentheses the
// grammar needs; written to a stream or returned as a character vector of
// lines.  Quoting, short forms and the debugging dump are in quoting.h.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/deparse.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// The operator level of a call of `name` with `length` elements (the
// function counted); 0 when it is no operator.
long op_action(const char *name, long length);

// The element limit of vectors (0 = none); short_dp and DP set it.
long dp_element_limit();
long set_dp_element_limit(long limit);  // returns the previous limit

extern "C" {
// .Internal: (object, flag or connection); the index selects the form.
S_EXPORT s_object *S_deparse(s_object *call, s_object *arglist, evaluator_record *ev);
// The object's deparsed lines on the trace output (a line of 512
// characters or more cut to its first 255); the NULL object.
S_EXPORT s_object *QvTraceDeparse(s_object *object);
// The storage dump of the object's tree, then its deparsed lines.
S_EXPORT s_object *QvTraceObj(s_object *object);
}
