// The .Call routines between character vectors and the day and millisecond
// vectors of time objects: formatting through an output format in a zone,
// and reading through an input format; and the calendar fields of time values.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_strings.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

extern "C" {
// days, ms: integer vectors of one length; format, zone: character (first
// string used; zone a name of the zone list `zones`); options: the time
// options list.
S_EXPORT s_object *time_to_string(s_object *days, s_object *ms, s_object *format, s_object *zone,
                                  s_object *options, s_object *zones);
// A list of the days and ms integer vectors of the strings read.
S_EXPORT s_object *time_from_string(s_object *strings, s_object *format, s_object *zone, s_object *options,
                                    s_object *zones);
// Spans: days and ms as above, through a span format.
S_EXPORT s_object *tspan_to_string(s_object *days, s_object *ms, s_object *format);
S_EXPORT s_object *tspan_from_string(s_object *strings, s_object *format);
// The local calendar fields in the zone: a list of month, day, year, hour,
// minute, second, ms, weekday (0 = Sunday) and day of the year.
S_EXPORT s_object *time_fields(s_object *days, s_object *ms, s_object *zone, s_object *zones);
// TRUE when the first string names a zone the engine knows.
S_EXPORT s_object *time_zone_known(s_object *zone, s_object *zones);
}
