// The calendar under every date and time routine: day numbers counted from
// 1960-01-01 (Julian calendar to 2 September 1752, Gregorian from the 14th),
// weekdays, days of the year, rule days, Easter, milliseconds of the day, the
// broken-down time record and the normalisation of times and spans.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/calendar.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <cstdint>

#include "data/dates/dates.h"

inline constexpr int32_t kMsPerDay = 86400000;

// All return 1 on success and 0 on failure (outputs untouched on failure)
// unless said otherwise.
int days_in_month(int month, int year);  // 19 for September 1752; 0 for a bad month
int days_in_year(int year);              // 355, 365 or 366
int is_leap_year(int year);
int julian_to_mdy(int32_t julian, time_struct *t);  // month, day, year only
int julian_to_weekday(int32_t julian);              // 0-6
int mdy_to_yday(time_struct *t);
// The index-th (1-5, or -1 for the last) given weekday of a month.
int julian_from_index(int month, int weekday, int index, int year, int32_t *julian);
// Easter Sunday: the Julian computus up to 1752, the Gregorian one after.
int julian_easter(int year, int32_t *julian);
int ms_to_hms(int32_t ms, time_struct *t);  // hour, minute, second, ms only
// A span to |ms| < 86400000 with ms of the sign of days when days is not 0.
int adjust_span(int32_t *days, int32_t *ms);
// Moves the broken-down time by a signed number of seconds.
int add_offset(time_struct *t, int32_t seconds);
