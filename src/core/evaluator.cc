// The evaluator pointer of the calling thread.  The records themselves are
// made by start-up (the main one) and by evaluator creation (threads).
#include "core/evaluator.h"

extern "C" {
evaluator_record *S_evaluator = nullptr;
}

int s_init_state = 0;
