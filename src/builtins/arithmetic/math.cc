// do_math: the entry steps of every code (arguments, copy of a bound
// argument, data part, mode conversion) and the element loops of integer,
// single and double data, in place so that attributes are kept.
//
// Missing elements (NA and other NaNs) are left alone except by the
// cumulative functions; an element made NA by a domain error sets
// na_generated, which ends the call with one "NAs generated".
#include "builtins/arithmetic/math.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins/arithmetic/cxmath.h"
#include "classes/classes.h"
#include "builtins/arithmetic/na.h"
#include "builtins/arithmetic/ops.h"
#include "numerical/elementary/elementary.h"
#include "numerical/elementary/elementary_state.h"
#include "core/core.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// The integer NA is an ordinary 32-bit value that arithmetic would treat as a number. The integer
// loops therefore test an element before using it, and the cumulative ones also test the running
// value they are about to store.
constexpr int32_t kNaInt = static_cast<int32_t>(S_NA_WORD);

// The overloads let the templates below test float and double elements with the same call. Zero
// means present. A nonzero code tells the kind of missing value, and real_cumulative combines such
// codes with OR.
inline int na_code(const float *p) { return kernel_na_code_single(p); }
inline int na_code(const double *p) { return kernel_na_code_double(p); }

// An argument counts as not supplied in three forms: a null pointer, the S_void object, or an
// object of missing mode. do_math returns S_void for such a first argument and keeps the default
// parameters for such a second one.
bool absent(const s_object *x) { return !x || x == S_void || x->mode == S_MODE_MISSING; }

[[noreturn]] void invalid_code(int code, s_object *call, evaluator_record *ev) {
    s_error_call(call, ev, "Invalid internal code for math function: %ld", static_cast<long>(code));
}

// Codes that keep integers (logical becomes integer); the rest make doubles.
bool keeps_integers(int code) {
    // This list has to agree with the cases of int_math. A code listed here without a case there
    // ends in invalid_code, while a code left out has its integers turned into doubles by do_math
    // before the dispatch.
    switch (code) {
    case MATH_ABS:
    case MATH_FLOOR:
    case MATH_CEILING:
    case MATH_TRUNC:
    case MATH_ROUND:
    case MATH_CUMSUM:
    case MATH_SIGNIF:
    case MATH_CUMPROD:
    case MATH_CUMMAX: return true;
    default: return false;
    }
}

// ---- integer data ------------------------------------------------------------

// A rounded double back to an integer by truncation; NA (with the warning)
// when it leaves the 32-bit range.
int32_t to_integer(double r) {
    double t = std::trunc(r);
    // The negated test also catches NaN. The lower bound is -INT32_MAX, so INT32_MIN counts as out
    // of range too. For example, 2147483647 rounded to tens becomes 2147483650, which no longer
    // fits and yields NA.
    if (!(t >= -INT32_MAX && t <= INT32_MAX)) {
        na_generated() = 1;
        return kNaInt;
    }
    return static_cast<int32_t>(t);
}

// The running sum or product: once an element is NA, or the running value
// leaves the 32-bit range, this and every later element are NA.
template <typename Step>
void int_cumulative(int32_t *v, long n, int32_t start, Step step) {
    // start is the neutral element of the step, 0 for sums and 1 for products, so the first
    // present element is stored unchanged.
    int32_t acc = start;
    bool missing = false;
    for (long i = 0; i < n; i++) {
        if (!missing && v[i] != kNaInt) {
            int32_t next;
            // step returns true on overflow. A result equal to INT32_MIN or to the NA word is
            // refused as well, since the latter would read as missing. With 2000000000,
            // 1000000000, 5 the sum overflows at the second element, giving 2000000000, NA, NA.
            if (!step(acc, v[i], &next) && next != INT32_MIN && next != kNaInt) {
                acc = next;
                v[i] = acc;
                continue;
            }
        }
        missing = true;
        v[i] = kNaInt;
        na_generated() = 1;
    }
}

void int_math(int code, s_object *d, const math_args &p, s_object *call, evaluator_record *ev) {
    int32_t *v = d->value.Long;
    const long n = d->length;
    switch (code) {
    case MATH_ABS:
        for (long i = 0; i < n; i++)
            if (v[i] != kNaInt && v[i] < 0) {
                if (v[i] == INT32_MIN) {  // -(-2^31) has no 32-bit value
                    v[i] = kNaInt;
                    na_generated() = 1;
                } else {
                    v[i] = -v[i];
                }
            }
        return;
    // Integers are already whole, so these three leave the data as it is.
    case MATH_FLOOR:
    case MATH_CEILING:
    case MATH_TRUNC: return;
    case MATH_ROUND:
        for (long i = 0; i < n; i++)
            if (v[i] != kNaInt) v[i] = to_integer(round_rule(v[i], p.multiplier, p.scale));
        return;
    // signif_digits works in double precision, and the result may outgrow an integer: 12345 to 2
    // digits gives 12000, but 2147483647 to 3 digits gives 2150000000 and so NA.
    case MATH_SIGNIF:
        for (long i = 0; i < n; i++)
            if (v[i] != kNaInt) v[i] = to_integer(round_rule(signif_digits(v[i], p.digits), 1, 1));
        return;
    case MATH_CUMSUM:
        int_cumulative(v, n, 0, [](int32_t a, int32_t b, int32_t *r) {
            return __builtin_add_overflow(a, b, r);
        });
        return;
    case MATH_CUMPROD:
        int_cumulative(v, n, 1, [](int32_t a, int32_t b, int32_t *r) {
            return __builtin_mul_overflow(a, b, r);
        });
        return;
    case MATH_CUMMAX: {
        if (n < 1) return;
        // The first element is its own maximum, so it stays untouched and the loop starts at 1. A
        // missing element makes everything after it NA: 3, 1, NA, 5 becomes 3, 3, NA, NA.
        int32_t m = v[0];
        bool missing = m == kNaInt;
        for (long i = 1; i < n; i++) {
            if (missing || v[i] == kNaInt) {
                missing = true;
                v[i] = kNaInt;
                na_generated() = 1;
            } else if (v[i] > m) {
                m = v[i];
            } else {
                v[i] = m;
            }
        }
        return;
    }
    default: (void)ev; invalid_code(code, call, ev);
    }
}

// ---- single and double data ----------------------------------------------------

// The bounds of a precision.
struct real_limits {
    double exp, trig, gamma;
};

// Ties an element type to its mode code, its limits and its negative infinity, so that one set of
// loops serves both precisions. The primary template has no definition, so use with any other type
// fails to compile.
template <typename T>
struct real_mode;
template <>
struct real_mode<float> {
    static constexpr int mode = S_MODE_REAL;
    static real_limits limits() { return {single_exp_limit, single_trig_limit, single_gamma_limit}; }
    static float neg_inf() { return sNegInf; }
};
template <>
struct real_mode<double> {
    static constexpr int mode = S_MODE_DOUBLE;
    static real_limits limits() { return {double_exp_limit, double_trig_limit, double_gamma_limit}; }
    static double neg_inf() { return dNegInf; }
};

// f(element, x) for every element that is not missing; x is its value in
// double precision.
template <typename T, typename F>
inline void each_present(T *v, long n, F f) {
    // f receives the element by reference and may leave it unchanged. Because x is a double,
    // single data is computed in double precision and narrowed when f stores the result.
    for (long i = 0; i < n; i++)
        if (!na_code(v + i)) f(v[i], static_cast<double>(v[i]));
}

template <typename T>
inline void na_with_warning(T &e, evaluator_record *ev) {
    // Writing the NA and raising the flag belong together: do_math looks only at the flag when it
    // decides whether to warn.
    set_na3(&e, real_mode<T>::mode, NA_CODE_NA, ev);
    na_generated() = 1;
}

// Unlike na_with_warning this leaves na_generated alone, so an infinite result alone does not
// cause the "NAs generated" warning.
template <typename T>
inline void infinite(T &e, int sign, evaluator_record *ev) {
    set_inf(&e, real_mode<T>::mode, sign, ev);
}

template <typename T>
void real_atan2(T *v, long n, s_object *second, s_object *call, evaluator_record *ev) {
    s_object *y = op_data_part(second, ev);
    // There is no recycling of a shorter argument: the loop below indexes both vectors with the
    // same i, so the lengths must match exactly.
    if (absent(y) || y->length != n)
        s_error_call(call, ev, "atan only defined for two args of equal length");
    // Brings the second argument to the element type of v, which the cast on the next line relies
    // on.
    y = coevec(y, real_mode<T>::mode, 0, y->frame ? 1 : 0, ev);
    const T *w = static_cast<const T *>(y->value.Ptr);
    // A missing value on either side gives NA without raising na_generated. Adding 0.0 turns a
    // negative zero in v into a positive one, so the pair -0.0 and -1 gives pi and not -pi.
    for (long i = 0; i < n; i++) {
        if (na_code(v + i) || na_code(w + i))
            set_na3(v + i, real_mode<T>::mode, NA_CODE_NA, ev);
        else
            v[i] = static_cast<T>(std::atan2(static_cast<double>(v[i]) + 0.0, static_cast<double>(w[i])));
    }
}

template <typename T>
void real_cumulative(int code, T *v, long n, evaluator_record *ev) {
    const int mode = real_mode<T>::mode;
    if (code == MATH_CUMSUM) {
        T s = 0;  // singles are summed in single precision
        bool missing = false;
        for (long i = 0; i < n; i++) {
            if (missing || na_code(v + i)) {
                missing = true;
                set_na3(v + i, mode, NA_CODE_NA, ev);
                na_generated() = 1;
            } else {
                s = s + v[i];
                v[i] = s;
            }
        }
    } else if (code == MATH_CUMPROD) {
        // The product is kept in double precision even for singles. With 1e30, 1e30, 1e-30 it
        // passes through 1e60, beyond the single range, and still comes back to about 1e30 for the
        // third element.
        double p = 1;
        int seen = 0;
        for (long i = 0; i < n; i++) {
            // The codes of all missing elements met so far are combined, and the NA written from
            // here on carries that combined code. Once seen is nonzero it stays so, which makes
            // the rest of the vector missing.
            seen |= na_code(v + i);
            if (seen) {
                set_na3(v + i, mode, seen, ev);
                na_generated() = 1;
            } else {
                p = p * v[i];
                v[i] = static_cast<T>(p);
            }
        }
    } else {  // MATH_CUMMAX
        if (n < 1) return;
        // A missing first element keeps its own bits, but its code seeds seen, so every later
        // element becomes missing.
        int seen = na_code(v);
        T m = v[0];
        for (long i = 1; i < n; i++) {
            seen |= na_code(v + i);
            if (seen) {
                set_na3(v + i, mode, seen, ev);
                na_generated() = 1;
            } else if (v[i] > m) {
                m = v[i];
            } else {
                v[i] = m;
            }
        }
    }
}

template <typename T>
void real_math(int code, s_object *d, const math_args &p, s_object *call, evaluator_record *ev) {
    T *v = static_cast<T *>(d->value.Ptr);
    const long n = d->length;
    const real_limits lim = real_mode<T>::limits();
    const double E = lim.exp, TL = lim.trig, G = lim.gamma;
    auto set = [](T &e, double r) { e = static_cast<T>(r); };

    switch (code) {
    case MATH_ABS: each_present(v, n, [&](T &e, double x) { if (x < 0) set(e, -x); }); return;
    case MATH_FLOOR: each_present(v, n, [&](T &e, double x) { set(e, std::floor(x)); }); return;
    case MATH_CEILING: each_present(v, n, [&](T &e, double x) { set(e, std::ceil(x)); }); return;
    case MATH_TRUNC:
        // Truncation goes towards zero by taking the floor of the magnitude: -2.7 becomes
        // -floor(2.7), which is -2.
        each_present(v, n, [&](T &e, double x) { set(e, x < 0 ? -std::floor(-x) : std::floor(x)); });
        return;
    case MATH_ROUND:
        each_present(v, n, [&](T &e, double x) { set(e, round_rule(x, p.multiplier, p.scale)); });
        return;
    case MATH_LOG:
        each_present(v, n, [&](T &e, double x) {
            // Zero of either sign gives negative infinity without a warning, while a negative
            // number is a domain error and gives NA with one.
            if (x > 0)
                set(e, std::log(x));
            else if (x == 0)
                e = real_mode<T>::neg_inf();
            else
                na_with_warning(e, ev);
        });
        return;
    case MATH_EXP:
        each_present(v, n, [&](T &e, double x) {
            // The limit is tested before the library call, so arguments beyond it get exactly 0 or
            // infinity without std::exp being called.
            if (x < -E)
                set(e, 0);
            else if (x > E)
                infinite(e, 1, ev);
            else
                set(e, std::exp(x));
        });
        return;
    case MATH_SIN:
    case MATH_COS:
    case MATH_TAN: {
        double (*f)(double) = code == MATH_SIN ? static_cast<double (*)(double)>(std::sin)
                              : code == MATH_COS ? static_cast<double (*)(double)>(std::cos)
                                                 : static_cast<double (*)(double)>(std::tan);
        each_present(v, n, [&](T &e, double x) {
            // Arguments beyond the limit of the precision count as domain errors and give NA.
            if (x < -TL || x > TL)
                na_with_warning(e, ev);
            else
                set(e, f(x));
        });
        return;
    }
    case MATH_ATAN:
        if (p.second) {
            real_atan2(v, n, p.second, call, ev);
            return;
        }
        each_present(v, n, [&](T &e, double x) { set(e, std::atan(x)); });
        return;
    case MATH_ASIN:
    case MATH_ACOS:
        each_present(v, n, [&](T &e, double x) {
            if (x < -1 || x > 1)
                na_with_warning(e, ev);
            else
                set(e, code == MATH_ASIN ? std::asin(x) : std::acos(x));
        });
        return;
    case MATH_SINH:
        each_present(v, n, [&](T &e, double x) {
            // sinh is odd, so its infinity takes the sign of x. cosh below is even and gives
            // positive infinity on both sides.
            if (x < -E || x > E)
                infinite(e, x > 0 ? 1 : -1, ev);
            else
                set(e, std::sinh(x));
        });
        return;
    case MATH_COSH:
        each_present(v, n, [&](T &e, double x) {
            if (x < -E || x > E)
                infinite(e, 1, ev);
            else
                set(e, std::cosh(x));
        });
        return;
    case MATH_TANH:
        // Beyond the limit the result is set to -1 or 1, so tanh produces neither infinities nor
        // new NAs.
        each_present(v, n, [&](T &e, double x) {
            set(e, x < -E ? -1.0 : x > E ? 1.0 : std::tanh(x));
        });
        return;
    case MATH_ASINH: each_present(v, n, [&](T &e, double x) { set(e, math_asinh(x)); }); return;
    case MATH_ACOSH:
        each_present(v, n, [&](T &e, double x) {
            // This test must come before the call, since math_acosh answers 0 for x below 1, which
            // would pass for a valid result.
            if (x < 1)
                na_with_warning(e, ev);
            else
                set(e, math_acosh(x));
        });
        return;
    case MATH_ATANH:
        each_present(v, n, [&](T &e, double x) {
            // The end points -1 and 1 give signed infinities and values outside them give NA. Both
            // are sorted out here because math_atanh returns 0 for them.
            double a = std::fabs(x);
            if (a > 1)
                na_with_warning(e, ev);
            else if (a == 1)
                infinite(e, x > 0 ? 1 : -1, ev);
            else
                set(e, math_atanh(x));
        });
        return;
    case MATH_SIGNIF:
        each_present(v, n, [&](T &e, double x) {
            // An infinity has no decimal digits to round, so it stays as it is.
            if (!std::isinf(x)) set(e, signif_digits(x, p.digits));
        });
        return;
    case MATH_GAMMA:
        each_present(v, n, [&](T &e, double x) {
            if (x > G) {
                infinite(e, 1, ev);
            } else if (x < 1 && std::floor(x) == x) {
                na_with_warning(e, ev);
            } else {
                // S_lgamma gives the logarithm of the absolute value and leaves the sign in the
                // shared elementary state. The call is a statement of its own so that the sign
                // read next belongs to this x.
                double lg = S_lgamma(x);
                set(e, std::exp(lg) * elementary_st().gamma_sign);
            }
        });
        return;
    case MATH_LGAMMA:
        each_present(v, n, [&](T &e, double x) {
            if (x < 1 && std::floor(x) == x) {
                na_with_warning(e, ev);
                return;
            }
            double lg = S_lgamma(x);
            // Where gamma is negative its logarithm is not real, so the result is NA. At -0.5
            // gamma is about -3.54 and gives NA; at -1.5 it is about 2.36 and has a logarithm.
            if (elementary_st().gamma_sign < 0)
                na_with_warning(e, ev);
            else
                set(e, lg);
        });
        return;
    case MATH_CUMSUM:
    case MATH_CUMPROD:
    case MATH_CUMMAX: real_cumulative(code, v, n, ev); return;
    default: invalid_code(code, call, ev);
    }
}

}  // namespace

// ---- shared workers -------------------------------------------------------------

double round_rule(double v, double multiplier, int scale) {
    // Works on the magnitude and restores the sign at the end, so -2.5 and 2.5 round symmetrically
    // to -2 and 2. Adding 0.5 and taking the floor rounds to nearest. Only an exact half can make
    // t an odd whole number through a round up from an even one, and that case steps back by 1.
    double a = std::fabs(v), r;
    if (scale) {
        // To a multiple of the multiplier; beyond the range of doubles
        // every value rounds to 0.
        if (std::isinf(multiplier)) return v < 0 ? -0.0 : 0.0;
        // With multiplier 10, the value 25 gives t = 3, which is odd, so the result is 2 * 10 =
        // 20. The value 35 gives t = 4 and the result 40.
        double t = a / multiplier + 0.5;
        r = std::fmod(t, 2.0) == 1.0 ? (t - 1) * multiplier : std::floor(t) * multiplier;
    } else {
        // With multiplier 100, the value 0.125 gives t = 13, which is odd, so the result is 12 /
        // 100 = 0.12.
        double t = a * multiplier + 0.5;
        // A value too large to shift has no digits at that place.
        if (std::isinf(t)) return v;
        r = std::fmod(t, 2.0) == 1.0 ? (t - 1) / multiplier : std::floor(t) / multiplier;
    }
    return v < 0 ? -r : r;
}

double signif_digits(double value, int digits) {
    if (digits < 1) digits = 1;
    int decpt = 0, sign = 0;
    const char *text = S_ecvt(value, digits, &decpt, &sign);
    // The digits and the exponent read back as one number, so the value is
    // the double nearest to the decimal result (the digit count is that of
    // the conversion, which stops at 17).
    char number[64];
    long count = static_cast<long>(std::strlen(text));
    // decpt is the place of the decimal point counted from the first digit, so subtracting the
    // digit count gives the exponent for the digits read as a whole number. For 0.0012345 to 2
    // digits, text is 12 and decpt is -2, giving 12e-4.
    std::snprintf(number, sizeof number, "%se%ld", text, static_cast<long>(decpt) - count);
    double v = std::strtod(number, nullptr);
    return sign ? -v : v;
}

double math_asinh(double x) {
    if (x == 0) return 0;
    double a = std::fabs(x);
    // Above 0.25 this is the logarithm of a + sqrt(a * a + 1), written with 1 / x so that a large
    // x is not squared; the factor x / a restores the sign. For small x the logarithm of a number
    // near 1 would lose digits, so the power series x - x^3/6 + ... is used instead.
    if (a > 0.25) {
        double inv = 1 / x;
        return std::log(a + a * std::sqrt(1 + inv * inv)) * (x / a);
    }
    double sum = 1, term = 1, previous;
    double k = 0, x2 = x * x;
    // x2 is at most 1/16 here, so the terms shrink quickly and the loop ends when a term no longer
    // changes the sum.
    do {
        previous = sum;
        k += 2;
        term = -term * x2 * (k - 1) / k;
        sum = previous + term / (k + 1);
    } while (sum != previous);
    return x * previous;
}

double math_acosh(double x) {
    if (x < 1) return 0;
    // Equals the logarithm of x + sqrt(x * x - 1), with x taken out of the root so that it is
    // never squared and cannot overflow there.
    return std::log(x) + std::log(1 + std::sqrt((1 + 1 / x) * (1 - 1 / x)));
}

double math_atanh(double x) {
    double a = std::fabs(x);
    if (a >= 1) return 0;
    // As in math_asinh, the closed form serves larger arguments and a series the small ones, here
    // x + x^3/3 + x^5/5 + ..., where the quotient would be too close to 1.
    if (a > 0.25) return 0.5 * std::log((1 + x) / (1 - x));
    double sum = 1, power = 1, previous, k = 1, x2 = x * x;
    do {
        previous = sum;
        power *= x2;
        k += 2;
        sum = previous + power / k;
    } while (sum != previous);
    return x * previous;
}

// ---- entry -------------------------------------------------------------------------

extern "C" S_EXPORT s_object *do_math(s_object *call, s_object *args, evaluator_record *ev) {
    const int code = static_cast<int>(ev->internal_index);
    const long nargs = args ? args->length : 0;
    s_object *x = nargs > 0 ? args->value.tree[0] : nullptr;
    const bool checking = s_check_on(ev);
    if (checking && x)
        if (const char *f = check_object(x, ev)) s_error(ev, "Bad object in first argument: %s", f);
    // These flags outlive a call, so they are cleared before any element is computed; otherwise an
    // earlier call could cause a warning here.
    na_generated() = 0;
    inf_generated() = 0;

    // The defaults round to whole numbers (a multiple of 1) and keep 6 significant digits. They
    // stay in force when the second argument is left out or absent.
    math_args p{1.0, 1, 6, nullptr};
    if (nargs == 2) {
        s_object *a2 = args->value.tree[1];
        if (code == MATH_ROUND) {
            if (!absent(a2)) {
                long d = long_value(a2, call, ev);
                p.multiplier = std::pow(10.0, static_cast<double>(std::labs(d)));
                // Digits of 0 or less round to a multiple of the power of ten: -2 gives multiplier
                // 100 and scale 1, so 1234 becomes 1200. Digits of 2 give the same multiplier with
                // scale 0, so two decimals are kept.
                p.scale = d <= 0;
            }
        } else if (code == MATH_ATAN) {
            if (!absent(a2)) p.second = a2;
        } else if (code == MATH_SIGNIF) {
            if (!absent(a2)) p.digits = long_value(a2, call, ev);
        } else {
            s_error_call(call, ev, "Only 1 argument allowed");
        }
    } else if (nargs != 1) {
        s_error_call(call, ev, "%ld arguments not allowed", nargs);
    }

    if (absent(x)) return S_void;
    // The loops write into the data itself, so an argument that may not be reused is copied first.
    // The data part needs its own test below, because it can be shared even when the structure
    // around it is not.
    if (!op_reusable(x, ev)) x = op_copy_for_change(x, ev);
    s_object *d = op_data_part(x, ev);
    if (absent(d)) return S_void;
    if (x->mode == S_MODE_STRUCTURE) {
        // A shared data part is copied before it is changed in place.
        if (!op_reusable(d, ev)) d = copy_data(d, nullptr, ev);
        if (x->length > 0 && x->value.tree[0] != d) x->value.tree[0] = d;
    } else {
        if (!op_reusable(d, ev)) d = copy_data(d, nullptr, ev);
        x = d;
    }

    // Empty data of an atomic mode is returned before the conversion and the mode checks, so its
    // mode does not change.
    if (d->length == 0) {
        if (mode_is_atomic(d->mode)) return x;
        s_error_call(call, ev, "Math functions not defined for (zero-length) data of mode \"%s\"",
                     token_name(d->mode, ev));
    }
    // After this step logical data never reaches the dispatch, and integers reach it only for
    // codes that int_math serves.
    if (d->mode == S_MODE_LGL || (d->mode == S_MODE_INT && !keeps_integers(code))) {
        long to = keeps_integers(code) ? S_MODE_INT : S_MODE_DOUBLE;
        s_object *c = coedata(d, to, 0, 0, ev);
        if (c != d) {
            // The converted contents are moved into d instead of replacing it, because x still
            // refers to d. The name is saved around the copy, since the assignment overwrites the
            // whole header.
            char *name = d->name;
            *d = *c;
            d->name = name;
        }
    }

    switch (d->mode) {
    case S_MODE_INT: int_math(code, d, p, call, ev); break;
    case S_MODE_REAL: real_math<float>(code, d, p, call, ev); break;
    case S_MODE_DOUBLE: real_math<double>(code, d, p, call, ev); break;
    case S_MODE_COMPLEX: cx_math(code, d, p, call, ev); break;
    case S_MODE_CHAR: s_error_call(call, ev, "Numerical function not defined on character data");
    default:
        s_error_call(call, ev, "Numerical function not defined on data of mode \"%s\"",
                     token_name(d->mode, ev));
    }

    // One warning covers the whole call, however many elements became NA.
    if (na_generated()) s_warning_call(call, ev, "NAs generated");
    if (checking)
        if (const char *f = check_object(x, ev)) s_error(ev, "Bad object in result: %s", f);
    return x;
}
