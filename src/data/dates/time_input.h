// Reading dates and times from text by an input format: literals, white
// space, optional groups in brackets, delimiter-bounded, fixed-width and
// rest-of-string fields, and month and am/pm names by unique prefix.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_input.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <string>
#include <string_view>

#include "data/dates/calendar.h"
#include "data/dates/dates.h"
#include "data/dates/format_walk.h"
#include "data/dates/time_format.h"

// The 1-based index of the single entry of the table that the word begins
// (case ignored, at least 2 letters), else 0.
int match_name_prefix(const char *const *table, int count, std::string_view word);

// One field at *sp by its code and modifier, stored into t (a zone read by
// %Z into zone_text, t->zone pointing at it); *sp moves past the field.
// 1 when it reads, else 0.
int parse_time_field(const char **sp, const time_options &opt, char code, const format_walk::modifier &m,
                     time_struct *t, std::string *zone_text);
// One level of the format at *fp, up to the terminator term (a group's
// "]", or the end), reading from *sp: 1 matched (both positions moved on),
// 0 not, -1 a group never closed.
int parse_time_input(const char **sp, const char **fp, const time_options &opt, time_struct *t, char term,
                     std::string *zone_text);
