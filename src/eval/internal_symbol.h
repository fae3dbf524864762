// Internal-symbol objects: the routine records that .Internal and .Call
// nodes carry, made from a routine name or an object naming one.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/internal_symbol.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
