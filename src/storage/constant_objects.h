// The built-in constant objects (NULL, TRUE, FALSE, NA, NaN, Inf, 1, the
// missing argument and the constant texts) and the two classes they need
// first: made once per start-up in the constant frame -2, made permanent.
#pragma once

struct evaluator_record;

// Once per process; a second call raises "System error: first_init_data: recalled".
void first_init_data(evaluator_record *ev);
// Clears the pointers for a new start-up in the same process (tests).
void first_init_dataCleanup();
