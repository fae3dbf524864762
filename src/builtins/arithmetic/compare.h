// Comparison, logical and unary operators: the kernels of != < <= == > >=,
// of | and &, of the three-way compare, the unary + - ! and sign, and the
// comparison callback that refuses to order language objects.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/compare.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

#include "builtins/arithmetic/ops.h"

struct evaluator_record;

// Codes 10 to 15 on operands of common mode `mode`; logical result.
void compare_kernel(int code, long mode, int32_t *result, const op_operand &a,
                    const op_operand &b, long n, evaluator_record *ev);
// Codes 8 (|) and 9 (&) on logical operands.
void logical_kernel(int code, int32_t *result, const op_operand &a, const op_operand &b, long n);
// Code 18 with two operands: -1, 0 or 1 (or the missing value) per element;
// the result has the operand mode for logical, integer, single and double,
// and is integer for complex and character operands.
void cmp3_kernel(long mode, void *result, const op_operand &a, const op_operand &b, long n,
                 evaluator_record *ev);
// The result mode of the three-way compare; an error for other modes.
long cmp3_result_mode(long mode, evaluator_record *ev);

// The operators with one operand: + (5), - (6), ! (17) and sign (18).
s_object *do_unary_op(s_object *call, s_object *arglist, evaluator_record *ev);

extern "C" {
// Comparison callback on two pointers to object pointers: raises
// "comparisons between modes \"%s\" and \"%s\" are undefined"; never returns.
S_EXPORT int expr_cmp(const void *first, const void *second, evaluator_record *ev);
}
