// Missing and special values: the stored NA values of every mode, the element
// tests and setters for NA, NaN, infinities and signs, and the special values
// and machine constants made at start-up.
//
// Every NA is written and read as 32-bit words through memcpy: the double NA
// is a signalling NaN and must never go through floating-point arithmetic.
#include "core/na.h"

#include "core/errors.h"
#include "core/tokens.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the NA words assume little-endian doubles");
// The setters and tests below copy one word for a single and two for a double, so other sizes
// would leave bytes unset or run past the element.
static_assert(sizeof(float) == sizeof(uint32_t) && sizeof(double) == 2 * sizeof(uint32_t),
              "IEEE single and double expected");

namespace {

// A named array rather than a literal, because the missing string is recognised by its address and
// equal literals may share storage. Another string spelled "<NA>" is therefore not missing.
char na_text[] = "<NA>";

// Stored NA values.
constexpr uint32_t na_long = na_pattern;  // logical and integer
constexpr uint32_t na_single = na_pattern;
constexpr uint32_t na_double[2] = {na_pattern, na_pattern};
constexpr uint32_t na_complex[4] = {na_pattern, na_pattern, na_pattern, na_pattern};

inline uint32_t word_of(const void *p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline uint64_t bits_of_double(const void *p) {
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return b;
}

constexpr uint64_t DOUBLE_EXP = 0x7ff0000000000000ull;
constexpr uint64_t DOUBLE_MANT = 0x000fffffffffffffull;
constexpr uint64_t DOUBLE_SIGN = 0x8000000000000000ull;
constexpr uint32_t SINGLE_EXP = 0x7f800000u;
constexpr uint32_t SINGLE_MANT = 0x007fffffu;
constexpr uint32_t SINGLE_SIGN = 0x80000000u;

// All exponent bits set means NaN or infinity; a nonzero mantissa tells the NaN apart. The NA
// passes this test too.
inline bool double_is_nan(const void *p) {
    uint64_t b = bits_of_double(p);
    return (b & DOUBLE_EXP) == DOUBLE_EXP && (b & DOUBLE_MANT) != 0;
}

// The strict test: both halves are the NA word.
inline bool double_is_na(const void *p) {
    uint32_t w[2];
    std::memcpy(w, p, sizeof w);
    return w[0] == na_pattern && w[1] == na_pattern;
}

inline int double_code(const void *p) {
    // NA is tested first because it is itself a NaN: in the other order it would be reported as
    // NA_CODE_NAN.
    if (double_is_na(p)) return NA_CODE_NA;
    return double_is_nan(p) ? NA_CODE_NAN : NA_CODE_NONE;
}

// +1 for +Inf, -1 for -Inf, else 0 (NaN and NA included).
inline int double_inf(const void *p) {
    uint64_t b = bits_of_double(p);
    // With the sign cleared, only an infinity equals the bare exponent mask. 0xfff0000000000000
    // matches and gives -1, while dNaN, 0xfff8000000000000, keeps a mantissa bit and gives 0.
    if ((b & ~DOUBLE_SIGN) != DOUBLE_EXP) return 0;
    return (b & DOUBLE_SIGN) ? -1 : 1;
}

inline int single_inf(const void *p) {
    uint32_t w = word_of(p);
    if ((w & ~SINGLE_SIGN) != SINGLE_EXP) return 0;
    return (w & SINGLE_SIGN) ? -1 : 1;
}

}  // namespace

char *const na_string = na_text;

extern "C" {

// Writes one word for logical, integer and single, two for double and four for complex, so p needs
// room for that many. A mode without an NA is an error.
S_EXPORT void set_na(void *p, int mode, evaluator_record *ev) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: std::memcpy(p, &na_long, sizeof na_long); return;
    case S_MODE_REAL: std::memcpy(p, &na_single, sizeof na_single); return;
    case S_MODE_DOUBLE: std::memcpy(p, na_double, sizeof na_double); return;
    case S_MODE_COMPLEX: std::memcpy(p, na_complex, sizeof na_complex); return;
    default: s_error(ev, "Setting NA undefined for mode \"%s\"", token_name(mode, ev));
    }
}

S_EXPORT void set_na3(void *p, int mode, int flags, evaluator_record *ev) {
    // Only this bit of flags counts: any value without it, NA_CODE_NONE included, writes a NaN.
    // Logical and integer have no NaN and get the NA whatever the flags.
    bool na = (flags & NA_CODE_NA) != 0;
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: std::memcpy(p, &na_long, sizeof na_long); return;
    case S_MODE_REAL:
        if (na) std::memcpy(p, &na_single, sizeof na_single);
        else std::memcpy(p, &sNaN, sizeof sNaN);
        return;
    case S_MODE_DOUBLE:
        if (na) std::memcpy(p, na_double, sizeof na_double);
        else std::memcpy(p, &dNaN, sizeof dNaN);
        return;
    case S_MODE_COMPLEX:
        if (na) {
            std::memcpy(p, na_complex, sizeof na_complex);
        } else {
            char *c = static_cast<char *>(p);
            std::memcpy(c, &dNaN, sizeof dNaN);
            std::memcpy(c + sizeof(double), &dNaN, sizeof dNaN);
        }
        return;
    default: s_error(ev, "Setting NA in vector of mode %s", token_name(mode, ev));
    }
}

S_EXPORT int test_na(const void *p, int mode, evaluator_record *ev) {
    (void)ev;
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return word_of(p) == na_pattern ? NA_CODE_NA : NA_CODE_NONE;
    case S_MODE_REAL: {
        uint32_t w = word_of(p);
        if (w == na_pattern) return NA_CODE_NA;
        return ((w & SINGLE_EXP) == SINGLE_EXP && (w & SINGLE_MANT)) ? NA_CODE_NAN
                                                                       : NA_CODE_NONE;
    }
    // An NA whose quiet bit was set no longer has the NA word in its high half, so it comes back
    // as NA_CODE_NAN.
    case S_MODE_DOUBLE: return double_code(p);
    case S_MODE_COMPLEX: {
        const char *c = static_cast<const char *>(p);
        const char *im = c + sizeof(double);
        // An NA in either part makes the whole element NA. Otherwise the codes of the two parts
        // are combined, so NaN in both gives 2 | 8 = 10.
        if (double_is_na(c) || double_is_na(im)) return NA_CODE_NA;
        return (double_is_nan(c) ? NA_CODE_NAN : 0) | (double_is_nan(im) ? NA_CODE_NAN_IM : 0);
    }
    default: return NA_CODE_NONE;
    }
}

// The result depends on the mode: single and double give +1, -1 or 0, complex gives a flag word.
// For example, -Inf real with +Inf imaginary gives 260 | 16 = 276.
S_EXPORT int test_inf(const void *p, int mode) {
    switch (mode) {
    case S_MODE_REAL: return single_inf(p);
    case S_MODE_DOUBLE: return double_inf(p);
    case S_MODE_COMPLEX: {
        const char *c = static_cast<const char *>(p);
        const char *im = c + sizeof(double);
        // A NaN or NA in one part hides an infinity in the other.
        if (double_is_nan(c) || double_is_nan(im)) return 0;
        int flags = 0;
        int re_inf = double_inf(c), im_inf = double_inf(im);
        if (re_inf) flags |= re_inf < 0 ? INF_REAL_NEG : INF_REAL;
        if (im_inf) flags |= im_inf < 0 ? INF_IMAG_NEG : INF_IMAG;
        return flags;
    }
    default: return 0;
    }
}

// Looks at the sign bit alone, so -0.0 and dNaN count as negative. Integers share the single's
// mask because their sign is also the top bit of the word.
S_EXPORT int test_sign(const void *p, int mode) {
    switch (mode) {
    case S_MODE_INT:
    case S_MODE_REAL: return (word_of(p) & SINGLE_SIGN) ? SIGN_REAL : 0;
    case S_MODE_DOUBLE: return (bits_of_double(p) & DOUBLE_SIGN) ? SIGN_REAL : 0;
    case S_MODE_COMPLEX: {
        const char *c = static_cast<const char *>(p);
        return ((bits_of_double(c) & DOUBLE_SIGN) ? SIGN_REAL : 0) |
               ((bits_of_double(c + sizeof(double)) & DOUBLE_SIGN) ? SIGN_IMAG : 0);
    }
    default: return 0;
    }
}

S_EXPORT void set_inf(void *p, int mode, int flags, evaluator_record *ev) {
    // Callers may pass a plain sign or a flag word. For these modes the flag word is reduced to a
    // sign, since the cases below test only flags < 0: INF_REAL_NEG is 260, which would otherwise
    // give +Inf.
    if ((flags & INF_REAL) &&
        (mode == S_MODE_INT || mode == S_MODE_REAL || mode == S_MODE_DOUBLE))
        flags = (flags & SIGN_REAL) ? -1 : 1;
    switch (mode) {
    case S_MODE_LGL: {
        int32_t one = 1;
        std::memcpy(p, &one, sizeof one);
        return;
    }
    case S_MODE_INT: {
        // Integers have no infinity, so the ends of the range stand in for it; test_inf returns 0
        // for them.
        int32_t v = flags < 0 ? INT32_MIN : INT32_MAX;
        std::memcpy(p, &v, sizeof v);
        return;
    }
    case S_MODE_REAL: std::memcpy(p, flags < 0 ? &sNegInf : &sPosInf, sizeof(float)); return;
    case S_MODE_DOUBLE: std::memcpy(p, flags < 0 ? &dNegInf : &dPosInf, sizeof(double)); return;
    case S_MODE_COMPLEX: {
        // A plain sign must become a flag word before the bit tests. All bits of -1 are set, so it
        // would write both parts, and 1 holds neither infinity bit, so it would write nothing.
        if (flags == 1) flags = INF_REAL;
        else if (flags == -1) flags = INF_REAL_NEG;
        char *c = static_cast<char *>(p);
        // A part whose flag is clear keeps its old bytes, so after a plain sign the imaginary part
        // is still the caller's to set.
        if (flags & INF_REAL)
            std::memcpy(c, (flags & SIGN_REAL) ? &dNegInf : &dPosInf, sizeof(double));
        if (flags & INF_IMAG)
            std::memcpy(c + sizeof(double), (flags & SIGN_IMAG) ? &dNegInf : &dPosInf,
                        sizeof(double));
        return;
    }
    default: s_error(ev, "Setting Inf in vector of mode %s", token_name(mode, ev));
    }
}

// The stored NA value of a mode, or null for a mode without one.
const void *na_value(int mode) {
    // The pointer leads to shared constants, not to a copy: don't free or write through it, and
    // read only as many bytes as the mode's element has.
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return &na_long;
    case S_MODE_REAL: return &na_single;
    case S_MODE_DOUBLE: return na_double;
    case S_MODE_COMPLEX: return na_complex;
    default: return nullptr;
    }
}

}  // extern "C"
