// Missing and special values: the NA bit patterns of every atomic mode, the
// element tests and setters for NA, NaN, infinities and signs, the special
// values and the machine constants of the arithmetic.
//
// The double NA is a signalling NaN: it is set and tested through its two
// 32-bit words (memcpy), never passed through floating-point arithmetic.
#pragma once

#include <S.h>

#include <cstdint>
#include <cstring>

struct evaluator_record;

// The NA word of logical, integer and single; both halves of a double NA.
inline constexpr uint32_t na_pattern = 0x7ff00001u;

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

extern "C" {
// Special values, written once by comp_init.
S_EXPORT extern double dPosInf, dNegInf, dNaN;
S_EXPORT extern float sPosInf, sNegInf, sNaN;
// Or of the classification codes of the operands of the element in progress.
S_EXPORT extern int32_t na_t;

S_EXPORT void init_na(void);
S_EXPORT void comp_init(void);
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

// Set by the mathematical functions when they make NA or an infinity;
// cleared by the operator entry before each operator call.
extern int32_t na_generated, inf_generated;

// Machine constants of the mathematical functions, set by comp_init.
extern double single_exp_limit, double_exp_limit;
extern double single_trig_limit, double_trig_limit;
extern double single_gamma_limit, double_gamma_limit;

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
