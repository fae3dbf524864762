// Power and remainder kernels of the arithmetic operators: the real power
// with its not-a-number status word, the complex power and the floored
// integer remainder behind %% and %/%.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/power.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

// x^y for doubles (single operands are widened by the caller).  *flag is
// set to 0, or to 2 when the result is not a number: the caller then stores
// NaN instead of the returned value.
double math_pow(double x, double y, int32_t *flag);

// *result = base^exponent.  Both operands are read before result is
// written, so result may be either operand's storage.  Writes NA and sets
// na_generated for a zero base to a negative power.
void cx_pow(s_complex *result, const s_complex *base, const s_complex *exponent,
            evaluator_record *ev);

// The floored remainder: the sign of y (or 0), |result| < |y|; y = 0 gives x.
int32_t int_mod(int32_t x, int32_t y);
