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

// Evaluator: the value of an expression in a frame.
s_object *Eval(s_object *expression, long frame_number, evaluator_record *ev);
