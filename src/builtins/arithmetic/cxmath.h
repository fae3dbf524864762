// Complex forms of the mathematical functions of do_math, and the complex
// inverse sine, cosine and tangent on which the inverse trigonometric and
// inverse hyperbolic functions rest.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/cxmath.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include "builtins/arithmetic/math.h"

struct evaluator_record;

// The element loop of `code` on the complex data d, in place; code 101
// leaves d a double vector of the moduli.
void cx_math(int code, s_object *d, const math_args &args, s_object *call, evaluator_record *ev);

extern "C" {
// Replace *z by its inverse sine / cosine / tangent; return 0.
S_EXPORT int cx_asin(s_complex *z);
S_EXPORT int cx_acos(s_complex *z);
S_EXPORT int cx_atan(s_complex *z);
}
