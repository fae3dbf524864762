// Calls back into S from compiled code (call_S, cleanup_call_S, Eprintf in
// S.h): the evaluator's, so the compiled code of any layer that may use the
// evaluator calls S through them.
#pragma once

#include <S.h>

struct evaluator_record;
