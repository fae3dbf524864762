// The timeDate and timeSpan objects as compiled code sees them: their day
// and millisecond vectors, length, zone name and parsed output format, new
// objects of a given length, and the parsed time options list.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_objects.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

#include "data/dates/dates.h"
#include "data/dates/time_format.h"

struct evaluator_record;

// Exact class tests: a class derived from these does not pass.
bool is_time_date(s_object *x);
bool is_time_span(s_object *x);

// The cells of the slots (format of either class, time.zone of a timeDate,
// .Data of either) and of the days and milliseconds elements of .Data;
// null when the object is not of the class or has no such cell.
s_object **time_format_pointer(s_object *x, evaluator_record *ev);
s_object **time_zone_pointer(s_object *x, evaluator_record *ev);
s_object **time_data_pointer(s_object *x, evaluator_record *ev);
s_object **time_julian_pointer(s_object *x, evaluator_record *ev);
s_object **time_ms_pointer(s_object *x, evaluator_record *ev);

// A timeSpan's pieces; with `format` the result is the span output size.
int tspan_get_pieces(s_object *x, int32_t **days, int32_t **ms, long *length, std::string *format,
                     evaluator_record *ev);

s_object *tspan_create_new(long n, int32_t **days, int32_t **ms, evaluator_record *ev);
// A new object of the class of `like` (a timeDate or timeSpan) with its
// format and zone slots.
s_object *time_create_like(s_object *like, long n, int32_t **days, int32_t **ms, evaluator_record *ev);
