// The .Call routines between text and time values: one element's failure is
// NA, a bad argument stops the routine with a message naming it.
#include "data/dates/time_strings.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/core.h"
#include "data/dates/calendar.h"
#include "data/dates/time_format.h"
#include "data/dates/time_input.h"
#include "data/dates/time_span.h"
#include "data/dates/time_objects.h"
#include "data/dates/zone_list.h"
#include "data/dates/zones.h"
#include "storage/storage.h"

namespace {

// Converts whole vectors between text and the day and millisecond pairs of times and spans, and
// gives the calendar fields of times. Each routine checks its arguments and prepares format and
// zone once, then handles the elements one by one. Times are held in GMT: output goes from GMT to
// the zone before formatting, and reading goes from the zone to GMT before storing. The reading
// routines share reading_format and new_time_pieces, and first_string fetches the single strings.
bool is_strings(s_object *x) { return x && x->mode == S_MODE_CHAR; }

// Null stands for every unusable case alike: not a character vector, empty, or NA in first place.
// Callers decide whether that is an error.
const char *first_string(s_object *x) {
    return is_strings(x) && x->length >= 1 && x->value.String[0] != na_string ? x->value.String[0] : nullptr;
}

constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

// The first format string of a reading routine; more strings are ignored
// with a warning naming the routine.
const char *reading_format(s_object *format, const char *missing_message, const char *routine,
                           evaluator_record *ev) {
    const char *fmt = first_string(format);
    // A null format argument also ends here, so format can be read for its length below.
    if (!fmt) s_error(ev, "%s", missing_message);
    if (format->length > 1)
        s_warning(ev,
                  "Only the first format string will be used -- ignoring the other %ld elements of second "
                  "argument to c function %s",
                  static_cast<long>(format->length - 1), routine);
    return fmt;
}

// The result of a reading routine: a list of n days and n ms.
s_object *new_time_pieces(long n, int32_t **days, int32_t **ms, evaluator_record *ev) {
    // Element 0 holds the days and element 1 the milliseconds. The two pointers reach into these
    // vectors, and the caller fills them in place.
    s_object *value = alcvec(S_MODE_LIST, 2, ev);
    value->value.tree[0] = alcvec(S_MODE_INT, n, ev);
    value->value.tree[1] = alcvec(S_MODE_INT, n, ev);
    *days = value->value.tree[0]->value.Long;
    *ms = value->value.tree[1]->value.Long;
    return value;
}

}  // namespace

extern "C" S_EXPORT s_object *time_to_string(s_object *days, s_object *ms, s_object *format, s_object *zone,
                                             s_object *options, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    time_options opt;
    const char *fmt = first_string(format);
    const char *zone_name = first_string(zone);
    // Equal lengths are required because one index runs through both vectors. The options are
    // parsed last, after the cheaper tests have passed.
    if (!days || !ms || days->mode != S_MODE_INT || ms->mode != S_MODE_INT || days->length != ms->length ||
        !fmt || !*fmt || !zone_name || !time_opt_parse(options, &opt, ev))
        s_error(ev, "Invalid argument in C function time_to_string");
    int s = 0, l = 0;
    time_opt_sizes(opt, &s, &l);
    std::string conv;
    // The format is converted once, using the option sizes and the length of the zone name, and
    // the result serves all elements.
    if (!new_out_format(fmt, &conv, s, l, static_cast<int>(std::strlen(zone_name))))
        s_error(ev, "Invalid argument in C function time_to_string");
    const zone_record *rec = find_zone(zone_name, zones, ev);
    if (!rec) s_error(ev, "Unknown or unreadable time zone in C function time_to_string");
    const long n = days->length;
    s_object *value = alcvec(S_MODE_CHAR, n, ev);
    std::string text;
    for (long i = 0; i < n; ++i) {
        const int32_t d = days->value.Long[i], m = ms->value.Long[i];
        time_struct t{};
        // The element is set to "NA" first, so each continue below leaves a finished value behind.
        value->value.String[i] = c_s_cpy("NA", ev);  // the text "NA", as users read it
        if (d == kNA || m == kNA || !jms_to_struct(d, m, &t)) continue;
        t.zone = zone_name;
        // The shift to local time must come before the formatting, which prints whatever fields
        // the structure holds at that moment.
        if (!GMT_to_zone(&t, rec) || !mdyt_format(t, conv, opt, &text)) continue;
        value->value.String[i] = c_s_cpy(text.c_str(), ev);
    }
    S_copy_strings(value, value, ev);
    return value;
}

extern "C" S_EXPORT s_object *time_from_string(s_object *strings, s_object *format, s_object *zone,
                                               s_object *options, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    const char *fmt = reading_format(
        format, "Problem extracting data from format argument in c function time_from_string", "time_from_string", ev);
    if (!is_strings(strings))
        s_error(ev, "Problem extracting data from input argument in c function time_from_string");
    time_options opt;
    if (!time_opt_parse(options, &opt, ev)) s_error(ev, "Bad third argument to c function time_from_string");
    // A usable zone argument overrides the zone from the options; without one, the zone set by
    // time_opt_parse stays.
    if (const char *z = first_string(zone)) opt.zone = z;
    std::string conv;
    if (!new_in_format(fmt, &conv)) s_error(ev, "Invalid format in c function time_from_string");
    const long n = strings->length;
    int32_t *days, *ms;
    s_object *value = new_time_pieces(n, &days, &ms, ev);
    std::string zone_text;
    // The zone is looked up once, and again only when a string names
    // another one (%Z): a user zone's record is built on every lookup.
    const zone_record *default_zone = find_zone(opt.zone, zones, ev);
    // A copy of the name last looked up, kept so that a run of strings naming the same zone costs
    // one lookup.
    std::string read_name;
    const zone_record *read_zone = nullptr;
    for (long i = 0; i < n; ++i) {
        // Both pieces start as NA and are replaced together at the end, so a failed string never
        // leaves a day without its milliseconds.
        days[i] = ms[i] = kNA;
        const char *str = strings->value.String[i];
        // The text "NA" is read as missing too, which matches what the output routines write for a
        // missing value.
        if (!str || str == na_string || std::strcmp(str, "NA") == 0) continue;
        time_struct t{};
        if (!mdyt_input(str, conv, opt, &t, &zone_text)) continue;
        if (t.zone && (!read_zone || read_name != t.zone)) {
            read_name = t.zone;
            read_zone = find_zone(t.zone, zones, ev);
            // A failed lookup is not remembered: the next string that names a zone is looked up
            // again.
            if (!read_zone) read_name.clear();
        }
        // A string that names an unknown zone becomes NA and does not fall back to the default. An
        // unknown default is no error for the call either; it makes NA of the strings that name no
        // zone themselves.
        const zone_record *rec = t.zone ? read_zone : default_zone;
        int32_t j = 0, m = 0;
        // The local date and time are tested as read, before any zone shift could carry an
        // impossible value into a possible one. Of the two results j is used for the weekday, and
        // both are worked out again after the shift.
        if (!rec || !julian_from_mdy(t, &j) || !ms_from_hms(t, &m)) continue;  // impossible dates and times
        t.weekday = julian_to_weekday(j);
        // The order matters: the weekday and day of the year are filled in from the local date,
        // then the fields move to GMT, and then the day number is taken afresh because the shift
        // can change the date. In a zone five hours behind GMT, 23:00 becomes 04:00 of the next
        // day. The first step to fail leaves the element NA.
        if (!mdy_to_yday(&t) || !GMT_from_zone(&t, rec) || !julian_from_mdy(t, &j) || !ms_from_hms(t, &m) ||
            !adjust_time(&j, &m))
            continue;
        days[i] = j;
        ms[i] = m;
    }
    return value;
}

// A missing or NA name gives FALSE rather than an error, since find_zone returns null for it. A
// listed zone whose definition is malformed gives FALSE as well.
extern "C" S_EXPORT s_object *time_zone_known(s_object *zone, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    s_object *value = alcvec(S_MODE_LGL, 1, ev);
    value->value.Long[0] = find_zone(first_string(zone), zones, ev) != nullptr;
    return value;
}

// The size from tspan_output_length serves here as a test of the format: 0 means that it cannot be
// used, and the call stops before any element is converted.
extern "C" S_EXPORT s_object *tspan_to_string(s_object *days, s_object *ms, s_object *format) {
    evaluator_record *ev = S_evaluator;
    const char *fmt = first_string(format);
    if (!days || !ms || days->mode != S_MODE_INT || ms->mode != S_MODE_INT || days->length != ms->length ||
        !fmt || !*fmt || !tspan_output_length(fmt))
        s_error(ev, "Invalid argument in C function tspan_to_string");
    const long n = days->length;
    s_object *value = alcvec(S_MODE_CHAR, n, ev);
    std::string text;
    for (long i = 0; i < n; ++i) {
        const int32_t d = days->value.Long[i], m = ms->value.Long[i];
        // The NA tests come first, so a missing piece never reaches the formatter as a number. A
        // span too wide for its field also ends as "NA", and the other elements go on.
        const bool ok = d != kNA && m != kNA && tspan_format(fmt, d, m, &text);
        value->value.String[i] = c_s_cpy(ok ? text.c_str() : "NA", ev);
    }
    S_copy_strings(value, value, ev);
    return value;
}

extern "C" S_EXPORT s_object *tspan_from_string(s_object *strings, s_object *format) {
    evaluator_record *ev = S_evaluator;
    const char *fmt = reading_format(format,
                                     "Problem extracting data from second argument to c function tspan_from_string",
                                     "tspan_from_string", ev);
    if (!is_strings(strings))
        s_error(ev, "Problem extracting data from first argument to c function tspan_from_string");
    const long n = strings->length;
    int32_t *days, *ms;
    s_object *value = new_time_pieces(n, &days, &ms, ev);
    // The two results are set to NA together when a string is missing or does not match the format
    // to its end.
    for (long i = 0; i < n; ++i) {
        const char *str = strings->value.String[i];
        int32_t d = 0, m = 0;
        const bool ok = str && str != na_string && std::strcmp(str, "NA") != 0 && tspan_input(str, fmt, &d, &m);
        days[i] = ok ? d : kNA;
        ms[i] = ok ? m : kNA;
    }
    return value;
}

// Returns nine integer vectors, one per field, each as long as the input. An element that is NA or
// cannot be converted is NA in all nine.
extern "C" S_EXPORT s_object *time_fields(s_object *days, s_object *ms, s_object *zone, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    const char *zone_name = first_string(zone);
    if (!days || !ms || days->mode != S_MODE_INT || ms->mode != S_MODE_INT || days->length != ms->length ||
        !zone_name)
        s_error(ev, "Invalid argument in C function time_fields");
    const zone_record *rec = find_zone(zone_name, zones, ev);
    if (!rec) s_error(ev, "Unknown or unreadable time zone in C function time_fields");
    const long n = days->length;
    constexpr int kFields = 9;  // month day year hour minute second ms weekday yday
    s_object *value = alcvec(S_MODE_LIST, kFields, ev);
    // Direct pointers to the columns, so that the loop can fill one row across all of them.
    int32_t *col[kFields];
    for (int k = 0; k < kFields; ++k) {
        value->value.tree[k] = alcvec(S_MODE_INT, n, ev);
        col[k] = value->value.tree[k]->value.Long;
    }
    for (long i = 0; i < n; ++i) {
        const int32_t d = days->value.Long[i], m = ms->value.Long[i];
        time_struct t{};
        const bool ok = d != kNA && m != kNA && jms_to_struct(d, m, &t) && GMT_to_zone(&t, rec);
        // The order here is the order of the list elements that callers see, so it must stay in
        // step with kFields and its comment. The structure starts zeroed, which gives the fields
        // defined values even when the conversion failed.
        const int32_t f[kFields] = {t.month, t.day, t.year, t.hour, t.minute, t.second, t.ms, t.weekday, t.yday};
        for (int k = 0; k < kFields; ++k) col[k][i] = ok ? f[k] : kNA;
    }
    return value;
}
