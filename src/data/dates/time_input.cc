// The input-format reader: a recursive walk over the format, one level per
// optional group, with the parsed fields held in a time_struct.
#include "data/dates/time_input.h"

#include "data/dates/format_walk.h"

#include <cctype>
#include <cstdint>
#include <algorithm>
#include <cstring>

namespace {

using format_walk::is_digit;
using format_walk::is_space;
using format_walk::skip_space;

// The cast is needed because isalpha is undefined for a negative char other than EOF.
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool read_digits(std::string_view field, int32_t *value) {
    int64_t v = 0;
    for (char c : field) {
        if (!is_digit(c)) return false;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v stays small enough for the next multiplication however
        // long the field is.
        if (v > INT32_MAX) return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int parse_time_field(const char **sp, const time_options &opt, char code, const format_walk::modifier &m,
                     time_struct *t, std::string *zone_text) {
    const char mod = m.kind, delim = m.delim;
    const int width = m.width;
    const char *s = skip_space(*sp);
    // Skips one word and stores nothing. It succeeds even at the end of the text and ignores the
    // modifier.
    if (code == 'w') {
        while (*s && !is_space(*s)) ++s;
        *sp = s;
        return true;
    }
    const char *end;
    // The modifier decides the end of the field before the code does. A delimiter is left unread
    // at *sp, for the format to match next.
    if (mod == ':') {
        end = std::strchr(s, delim);
        if (!end) return false;
    } else if (mod == '$') {
        end = s + std::strlen(s);
    } else if (mod == 'w') {
        // The length test comes first so that end cannot pass the terminator.
        if (static_cast<int>(std::strlen(s)) < width) return false;
        end = s + width;
    } else if (code == 'c') {
        end = *s ? s + 1 : s;
    } else if (code == 'p' || code == 'Z') {
        for (end = s; *end && !is_space(*end);) ++end;
    } else if (code == 'm' && !is_digit(*s)) {
        // A month that does not start with a digit is read as a name, so its field is a run of
        // letters.
        for (end = s; is_alpha(*end);) ++end;
    } else {
        for (end = s; is_digit(*end);) ++end;
    }
    // An empty field fails, which also makes field[0] valid below. Once past this test *sp moves,
    // even if the value is then refused.
    if (end == s) return false;
    const std::string_view field(s, end - s);
    *sp = end;
    int32_t v = 0;
    switch (code) {
    case 'c': return true;
    case 'p': {
        // This corrects the hour already in t, so the hour must come earlier in the format. 12 am
        // becomes 0, 3 pm becomes 15 and 12 pm stays 12.
        const int k = opt.am_pm ? match_name_prefix(opt.am_pm, 2, field) : 0;
        if (k == 1 && t->hour == 12) t->hour = 0;
        if (k == 2 && t->hour < 12) t->hour += 12;
        return k != 0;
    }
    case 'Z':
        zone_text->assign(field);
        // t->zone points into zone_text, so the caller must keep that string alive and unchanged
        // while it uses t.
        t->zone = zone_text->c_str();
        return true;
    case 'm':
        if (!is_digit(field[0])) {
            // Only the full names are searched; "Jan" is found as the beginning of "January".
            const int k = opt.month_name ? match_name_prefix(opt.month_name, 12, field) : 0;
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
    // N reads the digits as a decimal fraction of a second: "5" is 500 ms and "05" is 50 ms. The
    // code n takes the number as plain milliseconds.
    case 'N': t->ms = field.size() == 1 ? v * 100 : field.size() == 2 ? v * 10 : v; break;
    case 'n': t->ms = v; break;
    case 'Y': t->year = v; break;
    case 'y':
        // Places a short year in the 100 years from opt.century. With 1950, 49 gives 1900 + 100 +
        // 49 = 2049 and 50 gives 1950. Years from 100 up are kept as read.
        if (v < 100) v += 100 * (opt.century / 100) + (v < opt.century % 100 ? 100 : 0);
        t->year = v;
        break;
    case 'd': t->day = v; break;
    case 'm': t->month = v; break;
    }
    return true;
}

int parse_time_input(const char **sp, const char **fp, const time_options &opt, time_struct *t, char term,
                     std::string *zone_text) {
    auto field = [&opt, zone_text](const char **at, char code, const format_walk::modifier &m, time_struct *st) {
        return parse_time_field(at, opt, code, m, st, zone_text) != 0;
    };
    // A group works on its own copy of the fields, and close puts the whole copy back, including
    // what was read before the group.
    auto open = [](const time_struct &outer) { return outer; };
    auto close = [](time_struct *outer, const time_struct &group) {
        *outer = group;
        return true;
    };
    return format_walk::walk(sp, fp, term, t, field, open, close);
}

int new_in_format(std::string_view format, std::string *converted) {
    return convert_time_pattern(format, 0, converted);
}

int match_name_prefix(const char *const *table, int count, std::string_view word) {
    // One letter is refused even when it would be unique, so "p" does not stand for "pm".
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
        // A second match makes the word ambiguous: with English names "Ma" fits March and May and
        // gives 0. An exact match gets no preference over a longer entry.
        if (found) return 0;
        found = i + 1;
    }
    return found;
}

int mdyt_input(const char *s, std::string_view converted, const time_options &opt, time_struct *t,
               std::string *zone_text) {
    if (!s || !t || !zone_text) return 0;
    *t = time_struct{};
    // Parts that the format does not name keep the date January 1, 1960, a Friday. No field code
    // sets weekday or yday, so these two stay as set here whatever date is read.
    t->month = 1;
    t->day = 1;
    t->year = 1960;
    t->weekday = 5;
    t->yday = 1;
    const std::string format(converted);  // the walker needs a terminated string
    const char *f = format.c_str();
    // Compared with 1 because an unclosed group gives -1, which would count as true.
    if (parse_time_input(&s, &f, opt, t, '\0', zone_text) != 1) return 0;
    // White space may follow the matched text, but anything else makes the whole input fail.
    return *skip_space(s) == '\0';
}
