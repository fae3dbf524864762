// Dates and times: the calendar (day numbers counted from 1960-01-01 over
// the 1752 change), the built-in time zones, the timeDate and timeSpan
// objects, their output formats and input, sequences and alignment.  S
// reaches the routines by name; what other folders use of the calendar,
// the formats and the zones is below.  The calendar's and the formats'
// functions return 1 on success and 0 on failure (outputs untouched on
// failure).
#pragma once

#include <S.h>

#include <cstdint>
#include <string>
#include <string_view>

struct engine_record;
struct evaluator_record;
struct zone_record;  // a zone and its daylight-saving periods (zones.h)

// ---- The calendar: the broken-down time and its day numbers and milliseconds ----

// The broken-down time.  The calendar functions never touch the last two
// fields; the zone and format code do.
struct time_struct {
    int32_t month;       // 1-12
    int32_t day;         // 1-31
    int32_t year;        // any, negative allowed
    int32_t hour;        // 0-23
    int32_t minute;      // 0-59
    int32_t second;      // 0-60 (60: a leap second)
    int32_t ms;          // 0-999
    int32_t weekday;     // 0-6, 0 = Sunday
    int32_t yday;        // 1-366 (1-355 in 1752)
    const char *zone;    // zone name, not owned
    int32_t daylight;    // 0 standard time, 1 daylight time
};

int julian_from_mdy(time_struct t, int32_t *julian);
int ms_from_hms(time_struct t, int32_t *ms);
int ms_from_fraction(double fraction, int32_t *ms);
int ms_to_fraction(int32_t ms, double *fraction);
int jms_to_struct(int32_t julian, int32_t ms, time_struct *t);
// A point in time to ms in 0..86399999 (floor carry into the day).
int adjust_time(int32_t *julian, int32_t *ms);

// ---- Output formats and input formats of dates and times ----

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
// Converts the format and returns its size, or 0 when it is invalid.
int new_out_format(std::string_view format, std::string *converted, int s, int l, int z);
// One element's text (replacing out); 0 when a field cannot be printed.
// The text is as long as it needs to be: a year beyond four digits is
// written whole, never cut to the counted size.
int mdyt_format(const time_struct &t, std::string_view converted, const time_options &opt, std::string *out);
// A %-format as it stands, or an old-style pattern in its input form.  The
// codes are not checked here: an unknown code fails each string at parse time.
int new_in_format(std::string_view format, std::string *converted);
// Reads one string.  On success t holds the fields read over the start of
// 1 January 1960 00:00 (weekday and day of year not recomputed); a zone read
// by %Z is kept in zone_text and t->zone points at it.  1 when the whole
// string matches (trailing white space allowed), else 0.
int mdyt_input(const char *s, std::string_view converted, const time_options &opt, time_struct *t,
               std::string *zone_text);

// ---- The timeDate and timeSpan objects as compiled code sees them ----

// The options list parsed into *opt (each table only when it has its
// exact length and class); 0 when the list is not a list.
int time_opt_parse(s_object *list, time_options *opt, evaluator_record *ev);
// The pieces of a timeDate or timeSpan; every output is optional (null to
// skip).  A zone asked of a timeSpan fails.  With `format`, the options list
// and `opt` are required: the format slot is converted into *format (" "
// when the slot is empty) and the result is the size any element needs;
// otherwise 1.  0 on any failure.
int time_get_pieces(s_object *x, s_object *options, int32_t **days, int32_t **ms, long *length,
                    std::string *format, const char **zone, time_options *opt, evaluator_record *ev);
// New objects of length n from the class prototypes (format and zone as
// there), their day and ms data returned.
s_object *time_create_new(long n, int32_t **days, int32_t **ms, evaluator_record *ev);

// ---- Time zones: by name in the zone list of the S level, and GMT to a zone ----

// The zone record for a name; null when the list is not a list or the zone
// cannot be found or read.  A user zone's record lives in the current
// frame's storage.
const zone_record *find_zone(const char *name, s_object *list, evaluator_record *ev);
// GMT broken-down time to the zone's local time in place, daylight flag set.
int GMT_to_zone(time_struct *t, const zone_record *zone);

// ---- The calendar step of regular series, for compiled time-series code ----

extern "C" {
// The period k steps after (year, period) at frequency periods a year; -1
// and -1 before the first period of year 0.
S_EXPORT void addate_(const int32_t *year, const int32_t *period, const int32_t *frequency, const int32_t *k,
                      int32_t *year_out, int32_t *period_out);
}

// ---- State: what the date and time routines keep from one call to the next ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_dates_state(engine_record &engine);
