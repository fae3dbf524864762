// The .Call routines over whole timeDate and timeSpan objects: calendar
// fields in the object's zone, objects from calendar fields, day numbers
// with fractions, zone conversion, rounding to local midnight, arithmetic,
// range and sums.  Objects in, one new object out; an element that is NA
// or fails is NA; bad arguments stop with a message naming the routine.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_calls.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>

#include "data/dates/zones.h"

// The local midnight at or before (floor) or at or after (ceil) a GMT
// time, in GMT; 0 when a calendar or zone step fails.
int date_floor(int32_t julian, int32_t ms, const zone_record *zone, int32_t *out_julian, int32_t *out_ms);
int date_ceil(int32_t julian, int32_t ms, const zone_record *zone, int32_t *out_julian, int32_t *out_ms);

extern "C" {
S_EXPORT s_object *time_to_month_day_year(s_object *time, s_object *zones);
S_EXPORT s_object *time_to_year_day(s_object *time, s_object *zones);
S_EXPORT s_object *time_to_hour_min_sec(s_object *time, s_object *zones);
S_EXPORT s_object *time_to_weekday(s_object *time, s_object *zones);
S_EXPORT s_object *time_from_month_day_year(s_object *month, s_object *day, s_object *year);
S_EXPORT s_object *time_from_month_day_index(s_object *month, s_object *weekday, s_object *index, s_object *years);
S_EXPORT s_object *time_easter(s_object *years);
S_EXPORT s_object *time_from_hour_min_sec(s_object *hour, s_object *minute, s_object *second, s_object *ms);
S_EXPORT s_object *time_to_numeric(s_object *time);
S_EXPORT s_object *time_from_numeric(s_object *data, s_object *class_name);
S_EXPORT s_object *time_to_zone(s_object *time, s_object *zone, s_object *zones);
S_EXPORT s_object *time_floor(s_object *time, s_object *zones);
S_EXPORT s_object *time_ceiling(s_object *time, s_object *zones);
S_EXPORT s_object *time_time_add(s_object *x, s_object *y, s_object *sign, s_object *class_name);
S_EXPORT s_object *time_num_op(s_object *x, s_object *numbers, s_object *op);
S_EXPORT s_object *time_range(s_object *x, s_object *na_rm);
S_EXPORT s_object *time_sum(s_object *x, s_object *na_rm, s_object *cumulative);
}
