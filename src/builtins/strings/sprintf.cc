// sprintf: C-style formats applied element by element to vectors recycled to
// the longest.  Each conversion is checked against the mode of its argument
// and handed, alone, to the message encoders (enci1, encd1, encs1), so the
// numbers are formatted as the rest of the engine formats them.
#include "builtins/strings/sprintf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "storage/storage.h"

namespace {

// One argument as sprintf reads it: its data in the mode it came in, and the
// same values as text for %s, made on first use.
struct sprintf_arg {
    s_object *data;           // logical, integer, double or character
    s_object *text = nullptr; // coerced to character when a %s asks for it
};

// The text of a value with no number in it (NA, NaN, Inf) in the width and
// justification the conversion asks for; precision and other flags are dropped.
std::string special(const std::string &flags, const std::string &width, const char *text,
                    evaluator_record *ev) {
    std::string spec = "%";
    if (flags.find('-') != std::string::npos) spec += '-';
    return encs1((spec + width + "s").c_str(), text, ev);
}

const char *double_special(double x) {
    switch (kernel_na_code_double(&x)) {
    case NA_CODE_NA: return "NA";
    case NA_CODE_NAN: return "NaN";
    default: return std::isinf(x) ? (x > 0 ? "Inf" : "-Inf") : nullptr;
    }
}

// The integer of element i of a * width or precision.
long star_value(sprintf_arg &a, long i, const std::string &conv, evaluator_record *ev) {
    s_object *d = a.data;
    long k = i % d->length;
    if (d->mode == S_MODE_INT || d->mode == S_MODE_LGL) {
        int32_t v = d->value.Long[k];
        if (static_cast<uint32_t>(v) != na_pattern) return v;
    } else if (d->mode == S_MODE_DOUBLE) {
        double v = d->value.Double[k];
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e6) return static_cast<long>(v);
    }
    s_error(ev, "argument for '*' in the format '%s' must be a whole number", conv.c_str());
}

// An integer conversion of v: as a 32-bit int when it fits, so that %x and %o
// of a negative integer show its 32 bits; wider values as long.
std::string integer_text(const std::string &spec, long v, evaluator_record *ev) {
    if (v >= INT32_MIN && v <= INT32_MAX) return enci1(spec.c_str(), v, ev);
    std::string wide = spec;
    wide.insert(wide.size() - 1, "l");
    return enci1(wide.c_str(), v, ev);
}

// Element i formatted by one conversion: spec is %, flags, width, precision
// and the letter, conv the conversion as the user wrote it (for messages).
std::string convert(sprintf_arg &a, long i, const std::string &flags, const std::string &width,
                    const std::string &spec, char letter, const std::string &conv,
                    evaluator_record *ev) {
    s_object *d = a.data;
    long k = i % d->length;
    if (letter == 's') {
        if (!a.text) a.text = d->mode == S_MODE_CHAR ? d : coevec(d, S_MODE_CHAR, 0, 63, ev);
        const char *s = a.text->value.String[k];
        if (s == na_string) return special(flags, width, "NA", ev);
        return encs1(spec.c_str(), s, ev);
    }
    if (d->mode == S_MODE_CHAR)
        s_error(ev, "invalid format '%s'; use format %%s for character objects", conv.c_str());
    bool integral = std::strchr("dioxX", letter) != nullptr;
    if (d->mode == S_MODE_LGL && !integral)
        s_error(ev, "invalid format '%s'; use format %%d or %%i for logical objects", conv.c_str());
    if (d->mode == S_MODE_INT || d->mode == S_MODE_LGL) {
        int32_t v = d->value.Long[k];
        if (static_cast<uint32_t>(v) == na_pattern) return special(flags, width, "NA", ev);
        if (integral) return integer_text(spec, v, ev);
        return encd1(spec.c_str(), static_cast<double>(v), ev);
    }
    double x = d->value.Double[k];
    if (const char *t = double_special(x)) return special(flags, width, t, ev);
    if (!integral) return encd1(spec.c_str(), x, ev);
    // A double with a whole value is accepted by the integer conversions.
    if (x != std::floor(x) || std::fabs(x) >= 9.2e18)
        s_error(ev, "invalid format '%s'; use format %%f, %%e or %%g for numeric objects",
                conv.c_str());
    return integer_text(spec, static_cast<long>(x), ev);
}

// The format applied to element i of the arguments.
std::string format_one(const char *fmt, std::vector<sprintf_arg> &args, long i,
                       evaluator_record *ev) {
    std::string out;
    size_t next = 0;
    auto take = [&](const std::string &conv) -> sprintf_arg & {
        if (next >= args.size()) s_error(ev, "too few arguments for the format '%s'", conv.c_str());
        return args[next++];
    };
    for (const char *p = fmt; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char *start = p++;
        std::string flags, width, precision;
        while (*p && std::strchr("-+ #0", *p)) flags += *p++;
        // The conversion as written, for messages: up to its letter.
        const char *end = p + std::strspn(p, "0123456789.*");
        std::string conv(start, static_cast<size_t>(end - start) + (*end ? 1 : 0));
        if (*p == '*') {
            long w = star_value(take(conv), i, conv, ev);
            if (w < 0) flags += '-';
            width = std::to_string(w < 0 ? -w : w);
            p++;
        } else {
            while (*p >= '0' && *p <= '9') width += *p++;
        }
        bool has_precision = false;
        if (*p == '.') {
            has_precision = true;
            p++;
            if (*p == '*') {
                long v = star_value(take(conv), i, conv, ev);
                precision = std::to_string(v < 0 ? 0 : v);
                p++;
            } else {
                while (*p >= '0' && *p <= '9') precision += *p++;
            }
        }
        char letter = *p;
        if (!letter || !std::strchr("dioxXfeEgGs", letter))
            s_error(ev, "unrecognised format '%s'", conv.c_str());
        p++;
        std::string spec = "%" + flags + width + (has_precision ? "." + precision : "") + letter;
        out += convert(take(conv), i, flags, width, spec, letter, conv, ev);
    }
    return out;
}

}  // namespace

extern "C" {

S_EXPORT s_object *s_sprintf(s_object *fmt, s_object *arglist) {
    evaluator_record *ev = S_evaluator;
    s_object *formats = coevec(fmt, S_MODE_CHAR, 0, 63, ev);
    long n = formats->length;
    std::vector<sprintf_arg> args;
    for (long j = 0; j < arglist->length; j++) {
        s_object *x = arglist->value.tree[j];
        int mode = x->mode;
        if (mode == S_MODE_NULL) {  // as an empty vector: no texts at all
            n = 0;
            continue;
        }
        if (mode == S_MODE_REAL) mode = S_MODE_DOUBLE;
        if (mode != S_MODE_LGL && mode != S_MODE_INT && mode != S_MODE_DOUBLE && mode != S_MODE_CHAR)
            s_error(ev, "argument %ld is not a vector of numbers or strings", j + 1);
        s_object *d = coevec(x, mode, 0, 63, ev);
        args.push_back({d});
        n = d->length == 0 || n == 0 ? 0 : std::max<long>(n, d->length);
    }
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        const char *f = formats->value.String[i % formats->length];
        if (f == na_string) {
            result->value.String[i] = na_string;
            continue;
        }
        result->value.String[i] = c_s_cpy(format_one(f, args, i, ev).c_str(), ev);
    }
    return result;
}

}  // extern "C"
