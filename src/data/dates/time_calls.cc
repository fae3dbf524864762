// Calendar fields, conversions and arithmetic of time objects at the S
// level.  Results are new objects: the arguments are never changed.
#include "data/dates/time_calls.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "data/dates/calendar.h"
#include "data/dates/time_objects.h"
#include "data/dates/zone_list.h"
#include "storage/storage.h"

namespace {

// Works on times held as two parallel integer vectors, a GMT day number and milliseconds, and
// produces calendar fields, numbers or new time objects from them. Calls that need a local clock
// look up the zone, split each pair into a broken-down time, shift it, and either read its fields
// or shift it back and rebuild the pair. Arithmetic is done in doubles, then range-checked and
// normalised into a pair again. Bad arguments stop the call with an error, while a missing or
// unconvertible element just becomes NA in its own place.
constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

// One missing half makes the whole element missing; the routines below then write NA to both
// halves of the result.
bool is_na_pair(int32_t d, int32_t m) { return d == kNA || m == kNA; }

bool is_class(s_object *x, const char *name) { return x && std::strcmp(class_name_of(x), name) == 0; }

// An object of class "integer" exactly; its data and length.
bool integer_arg(s_object *x, const int32_t **data, long *n) {
    // The storage mode is checked as well as the class, because the data is read through the
    // integer member.
    if (!is_class(x, "integer") || x->mode != S_MODE_INT) return false;
    *data = x->value.Long;
    *n = x->length;
    return true;
}

// Gives 0, 1 or kNA. Callers compare with 1, so a missing flag behaves as false.
bool logical_flag(s_object *x, int *value) {
    if (!x || x->mode != S_MODE_LGL || x->length < 1) return false;
    *value = x->value.Long[0] == kNA ? kNA : x->value.Long[0] != 0;
    return true;
}

// Null stands for a wrong mode, an empty vector and a missing string alike, so callers need a
// single test.
const char *first_string(s_object *x) {
    return x && x->mode == S_MODE_CHAR && x->length >= 1 && x->value.String[0] != na_string ? x->value.String[0]
                                                                                          : nullptr;
}

// The days, ms, length and zone record of a timeDate argument.
struct zoned_time {
    int32_t *days, *ms;
    long n;
    const zone_record *zone;
};

// `invalid_name` names the routine in the invalid-argument message when
// that message has its own spelling of the name.
zoned_time zoned_pieces(s_object *time, s_object *zones, const char *routine, evaluator_record *ev,
                        const char *invalid_name = nullptr) {
    zoned_time z{};
    const char *name = nullptr;
    if (!time_get_pieces(time, nullptr, &z.days, &z.ms, &z.n, nullptr, &name, nullptr, ev))
        s_error(ev, "Invalid argument in C function %s", invalid_name ? invalid_name : routine);
    // The zone is resolved before any element is looked at, so an unknown zone stops the call even
    // for an empty time.
    z.zone = find_zone(name, zones, ev);
    if (!z.zone) s_error(ev, "Unknown or unreadable time zone in C function %s", routine);
    return z;
}

// The local broken-down time of element i; false for NA or a failure.
bool local_time(const zoned_time &z, long i, time_struct *t) {
    *t = time_struct{};
    // The NA test must come first, or the marker would be split as if it were a real day number.
    // On false the record may be partly filled and is not to be read.
    return !is_na_pair(z.days[i], z.ms[i]) && jms_to_struct(z.days[i], z.ms[i], t) && GMT_to_zone(t, z.zone);
}

// A list of k integer vectors of length n.
s_object *int_list(int k, long n, int32_t **cols, evaluator_record *ev) {
    // The caller's cols array needs room for k pointers; they point into the vectors owned by the
    // returned list, so filling them fills the result.
    s_object *value = alcvec(S_MODE_LIST, k, ev);
    for (int c = 0; c < k; ++c) {
        value->value.tree[c] = alcvec(S_MODE_INT, n, ev);
        cols[c] = value->value.tree[c]->value.Long;
    }
    return value;
}

// The fields of each element's local time, k of them, by `pick`.
template <class Pick>
s_object *fields(s_object *time, s_object *zones, const char *routine, int k, Pick pick, evaluator_record *ev,
                 const char *invalid_name = nullptr) {
    // Here k may be at most 4, the size of both cols and f. The picker writes the first k slots of
    // f from the local time.
    const zoned_time z = zoned_pieces(time, zones, routine, ev, invalid_name);
    int32_t *cols[4];
    s_object *value = int_list(k, z.n, cols, ev);
    for (long i = 0; i < z.n; ++i) {
        time_struct t;
        // Starting from NA means an element whose conversion fails gets NA in every column,
        // without the picker being called.
        int32_t f[4] = {kNA, kNA, kNA, kNA};
        if (local_time(z, i, &t)) pick(t, f);
        for (int c = 0; c < k; ++c) cols[c][i] = f[c];
    }
    return value;
}

// A day number and ms of a broken-down time; false when it cannot be made.
bool struct_to_jms(const time_struct &t, int32_t *j, int32_t *m) {
    // The date and the time of day are made separately, then adjust_time normalises the pair. The
    // outputs may already be written when a later step fails, so callers discard them on false.
    return julian_from_mdy(t, j) && ms_from_hms(t, m) && adjust_time(j, m);
}

}  // namespace

extern "C" S_EXPORT s_object *time_to_month_day_year(s_object *time, s_object *zones) {
    return fields(time, zones, "time_to_month_day_year", 3, [](const time_struct &t, int32_t *f) {
        f[0] = t.month, f[1] = t.day, f[2] = t.year;
    }, S_evaluator);
}

extern "C" S_EXPORT s_object *time_to_year_day(s_object *time, s_object *zones) {
    return fields(time, zones, "time_to_year_day", 2,
                  [](const time_struct &t, int32_t *f) { f[0] = t.year, f[1] = t.yday; }, S_evaluator);
}

extern "C" S_EXPORT s_object *time_to_hour_min_sec(s_object *time, s_object *zones) {
    return fields(time, zones, "time_to_hour_min_sec", 4, [](const time_struct &t, int32_t *f) {
        f[0] = t.hour, f[1] = t.minute, f[2] = t.second, f[3] = t.ms;
    }, S_evaluator);
}

extern "C" S_EXPORT s_object *time_to_weekday(s_object *time, s_object *zones) {
    // Built as a list of one column so that it shares the common path, then unwrapped to return
    // the bare integer vector.
    s_object *list = fields(
        time, zones, "time_to_weekday", 1, [](const time_struct &t, int32_t *f) { f[0] = t.weekday; },
        S_evaluator, "time_toweekday");
    return list->value.tree[0];
}

// The three vectors must have equal lengths, as nothing is recycled; empty ones give an empty
// time. No zone is applied, so each date is stored with 0 ms on the GMT scale.
extern "C" S_EXPORT s_object *time_from_month_day_year(s_object *month, s_object *day, s_object *year) {
    evaluator_record *ev = S_evaluator;
    const int32_t *m, *d, *y;
    long nm, nd, ny;
    if (!integer_arg(day, &d, &nd) || !integer_arg(month, &m, &nm) || !integer_arg(year, &y, &ny) || nm != nd ||
        ny != nd)
        s_error(ev, "Problem extracting same-length data in c function time_from_month_day_year");
    int32_t *days, *ms;
    s_object *value = time_create_new(nd, &days, &ms, ev);
    for (long i = 0; i < nd; ++i) {
        time_struct t{};
        t.month = m[i], t.day = d[i], t.year = y[i];
        int32_t j = 0;
        // NA is tested before the conversion, which would otherwise take the marker for a number.
        // A date that julian_from_mdy refuses becomes NA without an error.
        const bool ok = m[i] != kNA && d[i] != kNA && y[i] != kNA && julian_from_mdy(t, &j);
        days[i] = ok ? j : kNA;
        ms[i] = ok ? 0 : kNA;
    }
    return value;
}

// Only the years vary from element to element; month, weekday and index each supply one value for
// the whole result. They must therefore be non-empty, whereas empty years give an empty time.
extern "C" S_EXPORT s_object *time_from_month_day_index(s_object *month, s_object *weekday, s_object *index,
                                                        s_object *years) {
    evaluator_record *ev = S_evaluator;
    const int32_t *w, *m, *k, *y;
    long nw, nm, nk, ny;
    if (!integer_arg(weekday, &w, &nw) || nw < 1 || !integer_arg(month, &m, &nm) || nm < 1 ||
        !integer_arg(index, &k, &nk) || nk < 1 || !integer_arg(years, &y, &ny))
        s_error(ev, "Problem extracting input data in c function time_from_month_day_index");
    if (nw > 1)
        s_warning(ev, "Only the first weekday will be used -- ignoring the other %ld elements of second argument to c "
                      "function time_from_month_day_index", nw - 1);
    if (nm > 1)
        s_warning(ev, "Only the first month will be used -- ignoring the other %ld elements of first argument to c "
                      "function time_from_month_day_index", nm - 1);
    if (nk > 1)
        s_warning(ev, "Only the first index will be used -- ignoring the other %ld elements of third argument to c "
                      "function time_from_month_day_index", nk - 1);
    int32_t *days, *ms;
    s_object *value = time_create_new(ny, &days, &ms, ev);
    // A missing month, weekday or index applies to every year, so it makes the whole result NA.
    const bool any_na = w[0] == kNA || m[0] == kNA || k[0] == kNA;
    for (long i = 0; i < ny; ++i) {
        int32_t j = 0;
        const bool ok = !any_na && y[i] != kNA && julian_from_index(m[0], w[0], k[0], y[i], &j);
        days[i] = ok ? j : kNA;
        ms[i] = ok ? 0 : kNA;
    }
    return value;
}

// One date for each year, at 0 ms; a missing year or one that julian_easter refuses gives NA.
extern "C" S_EXPORT s_object *time_easter(s_object *years) {
    evaluator_record *ev = S_evaluator;
    const int32_t *y;
    long n;
    if (!integer_arg(years, &y, &n)) s_error(ev, "Problem extracting data in c function time_easter");
    int32_t *days, *ms;
    s_object *value = time_create_new(n, &days, &ms, ev);
    for (long i = 0; i < n; ++i) {
        int32_t j = 0;
        const bool ok = y[i] != kNA && julian_easter(y[i], &j);
        days[i] = ok ? j : kNA;
        ms[i] = ok ? 0 : kNA;
    }
    return value;
}

// All four vectors must have the same length. The result lies on day number 0, so only its
// millisecond part carries information.
extern "C" S_EXPORT s_object *time_from_hour_min_sec(s_object *hour, s_object *minute, s_object *second,
                                                     s_object *msec) {
    evaluator_record *ev = S_evaluator;
    const int32_t *h, *mi, *s, *ml;
    long nh, nmi, ns, nml;
    if (!integer_arg(hour, &h, &nh) || !integer_arg(minute, &mi, &nmi) || !integer_arg(second, &s, &ns) ||
        !integer_arg(msec, &ml, &nml) || nmi != nh || ns != nh || nml != nh)
        s_error(ev, "Problem extracting input data in c function time_from_hour_min_sec");
    int32_t *days, *ms;
    s_object *value = time_create_new(nh, &days, &ms, ev);
    for (long i = 0; i < nh; ++i) {
        time_struct t{};
        t.hour = h[i], t.minute = mi[i], t.second = s[i], t.ms = ml[i];
        int32_t m = 0;
        const bool ok = h[i] != kNA && mi[i] != kNA && s[i] != kNA && ml[i] != kNA && ms_from_hms(t, &m);
        days[i] = ok ? 0 : kNA;
        ms[i] = ok ? m : kNA;
    }
    return value;
}

// Accepts dates and spans alike, and returns days with the time of day as the fraction.
extern "C" S_EXPORT s_object *time_to_numeric(s_object *time) {
    evaluator_record *ev = S_evaluator;
    int32_t *days, *ms;
    long n;
    if (!time_get_pieces(time, nullptr, &days, &ms, &n, nullptr, nullptr, nullptr, ev))
        s_error(ev, "Invalid argument in C function time_to_numeric");
    s_object *value = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; ++i) {
        double f = 0;
        double &out = value->value.Double[i];
        // A negative millisecond part is converted by its magnitude and the sign put back: day -1
        // with -21600000 ms gives -1 - 0.25 = -1.25. The comma expression flips f and yields true,
        // so the condition still holds.
        const bool ok = !is_na_pair(days[i], ms[i]) &&
                        (ms[i] >= 0 ? ms_to_fraction(ms[i], &f) : (ms_to_fraction(-ms[i], &f) && (f = -f, true)));
        if (ok) out = days[i] + f;
        else set_na(&out, S_MODE_DOUBLE, ev);
    }
    return value;
}

// The class name selects both the kind of object created and the rule that normalises its
// elements.
extern "C" S_EXPORT s_object *time_from_numeric(s_object *data, s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    const char *cl = first_string(class_name);
    if (!cl || !data || data->mode != S_MODE_DOUBLE)
        s_error(ev, "Problem extracting input in c functino time_from_numeric");
    const bool span = std::strcmp(cl, "timeSpan") == 0;
    if (!span && std::strcmp(cl, "timeDate") != 0) s_error(ev, "Unknown class argument in C function time_from_numeric");
    const long n = data->length;
    int32_t *days, *ms;
    s_object *value = span ? tspan_create_new(n, &days, &ms, ev) : time_create_new(n, &days, &ms, ev);
    for (long i = 0; i < n; ++i) {
        const double x = data->value.Double[i];
        // Set to NA first, so each continue below leaves a missing element behind.
        days[i] = ms[i] = kNA;
        if (test_na(&x, S_MODE_DOUBLE, ev) || !std::isfinite(x)) continue;
        // Rounding down keeps the fraction from 0 up to 1 for negative numbers too: -1.25 becomes
        // day -2 and 0.75 of a day, which is 64800000 ms.
        const double j = std::floor(x);
        int32_t m = 0;
        // The bound has to be tested before the cast below, since converting a double outside the
        // integer range is undefined in C++.
        if (std::fabs(j) > 2147483647.0 || !ms_from_fraction(x - j, &m)) continue;
        int32_t d = static_cast<int32_t>(j);
        if (span ? !adjust_span(&d, &m) : !adjust_time(&d, &m)) continue;
        days[i] = d;
        ms[i] = m;
    }
    return value;
}

// Reads each stored day and time as a clock reading in the given zone and returns the GMT moment
// it denotes. A stored 12:00 with a zone five hours behind GMT becomes 17:00.
extern "C" S_EXPORT s_object *time_to_zone(s_object *time, s_object *zone, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    const char *name = first_string(zone);
    if (!name) s_error(ev, "Problem extracting data in c function time_to_zone");
    if (zone->length > 1)
        s_warning(ev, "Only the first time zone will be used -- ignoring the other %ld elements of second argument to "
                      "c function time_to zone", static_cast<long>(zone->length - 1));
    const zone_record *rec = find_zone(name, zones, ev);
    if (!rec) s_error(ev, "Unknown or unreadable time zone in C function time_to_zone");
    int32_t *days, *ms;
    long n;
    // time_get_pieces also reads spans, which have no clock reading to reinterpret, hence the
    // extra class test.
    if (!time_get_pieces(time, nullptr, &days, &ms, &n, nullptr, nullptr, nullptr, ev) || !is_time_date(time))
        s_error(ev, "Invalid argument in C function time_to_zone");
    int32_t *od, *om;
    s_object *value = time_create_like(time, n, &od, &om, ev);
    for (long i = 0; i < n; ++i) {
        time_struct t{};
        int32_t j = 0, m = 0;
        const bool ok = !is_na_pair(days[i], ms[i]) && jms_to_struct(days[i], ms[i], &t) && GMT_from_zone(&t, rec) &&
                        struct_to_jms(t, &j, &m);
        od[i] = ok ? j : kNA;
        om[i] = ok ? m : kNA;
    }
    return value;
}

// Goes back to the start of the local day, not the GMT day. In a zone five hours behind GMT, 02:00
// on day 100 is 21:00 on local day 99, so the result is 05:00 GMT on day 99. Returns 1, or 0 when
// a conversion fails, and then the outputs are not to be used.
int date_floor(int32_t julian, int32_t ms, const zone_record *zone, int32_t *out_julian, int32_t *out_ms) {
    time_struct t{};
    if (!jms_to_struct(julian, ms, &t) || !GMT_to_zone(&t, zone)) return 0;
    t.hour = t.minute = t.second = t.ms = 0;
    return GMT_from_zone(&t, zone) && struct_to_jms(t, out_julian, out_ms);
}

// Moves to the next local midnight, with the same return values as date_floor.
int date_ceil(int32_t julian, int32_t ms, const zone_record *zone, int32_t *out_julian, int32_t *out_ms) {
    time_struct t{};
    if (!jms_to_struct(julian, ms, &t) || !GMT_to_zone(&t, zone)) return 0;
    // A time already at local midnight stays where it is. Otherwise a day is added on the local
    // clock and the time then cleared: 15:30 on day 10 becomes 15:30 on day 11, then 00:00 on day
    // 11. The test has to come before the clearing, which would make every time look like
    // midnight.
    if ((t.hour || t.minute || t.second || t.ms) && !add_offset(&t, 86400)) return 0;
    t.hour = t.minute = t.second = t.ms = 0;
    return GMT_from_zone(&t, zone) && struct_to_jms(t, out_julian, out_ms);
}

namespace {

// The step is date_floor or date_ceil, which share a signature for this purpose. The result is
// created in the likeness of the input time.
s_object *round_days(s_object *time, s_object *zones, const char *routine,
                     int (*step)(int32_t, int32_t, const zone_record *, int32_t *, int32_t *),
                     evaluator_record *ev) {
    const zoned_time z = zoned_pieces(time, zones, routine, ev);
    int32_t *od, *om;
    s_object *value = time_create_like(time, z.n, &od, &om, ev);
    for (long i = 0; i < z.n; ++i) {
        int32_t j = 0, m = 0;
        const bool ok = !is_na_pair(z.days[i], z.ms[i]) && step(z.days[i], z.ms[i], z.zone, &j, &m);
        od[i] = ok ? j : kNA;
        om[i] = ok ? m : kNA;
    }
    return value;
}

// The length of a binary result: the longer, or 0 when either is empty;
// lengths that do not divide stop the routine.
long binary_length(long a, long b, const char *routine, evaluator_record *ev) {
    // This must precede the remainders, which would divide by zero. A result length of 0 also
    // keeps the callers' loops, with their own remainders by operand length, from running.
    if (a == 0 || b == 0) return 0;
    const long n = a > b ? a : b;
    // Lengths 6 and 3 give 6, with the shorter operand used twice; 6 and 4 stop the call.
    if (n % a || n % b)
        s_error(ev, "Length of longer operand is not a multiple of length of shorter in C function %s", routine);
    return n;
}

// Refuses the lowest 32-bit value as well as anything outside the range. NaN fails both
// comparisons, so it is refused too.
bool fits(double v) { return v >= -2147483647.0 && v <= 2147483647.0; }

// A normalised element of a time (span false) or span (span true); false
// when the parts do not fit.
bool normalise(double d, double m, bool span, int32_t *od, int32_t *om) {
    if (!fits(d) || !fits(m)) return false;
    int32_t di = static_cast<int32_t>(d), mi = static_cast<int32_t>(m);
    if (!(span ? adjust_span(&di, &mi) : adjust_time(&di, &mi))) return false;
    *od = di;
    *om = mi;
    return true;
}

// NaN signals a failed conversion, which time_num_op tests for. For example, -21600000 ms gives
// -0.25.
double signed_fraction(int32_t ms) {
    double f = 0;
    if (ms >= 0) return ms_to_fraction(ms, &f) ? f : NAN;
    return ms_to_fraction(-ms, &f) ? -f : NAN;
}

}  // namespace

extern "C" S_EXPORT s_object *time_floor(s_object *time, s_object *zones) {
    return round_days(time, zones, "time_floor", date_floor, S_evaluator);
}

extern "C" S_EXPORT s_object *time_ceiling(s_object *time, s_object *zones) {
    return round_days(time, zones, "time_ceiling", date_ceil, S_evaluator);
}

// Computes x + sign * y for any mix of dates and spans, recycling the shorter operand. The class
// argument, not the operands, decides whether the result is a span or a date.
extern "C" S_EXPORT s_object *time_time_add(s_object *x, s_object *y, s_object *sign, s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    int32_t *xd, *xm, *yd, *ym;
    long nx, ny;
    if (!time_get_pieces(x, nullptr, &xd, &xm, &nx, nullptr, nullptr, nullptr, ev) ||
        !time_get_pieces(y, nullptr, &yd, &ym, &ny, nullptr, nullptr, nullptr, ev))
        s_error(ev, "Invalid time argument in C function time_time_add");
    const long n = binary_length(nx, ny, "time_time_add", ev);
    if (!sign || sign->mode != S_MODE_DOUBLE || sign->length < 1)
        s_error(ev, "Problem extracting sign argument in C function time_time_add");
    const char *cl = first_string(class_name);
    if (!cl) s_error(ev, "Problem extracting class argument in C function time_time_add");
    const bool span = std::strcmp(cl, "timeSpan") == 0;
    if (!span && std::strcmp(cl, "timeDate") != 0) s_error(ev, "Unknown class argument in C function time_time_add");
    const double s = sign->value.Double[0];
    // A missing or infinite sign is not an error: the result keeps its length and is NA
    // throughout.
    const bool bad_sign = test_na(&s, S_MODE_DOUBLE, ev) || !std::isfinite(s);
    // The zone and format of a date result come from the date operand.
    s_object *like = span ? (is_time_span(x) ? x : is_time_span(y) ? y : nullptr) : (is_time_date(x) ? x : y);
    int32_t *od, *om;
    // A span result with no span operand, such as the difference of two dates, has nothing to copy
    // attributes from and is created afresh.
    s_object *value = !like ? tspan_create_new(n, &od, &om, ev) : span && !is_time_span(like)
                                                                       ? tspan_create_new(n, &od, &om, ev)
                                                                       : time_create_like(like, n, &od, &om, ev);
    for (long i = 0; i < n; ++i) {
        const long a = i % nx, b = i % ny;
        od[i] = om[i] = kNA;
        if (bad_sign || is_na_pair(xd[a], xm[a]) || is_na_pair(yd[b], ym[b])) continue;
        // Days and milliseconds are combined separately. Day 10 with 1000 ms minus day 3 with 2000
        // ms gives d = 7 and m = -1000, and normalise has to bring the negative part into range.
        const double d = std::trunc(yd[b] * s + xd[a]), m = std::trunc(ym[b] * s + xm[a]);
        if (!normalise(d, m, span, &od[i], &om[i])) od[i] = om[i] = kNA;
    }
    return value;
}

// Numbers are in days and are recycled against the times. The result has the class of x whatever
// the operator.
extern "C" S_EXPORT s_object *time_num_op(s_object *x, s_object *numbers, s_object *op) {
    evaluator_record *ev = S_evaluator;
    int32_t *xd, *xm;
    long nx;
    if (!time_get_pieces(x, nullptr, &xd, &xm, &nx, nullptr, nullptr, nullptr, ev))
        s_error(ev, "Invalid time argument in C function time_num_op");
    if (!numbers || numbers->mode != S_MODE_DOUBLE)
        s_error(ev, "Problem extracting numeric argument in C function time_num_op");
    const long n = binary_length(nx, numbers->length, "time_num_op", ev);
    const char *o = first_string(op);
    if (!o) s_error(ev, "Problem extracting operation argument in C function time_num_op");
    // strchr also finds the terminating zero, so an empty operator would pass the first test; the
    // second one catches it. Only the first character is examined.
    if (!std::strchr("+-*/", o[0]) || !o[0]) s_error(ev, "Unknown operator in C function time_num_op");
    const bool span = is_time_span(x);
    int32_t *od, *om;
    s_object *value = time_create_like(x, n, &od, &om, ev);
    for (long i = 0; i < n; ++i) {
        const long a = i % nx;
        const double v = numbers->value.Double[i % numbers->length];
        od[i] = om[i] = kNA;
        if (is_na_pair(xd[a], xm[a]) || test_na(&v, S_MODE_DOUBLE, ev) || !std::isfinite(v)) continue;
        double d = 0, m = 0;
        int32_t fm = 0;
        // Addition and subtraction stay in whole days and milliseconds, so the stored pair never
        // goes through a fraction. Subtracting 1.25 takes 1 day and 21600000 ms off the two parts.
        if (o[0] == '+' || o[0] == '-') {
            const double s = o[0] == '+' ? 1 : -1, fl = std::floor(v);
            if (!ms_from_fraction(v - fl, &fm)) continue;
            d = xd[a] + s * fl;
            m = xm[a] + s * fm;
        } else {
            // Scaling needs the element as one number of days. A span of 3 days times 0.5 gives w
            // = 1.5, split into day 1 and 43200000 ms.
            const double f = xd[a] + signed_fraction(xm[a]);
            // Dividing by zero gives NA instead of an infinite value that could not be split into
            // days.
            if (std::isnan(f) || (o[0] == '/' && v == 0)) continue;
            const double w = o[0] == '*' ? f * v : f / v;
            d = std::floor(w);
            if (!ms_from_fraction(w - d, &fm)) continue;
            m = fm;
        }
        if (!normalise(d, m, span, &od[i], &om[i])) od[i] = om[i] = kNA;
    }
    return value;
}

// Returns two elements, the earliest and the latest, in the likeness of x.
extern "C" S_EXPORT s_object *time_range(s_object *x, s_object *na_rm) {
    evaluator_record *ev = S_evaluator;
    int32_t *xd, *xm;
    long n;
    if (!time_get_pieces(x, nullptr, &xd, &xm, &n, nullptr, nullptr, nullptr, ev))
        s_error(ev, "Invalid time argument in C function time_range");
    int rm = 0;
    if (!logical_flag(na_rm, &rm)) s_error(ev, "Problem extracting data from second argument in C function time_range");
    int32_t *od, *om;
    s_object *value = time_create_like(x, 2, &od, &om, ev);
    // These values stand when nothing is compared, so an empty input, or one with only NAs that
    // are being removed, gives NA for both ends.
    od[0] = om[0] = od[1] = om[1] = kNA;
    bool first = true;
    for (long i = 0; i < n; ++i) {
        // Unless NAs are removed, the first one wipes what has been found so far and ends the
        // search.
        if (is_na_pair(xd[i], xm[i])) {
            if (rm == 1) continue;
            od[0] = om[0] = od[1] = om[1] = kNA;
            break;
        }
        // Days are compared first and milliseconds only on equal days. The first flag is needed
        // because the outputs still hold the NA marker, which would otherwise be compared as a day
        // number.
        if (first || xd[i] < od[0] || (xd[i] == od[0] && xm[i] < om[0])) od[0] = xd[i], om[0] = xm[i];
        if (first || xd[i] > od[1] || (xd[i] == od[1] && xm[i] > om[1])) od[1] = xd[i], om[1] = xm[i];
        first = false;
    }
    return value;
}

// Gives either one total or, when cumulative is true, a running sum as long as x.
extern "C" S_EXPORT s_object *time_sum(s_object *x, s_object *na_rm, s_object *cumulative) {
    evaluator_record *ev = S_evaluator;
    int32_t *xd, *xm;
    long n;
    if (!time_get_pieces(x, nullptr, &xd, &xm, &n, nullptr, nullptr, nullptr, ev))
        s_error(ev, "Invalid time argument in C function time_sum");
    int cum = 0, rm = 0;
    if (!logical_flag(cumulative, &cum)) s_error(ev, "Problem extracting second argument in C function time_sum");
    // na_rm is read only for a plain total; a running sum ignores it, whatever it holds.
    if (cum != 1 && !logical_flag(na_rm, &rm)) s_error(ev, "Problem extracting third argument in C function time_sum");
    const bool span = is_time_span(x);
    int32_t *od, *om;
    if (cum != 1) {
        s_object *value = time_create_like(x, 1, &od, &om, ev);
        double d = 0, m = 0;
        // The total starts at zero, so an empty input, or one whose NAs are all removed, sums to 0
        // days and 0 ms.
        int32_t sd = 0, sm = 0;
        bool na = false;
        for (long i = 0; i < n && !na; ++i) {
            if (is_na_pair(xd[i], xm[i])) {
                na = rm != 1;
                continue;
            }
            // Widened to double before adding, so an overflow is caught by normalise and turns the
            // total into NA. Normalising at each step keeps the milliseconds from piling up over a
            // long vector.
            d = sd + static_cast<double>(xd[i]);
            m = sm + static_cast<double>(xm[i]);
            na = !normalise(d, m, span, &sd, &sm);
        }
        od[0] = na ? kNA : sd;
        om[0] = na ? kNA : sm;
        return value;
    }
    s_object *value = time_create_like(x, n, &od, &om, ev);
    bool na = false;
    for (long i = 0; i < n; ++i) {
        if (!na && !is_na_pair(xd[i], xm[i])) {
            // The previous output element serves as the running total. It is never an NA marker
            // here, because na stays set once an element fails.
            const double d = (i ? od[i - 1] : 0) + static_cast<double>(xd[i]);
            const double m = (i ? om[i - 1] : 0) + static_cast<double>(xm[i]);
            na = !normalise(d, m, span, &od[i], &om[i]);
        } else {
            na = true;
        }
        // From the first NA or overflow on, the rest is NA, with a warning for each element: an NA
        // in the third of five gives three NAs and three warnings.
        if (na) {
            od[i] = om[i] = kNA;
            s_warning(ev, "Found NA value in cumsum");
        }
    }
    return value;
}
