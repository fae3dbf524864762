// Time spans as text: the span output format, whose codes split a span into
// years, weeks, days, hours, minutes, seconds and milliseconds, and the span
// reader, whose fields add up into a span.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_span.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <cstdint>
#include <string>
#include <string_view>

// The size bound of a span format (without the terminating zero); 0 for an
// unknown code or a lone "%".
int tspan_output_length(std::string_view format);

// One span's text (replacing out); 0 when a field fails (a width of 0, a
// number wider than its width).
int tspan_format(std::string_view format, int32_t days, int32_t ms, std::string *out);

// Reads a span; 1 when the whole string matches (trailing white space
// allowed), the sum normalised with the sign of the days.
int tspan_input(const char *s, std::string_view format, int32_t *days, int32_t *ms);
