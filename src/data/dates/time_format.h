// Output formats of dates and times: the check and conversion of old-style
// patterns (mm/dd/yy, hh:mm:ss) to %-formats, the size bound of a format and
// the writing of one element's text field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/dates/calendar.h"

// The parsed time options.  The tables belong to the caller's S object; a
// null table is an absent option.
struct time_options {
    const char *const *month_name;  // 12 or null
    const char *const *month_abb;   // 12 or null
    const char *const *day_name;    // 7, Sunday first, or null
    const char *const *day_abb;     // 7 or null
    const char *const *am_pm;       // 2 or null
    int32_t century;                // 0 when absent
    const char *zone;               // "GMT" when absent
};

// The short width (longest abbreviation or am/pm string) and the long width
// (longest month or day name); absent tables count 0.
void time_opt_sizes(const time_options &opt, int *short_width, int *long_width);

// Converts an old-style date or time pattern to a %-format; output selects
// the printing form of the month and year fields.  A %-format is copied as it
// stands.  0 for a pattern that is neither or both kinds, or malformed.
int convert_time_pattern(std::string_view format, int output, std::string *converted);

// The size that any element formatted with the converted format needs,
// counting the terminating zero; 0 for an unknown code or a lone "%".
int count_out_size(std::string_view converted, int s, int l, int z);

// Converts the format and returns its size, or 0 when it is invalid.
int new_out_format(std::string_view format, std::string *converted, int s, int l, int z);

// One field appended to out; 0 when it cannot be printed.  width < 0: none.
int format_time_field(std::string *out, const time_struct &t, const time_options &opt, char code, int width,
                      bool zero);

// One element's text (replacing out); 0 when a field cannot be printed.
// The text is as long as it needs to be: a year beyond four digits is
// written whole, never cut to the counted size.
int mdyt_format(const time_struct &t, std::string_view converted, const time_options &opt, std::string *out);
