// Relative times: texts such as "+1mth", "-2biz" or "+a1wkd +3hr" that move
// a local broken-down time by calendar units (milliseconds to years,
// weekdays, business days past holidays, given days of the week, ten-day
// periods), optionally aligned to the unit's boundaries.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/relative_time.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>

#include "data/dates/calendar.h"

// Unit codes, in the order of their names.
enum rtime_unit : int {
    RT_NONE = 0, RT_MS, RT_SEC, RT_MIN, RT_HR, RT_DAY, RT_WKD, RT_BIZ, RT_SUN, RT_MON, RT_TUE, RT_WED,
    RT_THU, RT_FRI, RT_SAT, RT_WK, RT_TDY, RT_MTH, RT_QTR, RT_YR
};

// The code of a unit name (exact, case-sensitive), or 0.
int rtime_unit_code(const char *name, int length);
// 1 when the day is a day of the unit (wkd, biz, sun to sat), 0 when not;
// -1 for another unit or holidays (ascending local day numbers) whose first
// entry is after the last.
int rtime_is_unit_day(int32_t julian, int unit, const int32_t *holidays, long n_holidays);
// One item: sign +1 or -1, align 0 or 1, count >= 0.  1 or 0.
int rtime_step(time_struct *t, int sign, int align, int32_t count, int unit, const int32_t *holidays,
               long n_holidays);
// All the items of a text, left to right, then the day of the year and the
// weekday recomputed.  1, or 0 on any failure (the record then partly moved).
int rtime_add(time_struct *t, const char *text, const int32_t *holidays, long n_holidays);

#include <vector>

#include "data/dates/zones.h"

struct evaluator_record;

// One relative move of a GMT (day, ms) on the zone's clock; 1 or 0.
int rtime_move_gmt(int32_t *days, int32_t *ms, const zone_record *zone, const char *text, const int32_t *holidays,
                   long n_holidays);
// A timeDate of holidays as ascending local day numbers in its own zone:
// 1, 0 when one is NA or cannot be converted, -1 when the object is not a
// timeDate (*bad_zone set when its zone is unknown).
int rtime_holidays(s_object *holidays, s_object *zones, std::vector<int32_t> *out, int *bad_zone,
                   evaluator_record *ev);

extern "C" {
// time: a timeDate; strings: character relative times (recycled with the
// times); holidays: a timeDate; zones: the zone list.  A new timeDate.
S_EXPORT s_object *time_rel_add(s_object *time, s_object *strings, s_object *holidays, s_object *zones);
}
