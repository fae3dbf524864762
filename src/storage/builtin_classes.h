// The engine's own class records (ANY, UNSET ... the mode classes,
// classRepresentation ...): made and numbered once per start-up, in the
// constant frame -2, before any definition is read.
#pragma once

struct evaluator_record;

// Makes the token tables and every built-in class record, numbered in their
// fixed order, and sets the built-in class count.
void classes_init(evaluator_record *ev);
// The class records of the data modes and of expressions, each numbered
// when it was made early without a number.
void number_mode_classes(evaluator_record *ev);
