// The start-up state of the evaluator (the calling thread's evaluator is S.h's
// S_evaluator).  The records themselves are made by start-up (the main one)
// and by evaluator creation (threads).
#include "core/evaluator.h"

int s_init_state = 0;
