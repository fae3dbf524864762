// Missing and special values: the NA bit patterns of every atomic mode, the
// element tests and setters for NA, NaN, infinities and signs, the special
// values and the machine constants of the arithmetic.
//
// The double NA is a signalling NaN: it is set and tested through its two
// 32-bit words (memcpy), never passed through floating-point arithmetic.
#pragma once

#include <S.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

struct evaluator_record;

// The NA word of logical, integer and single; both halves of a double NA.
// Users' compiled code knows it as S_NA_WORD.
inline constexpr uint32_t na_pattern = S_NA_WORD;
// The integer NA, and the bits and value of the double NA (the word in both
// halves).  The double is a signalling NaN: copy it, never compute with it.
inline constexpr int32_t na_integer = static_cast<int32_t>(na_pattern);
inline constexpr uint64_t na_double_bits = (uint64_t{na_pattern} << 32) | na_pattern;
inline constexpr double na_double_value = std::bit_cast<double>(na_double_bits);

// Element classification codes of test_na.
enum : int {
    NA_CODE_NONE = 0,   // ordinary value (infinities included)
    NA_CODE_NA = 1,
    NA_CODE_NAN = 2,    // a NaN that is not NA (complex: real part)
    NA_CODE_NAN_IM = 8, // complex: imaginary part is a NaN
};

// Sign and infinity flag word of test_sign, test_inf and set_inf.
enum : int {
    INF_REAL = 4,             // real part infinite
    INF_IMAG = 0x10,          // imaginary part infinite
    SIGN_IMAG = 0x80,         // imaginary part negative
    SIGN_REAL = 0x100,        // value or real part negative
    INF_REAL_NEG = INF_REAL | SIGN_REAL,   // 260
    INF_IMAG_NEG = INF_IMAG | SIGN_IMAG,   // 144
};

// Special values.  The NaN is the one the hardware makes for 0/0 (sign bit
// set), so values computed at run time and these compare bit for bit.
inline constexpr double dPosInf = std::numeric_limits<double>::infinity();
inline constexpr double dNegInf = -dPosInf;
inline constexpr double dNaN = std::bit_cast<double>(uint64_t{0xfff8000000000000u});
inline constexpr float sPosInf = std::numeric_limits<float>::infinity();
inline constexpr float sNegInf = -sPosInf;
inline constexpr float sNaN = std::bit_cast<float>(uint32_t{0xffc00000u});

extern "C" {
S_EXPORT void set_na(void *p, int mode, struct evaluator_record *ev);
S_EXPORT void set_na3(void *p, int mode, int flags, struct evaluator_record *ev);
S_EXPORT int test_na(const void *p, int mode, struct evaluator_record *ev);
S_EXPORT int test_inf(const void *p, int mode);
S_EXPORT int test_sign(const void *p, int mode);
S_EXPORT void set_inf(void *p, int mode, int flags, struct evaluator_record *ev);
// The stored NA value of a mode (logical, integer, single, double, complex),
// or null.
S_EXPORT const void *na_value(int mode);
}

// The missing string: one shared permanent text "<NA>", recognised by
// identity only.
extern char *const na_string;
// The text a string is written out as (cat, paste) and counted as (nchar):
// "NA" for the missing string, else the string itself.
inline const char *written_text(const char *s) { return s == na_string ? "NA" : s; }

// na_generated and inf_generated live in the core's record.
#include "core/core_state.h"

// Machine constants of the mathematical functions.  The exponential limits
// are log of the largest single and double, each shrunk by one ulp of its
// kind: log(3.4028234663852886e38) * 0.9999999403953552 and
// log(1.7976931348623157e308) * 0.9999999999999999.
inline constexpr double single_exp_limit = 0x1.62e42e88bf6fp+6;
inline constexpr double double_exp_limit = 0x1.62e42fefa39eep+9;
inline constexpr double single_trig_limit = 838860.8;
inline constexpr double double_trig_limit = 450359962737049.6;
namespace na_detail {
// The least k with 1/(k-1)! <= c: beyond it the gamma function overflows.
constexpr double gamma_limit(double c) {
    double x = 1, k = 1;
    while (x > c) {
        x /= k;
        k += 1;
    }
    return k;
}
}  // namespace na_detail
inline constexpr double single_gamma_limit = na_detail::gamma_limit(2.938736052218037e-38);
inline constexpr double double_gamma_limit = na_detail::gamma_limit(5.562684646268004e-308);

// ---- inline tests of the vector kernels ----
// A NaN whose low word (single: the word) is the NA word counts as NA, so a
// NA whose quiet bit was set by the hardware stays NA here.  test_na is
// stricter and needs both halves.

// 0 ordinary, 1 NA, 2 other NaN.
inline int kernel_na_code_single(const float *p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    if ((w & 0x7f800000u) != 0x7f800000u || (w & 0x007fffffu) == 0) return NA_CODE_NONE;
    return w == na_pattern ? NA_CODE_NA : NA_CODE_NAN;
}
inline int kernel_na_code_double(const double *p) {
    uint32_t w[2];  // little-endian: w[0] low word, w[1] high word
    std::memcpy(w, p, sizeof w);
    if ((w[1] & 0x7ff00000u) != 0x7ff00000u || ((w[1] & 0x000fffffu) == 0 && w[0] == 0))
        return NA_CODE_NONE;
    return w[0] == na_pattern ? NA_CODE_NA : NA_CODE_NAN;
}
