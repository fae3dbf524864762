// The zone list of the S level: `.time.zone.list`, whose components name
// built-in zones ("timeZoneC") or carry the user's own rule tables
// ("timeZoneS"), the lookup of a zone through it, and the helpers that the
// data import code calls on timeDate objects.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/zone_list.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include "data/dates/dates.h"
#include "data/dates/zones.h"

struct evaluator_record;

// The component of the list for the zone name (an equal name, else the
// single name it abbreviates): for a "timeZoneC" component *table_name is
// its built-in table name and *is_user 0; for a "timeZoneS" component
// *record is built from it (its rules in the current frame's storage) and
// *is_user 1.  0 for an unknown name, a component of another class or a
// malformed rule table.
int find_zone_info(const char *name, s_object *list, const char **table_name, zone_record *record, int *is_user,
                   evaluator_record *ev);
// The `.time.zone.list` that the session's databases see; null when none.
s_object *session_zone_list(evaluator_record *ev);

extern "C" {
// The standard offset in seconds of a timeDate's zone; 0 when the object,
// the list or the zone is missing.
S_EXPORT long get_time_zone_offset(s_object *object);
// The timeDate's zone name copied into buffer (at most size - 1 characters,
// terminated); "" for a null object, nothing for a null buffer or size < 1.
S_EXPORT void get_time_zone_name(char *buffer, long size, s_object *object);
// A fresh copy of a double vector of day numbers with fractions (days from
// 1960-01-01 in GMT) moved to the zone's local clock; the object handed in
// is never changed.  Elements that cannot be moved keep their value.
S_EXPORT s_object *offset_time_data(s_object *data, const char *zone_name);
}
