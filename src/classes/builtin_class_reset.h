// The built-in classes as the class system completes them at start-up:
// the definition of "vector" read, those of "string", "structure", "array"
// and "matrix" forgotten (the engine's own records serve), the classes of
// the token codes made, and the built-in class count set.
#pragma once

struct evaluator_record;

void reset_builtin_classes(evaluator_record *ev);
