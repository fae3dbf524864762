// The deparser: any object back to S source text, laid out on lines that fit
// the page with the configured indentation and the operator parentheses the
// grammar needs; written to a stream or returned as a character vector of
// lines.  Quoting, short forms and the debugging dump are in quoting.h.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// With a stream, writes the text there and returns the object; with a null
// stream, a character vector holding one element per output line.  The
// deparser's engine-wide state is saved on entry and restored on every exit
// (also when an error unwinds), so a deparse may run inside another.
s_object *deparse(s_object *object, S_newio_stream *stream, evaluator_record *ev);

// The operator level of a call of `name` with `length` elements (the
// function counted); 0 when it is no operator.
long op_action(const char *name, long length);

// The element limit of vectors (0 = none); short_dp and DP set it.
long dp_element_limit();
long set_dp_element_limit(long limit);  // returns the previous limit

// The deparsed text of a call for error reports: all lines joined by
// newlines, or only the first line.  Frame storage; the evaluator's reports
// and the frames' names call it.
const char *deparse_call_text(s_object *call, int first_line_only, evaluator_record *ev);

// Start-up: deparsed code is indented by one blank per level unless the
// options already hold indentation strings.
void deparse_init(evaluator_record *ev);
// Shutdown: releases the indentation table.
void set_indent_posCleanup();

extern "C" {
// .Internal: (object, flag or connection); the index selects the form.
S_EXPORT s_object *S_deparse(s_object *call, s_object *arglist, evaluator_record *ev);
// .Call: sets the indentation strings; returns the options' vector.
S_EXPORT s_object *s_set_indent(s_object *value);
// The object's deparsed lines on the trace output (a line of 512
// characters or more cut to its first 255); the NULL object.
S_EXPORT s_object *QvTraceDeparse(s_object *object);
// The storage dump of the object's tree, then its deparsed lines.
S_EXPORT s_object *QvTraceObj(s_object *object);
}
