// The input-format reader: a recursive walk over the format, one level per
// optional group, with the parsed fields held in a time_struct.
#include "dates/time_input.h"

#include <cctype>
#include <cstdint>
#include <algorithm>
#include <cstring>

namespace {

// The cast matters: isspace takes an unsigned char value or EOF, and a plain char above 127 may be
// negative.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

const char *skip_space(const char *s) {
    while (*s && is_space(*s)) ++s;
    return s;
}

struct reader {
    const time_options &opt;
    std::string *zone_text;
};

// The format position just past the "]" that closes the group opened at f
// (f points past the "["); null when it is never closed.
const char *group_end(const char *f) {
    // Nested groups are counted, so for "a[b]c]d" the result points at "d". A "%" hides the
    // character after it, which keeps the literals "%[" and "%]" out of the count.
    int depth = 1;
    for (; *f; ++f) {
        if (*f == '%' && f[1]) {
            ++f;
            continue;
        }
        if (*f == '[') ++depth;
        if (*f == ']' && --depth == 0) return f + 1;
    }
    return nullptr;
}

bool read_digits(std::string_view field, int32_t *value) {
    int64_t v = 0;
    for (char c : field) {
        if (!is_digit(c)) return false;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing however long the field
        // is: 2147483647 passes and 2147483648 fails.
        if (v > INT32_MAX) return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

// One field; mod is 0 (none), ':' (delimiter in delim), '$' or 'w' (width).
bool parse_field(const reader &r, const char **sp, char code, char mod, char delim, int width, time_struct *t) {
    const char *s = skip_space(*sp);
    // The skipped word may be empty, so this code succeeds even at the end of the input.
    if (code == 'w') {
        while (*s && !is_space(*s)) ++s;
        *sp = s;
        return true;
    }
    const char *end;
    if (mod == ':') {
        // The field stops before the delimiter, which stays in the input for the next part of the
        // format to match.
        end = std::strchr(s, delim);
        if (!end) return false;
    } else if (mod == '$') {
        end = s + std::strlen(s);
    } else if (mod == 'w') {
        if (static_cast<int>(std::strlen(s)) < width) return false;
        end = s + width;
    } else if (code == 'c') {
        end = *s ? s + 1 : s;
    } else if (code == 'p' || code == 'Z') {
        for (end = s; *end && !is_space(*end);) ++end;
    } else if (code == 'm' && !is_digit(*s)) {
        for (end = s; is_alpha(*end);) ++end;
    } else {
        for (end = s; is_digit(*end);) ++end;
    }
    if (end == s) return false;
    const std::string_view field(s, end - s);
    *sp = end;
    int32_t v = 0;
    switch (code) {
    case 'c': return true;
    case 'p': {
        const int k = r.opt.am_pm ? match_name_prefix(r.opt.am_pm, 2, field) : 0;
        // The correction works on the hour read so far, so the hour must come before this field in
        // the format. 12 with the first name becomes 0, 12 with the second stays 12, and 3 with
        // the second becomes 15.
        if (k == 1 && t->hour == 12) t->hour = 0;
        if (k == 2 && t->hour < 12) t->hour += 12;
        return k != 0;
    }
    case 'Z':
        r.zone_text->assign(field);
        // The zone points into the caller's string, so it is valid just as long as that string
        // lives unchanged.
        t->zone = r.zone_text->c_str();
        return true;
    case 'm':
        if (!is_digit(field[0])) {
            const int k = r.opt.month_name ? match_name_prefix(r.opt.month_name, 12, field) : 0;
            t->month = k;
            return k != 0;
        }
        break;
    case 'H': case 'M': case 'S': case 'N': case 'n': case 'Y': case 'y': case 'd': break;
    default: return false;
    }
    if (!read_digits(field, &v)) return false;
    switch (code) {
    case 'H': t->hour = v; break;
    case 'M': t->minute = v; break;
    case 'S': t->second = v; break;
    // The digits are a decimal fraction of a second: "5" gives 500 ms, "25" gives 250 and "125"
    // gives 125. Code 'n' takes a plain count, so there "5" is 5 ms.
    case 'N': t->ms = field.size() == 1 ? v * 100 : field.size() == 2 ? v * 10 : v; break;
    case 'n': t->ms = v; break;
    case 'Y': t->year = v; break;
    case 'y':
        // With century 1930 the hundred years run from 1930 to 2029: 30 gives 1930, and 29, being
        // below 30, gives 2029. A value of 100 or more is taken as a full year.
        if (v < 100) v += 100 * (r.opt.century / 100) + (v < r.opt.century % 100 ? 100 : 0);
        t->year = v;
        break;
    case 'd': t->day = v; break;
    case 'm': t->month = v; break;
    }
    return true;
}

// One level of the format up to the terminator.  -1: the format is broken
// (an unclosed group), which fails the whole parse.
int parse_level(const reader &r, const char **sp, const char **fp, char term, time_struct *t) {
    const char *s = *sp;
    const char *f = *fp;
    for (;;) {
        if (*f == term) break;
        if (!*f) return 0;
        if (*f == '[') {
            const char *after = group_end(f + 1);
            if (!after) return -1;
            // The group is tried on a copy of the fields and its own input position. When it
            // doesn't match, both are dropped and the walk goes on behind the "]" as if the group
            // weren't there.
            time_struct copy = *t;
            const char *gs = s;
            const char *gf = f + 1;
            const int ok = parse_level(r, &gs, &gf, ']', &copy);
            if (ok < 0) return -1;
            if (ok) {
                *t = copy;
                s = gs;
            }
            f = after;
            continue;
        }
        // Blanks in the format match nothing themselves, since blanks in the input are skipped
        // before each literal and field.
        if (is_space(*f)) {
            ++f;
            continue;
        }
        s = skip_space(s);
        if (*f != '%') {
            if (*s != *f) return 0;
            ++s;
            ++f;
            continue;
        }
        ++f;
        if (*f == '%' || *f == '[' || *f == ']') {
            if (*s != *f) return 0;
            ++s;
            ++f;
            continue;
        }
        char mod = 0, delim = 0;
        int width = 0;
        if (*f == ':') {
            if (!f[1]) return 0;
            mod = ':';
            delim = f[1];
            f += 2;
        } else if (*f == '$') {
            mod = '$';
            ++f;
        } else if (is_digit(*f)) {
            mod = 'w';
            // The cap keeps width * 10 within an int for a long run of digits.
            for (; is_digit(*f); ++f) width = std::min(width * 10 + (*f - '0'), 1 << 20);
        }
        if (!*f) return 0;
        if (!parse_field(r, &s, *f, mod, delim, width, t)) return 0;
        ++f;
    }
    if (*f) ++f;
    *sp = s;
    *fp = f;
    return 1;
}

}  // namespace

int new_in_format(std::string_view format, std::string *converted) {
    return convert_time_pattern(format, 0, converted);
}

// Gives the 1-based index of the one entry that starts with the word, ignoring case, or 0. With
// English months "mar" gives 3, while "ma" fits March and May and gives 0.
int match_name_prefix(const char *const *table, int count, std::string_view word) {
    if (!table || word.size() < 2) return 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const char *entry = table[i];
        if (!entry || std::strlen(entry) < word.size()) continue;
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(entry[k])) ==
                   std::tolower(static_cast<unsigned char>(word[k]));
        if (!same) continue;
        if (found) return 0;
        found = i + 1;
    }
    return found;
}

int mdyt_input(const char *s, std::string_view converted, const time_options &opt, time_struct *t,
               std::string *zone_text) {
    if (!s || !t || !zone_text) return 0;
    *t = time_struct{};
    // Fields the format doesn't name keep these defaults, so a time alone falls on 1 January 1960,
    // a Friday. The weekday and day of year aren't recomputed from the parsed date here.
    t->month = 1;
    t->day = 1;
    t->year = 1960;
    t->weekday = 5;
    t->yday = 1;
    const std::string format(converted);  // the walker needs a terminated string
    const reader r{opt, zone_text};
    const char *f = format.c_str();
    // Both 0 and -1 mean failure. Fields read before the mismatch may remain in *t, so callers
    // must go by the result.
    if (parse_level(r, &s, &f, '\0', t) != 1) return 0;
    // Input left over after the format, other than blanks, fails the parse.
    return *skip_space(s) == '\0';
}
