// Calls back into S from compiled code (call_S, cleanup_call_S, Eprintf in
// S.h).  Evaluation belongs to the evaluator above this layer: it hands its
// eval over at start-up.
#pragma once

#include <S.h>

struct evaluator_record;

// Evaluates an expression in the current frame.
using s_eval_function = s_object *(*)(s_object *expression, evaluator_record *ev);
void set_call_back_eval(s_eval_function eval);
