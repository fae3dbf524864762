// Values of text files: number and date reading and writing shared by the
// delimited, fixed-format and HTML back-ends.
#include "data/transfer/text_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/transfer/transfer_state.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
long days_from_civil(long y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are moved down first; yoe then stays
    // within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // The days before each month counted from March come from (153 * month + 2) / 5: 0 for March,
    // 31 for April, 61 for May.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil: the same 400-year eras of 146097 days and the same March-based year,
// undone in reverse order.
void civil_from_days(long z, long *y, int *m, int *d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 1460, the 29 February closing the fourth
    // year, becomes 1459 and stays in year 3 rather than opening year 4.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

constexpr long kSpreadsheetEpoch = 25569;  // 1970-01-01 as a spreadsheet day

// Reads at most max digits from p and leaves p just after them. With no digit there it returns
// false, p unmoved and *out 0. The callers ask for 9 digits at most, which fits a 32-bit long.
bool digits(std::string_view s, size_t &p, size_t max, long *out) {
    size_t start = p;
    long v = 0;
    while (p < s.size() && p - start < max && s[p] >= '0' && s[p] <= '9') v = v * 10 + (s[p++] - '0');
    *out = v;
    return p > start;
}

// m indexes the table, so it must already be 1 to 12; read_date tests the month first in the same
// condition.
int days_in_month(long y, int m) {
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : n[m - 1];
}

}  // namespace

int strcmpi(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
        // Equal characters that are both zero end the two texts together, giving 0.
        if (x != y || !x) return x - y;
    }
}

char *strupr(char *text) {
    for (char *p = text; p && *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

bool prefix_nocase(const char *a, const char *b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return false;
        // Both texts ended before n characters, so nothing beyond the terminator is read.
        if (!x) return true;
    }
    return true;
}

double spreadsheet_day(long year, int month, int day, int hour, int minute, double second) {
    // Noon on 1970-01-01 gives 25569.5: the date is the whole part and the time the fraction.
    return static_cast<double>(days_from_civil(year, month, day) + kSpreadsheetEpoch) +
           (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// A carriage return is dropped at the end only, as the last field of a CRLF line carries one. The
// result is a view into the caller's text and lives no longer than it.
std::string_view trim_blanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool missing_word(std::string_view s, std::string_view na) { return s.empty() || s == na; }

bool read_number(std::string_view s, int decimal, int thousands, double *out) {
    if (s.empty()) return false;
    std::string buf;
    if (decimal != '.' || thousands) {
        buf.reserve(s.size());
        for (char ch : s) {
            // Separators are dropped wherever they stand, without checking groups of three. With
            // ',' as decimal and '.' as thousands, "1.234,5" becomes "1234.5"; this test must come
            // before the one that refuses a stray point.
            if (thousands && ch == thousands) continue;
            if (ch == decimal) buf += '.';
            else if (ch == '.') return false;
            else buf += ch;
        }
        // s now views buf, which is why buf is declared outside this block.
        s = buf;
    }
    const char *b = s.data(), *e = s.data() + s.size();
    // from_chars does not accept a leading plus sign.
    if (*b == '+') ++b;
    if (b == e) return false;
    // from_chars takes inf and nan but also "infinity" and "nan(...)":
    // only the engine's spellings are numbers.
    const char *letters = (*b == '-') ? b + 1 : b;
    if (letters < e && (std::isalpha(static_cast<unsigned char>(*letters)))) {
        std::string_view word(letters, e - letters);
        if (word == "Inf" || word == "inf") { *out = *b == '-' ? -HUGE_VAL : HUGE_VAL; return true; }
        if (word == "NaN" && b == letters) { *out = std::nan(""); return true; }
        return false;
    }
    auto r = std::from_chars(b, e, *out);
    if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
        // Too large or too small for a double: infinite or zero with its
        // sign, as the engine's own reading of numbers gives.
        *out = std::strtod(std::string(b, e).c_str(), nullptr);
        return true;
    }
    // The whole text must be used up: "12abc" stops at the 'a' and is refused.
    return r.ec == std::errc() && r.ptr == e;
}

bool read_date(std::string_view s, int century_cutoff, double *day, bool *has_time) {
    size_t p = 0;
    long a = 0, b = 0, c = 0;
    long y;
    int m, d;
    if (!digits(s, p, 4, &a)) return false;
    if (p == 4 && p < s.size() && s[p] == '-') {
        ++p;
        if (!digits(s, p, 2, &b) || p >= s.size() || s[p++] != '-' || !digits(s, p, 2, &c)) return false;
        y = a, m = static_cast<int>(b), d = static_cast<int>(c);
    } else if (p <= 2 && p < s.size() && s[p] == '/') {
        ++p;
        // ys is the position where the year starts, or 0 when the day or second slash is absent; a
        // real start is never 0, as digits and slashes precede it.
        const size_t ys = (digits(s, p, 2, &b) && p < s.size() && s[p++] == '/') ? p : 0;
        if (!ys || !digits(s, p, 4, &c)) return false;
        const size_t ylen = p - ys;
        if (ylen != 2 && ylen != 4) return false;
        y = c;
        // With a cut-off of 1930, 29 gives 1929, which is below it, so the year is 2029; 30 stays
        // 1930.
        if (ylen == 2) y += (1900 + y < century_cutoff) ? 2000 : 1900;
        m = static_cast<int>(a), d = static_cast<int>(b);
    } else {
        return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return false;
    long hh = 0, mm = 0, ss = 0;
    double frac = 0;
    *has_time = false;
    if (p < s.size()) {
        if (s[p] != ' ' && s[p] != 'T') return false;
        ++p;
        if (!digits(s, p, 2, &hh) || p >= s.size() || s[p++] != ':' || !digits(s, p, 2, &mm)) return false;
        if (p < s.size() && s[p] == ':') {
            ++p;
            if (!digits(s, p, 2, &ss)) return false;
            if (p < s.size() && s[p] == '.') {
                size_t q = ++p;
                long f = 0;
                if (!digits(s, p, 9, &f)) return false;
                // Scaling by the number of digits read keeps leading zeros: ".05" gives 5 / 100.
                frac = f / std::pow(10.0, static_cast<double>(p - q));
            }
        }
        // Anything left over fails the text, including a tenth fraction digit or a zone letter.
        // *day is set only after this test.
        if (p != s.size() || hh > 23 || mm > 59 || ss > 59) return false;
        *has_time = true;
    }
    *day = spreadsheet_day(y, m, d, static_cast<int>(hh), static_cast<int>(mm), ss + frac);
    return true;
}

void append_number(std::string &out, double x, int decimal, int digits) {
    if (std::isnan(x)) { out += "NaN"; return; }
    if (std::isinf(x)) { out += x > 0 ? "Inf" : "-Inf"; return; }
    char buf[64];
    // The shortest text that reads back the double, unless it needs more
    // significant digits than asked for.
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    // Seventeen significant digits are enough for every double, so only a smaller limit needs the
    // count.
    if (digits < 17) {
        int sig = 0;
        bool lead = true;
        for (const char *q = buf; q < r.ptr && *q != 'e'; ++q) {
            if (*q < '0' || *q > '9') continue;
            // Leading zeros are not significant: 0.00123 counts as 3 digits.
            if (lead && *q == '0') continue;
            lead = false;
            ++sig;
        }
        // With a limit of 3, 3.14159 becomes 3.14 and 123456 becomes 1.23e+05.
        if (sig > digits) r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
    }
    if (decimal && decimal != '.')
        for (char *q = buf; q < r.ptr; ++q)
            if (*q == '.') *q = static_cast<char>(decimal);
    out.append(buf, r.ptr);
}

void append_date(std::string &out, double day, bool with_time) {
    // A day count no calendar reaches (a damaged cell) is given as the number it is.
    if (!(std::fabs(day) <= 1e11)) {
        // NaN lands here too, since the negated comparison is true for it.
        append_number(out, day, '.');
        return;
    }
    // Rounding down keeps the time of day positive before the epoch: -0.25 is day -1 at 18:00.
    const double whole = std::floor(day);
    long ms = std::lround((day - whole) * 86400000.0);
    long z = static_cast<long>(whole) - kSpreadsheetEpoch;
    // A time within half a millisecond of midnight rounds up to a full day; without the carry it
    // would print as 24:00:00.
    if (ms >= 86400000) { ms -= 86400000; ++z; }
    long y;
    int m, d;
    civil_from_days(z, &y, &m, &d);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04ld-%02d-%02d", y, m, d);
    if (with_time) {
        const long sec = ms / 1000, milli = ms % 1000;
        n += std::snprintf(buf + n, sizeof buf - n, " %02ld:%02ld:%02ld", sec / 3600, sec / 60 % 60, sec % 60);
        if (milli) std::snprintf(buf + n, sizeof buf - n, ".%03ld", milli);
    }
    out += buf;
}

void append_env_date(const st_env &env, std::string &out, double day, bool with_time) {
    const std::string &format = env.write_date_format[with_time ? 2 : 0];
    const auto writer = transfer_st().date_writer;
    std::string text;
    if (!format.empty() && writer && writer(format.c_str(), day, &text)) {
        out += text;
        return;
    }
    // Written to a text of its own, so that the cut of the century below hits the year and not
    // what out already holds.
    append_date(text, day, with_time);
    // Two-digit years: the last two of a year of four digits.
    if (!env.txt.write_century && text.size() > 4 && text[4] == '-') text.erase(0, 2);
    out += text;
}

bool read_env_date(const st_env &env, std::string_view s, double *day, bool *has_time) {
    const auto parser = transfer_st().date_parser;
    if (env.read_date_format.empty() || !parser) return read_date(trim_blanks(s), env.txt.century_cutoff, day, has_time);
    int t = 0;
    // A text the format does not read fails here; the built-in forms are not tried after it.
    // Unlike read_date, which reports a time for a written 00:00, the parser reports one only when
    // it is not midnight.
    if (!parser(env.read_date_format.c_str(), trim_blanks(s), day, &t)) return false;
    *has_time = t != 0;
    return true;
}
