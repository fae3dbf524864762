// Span formats both ways.  Every part printed has the sign of the span; a
// number that does not fit its width fails the element (no asterisk fill).
#include "data/dates/time_span.h"

#include <cstdlib>
#include <cstring>

#include "data/dates/calendar.h"
#include "data/dates/format_walk.h"

namespace {

// Converts time spans to text through "%" formats and reads them back. For output,
// tspan_output_length checks a format and bounds its size, while tspan_format splits the span with
// split and prints each field through put_span_number; both parse widths with read_width, so they
// agree on the syntax. For input, tspan_input walks the format with span_field, which adds each
// number to a span_sum, and normalise brings the sum back into range after each addition.
int code_size(char code) {
    switch (code) {
    case 'y': case 'W': case 'd': return 11;  // the lowest 32-bit day count has 11 characters
    // From here on the sizes are the widest value with its sign, given a millisecond part within
    // one day: -364 for D, -6 for E, -23 or -59 for H, M and S, -999 for N and -86399 for s.
    case 'D': return 4;
    case 'E': return 2;
    case 'H': case 'M': case 'S': return 3;
    case 'N': return 4;
    case 's': return 6;
    default: return 0;
    }
}

// After a "%": the zero flag and the width (a run of digits and "-" read
// as a decimal number).
void read_width(std::string_view f, size_t *i, bool *zero, long *width, bool *has_width) {
    *zero = *i < f.size() && f[*i] == '0';
    // One zero is taken as the flag, so "%05d" gives the flag and width 5, while "%0d" gives the
    // flag and no width, which tspan_format refuses.
    if (*zero) ++*i;
    const size_t start = *i;
    while (*i < f.size() && ((f[*i] >= '0' && f[*i] <= '9') || f[*i] == '-')) ++*i;
    *has_width = *i > start;
    *width = *has_width ? std::strtol(std::string(f.substr(start, *i - start)).c_str(), nullptr, 10) : 0;
    // The cap keeps one huge width from swelling the size sum before its limit is tested.
    if (*width > (1 << 20)) *width = 1 << 20;
}

// Days and the day part's pieces, each with the sign of the span.
struct span_parts {
    int64_t days, hour, minute, second, ms;
};

span_parts split(int32_t days, int32_t ms) {
    // The value is widened before it is negated, since the lowest 32-bit number has no positive
    // counterpart in 32 bits. For -5400000 ms the pieces are hour -1, minute -30 and second 0.
    const int64_t m = ms <= 0 ? -static_cast<int64_t>(ms) : ms;
    const int64_t sign = ms <= 0 ? -1 : 1;
    return span_parts{days, sign * (m / 3600000), sign * (m / 60000 % 60), sign * (m / 1000 % 60), sign * (m % 1000)};
}

}  // namespace

int tspan_output_length(std::string_view f) {
    int64_t size = 0;
    const bool ok = format_walk::walk_output(
        f, [&](char) { ++size; },
        [&](size_t *i) {
            bool zero = false, has_width = false;
            long width = 0;
            read_width(f, i, &zero, &width, &has_width);
            // A format ending after "%" or its width fails the walk, as does a code of size 0.
            if (*i >= f.size() || !code_size(f[*i])) return false;
            // A given width is an exact count, because tspan_format fails a number that needs more
            // room rather than widening the field.
            size += width >= 1 ? width : code_size(f[*i]);
            return size <= (1 << 24);
        });
    return ok ? static_cast<int>(size) : 0;
}

// One field's number, right-aligned in its width; false when it does not fit.
static bool put_span_number(std::string *text, int64_t v, long width, bool zero) {
    const std::string digits = std::to_string(v < 0 ? -v : v);
    if (width < 1) {
        *text += (v < 0 ? "-" : "") + digits;
        return true;
    }
    // The sign takes up one place of the width.
    const long need = static_cast<long>(digits.size()) + (v < 0);
    if (need > width) return false;
    // Zeros go between the sign and the digits, spaces before the sign: -5 in width 4 is "-005" or
    // "  -5".
    if (zero) {
        if (v < 0) *text += '-';
        text->append(width - need, '0');
    } else {
        text->append(width - need, ' ');
        if (v < 0) *text += '-';
    }
    *text += digits;
    return true;
}

// The text is built apart and moved into out at the end, so a failed span leaves out as it was.
int tspan_format(std::string_view f, int32_t days, int32_t ms, std::string *out) {
    const span_parts p = split(days, ms);
    std::string text;
    const bool ok = format_walk::walk_output(
        f, [&](char c) { text += c; },
        [&](size_t *i) {
            bool zero = false, has_width = false;
            long width = 0;
            read_width(f, i, &zero, &width, &has_width);
            if (*i >= f.size() || (has_width && width == 0) || (zero && width < 1)) return false;
            int64_t v;
            switch (f[*i]) {
            // Division and remainder both go toward zero, so y with D, and W with E, add up to the
            // whole day count with one sign. For -800 days they give -2 years and -70 days, or
            // -114 weeks and -2 days.
            case 'y': v = (p.days - p.days % 365) / 365; break;
            case 'D': v = p.days % 365; break;
            case 'W': v = (p.days - p.days % 7) / 7; break;
            case 'E': v = p.days % 7; break;
            case 'd': v = p.days; break;
            case 'H': v = p.hour; break;
            case 'M': v = p.minute; break;
            case 'S': v = p.second; break;
            case 'N': v = p.ms; break;
            case 's': v = p.second + 60 * p.minute + 3600 * p.hour; break;
            default: return false;
            }
            return put_span_number(&text, v, width, zero);
        });
    if (ok) *out = std::move(text);
    return ok;
}

namespace {

// The sums are 64 bits wide so that one more field or group can be added before the range is
// tested.
struct span_sum {
    int64_t days, ms;
};

// Moves whole days out of the milliseconds, then hands 32-bit copies to adjust_span. The range
// test must come before the narrowing casts. On false the sum may be half changed, so callers give
// it up.
bool normalise(span_sum *s) {
    if (s->ms >= kMsPerDay || s->ms <= -kMsPerDay) {
        s->days += s->ms / kMsPerDay;
        s->ms %= kMsPerDay;
    }
    if (s->days > INT32_MAX || s->days < -INT32_MAX) return false;
    int32_t d = static_cast<int32_t>(s->days), m = static_cast<int32_t>(s->ms);
    if (!adjust_span(&d, &m)) return false;
    s->days = d;
    s->ms = m;
    return true;
}

bool span_field(const char **sp, char code, const format_walk::modifier &mod, span_sum *sum) {
    const char *s = format_walk::skip_space(*sp);
    // Code 'w' skips one word, possibly empty, and adds nothing; it is handled before the
    // modifiers, which therefore do not affect it.
    if (code == 'w') {
        while (*s && !format_walk::is_space(*s)) ++s;
        *sp = s;
        return true;
    }
    const char *end;
    if (mod.kind == ':') {
        end = std::strchr(s, mod.delim);
        if (!end) return false;
    } else if (mod.kind == '$') {
        end = s + std::strlen(s);
    } else if (mod.kind == 'w') {
        // The length test keeps end from pointing beyond the terminating zero.
        if (static_cast<int>(std::strlen(s)) < mod.width) return false;
        end = s + mod.width;
    } else if (code == 'c') {
        end = *s ? s + 1 : s;
    } else {
        // The run takes "-" anywhere, so "5-3" is one field, which the digit loop below then
        // refuses.
        for (end = s; format_walk::is_digit(*end) || *end == '-';) ++end;
    }
    if (end == s) return false;
    *sp = end;
    if (code == 'c') return true;
    // A decimal integer, a leading "-" allowed.
    const char *q = s;
    const bool negative = *q == '-';
    if (negative) ++q;
    if (q == end) return false;
    int64_t v = 0;
    for (; q < end; ++q) {
        if (!format_walk::is_digit(*q)) return false;
        v = v * 10 + (*q - '0');
        // Testing after each digit keeps v far below the 64-bit limit however long the field is.
        if (v > INT32_MAX) return false;
    }
    if (negative) v = -v;
    switch (code) {
    // Whole days are split off before scaling, so 50 hours add 2 days and 7200000 ms.
    case 'H': sum->days += v / 24; sum->ms += v % 24 * 3600000; break;
    case 'M': sum->days += v / 1440; sum->ms += v % 1440 * 60000; break;
    case 'S': sum->days += v / 86400; sum->ms += v % 86400 * 1000; break;
    case 'N': sum->ms += v; break;
    case 'd': sum->days += v; break;
    case 'W': sum->days += 7 * v; break;
    case 'y': sum->days += 365 * v; break;
    default: return false;
    }
    return normalise(sum);
}

}  // namespace

int tspan_input(const char *s, std::string_view format, int32_t *days, int32_t *ms) {
    if (!s || !days || !ms) return 0;
    // The walk reads the format up to a zero character, which a string_view need not have, hence
    // the copy.
    const std::string f0(format);
    const char *f = f0.c_str();
    span_sum sum{0, 0};
    // A group sums from zero by itself; close adds it to the enclosing sum, working on t so that a
    // failure leaves the outer sum unchanged.
    auto open = [](const span_sum &) { return span_sum{0, 0}; };
    auto close = [](span_sum *outer, const span_sum &group) {
        span_sum t{outer->days + group.days, outer->ms + group.ms};
        if (!normalise(&t)) return false;
        *outer = t;
        return true;
    };
    if (format_walk::walk(&s, &f, '\0', &sum, span_field, open, close) != 1) return 0;
    // The walk has moved s past what it matched; anything but white space left over fails the
    // string.
    if (*format_walk::skip_space(s)) return 0;
    *days = static_cast<int32_t>(sum.days);
    *ms = static_cast<int32_t>(sum.ms);
    return 1;
}
