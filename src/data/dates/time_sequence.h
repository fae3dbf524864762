// Sequences of times made by applying one relative time again and again,
// a given number of times or until an end time is passed, and the session
// setting that chooses how a sequence begins.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_sequence.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// start, end: timeDate (first elements used); length: integer; by_length:
// logical (true: exactly `length` elements, the end not examined);
// relative: character; holidays: timeDate; zones: the zone list.
S_EXPORT s_object *time_rel_seq(s_object *start, s_object *end, s_object *length, s_object *by_length,
                                s_object *relative, s_object *holidays, s_object *zones);
// Writes the previous setting into *value; a value of 0 or more becomes
// the new setting.
S_EXPORT void s_set_avoid_bad_start_day(int32_t *value);
}
