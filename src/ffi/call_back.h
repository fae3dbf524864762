// Calls back into S from compiled code (call_S, cleanup_call_S, Eprintf in
// S.h).  Evaluation belongs to the evaluator above this layer, reached through
// its entries of the upcall table (core/upcalls.h).
#pragma once

#include <S.h>

struct evaluator_record;

