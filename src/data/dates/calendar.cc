// The calendar: day numbers both ways over the 1752 change, weekdays, days of
// the year, rule days, Easter, milliseconds of the day and normalisation.
#include "data/dates/calendar.h"

#include <cmath>

namespace {

// Converts between calendar dates, day numbers, weekdays and milliseconds of the day, with day 0
// on 1 January 1960. Dates follow the Julian leap rule through 1752 and the Gregorian one from
// 1753, and September 1752 jumps from the 2nd to the 14th. first_of_year anchors both directions:
// julian_from_mdy adds months and days to it, and julian_to_mdy searches for the year it opens.
// The other date functions build on these two. Functions that fill an output return 1, or 0 for a
// null pointer or input they reject.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division in C++ truncates toward zero; this rounds down, which years before 0 and negative
// milliseconds need: -1 over 4 gives -1, not 0.
constexpr int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian days of (y, m, d) from 1970-01-01 (Hinnant's formula).
constexpr int64_t gregorian_days(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so a leap day falls at its end and the month formula needs
    // no leap case. 1 January 1970 becomes month 10 of 1969.
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Day number of 1 January of a year.  Closed forms on each side of the
// change, so that far years cost no more than near ones; 1752 has 355 days.
int64_t first_of_year(int64_t y) {
    constexpr int64_t k1960 = gregorian_days(1960, 1, 1);
    if (y >= 1753) return gregorian_days(y, 1, 1) - k1960;
    const int64_t jan1753 = gregorian_days(1753, 1, 1) - k1960;
    // 1752 is a leap year of 366 days less the 11 that were dropped.
    const int64_t jan1752 = jan1753 - 355;
    // Julian years y .. 1751, the leap ones being the multiples of 4.
    const int64_t leaps = floor_div(1751, 4) - floor_div(y - 1, 4);
    return jan1752 - 365 * (1752 - y) - leaps;
}

// Offset of a valid day within its month (the 1752 gap closed).
int day_offset(int month, int day, int year) { return (year == 1752 && month == 9 && day >= 14) ? day - 12 : day - 1; }

bool valid_mdy(int month, int day, int year) {
    if (month < 1 || month > 12 || day < 1) return false;
    // Tested apart because the month has 19 days but its numbers run to 30.
    if (year == 1752 && month == 9) return day <= 2 || (day >= 14 && day <= 30);
    return day <= days_in_month(month, year);
}

}  // namespace

// Through 1752 every fourth year is a leap year, so 1700 is one and 1800 is not.
int is_leap_year(int year) { return year % 4 == 0 && (year < 1753 || year % 100 != 0 || year % 400 == 0); }

int days_in_month(int month, int year) {
    if (month < 1 || month > 12) return 0;
    if (month == 9 && year == 1752) return 19;
    return kMonthDays[month - 1] + (month == 2 && is_leap_year(year));
}

int days_in_year(int year) { return year == 1752 ? 355 : 365 + is_leap_year(year); }

int julian_from_mdy(time_struct t, int32_t *julian) {
    if (!julian || !valid_mdy(t.month, t.day, t.year)) return 0;
    int64_t j = first_of_year(t.year) + day_offset(t.month, t.day, t.year);
    for (int m = 1; m < t.month; ++m) j += days_in_month(m, t.year);
    // Far years can leave the 32-bit range; the output is then left unwritten.
    if (j < INT32_MIN || j > INT32_MAX) return 0;
    *julian = static_cast<int32_t>(j);
    return 1;
}

int julian_to_mdy(int32_t julian, time_struct *t) {
    if (!t) return 0;
    // Estimate the year, then settle it against the first days of years.
    int64_t y = 1960 + static_cast<int64_t>(std::floor(julian / 365.2425));
    while (first_of_year(y) > julian) --y;
    while (first_of_year(y + 1) <= julian) ++y;
    // The year is settled by now, so the rest is less than its length and the month walk ends by
    // December.
    int rest = static_cast<int>(julian - first_of_year(y));
    int m = 1;
    while (rest >= days_in_month(m, static_cast<int>(y))) rest -= days_in_month(m++, static_cast<int>(y));
    int d = rest + 1;
    // The third day of that month is the 14th: 3 + 11.
    if (y == 1752 && m == 9 && d >= 3) d += 11;
    t->month = m;
    t->day = d;
    t->year = static_cast<int32_t>(y);
    return 1;
}

int julian_to_weekday(int32_t julian) {
    // Sunday is 0, and day 0 was a Friday, hence the 5. The sum is made in 64 bits so that the
    // largest day numbers don't overflow.
    int w = static_cast<int>((static_cast<int64_t>(julian) + 5) % 7);
    return w < 0 ? w + 7 : w;
}

int mdy_to_yday(time_struct *t) {
    if (!t || !valid_mdy(t->month, t->day, t->year)) return 0;
    // Counts from 1 and leaves out the dropped days: 14 September 1752 is 244 + 3 = 247.
    int yd = day_offset(t->month, t->day, t->year) + 1;
    for (int m = 1; m < t->month; ++m) yd += days_in_month(m, t->year);
    t->yday = yd;
    return 1;
}

int julian_from_index(int month, int weekday, int index, int year, int32_t *julian) {
    if (!julian || month < 1 || month > 12 || weekday < 0 || weekday > 6) return 0;
    if (index != -1 && (index < 1 || index > 5)) return 0;
    time_struct t{};
    int32_t j;
    if (index == -1) {
        t.month = month == 12 ? 1 : month + 1;
        t.year = month == 12 ? year + 1 : year;
        t.day = 1;
        if (!julian_from_mdy(t, &j)) return 0;
        // Back from the first of the next month to the last day of this one, then 0 to 6 days to
        // the weekday. For the last Monday of January 1960, day 30 is a Sunday, so 6 days back
        // give day 24, the 25th.
        --j;
        j -= ((julian_to_weekday(j) - weekday) % 7 + 7) % 7;
    } else {
        t.month = month;
        t.year = year;
        // The earliest day the occurrence can fall on. The fourth Thursday of November 2023 starts
        // from the 22nd, a Wednesday, and moves on by one.
        t.day = 7 * (index - 1) + 1;
        // Day 29 of a short month does not exist; the fifth occurrence is missing then.
        if (!julian_from_mdy(t, &j)) return 0;
        j += ((weekday - julian_to_weekday(j)) % 7 + 7) % 7;
        time_struct back{};
        julian_to_mdy(j, &back);
        // A fifth occurrence that ran into the next month doesn't exist.
        if (back.month != month) return 0;
    }
    *julian = j;
    return 1;
}

int julian_easter(int y, int32_t *julian) {
    if (!julian) return 0;
    if (y <= 1752) {
        // The Julian calendar's own Easter: the Gregorian computus counted
        // from a Julian 22 March would be neither church's date.
        if (y < 1) return 0;
        // For 1752, d is 1 and e is 6; their sum with 114 is 121, which gives month 3 and day 29.
        const int a = y % 4, b = y % 7, c = y % 19;
        const int d = (19 * c + 15) % 30, e = (2 * a + 4 * b - d + 34) % 7;
        time_struct t{};
        t.month = (d + e + 114) / 31;
        t.day = (d + e + 114) % 31 + 1;
        t.year = y;
        return julian_from_mdy(t, julian);
    }
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, i = c / 4, k = c % 4;
    const int g = (8 * b + 13) / 25;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int m = (a + 11 * h) / 319;
    const int r = (2 * e + 2 * i - k - h + m + 32) % 7;
    time_struct t{};
    // Easter is found as a distance from 22 March and added to the day number, so April needs no
    // case of its own. For 2024, h is 4, m is 0 and r is 5: 31 March.
    t.month = 3;
    t.day = 22;
    t.year = y;
    int32_t j;
    if (!julian_from_mdy(t, &j)) return 0;
    *julian = j + h - m + r;
    return 1;
}

int ms_from_hms(time_struct t, int32_t *ms) {
    // Second 60 is accepted for a leap second, so a result can reach kMsPerDay + 999.
    if (!ms || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60 ||
        t.ms < 0 || t.ms > 999)
        return 0;
    *ms = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.ms;
    return 1;
}

int ms_to_hms(int32_t ms, time_struct *t) {
    if (!t || ms < 0 || ms >= kMsPerDay + 1000) return 0;
    int s = ms / 1000;
    t->ms = ms % 1000;
    t->second = s % 60;
    t->minute = (s / 60) % 60;
    t->hour = s / 3600;
    // Only the leap second at the end of the day gets here, and it is shown as 23:59:60.
    if (t->hour == 24) t->hour = 23, t->minute = 59, t->second = 60;
    return 1;
}

int ms_from_fraction(double fraction, int32_t *ms) {
    // Written as a negated range so that NaN is refused too.
    if (!ms || !(fraction >= 0.0 && fraction <= 1.0)) return 0;
    *ms = static_cast<int32_t>(std::floor(fraction * kMsPerDay + 0.5));
    return 1;
}

int ms_to_fraction(int32_t ms, double *fraction) {
    if (!fraction || ms < 0 || ms >= kMsPerDay + 1000) return 0;
    const double f = ms / static_cast<double>(kMsPerDay);
    *fraction = f > 1.0 ? 1.0 : f;
    return 1;
}

int jms_to_struct(int32_t julian, int32_t ms, time_struct *t) {
    // The order matters: mdy_to_yday reads the date that julian_to_mdy has just stored. When ms is
    // out of range the date fields have already been written.
    if (!t || !julian_to_mdy(julian, t) || !mdy_to_yday(t) || !ms_to_hms(ms, t)) return 0;
    t->weekday = julian_to_weekday(julian);
    return 1;
}

int adjust_time(int32_t *julian, int32_t *ms) {
    if (!julian || !ms) return 0;
    if (*ms >= 0 && *ms < kMsPerDay) return 1;
    // Rounding down leaves ms within the day: -1 becomes the last millisecond of the day before.
    const int64_t carry = floor_div(*ms, kMsPerDay);
    *julian = static_cast<int32_t>(*julian + carry);
    *ms = static_cast<int32_t>(*ms - carry * kMsPerDay);
    return 1;
}

int adjust_span(int32_t *days, int32_t *ms) {
    if (!days || !ms) return 0;
    // Unlike adjust_time this truncates, so the remainder keeps its sign and is shorter than a
    // day. The step below relies on that to make days and ms agree in sign: 1 day and -1000 ms
    // become 0 days and kMsPerDay - 1000 ms.
    if (*ms >= kMsPerDay || *ms < -(kMsPerDay - 1)) {
        *days += *ms / kMsPerDay;
        *ms %= kMsPerDay;
    }
    if (*days > 0 && *ms < 0) *ms += kMsPerDay, *days -= 1;
    else if (*days < 0 && *ms > 0) *ms -= kMsPerDay, *days += 1;
    return 1;
}

int add_offset(time_struct *t, int32_t seconds) {
    if (!t) return 0;
    int32_t ms0;
    if (!ms_from_hms(*t, &ms0)) return 0;
    int64_t ms = ms0 + static_cast<int64_t>(seconds) * 1000;
    // While the sum stays within the day the date is neither checked nor changed. 23:30:00 plus
    // 3600 seconds carries one day and leaves 00:30:00.
    if (ms < 0 || ms >= kMsPerDay) {
        int32_t j;
        if (!julian_from_mdy(*t, &j)) return 0;
        const int64_t carry = floor_div(ms, kMsPerDay);
        ms -= carry * kMsPerDay;
        const int64_t j2 = j + carry;
        if (j2 < INT32_MIN || j2 > INT32_MAX) return 0;
        julian_to_mdy(static_cast<int32_t>(j2), t);
        t->weekday = julian_to_weekday(static_cast<int32_t>(j2));
        mdy_to_yday(t);
    }
    return ms_to_hms(static_cast<int32_t>(ms), t);
}
