// Zone lookup through the S zone list and the zone helpers for the import
// code.  User zones are rebuilt on every lookup: their records and rules are
// allocated in the storage of the current call, which the frame frees.
#include "data/dates/zone_list.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "db/db.h"
#include "storage/storage.h"

namespace {

// Finds zone records by name through an S list and applies them to time objects and numbers.
// find_zone_info picks the list component and, by its class, goes through builtin_name to the
// built-in table or through user_zone to the component's own offset and rules; find_zone wraps it
// for callers that want a pointer. The exported helpers at the end take the zone list from the
// session, and fall back to 0, an empty name or unshifted data when no zone is found.
bool of_class(s_object *x, const char *name) { return x && std::strcmp(class_name_of(x), name) == 0; }

// The table name a "timeZoneC" component names; null when the slot is not a
// string or is longer than any table name (never a match on a prefix).
const char *builtin_name(s_object *component, evaluator_record *ev) {
    s_object *name = xact_comp(component, "name", ev);
    if (!name || name->mode != S_MODE_CHAR || name->length < 1) return nullptr;
    const char *s = name->value.String[0];
    if (!s || s == na_string || std::strlen(s) > kZoneNameMax) return nullptr;
    // The record is matched by address against the table to get the table's own name, a pointer
    // that does not depend on the string in the component.
    const zone_record *rec = find_builtin_zone(s);
    if (!rec) return nullptr;
    for (const builtin_zone *z = builtin_zone_table(); z < builtin_zone_table() + kBuiltinZones; ++z)
        if (&z->record == rec) return z->name;
    return nullptr;
}

// The record of a "timeZoneS" component; 0 when it is malformed.
int user_zone(s_object *component, zone_record *out, evaluator_record *ev) {
    s_object *offset = xact_comp(component, "offset", ev);
    if (!offset || offset->mode != S_MODE_INT || offset->length < 1 ||
        offset->value.Long[0] == static_cast<int32_t>(S_NA_WORD))
        return 0;
    s_object *rules = xact_comp(component, "rules", ev);
    const int32_t off = offset->value.Long[0];
    // A data frame is a structure: its columns are the list in element 1.
    if (rules && rules->mode == S_MODE_STRUCTURE && rules->length >= 1) rules = rules->value.tree[0];
    // Absent, NULL or empty rules describe a zone with a fixed offset, so the record is made from
    // the offset with no rows and no rule storage.
    if (!rules || rules->mode == S_MODE_NULL || (rules->mode == S_MODE_LIST && rules->length == 0))
        return user_zone_from_table(off, nullptr, 0, 0, nullptr, out);
    if (rules->mode != S_MODE_LIST || rules->length != kUserRuleColumns) return 0;
    const int32_t *columns[kUserRuleColumns];
    // The first column sets the row count for all. If it is missing the count is -1, and the loop
    // then refuses the zone at that same column.
    const long nrow = rules->value.tree[0] ? rules->value.tree[0]->length : -1;
    for (int c = 0; c < kUserRuleColumns; ++c) {
        s_object *col = rules->value.tree[c];
        // Columns of unequal length or with a single NA refuse the whole zone; no row is skipped.
        if (!col || col->mode != S_MODE_INT || col->length != nrow) return 0;
        for (long i = 0; i < nrow; ++i)
            if (col->value.Long[i] == static_cast<int32_t>(S_NA_WORD)) return 0;
        columns[c] = col->value.Long;
    }
    // The rules need storage that lasts beyond this function, which a local array would not. At
    // least one element is requested, even for a table without rows.
    auto *store = static_cast<zone_rule *>(S_alloc(nrow > 0 ? nrow : 1, sizeof(zone_rule), ev));
    return user_zone_from_table(off, columns, kUserRuleColumns, static_cast<int>(nrow), store, out);
}

}  // namespace

// The name is looked up in the list, not in the built-in table, so a built-in zone the list lacks
// is unknown, and a list name may lead to a table zone of another name. The three outputs may each
// be null and are written only on success.
int find_zone_info(const char *name, s_object *list, const char **table_name, zone_record *record, int *is_user,
                   evaluator_record *ev) {
    if (!name || name == na_string || !list || list->mode != S_MODE_LIST || !*name) return 0;
    s_object *component = find_comp(list, name, ev);
    if (!component) return 0;
    if (of_class(component, "timeZoneC")) {
        const char *table = builtin_name(component, ev);
        if (!table) return 0;
        if (table_name) *table_name = table;
        if (record) *record = *find_builtin_zone(table);
        if (is_user) *is_user = 0;
        return 1;
    }
    // The record is built in a local, so a malformed user zone leaves the caller's record
    // untouched.
    zone_record rec{};
    if (!of_class(component, "timeZoneS") || !user_zone(component, &rec, ev)) return 0;
    if (record) *record = rec;
    if (table_name) *table_name = nullptr;
    if (is_user) *is_user = 1;
    return 1;
}

// A built-in zone gives a pointer into the table. A user zone gives a fresh copy in the storage of
// the current call, so that pointer must not be kept for a later call.
const zone_record *find_zone(const char *name, s_object *list, evaluator_record *ev) {
    const char *table = nullptr;
    zone_record rec{};
    int is_user = 0;
    if (!find_zone_info(name, list, &table, &rec, &is_user, ev)) return nullptr;
    if (!is_user) return find_builtin_zone(table);
    // The local rec ends with this function, so its contents move to storage that the caller can
    // still read.
    auto *kept = static_cast<zone_record *>(S_alloc(1, sizeof(zone_record), ev));
    *kept = rec;
    return kept;
}

// A missing variable and one that is not a list both give null, which the callers treat as no zone
// found.
s_object *session_zone_list(evaluator_record *ev) {
    s_object *list = get_data(make_name(".time.zone.list", ev), ev);
    return list && list->mode == S_MODE_LIST ? list : nullptr;
}

namespace {

// The first string of a timeDate's time.zone slot, "GMT" when it is empty;
// null for anything else.
const char *object_zone(s_object *object, evaluator_record *ev) {
    if (!object || object->mode == S_MODE_NULL || !of_class(object, "timeDate")) return nullptr;
    s_object *z = xact_comp(object, "time.zone", ev);
    if (!z || z->mode != S_MODE_CHAR) return nullptr;
    if (z->length == 0) return "GMT";
    const char *s = z->value.String[0];
    return s && s != na_string ? s : nullptr;
}

}  // namespace

// Returns the offset field of the record without looking at any date, so the zone's rules play no
// part. An offset of 0 may mean a zone at GMT or a lookup that failed.
extern "C" S_EXPORT long get_time_zone_offset(s_object *object) {
    evaluator_record *ev = S_evaluator;
    const char *name = object_zone(object, ev);
    s_object *list = name ? session_zone_list(ev) : nullptr;
    const zone_record *rec = list ? find_zone(name, list, ev) : nullptr;
    return rec ? rec->offset : 0;
}

extern "C" S_EXPORT void get_time_zone_name(char *buffer, long size, s_object *object) {
    if (!buffer || size < 1) return;
    const char *name = object_zone(object, S_evaluator);
    if (!name) name = "";
    std::strncpy(buffer, name, static_cast<size_t>(size - 1));
    // strncpy writes no terminating zero when the name fills the space: with size 4, "ABCDE" is
    // cut to "ABC" and this line ends it.
    buffer[size - 1] = '\0';
}

// Shifts day numbers with fractions from GMT to the named zone. Data that is not double comes back
// as the same object; otherwise the result is a new vector, unshifted if the zone is unknown. An
// element that cannot be converted keeps its value.
extern "C" S_EXPORT s_object *offset_time_data(s_object *data, const char *zone_name) {
    evaluator_record *ev = S_evaluator;
    if (!data || data->mode != S_MODE_DOUBLE) return data;
    s_object *copy = alcvec(S_MODE_DOUBLE, data->length, ev);
    std::memcpy(copy->value.Double, data->value.Double, sizeof(double) * static_cast<size_t>(data->length));
    s_object *list = session_zone_list(ev);
    const zone_record *rec = list ? find_zone(zone_name, list, ev) : nullptr;
    if (!rec) return copy;
    for (long i = 0; i < copy->length; ++i) {
        double &x = copy->value.Double[i];
        if (test_na(&x, S_MODE_DOUBLE, ev) || !std::isfinite(x)) continue;
        // Rounding down keeps the fraction from 0 up to 1 for negative numbers too: -1.25 is day
        // -2 with 0.75 of a day.
        const double j = std::floor(x);
        // Day numbers outside the 32-bit range are left alone, as the cast below would be
        // undefined for them.
        if (std::fabs(j) > 2147483647.0) continue;
        int32_t ms = 0;
        time_struct t{};
        if (!ms_from_fraction(x - j, &ms) || !jms_to_struct(static_cast<int32_t>(j), ms, &t) || !GMT_to_zone(&t, rec))
            continue;
        int32_t j2 = 0, ms2 = 0;
        double fraction = 0;
        if (!julian_from_mdy(t, &j2) || !ms_from_hms(t, &ms2) || !ms_to_fraction(ms2, &fraction)) continue;
        // In a zone five hours behind GMT, 100.125 is 03:00 of day 100 and becomes 22:00 of day
        // 99, about 99.9167.
        x = j2 + fraction;
    }
    return copy;
}
