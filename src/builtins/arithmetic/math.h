// The elementwise mathematical functions of do_math (rounding, logarithms,
// trigonometric, hyperbolic and gamma functions, cumulative sums ...) with
// the rounding rule and the workers they share with the complex forms.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/math.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Operation codes of do_math (the .Internal index); 107, 129 and 114..120
// are not served here.
enum math_code : int {
    MATH_ABS = 101,
    MATH_FLOOR = 102,
    MATH_CEILING = 103,
    MATH_TRUNC = 104,
    MATH_ROUND = 105,
    MATH_LOG = 106,
    MATH_EXP = 108,
    MATH_SIN = 109,
    MATH_COS = 110,
    MATH_ATAN = 111,
    MATH_ASIN = 112,
    MATH_ACOS = 113,
    MATH_TAN = 121,
    MATH_SINH = 122,
    MATH_COSH = 123,
    MATH_TANH = 124,
    MATH_ASINH = 125,
    MATH_ACOSH = 126,
    MATH_ATANH = 127,
    MATH_CUMSUM = 128,
    MATH_SIGNIF = 130,
    MATH_GAMMA = 131,
    MATH_LGAMMA = 132,
    MATH_CUMPROD = 133,
    MATH_CUMMAX = 134,
};

// The parameters of one do_math call beyond the data.
struct math_args {
    double multiplier;  // rounding: 10^|digits|
    int scale;          // rounding: 1 to a multiple of the multiplier, 0 to decimal places
    int digits;         // significant digits
    s_object *second;   // second arctangent argument, or null
};

extern "C" {
// .Internal: the function of the .Internal index applied to the data of
// the first argument, in place (a bound argument is copied first).
S_EXPORT s_object *do_math(s_object *call, s_object *args, evaluator_record *ev);
}

// v rounded by the rounding rule: halfway cases go to the even neighbour.
double round_rule(double v, double multiplier, int scale);
// value rounded to `digits` significant decimal digits (below 1 counts as 1).
double signif_digits(double value, int digits);
double math_asinh(double x);
double math_acosh(double x);  // 0 for x < 1
double math_atanh(double x);  // 0 for |x| >= 1
