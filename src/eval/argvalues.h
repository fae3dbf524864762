// Argument value conversions: the scalar reads of storage/scalars.h, and the
// three-valued condition of && and ||, which evaluates its operand.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/argvalues.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
