// Calls back into S from compiled code (call_S, cleanup_call_S, Eprintf in
// S.h): the evaluator's, so the compiled code of any layer that may use the
// evaluator calls S through them.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/call_back.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
