// Spreadsheet day numbers and timeDate objects, both ways (the day number
// of a time in its zone, the GMT time of a day number), the missing-value
// tests by S type of the column converters, and reading dates from text
// by an input format for the data-transfer layer's text readers.
#include "data/import/day_numbers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "data/dates/dates.h"
#include "data/import/import_state.h"
#include "data/transfer/transfer.h"
#include "storage/storage.h"

namespace {

constexpr uint32_t kNAWord = na_pattern;
constexpr int32_t kNA = static_cast<int32_t>(kNAWord);

// Day 0 of mode 0 is 30 December 1899, julian day -21916 from 1960.  Mode 1
// counts 1 January 1900 as day 1 and has a day 60 (29 February 1900) that
// the calendar does not: from 1 March 1900 the two agree.
constexpr int32_t kShift = 21916;
constexpr int32_t kLastFeb1900 = -21856;  // julian day of 28 February 1900

int mode_arg(s_object *x, const char *routine, evaluator_record *ev) {
    if (!x || (x->mode != S_MODE_INT && x->mode != S_MODE_DOUBLE && x->mode != S_MODE_LGL) || x->length < 1)
        s_error(ev, "Invalid mode argument in c function %s", routine);
    return x->mode == S_MODE_DOUBLE ? x->value.Double[0] != 0 : x->value.Long[0] != 0;
}

}  // namespace

double day_number_of(int32_t julian, double fraction, int mode) {
    return julian + fraction + (mode && julian <= kLastFeb1900 ? kShift - 1 : kShift);
}

extern "C" S_EXPORT s_object *time_to_datenum(s_object *x, s_object *mode_obj, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    int32_t *days, *ms;
    long n;
    const char *zone_name = nullptr;
    if (!time_get_pieces(x, nullptr, &days, &ms, &n, nullptr, &zone_name, nullptr, ev))
        s_error(ev, "Invalid argument in C function time_to_datenum");
    const int mode = mode_arg(mode_obj, "time_to_datenum", ev);
    const zone_record *zone = nullptr;
    if (zone_name && *zone_name && zones && zones != blt_in_NULL) zone = find_zone(zone_name, zones, ev);
    s_object *value = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; ++i) {
        double &out = value->value.Double[i];
        set_na(&out, S_MODE_DOUBLE, ev);
        if (days[i] == kNA || ms[i] == kNA) continue;
        int32_t j = days[i], m = ms[i];
        // The local date and time of the zone; GMT when any step fails.
        time_struct t{};
        int32_t lj = 0, lm = 0;
        if (zone && jms_to_struct(j, m, &t) && GMT_to_zone(&t, zone) && julian_from_mdy(t, &lj) &&
            ms_from_hms(t, &lm)) {
            j = lj;
            m = lm;
        }
        double f = 0;
        if (!ms_to_fraction(m, &f)) continue;
        out = day_number_of(j, f, mode);
    }
    return value;
}

extern "C" S_EXPORT s_object *time_from_datenum(s_object *x, s_object *mode_obj) {
    evaluator_record *ev = S_evaluator;
    if (!x || x->mode != S_MODE_DOUBLE) s_error(ev, "Problem extracting input in c function time_from_datenum");
    const int mode = mode_arg(mode_obj, "time_from_datenum", ev);
    const long n = x->length;
    int32_t *days, *ms;
    s_object *value = time_create_new(n, &days, &ms, ev);
    if (!value) s_error(ev, "Could not create return object in c function time_from_datenum");
    for (long i = 0; i < n; ++i) {
        const double v = x->value.Double[i];
        days[i] = ms[i] = kNA;
        if (std::isnan(v) || !std::isfinite(v)) continue;
        const double whole = std::floor(v);
        if (mode && (v < 1 || whole == 60)) continue;
        if (std::fabs(whole) > 2147483647.0 - kShift) continue;
        int32_t d = static_cast<int32_t>(whole), m = 0;
        if (!ms_from_fraction(v - whole, &m) || !adjust_time(&d, &m)) continue;
        days[i] = d - (mode && whole < 60 ? kShift - 1 : kShift);
        ms[i] = m;
    }
    return value;
}

// The tests look at the bits: NA is the word 0x7ff00001, in both halves of
// a double.
int STQV_is_na_DOUBLE(const void *p) {
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    const bool nan = (bits & 0x7ff0000000000000ull) == 0x7ff0000000000000ull && (bits & 0x000fffffffffffffull);
    if (!nan) return 0;
    return static_cast<uint32_t>(bits) == kNAWord ? 1 : 2;
}

int STQV_is_na_REAL(const void *p) {
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    if (bits == kNAWord) return 1;
    const bool nan = (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu);
    return nan ? 2 : 0;
}

int STQV_is_na_INT(const void *p) {
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits == kNAWord;
}

int STQV_is_na_LGL(const void *p) { return STQV_is_na_INT(p); }

int STQV_is_na_COMPLEX(const void *p) {
    const char *c = static_cast<const char *>(p);
    if (!STQV_is_na_DOUBLE(c) && !STQV_is_na_DOUBLE(c + sizeof(double))) return 0;
    return test_na(p, S_MODE_COMPLEX, S_evaluator);
}

namespace {

constexpr int kTableSizes[5] = {12, 12, 7, 7, 2};

// The time options kept by ImportTimeOptions, for reading and writing.
time_options kept_options() {
    import_time_reading &r = import_st().time_reading;
    const char *const *t5[5];
    for (int k = 0; k < 5; ++k) t5[k] = r.pointers[k].empty() ? nullptr : r.pointers[k].data();
    return {t5[0], t5[1], t5[2], t5[3], t5[4], r.century, "GMT"};
}

// The data-transfer layer's date reader: a text read by the format in force
// gives the GMT day number; no zone is applied.
int read_by_format(const char *format, std::string_view text, double *day, int *has_time) {
    import_time_reading &r = import_st().time_reading;
    if (r.format != format) {
        r.converted.clear();
        if (!new_in_format(format, &r.converted)) return 0;
        r.format = format;
    }
    const time_options opt = kept_options();
    const std::string s(text);
    time_struct t{};
    std::string zone_text;
    int32_t j = 0, m = 0;
    if (!mdyt_input(s.c_str(), r.converted, opt, &t, &zone_text) || !julian_from_mdy(t, &j) || !ms_from_hms(t, &m) ||
        !adjust_time(&j, &m))
        return 0;
    double f = 0;
    if (!ms_to_fraction(m, &f)) return 0;
    *day = day_number_of(j, f, 0);
    *has_time = m != 0;
    return 1;
}

// The data-transfer layer's date writer: the GMT day number (mode 0) as
// the S output format prints it.
int write_by_format(const char *format, double day, std::string *out) {
    if (!std::isfinite(day) || std::fabs(day) > 2147483647.0 - kShift) return 0;
    const double whole = std::floor(day);
    int32_t d = static_cast<int32_t>(whole), m = 0;
    if (!ms_from_fraction(day - whole, &m) || !adjust_time(&d, &m)) return 0;
    const time_options opt = kept_options();
    import_time_reading &r = import_st().time_reading;
    if (r.out_format != format) {
        int s = 0, l = 0;
        time_opt_sizes(opt, &s, &l);
        r.out_format.clear();
        r.out_converted.clear();
        if (!new_out_format(format, &r.out_converted, s, l, 3)) return 0;
        r.out_format = format;
    }
    time_struct t{};
    return jms_to_struct(d - kShift, m, &t) && mdyt_format(t, r.out_converted, opt, out);
}

}  // namespace

// The time options for reading dates by a format, kept as copies (the
// list's strings do not outlive the task), and the reader and writer
// handed to the data-transfer layer.
extern "C" S_EXPORT s_object *ImportTimeOptions(s_object *options) {
    evaluator_record *ev = S_evaluator;
    time_options opt;
    if (!time_opt_parse(options, &opt, ev)) s_error(ev, "ImportTimeOptions: the time options must be a list");
    import_time_reading &r = import_st().time_reading;
    const char *const *tables[5] = {opt.month_name, opt.month_abb, opt.day_name, opt.day_abb, opt.am_pm};
    for (int k = 0; k < 5; ++k) {
        r.tables[k].clear();
        r.pointers[k].clear();
        for (int i = 0; tables[k] && i < kTableSizes[k]; ++i) r.tables[k].emplace_back(tables[k][i]);
        for (const std::string &name : r.tables[k]) r.pointers[k].push_back(name.c_str());
    }
    r.century = opt.century;
    r.out_format.clear();  // its widths follow the name tables
    ST_SetDateParser(read_by_format);
    ST_SetDateWriter(write_by_format);
    return blt_in_NULL;
}
