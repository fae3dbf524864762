// Output formats of dates and times: pattern conversion (shared with the
// input reader), the size bound of a %-format and the field writer.
#include "data/dates/time_format.h"

#include "data/dates/format_walk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool has_any(std::string_view s, const char *letters) { return s.find_first_of(letters) != std::string_view::npos; }

// Gives 0 for a null table and skips null entries, so the options that time_opt_parse left null
// add nothing to a width.
int longest(const char *const *table, int n) {
    if (!table) return 0;
    int w = 0;
    for (int i = 0; i < n; ++i)
        if (table[i]) w = std::max(w, static_cast<int>(std::strlen(table[i])));
    return w;
}

// The first separator of a pattern: the first of "-/.:| " that occurs at
// all, at its first occurrence.
size_t find_separator(std::string_view s) {
    // The order of this list decides, not the position in the pattern: in "mm/dd-yy" the "-" is
    // found before the "/". The rest, "yy", then holds no separator and convert_time_pattern
    // refuses the pattern.
    for (const char *sep = "-/.:| "; *sep; ++sep) {
        size_t at = s.find(*sep);
        if (at != std::string_view::npos) return at;
    }
    return std::string_view::npos;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// One field of a pattern to its %-code.  pad: whether "02" is written.
bool convert_field(std::string_view field, bool date, int output, bool pad, std::string *out) {
    // From here on field[0] exists and substr(1, 3) is valid even for a one-letter field, where it
    // gives an empty view.
    if (field.empty()) return false;
    const std::string p = pad ? "%02" : "%";
    // The first letter alone picks the kind of field. The later letters matter just for the
    // printing form of months and years, so "d", "dd" and "day" convert alike.
    switch (lower(field[0])) {
    case 'd':
        if (!date) return false;
        *out += p + "d";
        return true;
    case 'h':
    case 's':
        if (date) return false;
        *out += p + (lower(field[0]) == 'h' ? "H" : "S");
        return true;
    // The letter m is minutes in a time and month in a date. When printing, "mon" gives the short
    // name, "month" the full one and another spelling two digits.
    case 'm':
        if (!date) {
            *out += p + "M";
        } else if (!output) {
            *out += p + "m";
        } else if (field.size() >= 3 && lower(field[1]) == 'o' && lower(field[2]) == 'n') {
            *out += (field.size() >= 5 && lower(field[3]) == 't' && lower(field[4]) == 'h') ? "%B" : "%b";
        } else {
            *out += "%02m";
        }
        return true;
    case 'y':
        if (!date) return false;
        // Reading uses the code y, where parse_time_field puts years below 100 into the century
        // window. Printing gives all digits for "year", "yyyy" or "yr", and otherwise the last
        // two.
        if (!output)
            *out += p + "y";
        else if (field.substr(1, 3) == "ear" || field.substr(1, 3) == "yyy" ||
                 (field.size() > 1 && lower(field[1]) == 'r'))
            *out += "%Y";
        else
            *out += "%02C";
        return true;
    default:
        return false;
    }
}

// The printed size of a code without a width; 0 for an unknown code.
int code_size(char code, int s, int l, int z) {
    switch (code) {
    case 'A': case 'B': return l;
    // am/pm text shares the short width because time_opt_sizes includes the am_pm table in it.
    case 'a': case 'b': case 'p': return s;
    case 'C': case 'd': case 'H': case 'I': case 'M': case 'm': case 'S': return 2;
    // Q needs three places for "III", the longest of the Roman quarters.
    case 'D': case 'N': case 'Q': return 3;
    case 'q': return 1;
    case 'Y': case 'y': return 4;
    // z prints at most the whole zone name, so the full length bounds both halves of a name with a
    // slash.
    case 'Z': case 'z': return z;
    default: return 0;
    }
}

bool text_code(char code) { return std::strchr("AaBbpQZz", code) != nullptr; }

// Without a width the text goes out whole. With one it takes exactly that many characters: longer
// text loses its end, shorter text is padded on the left.
void put_text(std::string *out, std::string_view text, int width) {
    if (width < 0) {
        *out += text;
    } else if (static_cast<int>(text.size()) >= width) {
        *out += text.substr(0, width);
    } else {
        out->append(width - text.size(), ' ');
        *out += text;
    }
}

// With a width the result is exactly that wide. For width 4, -5 becomes "-005" with zero set and "
// -5" without.
void put_number(std::string *out, int64_t v, int width, bool zero) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (width < 0) {
        if (v < 0) *out += '-';
        *out += digits;
        return;
    }
    const int need = static_cast<int>(digits.size()) + (v < 0);
    if (need > width) {
        // A number that does not fit is replaced by asterisks rather than cut, so 2024 in width 2
        // prints "**" and cannot be taken for another year.
        out->append(width, '*');
    } else if (zero) {
        // The sign goes before the zeros here, but after the blanks in the branch below.
        if (v < 0) *out += '-';
        out->append(width - need, '0');
        *out += digits;
    } else {
        out->append(width - need, ' ');
        if (v < 0) *out += '-';
        *out += digits;
    }
}

}  // namespace

// Either result pointer may be null. The widths feed code_size, so a table added to the options
// and printed without a width has to be counted here too.
void time_opt_sizes(const time_options &opt, int *short_width, int *long_width) {
    if (long_width) *long_width = std::max(longest(opt.month_name, 12), longest(opt.day_name, 7));
    if (short_width)
        *short_width = std::max({longest(opt.month_abb, 12), longest(opt.day_abb, 7), longest(opt.am_pm, 2)});
}

// For output, "mm/dd/yy" becomes "%02m/%02d/%02C" and "month day year" becomes "%B %02d %Y"; for
// input the first becomes "%m/%d/%y". converted is assigned only on success.
int convert_time_pattern(std::string_view format, int output, std::string *converted) {
    if (format.find('%') != std::string_view::npos) {
        converted->assign(format);
        return 1;
    }
    const bool date = has_any(format, "dD") && has_any(format, "mM") && has_any(format, "yY");
    const bool time = has_any(format, "hH") && has_any(format, "mM") && has_any(format, "sS");
    // Equal flags mean that the pattern is neither a date nor a time, or has the letters of both;
    // either way the letter m could not be given one meaning.
    if (date == time || format.size() < 3) return 0;
    std::string out;
    if (format.size() == 3) {
        // Three letters such as "mdy" stand for fields with no separator between them. They get
        // width 2 for input as well, since a run of digits could not be divided otherwise.
        for (int i = 0; i < 3; ++i)
            if (!convert_field(format.substr(i, 1), date, output, true, &out)) return 0;
    } else {
        const size_t first = find_separator(format);
        if (first == std::string_view::npos) return 0;
        // The search restarts after the first separator, so rel counts from there. In "mm/dd/yy"
        // first is 2, rel is 2 and second is 5.
        const size_t rel = find_separator(format.substr(first + 1));
        if (rel == std::string_view::npos) return 0;
        const size_t second = first + 1 + rel;
        // Input fields between separators get no width, so "1/2/99" reads as well as "01/02/99".
        const bool pad = output != 0;
        if (!convert_field(format.substr(0, first), date, output, pad, &out)) return 0;
        out += format[first];
        if (!convert_field(format.substr(first + 1, second - first - 1), date, output, pad, &out)) return 0;
        out += format[second];
        if (!convert_field(format.substr(second + 1), date, output, pad, &out)) return 0;
    }
    *converted = std::move(out);
    return 1;
}

int count_out_size(std::string_view f, int s, int l, int z) {
    // Starts at 1 for the terminating zero. "%02m/%02d/%Y" gives 1 + 2 + 1 + 2 + 1 + 4 = 11.
    int64_t size = 1;
    const bool ok = format_walk::walk_output(
        f, [&](char) { ++size; },
        [&](size_t *i) {
            // A leading 0 is the zero-fill flag, not a digit of the width. The loop then leaves *i
            // on the code letter, as the callback in mdyt_format does.
            if (f[*i] == '0') ++*i;
            int64_t width = -1;
            // The cap at 1 << 20 keeps a long run of digits from overflowing, and the limit on
            // size below stops many wide fields from adding up past an int.
            for (; *i < f.size() && f[*i] >= '0' && f[*i] <= '9'; ++*i)
                width = std::min<int64_t>((width < 0 ? 0 : width) * 10 + (f[*i] - '0'), 1 << 20);
            if (*i >= f.size() || !std::strchr("AaBbCDdHIMmNpQqSYyZz", f[*i])) return false;
            size += width >= 0 ? width : code_size(f[*i], s, l, z);
            return size <= (1 << 24);
        });
    return ok ? static_cast<int>(size) : 0;
}

// s and l are the widths from time_opt_sizes and z is the length of the zone name. The result is
// the size, or 0 with converted left as it was.
int new_out_format(std::string_view format, std::string *converted, int s, int l, int z) {
    std::string c;
    if (!convert_time_pattern(format, 1, &c)) return 0;
    const int size = count_out_size(c, s, l, z);
    if (size) *converted = std::move(c);
    return size;
}

int format_time_field(std::string *out, const time_struct &t, const time_options &opt, char code, int width,
                      bool zero) {
    // The range test also keeps a zero character from text_code, where strchr would match the
    // terminator of its list. A width of 0, or zero fill without a width, cannot be printed.
    if (code < 'A' || code > 'z' || width == 0 || (zero && width < 0)) return 0;
    if (text_code(code)) {
        const char *text = nullptr;
        // Declared outside the switch because text may point into it until put_text has run.
        std::string part;
        switch (code) {
        case 'A':
        case 'a': {
            const char *const *table = code == 'A' ? opt.day_name : opt.day_abb;
            if (!table || t.weekday < 0 || t.weekday > 6) return 0;
            text = table[t.weekday];
            break;
        }
        case 'B':
        case 'b': {
            const char *const *table = code == 'B' ? opt.month_name : opt.month_abb;
            if (!table || t.month < 1 || t.month > 12) return 0;
            text = table[t.month - 1];
            break;
        }
        case 'p':
            if (!opt.am_pm) return 0;
            text = opt.am_pm[t.hour < 12 ? 0 : 1];
            break;
        case 'Q': {
            static const char *const roman[4] = {"I", "II", "III", "IV"};
            if (t.month < 1 || t.month > 12) return 0;
            // Months 1 to 3 give index 0, and month 5 gives (5 - 1) / 3 = 1, "II".
            text = roman[(t.month - 1) / 3];
            break;
        }
        case 'Z':
            text = t.zone;
            break;
        case 'z': {
            if (!t.zone) return 0;
            // A name such as "EST/EDT" holds the standard form before the slash and the daylight
            // form after it; t.daylight chooses. A name without a slash is printed whole.
            const char *slash = std::strchr(t.zone, '/');
            if (!slash)
                part = t.zone;
            else if (t.daylight)
                part = slash + 1;
            else
                part.assign(t.zone, slash - t.zone);
            text = part.c_str();
            break;
        }
        }
        if (!text) return 0;
        put_text(out, text, width);
        return 1;
    }
    int64_t v;
    switch (code) {
    case 'C': v = t.year % 100; break;
    case 'D': v = t.yday; break;
    case 'd': v = t.day; break;
    case 'H': v = t.hour; break;
    // The 12-hour clock has no 0: hours 0 and 12 both print 12, and 13 prints 1.
    case 'I': v = t.hour % 12 == 0 ? 12 : t.hour % 12; break;
    case 'M': v = t.minute; break;
    case 'm': v = t.month; break;
    // Widths 1 and 2 keep the leading digits of the fraction: 678 ms prints 6 or 67. Without this
    // division put_number would print asterisks.
    case 'N': v = width == 1 ? t.ms / 100 : width == 2 ? t.ms / 10 : t.ms; break;
    case 'q':
        if (t.month < 1 || t.month > 12) return 0;
        v = (t.month - 1) / 3 + 1;
        break;
    case 'S': v = t.second; break;
    case 'Y': v = t.year; break;
    case 'y':
        // Two digits are used only inside the 100 years that start at opt.century. With 1950, 2024
        // prints 24 and 2050 prints in full. The 64-bit sum cannot overflow for a large century.
        v = (opt.century <= t.year && t.year < static_cast<int64_t>(opt.century) + 100) ? t.year % 100 : t.year;
        break;
    default: return 0;
    }
    put_number(out, v, width, zero);
    return 1;
}

int mdyt_format(const time_struct &t, std::string_view f, const time_options &opt, std::string *out) {
    // The text is built apart, so a field that fails leaves *out unchanged.
    std::string text;
    const bool ok = format_walk::walk_output(
        f, [&](char c) { text += c; },
        [&](size_t *i) {
            // Flag and width are read by the same steps as in count_out_size; the two must stay
            // alike, or the computed size no longer fits the text.
            const bool zero = f[*i] == '0';
            if (zero) ++*i;
            int width = -1;
            for (; *i < f.size() && f[*i] >= '0' && f[*i] <= '9'; ++*i)
                width = std::min((width < 0 ? 0 : width) * 10 + (f[*i] - '0'), 1 << 20);
            return *i < f.size() && format_time_field(&text, t, opt, f[*i], width, zero);
        });
    if (ok) *out = std::move(text);
    return ok;
}
