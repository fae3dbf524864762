// Time zones: the zone record with its daylight-saving periods, the built-in
// zones compiled into the engine (no system zone database is read), the
// evaluation of the daylight rules and the conversions between GMT and local
// broken-down times.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/zones.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <cstdint>

#include "data/dates/calendar.h"
#include "data/dates/dates.h"

// One period of daylight rules.  Kinds: 0 a fixed day, 1 the last given
// weekday of the month, 2 the given weekday on or after the bound day, 3 the
// given weekday on or before it.  Times are seconds after local midnight in
// local standard time.
struct zone_rule {
    const zone_rule *next;  // next (older) period, or null
    int32_t first_year;     // -1: open toward the past
    int32_t last_year;      // -1: open toward the future
    int32_t daylight;       // 0: no daylight saving in these years
    int32_t dst_offset;     // seconds added during daylight time (may be negative)
    int32_t start_month, start_kind, start_day, start_bound, start_time;
    int32_t end_month, end_kind, end_day, end_bound, end_time;
};

struct zone_record {
    int32_t offset;          // standard offset from GMT in seconds, east positive
    const zone_rule *rules;  // newest period first; null: never daylight time
};

inline constexpr int kBuiltinZones = 50;
inline constexpr int kZoneNameMax = 49;  // longer names match no built-in zone

struct builtin_zone {
    const char *name;  // lower case
    zone_record record;
};

// The 50 built-in zones, searched in order.
const builtin_zone *builtin_zone_table();
// The built-in zone of that name, case ignored, or null.
const zone_record *find_builtin_zone(const char *name);

// The columns of a user zone's rule table, one row per period: first year,
// last year, daylight flag, daylight offset, then start and end each as
// month, kind (1-4 here, 0-3 in a rule), day or weekday, bound, time.
inline constexpr int kUserRuleColumns = 14;

// Builds the record of a user zone from its rule table (ncol columns of nrow
// integers; no columns: a fixed-offset zone).  The periods go into `rules`
// (nrow entries, the caller's storage), the table's last row first, so that
// of two rows covering a year the later decides.  0 for a table of another
// width or a kind outside 1-4.
int user_zone_from_table(int32_t offset, const int32_t *const *columns, int ncol, int nrow, zone_rule *rules,
                         zone_record *out);

// The day number of a rule's start or end in a year; 0 for a bad kind or a
// day the rule cannot reach.
int zone_rule_date(int kind, int month, int day, int bound, int year, int32_t *julian);
// Total offset (seconds) and daylight flag at t; direction 0: t is GMT, 1: t
// is local time.
int zone_offset_at(time_struct t, int direction, const zone_record *zone, int32_t *offset, int32_t *daylight);
// Local broken-down time to GMT in place; the daylight flag is kept.
int GMT_from_zone(time_struct *t, const zone_record *zone);
