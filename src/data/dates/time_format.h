// Output formats of dates and times: the check and conversion of old-style
// patterns (mm/dd/yy, hh:mm:ss) to %-formats, the size bound of a format and
// the writing of one element's text field by field.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_format.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <cstdint>
#include <string>
#include <string_view>

#include "data/dates/calendar.h"
#include "data/dates/dates.h"

// Converts an old-style date or time pattern to a %-format; output selects
// the printing form of the month and year fields.  A %-format is copied as it
// stands.  0 for a pattern that is neither or both kinds, or malformed.
int convert_time_pattern(std::string_view format, int output, std::string *converted);

// The size that any element formatted with the converted format needs,
// counting the terminating zero; 0 for an unknown code or a lone "%".
int count_out_size(std::string_view converted, int s, int l, int z);

// One field appended to out; 0 when it cannot be printed.  width < 0: none.
int format_time_field(std::string *out, const time_struct &t, const time_options &opt, char code, int width,
                      bool zero);
