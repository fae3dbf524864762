// Services of other subsystems that the copying, coercion and helper code
// calls and whose headers do not declare them yet.  Each is declared with
// the name and arguments the engine's interfaces give them; an include of
// the owner's header replaces the declaration once it exists.
#pragma once

#include "classes/elements.h"

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// Language front end: with a null stream, a character vector of the lines.
s_object *deparse(s_object *object, S_newio_stream *stream, evaluator_record *ev);

// Classes and methods: as(object, Class, strict) and the element setter.

// Evaluator: occurrences of object inside container (weak: the consistency
// check is skipped while the evaluator's search is not linked); the value
// of an expression in a frame.
long found_in(s_object *container, s_object *object, int stop_at_first) __attribute__((weak));
s_object *Eval(s_object *expression, long frame_number, evaluator_record *ev);
