// Arithmetic kernels of the operators ^ %/% %% * + - / on integer, single,
// double and complex data: the missing-value decision of each element and
// the element operation.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/arith.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include "builtins/arithmetic/ops.h"

struct evaluator_record;

// Fills result elements 0 .. n-1 of `result` (mode `mode`, the operands'
// common mode) with a `code` b.  The result may be an operand's storage.
void arith_kernel(int code, long mode, void *result, const op_operand &a, const op_operand &b,
                  long n, evaluator_record *ev);

// "Invalid mode in %s operation".
[[noreturn]] void op_mode_error(int code, evaluator_record *ev);
