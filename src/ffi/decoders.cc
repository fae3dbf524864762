// Number, name and string decoders over the input line.
#include "ffi/decoders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/evaluator.h"
#include "core/core.h"
#include "ffi/index_memory.h"
#include "ffi/input_line.h"
#include "ffi/line_output.h"
#include "ffi/string_utils_f.h"

namespace {

input_line_record &in() { return input_line_buffer(); }

char here() { return input_char(in().input_position); }

int value_of(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// White space, NUL or punctuation: a character that may end a number.
bool ends_number(char c) {
    int cls = char_class(static_cast<unsigned char>(c));
    return cls == 4 || cls == 5;
}

int32_t integer_na() {
    int32_t na;
    set_na(&na, S_MODE_INT, S_evaluator);
    return na;
}

// The digits after an optional sign; the value wraps like 32-bit arithmetic.
struct digits {
    bool took_sign = false;
    int32_t sign = 1;
    int32_t count = 0;
    int32_t value = 0;
};

digits take_digits(bool signok) {
    digits d;
    if (signok && (here() == '+' || here() == '-')) {
        d.sign = here() == '-' ? -1 : 1;
        d.took_sign = true;
        in().input_position++;
    }
    uint32_t v = 0;
    for (int k; (k = value_of(here())) >= 0; in().input_position++) {
        v = v * 10u + static_cast<uint32_t>(k);
        d.count++;
    }
    d.value = static_cast<int32_t>(v);
    return d;
}

}  // namespace

extern "C" {

int32_t digit_(const char *c, size_t) { return value_of(c[0]); }

int32_t nafld_(const int32_t *) {
    char a = here(), b = input_char(in().input_position + 1L);
    if (((a == 'N' && b == 'A') || (a == 'n' && b == 'a')) && ends_number(input_char(in().input_position + 2L))) {
        in().input_position += 2;
        return -1;
    }
    return 0;
}

void deci20_(int32_t *i, const int32_t *signok, int32_t *sign, int32_t *ndigits) {
    begfld_();
    if (in().input_last < 0) return;
    if (nafld_(nullptr)) {
        *i = integer_na();
        *ndigits = 2;
        *sign = 1;
        return;
    }
    digits d = take_digits(*signok & 1);
    *i = d.value;
    *sign = d.sign;
    *ndigits = d.count;
}

void deci00_(int32_t *i, const int32_t *signok) {
    begfld_();
    if (in().input_last < 0) return;
    if (nafld_(nullptr)) {
        *i = integer_na();
        return;
    }
    digits d = take_digits(*signok & 1);
    if (!ends_number(here())) decode_error("Bad character at end of numeric field");
    if (d.count == 0) {
        if (!d.took_sign)
            *i = integer_na();
        else
            decode_error("Invalid numeric field");
        return;
    }
    *i = static_cast<int32_t>(static_cast<uint32_t>(d.value) * static_cast<uint32_t>(d.sign));
}

void decnum_(int32_t *i, float *x, int32_t *kind, const int32_t *signok) {
    *kind = 2;
    int32_t sign = 1, ndigits = 0;
    deci20_(i, signok, &sign, &ndigits);
    if (in().input_last < 0) return;
    double value = *i;
    if (here() == '.') {
        *kind = 3;
        in().input_position++;
        double scale = 1, fraction = 0;
        for (int k; (k = value_of(here())) >= 0; in().input_position++) {
            if (scale <= 1.0e37) {
                scale *= 10;
                fraction += k / scale;
            }
        }
        value += fraction;
    }
    char c = here();
    if (!ends_number(c)) {
        if (c != 'e' && c != 'E' && c != 'd' && c != 'D') {
            *kind = 200;
            *x = static_cast<float>(value);
            return;
        }
        in().input_position++;
        *kind = 3;
        int32_t exponent = 0;
        const int32_t yes = -1;
        deci00_(&exponent, &yes);
        if (in().input_last < 0) {
            decode_error("Invalid exponent field");
            return;
        }
        if (in().decode_error_pending & 1) return;
        if (exponent != 0 && value == 0) {
            static const char warning[] = "Warning: Field of form 0e.. set to 0";
            rtl_line(2, warning, sizeof warning - 1);
        }
        if (in().input_position <= in().field_start) {
            decode_error("Invalid exponent field");
            return;
        }
        value *= std::pow(10.0, exponent);
    }
    if (*i == integer_na()) {
        float na;
        set_na(&na, S_MODE_REAL, S_evaluator);
        *x = na;
        return;
    }
    if (*kind == 2 && ndigits == 0) {
        *kind = 200;
        *x = static_cast<float>(value);
        return;
    }
    *x = static_cast<float>(sign < 0 ? -value : value);
    *i = static_cast<int32_t>(static_cast<uint32_t>(*i) * static_cast<uint32_t>(sign));
}

void decr00_(float *x) {
    int32_t i = 0, kind = 2;
    const int32_t yes = -1;
    decnum_(&i, x, &kind, &yes);
    if (in().input_last < 0) return;
    if (kind != 2 && kind != 3) decode_error("Invalid real field");
}

void decnp0_(int32_t *s) {
    *s = 0;
    begfld_();
    if (in().input_last < 0) return;
    if (char_class(static_cast<unsigned char>(here())) != 2) return;
    while (in().input_position <= in().input_last) {
        int cls = char_class(static_cast<unsigned char>(here()));
        if (cls != 1 && cls != 2 && here() != '.') break;
        in().input_position++;
    }
    *s = store_string(in().input_text + in().field_start - 1, in().input_position - in().field_start);
}

void decsp0_(int32_t *s) {
    begfld_();
    if (in().input_last < 0) return;
    int32_t state = 200;
    pslstrtok_(&state, s);
    while (state == 184) {
        gtinbf_();
        if (in().input_last < 0) return;
        pslstrtok_(&state, s);
    }
    if (state == 200) {
        getfld_();
        *s = store_string(in().input_text + in().field_start - 1, in().input_position - in().field_start);
    }
}

void decs00_(const int32_t *flag, char *s, const int32_t *len, size_t s_len) {
    int32_t index = 0;
    decsp0_(&index);
    long n = 0;
    const char *text = "";
    if (in().input_last >= 0 && index != 0) {
        text = char_address(index);
        n = string_length(text, 511) + ((*flag & 1) ? 1 : 0);
    }
    long room = std::min<long>(std::max(*len, 0), static_cast<long>(s_len));
    if (n > room) rtl_abort("Error: Decoded string too long for receiving area");
    std::memcpy(s, text, static_cast<size_t>(n));
    if (!(*flag & 1)) std::memset(s + n, ' ', static_cast<size_t>(room - n));
}

}  // extern "C"
