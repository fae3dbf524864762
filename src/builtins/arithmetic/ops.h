// The operator entry S_do_op: operand checks, common mode, length rule and
// result shape (dim, time-series window, structure slots), and the scalar
// road; the operation codes and element kernels are numerical/elementary/elementary.h.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/ops.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
