// Message encoders, the number formats and enc_data.
//
// The encoders never hand a value to printf through a conversion of another
// type: each conversion of the caller's format is formatted on its own with
// an argument of exactly the type its length modifier asks for, so "%d",
// "%ld" and "%x" are all safe with the same integer, a format with more
// conversions than values prints the extra ones as written, and "%n" is
// never executed.
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/encode.h"

#include "storage/alloc.h"
#include "storage/copy.h"
#include "storage/object.h"
#include "storage/storage_state.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

struct S_newio_stream;
// The deparser (language front end): with a null stream, a character vector
// of the output lines.
s_object *deparse(s_object *object, S_newio_stream *stream, evaluator_record *ev);

// ---- the number formats -----------------------------------------------------

namespace {

// The digits a single and a double hold in full (24 and 53 bits: ceil(bits
// log10 2) + 1) and surely (floor((bits - 1) log10 2)).
constexpr char full_single[] = "%.9g", short_single[] = "%.6g";
constexpr char full_double[] = "%.17g", short_double[] = "%.15g";
constexpr char full_complex[] = "%.17g%c%.17gi", short_complex[] = "%.15g%c%.15gi";

// Writable on purpose: callers may hold these in character vectors.
struct shared_texts {
    char na[3] = "NA", nan[4] = "NaN", inf[4] = "Inf", minf[5] = "-Inf", true_[5] = "TRUE",
         false_[6] = "FALSE";
} texts;

}  // namespace

const char *Single_format() { return storage_st().full_precision ? full_single : short_single; }
const char *Double_format() { return storage_st().full_precision ? full_double : short_double; }
const char *Complex_format() { return storage_st().full_precision ? full_complex : short_complex; }

const char *const enc_NA_text = texts.na;
const char *const enc_NaN_text = texts.nan;
const char *const enc_Inf_text = texts.inf;
const char *const enc_mInf_text = texts.minf;
const char *const enc_TRUE_text = texts.true_;
const char *const enc_FALSE_text = texts.false_;

// ---- type-safe formatting -----------------------------------------------------

namespace {

struct enc_arg {
    enum kind_t { TEXT, INTEGER, REAL } kind;
    const char *text;
    long integer;
    double real;
};

enc_arg text_arg(const char *s) { return {enc_arg::TEXT, s ? s : "", 0, 0.0}; }
enc_arg int_arg(long v) { return {enc_arg::INTEGER, nullptr, v, 0.0}; }
enc_arg real_arg(double v) { return {enc_arg::REAL, nullptr, 0, v}; }

template <typename T>
void append_formatted(std::string &out, const std::string &spec, T value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), static_cast<size_t>(n));
}

// Clamped conversion for an integer conversion given a real value.
long real_to_long(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2233720368547758e18) return LONG_MAX;
    if (x <= -9.2233720368547758e18) return LONG_MIN;
    return static_cast<long>(x);
}

// Applies format to the values in order.
std::string enc_format(const char *format, const enc_arg *args, int nargs) {
    std::string out;
    if (!format) return out;
    int next = 0;
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.push_back('%');
            p += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        const char *start = p++;
        std::string flags_width;
        while (*p && std::strchr("-+ #0'", *p)) flags_width.push_back(*p++);
        bool star = false;
        while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*')) {
            star |= *p == '*';
            flags_width.push_back(*p++);
        }
        if (*p == '.') {
            flags_width.push_back(*p++);
            while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*')) {
                star |= *p == '*';
                flags_width.push_back(*p++);
            }
        }
        bool long_int = false;
        while (*p && std::strchr("hlLqjzt", *p)) {
            if (*p == 'l' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') long_int = true;
            ++p;
        }
        char conv = *p;
        if (!conv) {  // a lone % at the end prints as written
            out.append(start);
            break;
        }
        ++p;
        bool known = std::strchr("diouxXceEfFgGaAs", conv) != nullptr;
        if (!known || star || next >= nargs) {
            out.append(start, static_cast<size_t>(p - start));
            continue;
        }
        const enc_arg &a = args[next++];
        std::string spec = "%" + flags_width;
        if (conv == 's') {
            if (a.kind == enc_arg::TEXT) {
                append_formatted(out, spec + "s", a.text);
            } else if (a.kind == enc_arg::INTEGER) {
                append_formatted(out, "%ld", a.integer);
            } else {
                append_formatted(out, "%g", a.real);
            }
        } else if (std::strchr("eEfFgGaA", conv)) {
            double v = a.kind == enc_arg::REAL ? a.real
                       : a.kind == enc_arg::INTEGER ? static_cast<double>(a.integer)
                                                    : 0.0;
            if (a.kind == enc_arg::TEXT)
                out.append(a.text);
            else
                append_formatted(out, spec + conv, v);
        } else {
            long v = a.kind == enc_arg::INTEGER ? a.integer
                     : a.kind == enc_arg::REAL ? real_to_long(a.real)
                                               : 0;
            if (a.kind == enc_arg::TEXT) {
                out.append(a.text);
            } else if (conv == 'c') {
                append_formatted(out, spec + "c", static_cast<int>(static_cast<unsigned char>(v)));
            } else if (conv == 'd' || conv == 'i') {
                if (long_int)
                    append_formatted(out, spec + "l" + conv, v);
                else
                    append_formatted(out, spec + conv, static_cast<int>(v));
            } else if (long_int) {
                append_formatted(out, spec + "l" + conv, static_cast<unsigned long>(v));
            } else {
                append_formatted(out, spec + conv, static_cast<unsigned int>(v));
            }
        }
    }
    return out;
}

// The text in current-frame storage of at least `reserve` bytes.
char *frame_text(const std::string &text, size_t reserve, evaluator_record *ev) {
    size_t need = text.size() + 1;
    if (reserve < need) reserve = need;
    char *buf = static_cast<char *>(S_alloc(static_cast<long>(reserve), 1, ev));
    std::memcpy(buf, text.c_str(), need);
    return buf;
}

size_t length_of(const char *s) { return s ? std::strlen(s) : 0; }

// A zero of either sign prints as +0.
double plus_zero(double v) { return v == 0.0 ? 0.0 : v; }

}  // namespace

// ---- the encoders --------------------------------------------------------------

extern "C" {

S_EXPORT char *encs1(const char *format, const char *string, evaluator_record *ev) {
    enc_arg a[1] = {text_arg(string)};
    return frame_text(enc_format(format, a, 1), length_of(format) + length_of(string) + 1, ev);
}

S_EXPORT char *encs2(const char *format, const char *string1, const char *string2,
                     evaluator_record *ev) {
    enc_arg a[2] = {text_arg(string1), text_arg(string2)};
    return frame_text(enc_format(format, a, 2),
                      length_of(format) + length_of(string1) + length_of(string2) + 1, ev);
}

S_EXPORT char *enci1(const char *format, long value, evaluator_record *ev) {
    enc_arg a[1] = {int_arg(value)};
    return frame_text(enc_format(format, a, 1), length_of(format) + 20, ev);
}

S_EXPORT char *enci2(const char *format, long value1, long value2, evaluator_record *ev) {
    enc_arg a[2] = {int_arg(value1), int_arg(value2)};
    return frame_text(enc_format(format, a, 2), length_of(format) + 35, ev);
}

S_EXPORT char *encr1(const char *format, double value, evaluator_record *ev) {
    enc_arg a[1] = {real_arg(plus_zero(value))};
    return frame_text(enc_format(format, a, 1), length_of(format) + 20, ev);
}

S_EXPORT char *encd1(const char *format, double value, evaluator_record *ev) {
    enc_arg a[1] = {real_arg(plus_zero(value))};
    return frame_text(enc_format(format, a, 1), length_of(format) + 20, ev);
}

// ---- formats ------------------------------------------------------------------

S_EXPORT void make_formats(void) { storage_st().full_precision = false; }

S_EXPORT void set_full_precision(int *flag) {
    storage_state &st = storage_st();
    int was_full = st.full_precision;
    st.full_precision = flag && *flag;
    if (flag) *flag = was_full;
}

}  // extern "C"

// ---- enc_data --------------------------------------------------------------------

namespace {

char *shared(const char *const text) { return const_cast<char *>(text); }

char *double_text(double v, evaluator_record *ev) {
    switch (kernel_na_code_double(&v)) {
    case NA_CODE_NA: return na_string;
    case NA_CODE_NAN: return shared(enc_NaN_text);
    default: break;
    }
    if (std::isinf(v)) return shared(v > 0 ? enc_Inf_text : enc_mInf_text);
    enc_arg a[1] = {real_arg(plus_zero(v))};
    return frame_text(enc_format(Double_format(), a, 1), static_cast<size_t>(Double_width) + 9, ev);
}

// Decimal digits of u (at least 1).
int decimal_digits(uint32_t u) {
    static constexpr uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
    int t = (std::bit_width(u | 1u) * 1233) >> 12;  // about log10, never above
    return u == 0 ? 1 : t + (u >= powers[t] ? 1 : 0);
}

// Integers as Integer_format writes them, without the formatter: a vector
// of a million row numbers is written here.  The texts lie one after
// another in one block of their own, the layout a packed copy has, so the
// vector moves between frames without its texts being copied.  A number one
// above the one before it (row numbers) is its text counted up a digit.
void integer_texts(const int32_t *v, long n, char **out, s_object *result, evaluator_record *ev) {
    size_t total = 0;
    bool packed = true;
    for (long i = 0; i < n; i++) {
        if (static_cast<uint32_t>(v[i]) == na_pattern) {
            packed = false;
            continue;
        }
        uint32_t u = v[i] < 0 ? 0u - static_cast<uint32_t>(v[i]) : static_cast<uint32_t>(v[i]);
        total += static_cast<size_t>(decimal_digits(u)) + (v[i] < 0 ? 2 : 1);  // sign, terminator
    }
    if (total == 0) {
        for (long i = 0; i < n; i++) out[i] = na_string;
        return;
    }
    char *at = static_cast<char *>(S_alloc_values_u(S_MODE_RAW, static_cast<long>(total), ev));
    const char *last = nullptr;  // the text of v[i - 1], when it has one
    size_t last_length = 0;
    for (long i = 0; i < n; i++) {
        if (static_cast<uint32_t>(v[i]) == na_pattern) {
            out[i] = na_string;
            last = nullptr;
            continue;
        }
        size_t length;
        if (last && v[i] > 0 && v[i - 1] == v[i] - 1) {
            std::memcpy(at, last, last_length);
            long k = static_cast<long>(last_length) - 1;
            while (k >= 0 && at[k] == '9') at[k--] = '0';
            length = last_length;
            if (k >= 0) {
                at[k]++;
            } else {
                // 9...9 becomes 10...0, one digit longer.
                at[0] = '1';
                at[length++] = '0';
            }
        } else {
            length = static_cast<size_t>(std::to_chars(at, at + 11, v[i]).ptr - at);
        }
        at[length] = '\0';
        out[i] = at;
        last = at;
        last_length = length;
        at += length + 1;
    }
    if (packed && S_is_env_removable_char())
        if (S_arena *a = storage_arena_of(result->value.Ptr)) a->why = WHY_STRINGS;
}

char *single_text(float v, evaluator_record *ev) {
    switch (kernel_na_code_single(&v)) {
    case NA_CODE_NA: return na_string;
    case NA_CODE_NAN: return shared(enc_NaN_text);
    default: break;
    }
    if (std::isinf(v)) return shared(v > 0 ? enc_Inf_text : enc_mInf_text);
    enc_arg a[1] = {real_arg(plus_zero(static_cast<double>(v)))};
    return frame_text(enc_format(Single_format(), a, 1), static_cast<size_t>(Single_width) + 9, ev);
}

char *complex_text(const s_complex *z, evaluator_record *ev) {
    if (test_na(z, S_MODE_COMPLEX, ev)) return na_string;
    if (test_inf(z, S_MODE_COMPLEX)) return shared(enc_Inf_text);
    double re = plus_zero(z->re), im = plus_zero(z->im);
    enc_arg a[3] = {real_arg(re), int_arg(im < 0 ? '-' : '+'), real_arg(std::fabs(im))};
    return frame_text(enc_format(Complex_format(), a, 3), static_cast<size_t>(Complex_width) + 17,
                      ev);
}

}  // namespace

s_object *enc_data(s_object *object, evaluator_record *ev) {
    long mode = object->mode;
    long n = object->length;
    if (mode == S_MODE_CHAR) return object;
    if (mode == S_MODE_NAME) {
        s_object *result = alcvec(S_MODE_CHAR, n, ev);
        if (n > 0) result->value.String[0] = object->value.Char;
        return result;
    }
    if (mode != S_MODE_LGL && mode != S_MODE_INT && mode != S_MODE_REAL &&
        mode != S_MODE_DOUBLE && mode != S_MODE_COMPLEX)
        return upcalls().deparse(object, ev);

    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    char **out = result->value.String;
    if (mode == S_MODE_INT) {
        integer_texts(object->value.Long, n, out, result, ev);
        return result;
    }
    for (long i = 0; i < n; i++) {
        switch (mode) {
        case S_MODE_LGL: {
            int32_t v = object->value.Long[i];
            out[i] = static_cast<uint32_t>(v) == na_pattern ? na_string
                     : v                                    ? shared(enc_TRUE_text)
                                                            : shared(enc_FALSE_text);
            break;
        }
        case S_MODE_REAL: out[i] = single_text(object->value.Float[i], ev); break;
        case S_MODE_DOUBLE: {
            double v;
            std::memcpy(&v, object->value.Double + i, sizeof v);
            out[i] = double_text(v, ev);
            break;
        }
        default: out[i] = complex_text(object->value.Complex + i, ev); break;
        }
    }
    return result;
}
