// The calendar under every date and time routine: day numbers counted from
// 1960-01-01 (Julian calendar to 2 September 1752, Gregorian from the 14th),
// weekdays, days of the year, rule days, Easter, milliseconds of the day, the
// broken-down time record and the normalisation of times and spans.
#pragma once

#include <cstdint>

// The broken-down time.  The calendar functions never touch the last two
// fields; the zone and format code do.
struct time_struct {
    int32_t month;       // 1-12
    int32_t day;         // 1-31
    int32_t year;        // any, negative allowed
    int32_t hour;        // 0-23
    int32_t minute;      // 0-59
    int32_t second;      // 0-60 (60: a leap second)
    int32_t ms;          // 0-999
    int32_t weekday;     // 0-6, 0 = Sunday
    int32_t yday;        // 1-366 (1-355 in 1752)
    const char *zone;    // zone name, not owned
    int32_t daylight;    // 0 standard time, 1 daylight time
};

inline constexpr int32_t kMsPerDay = 86400000;

// All return 1 on success and 0 on failure (outputs untouched on failure)
// unless said otherwise.
int days_in_month(int month, int year);  // 19 for September 1752; 0 for a bad month
int days_in_year(int year);              // 355, 365 or 366
int is_leap_year(int year);
int julian_from_mdy(time_struct t, int32_t *julian);
int julian_to_mdy(int32_t julian, time_struct *t);  // month, day, year only
int julian_to_weekday(int32_t julian);              // 0-6
int mdy_to_yday(time_struct *t);
// The index-th (1-5, or -1 for the last) given weekday of a month.
int julian_from_index(int month, int weekday, int index, int year, int32_t *julian);
// Easter Sunday: the Julian computus up to 1752, the Gregorian one after.
int julian_easter(int year, int32_t *julian);
int ms_from_hms(time_struct t, int32_t *ms);
int ms_to_hms(int32_t ms, time_struct *t);  // hour, minute, second, ms only
int ms_from_fraction(double fraction, int32_t *ms);
int ms_to_fraction(int32_t ms, double *fraction);
int jms_to_struct(int32_t julian, int32_t ms, time_struct *t);
// A point in time to ms in 0..86399999 (floor carry into the day).
int adjust_time(int32_t *julian, int32_t *ms);
// A span to |ms| < 86400000 with ms of the sign of days when days is not 0.
int adjust_span(int32_t *days, int32_t *ms);
// Moves the broken-down time by a signed number of seconds.
int add_offset(time_struct *t, int32_t seconds);
