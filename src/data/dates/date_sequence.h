// The older date class: day numbers of the Gregorian calendar for all years
// (no 1752 gap) relative to an origin date, and its sequences by days, months
// or years that keep the day of the month.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/date_sequence.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>

// The astronomical julian day number of a Gregorian date (1960-01-01 is 2436935).
int32_t S_julian(int32_t month, int32_t day, int32_t year);

extern "C" {
// n: in, elements wanted (negative: backward) or 0 to run to the end date;
// out, elements written, or -1 when the end date lies beyond `length`
// elements (nothing is written past out[length - 1]).  by: 1 days, 2 months,
// 3 years.  from and to are relative to origin and end_origin (month, day, year).
S_EXPORT void S_seq_dates(int32_t *n, const int32_t *by, const int32_t *k, const int32_t *from, const int32_t *origin,
                          const int32_t *to, const int32_t *end_origin, int32_t *out, const int32_t *length);
}
