// The built-in zones with their frozen daylight rules, rule dates, rule
// evaluation and the conversions between GMT and local broken-down times.
#include "data/dates/zones.h"

#include <cctype>
#include <cstring>

namespace {

// Rule day shorthands: (kind, day or weekday, bound).
#define FIXED(d) 0, (d), 0
#define LAST_SUN 1, 0, 0
// Kind 2 with weekday 0 (Sunday): zone_rule_date finds the first Sunday from day b on, so
// SUN_ON_AFTER(8) gives a date from the 8th to the 14th.
#define SUN_ON_AFTER(b) 2, 0, (b)
constexpr int32_t H1 = 3600, H2 = 7200, H3 = 10800;

// Each list is newest period first; element i points at element i + 1.
// A period reads: first year, last year, daylight, daylight offset, then
// start month, start day, start time, end month, end day, end time.
#define P(next, y0, y1, sm, sday, st, em, eday, et) {next, y0, y1, 1, H1, sm, sday, st, em, eday, et}
// As P, but with the daylight offset spelled out, for periods that move the clock by something
// other than one hour.
#define PX(next, y0, y1, dst, sm, sday, st, em, eday, et) {next, y0, y1, 1, dst, sm, sday, st, em, eday, et}
// A period without daylight time. Only the years and the zero flag count: zone_offset_at returns
// before it reads the dates, which are fillers.
#define NONE(next, y0, y1) {next, y0, y1, 0, 0, 1, FIXED(1), 0, 1, FIXED(1), 0}


// End times are standard time too: H1 is 1:00 standard, which the daylight clock shows as 2:00.
// The search takes the first period that covers the year, so the ranges must leave no gap; a year
// in no period would get standard time.
constexpr zone_rule US[5] = {
    P(&US[1], 1987, -1, 4, SUN_ON_AFTER(1), H2, 10, LAST_SUN, H1),
    P(&US[2], 1976, 1986, 4, LAST_SUN, H2, 10, LAST_SUN, H1),
    P(&US[3], 1975, 1975, 2, FIXED(23), H2, 10, LAST_SUN, H1),
    P(&US[4], 1974, 1974, 1, FIXED(6), H2, 10, LAST_SUN, H1),
    P(nullptr, -1, 1973, 4, LAST_SUN, H2, 10, LAST_SUN, H1),
};
constexpr zone_rule CAN[2] = {
    P(&CAN[1], 1987, -1, 4, SUN_ON_AFTER(1), H2, 10, LAST_SUN, H1),
    P(nullptr, -1, 1986, 4, LAST_SUN, H2, 10, LAST_SUN, H1),
};
// 1988 has its own row because its clocks moved two hours: the offset of -12600 seconds became
// -5400 in daylight time.
constexpr zone_rule NFLD[4] = {
    P(&NFLD[1], 1989, -1, 4, SUN_ON_AFTER(1), H2, 10, LAST_SUN, H1),
    PX(&NFLD[2], 1988, 1988, H2, 4, SUN_ON_AFTER(1), H2, 10, LAST_SUN, H1),
    P(&NFLD[3], 1987, 1987, 4, SUN_ON_AFTER(1), H2, 10, LAST_SUN, H1),
    P(nullptr, -1, 1986, 4, LAST_SUN, H2, 10, LAST_SUN, H1),
};
// South of the equator the start month comes after the end month. A row still describes one
// calendar year: daylight time runs from January to the March date and again from the October date
// to December.
constexpr zone_rule NZ[3] = {
    P(&NZ[1], 1990, -1, 10, SUN_ON_AFTER(1), H2, 3, SUN_ON_AFTER(15), H2),
    P(&NZ[2], 1989, 1989, 10, FIXED(8), H2, 3, SUN_ON_AFTER(1), H2),
    P(nullptr, -1, 1988, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
};
// The end date in a row closes the season that began the year before. The 1982 row therefore ends
// the summer begun in October 1981 on the first Sunday in April, and starts the next one on the
// last Sunday in October.
constexpr zone_rule NSW[7] = {
    P(&NSW[1], 1996, -1, 10, LAST_SUN, H2, 3, LAST_SUN, H2),
    P(&NSW[2], 1990, 1995, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&NSW[3], 1987, 1989, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(15), H2),
    P(&NSW[4], 1986, 1986, 10, FIXED(19), H2, 3, SUN_ON_AFTER(15), H2),
    P(&NSW[5], 1983, 1985, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&NSW[6], 1982, 1982, 10, LAST_SUN, H2, 4, SUN_ON_AFTER(1), H2),
    P(nullptr, -1, 1981, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
};
constexpr zone_rule TAS[6] = {
    P(&TAS[1], 1991, -1, 10, SUN_ON_AFTER(1), H2, 3, LAST_SUN, H2),
    P(&TAS[2], 1987, 1990, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(15), H2),
    P(&TAS[3], 1986, 1986, 10, FIXED(19), H2, 3, SUN_ON_AFTER(1), H2),
    P(&TAS[4], 1984, 1985, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&TAS[5], 1982, 1983, 10, LAST_SUN, H2, 3, LAST_SUN, H2),
    P(nullptr, -1, 1981, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
};
constexpr zone_rule VIC[5] = {
    P(&VIC[1], 1995, -1, 10, LAST_SUN, H2, 3, LAST_SUN, H2),
    P(&VIC[2], 1991, 1994, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&VIC[3], 1987, 1990, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(15), H2),
    P(&VIC[4], 1986, 1986, 10, FIXED(19), H2, 3, SUN_ON_AFTER(15), H2),
    P(nullptr, -1, 1985, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
};
// A period is one unbroken run of years, so the alternating March dates from 1990 to 1994 need a
// row for each year.
constexpr zone_rule SA[9] = {
    P(&SA[1], 1995, -1, 10, LAST_SUN, H2, 3, LAST_SUN, H2),
    P(&SA[2], 1994, 1994, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(18), H2),
    P(&SA[3], 1993, 1993, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&SA[4], 1992, 1992, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(18), H2),
    P(&SA[5], 1991, 1991, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
    P(&SA[6], 1990, 1990, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(18), H2),
    P(&SA[7], 1987, 1989, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(15), H2),
    P(&SA[8], 1986, 1986, 10, FIXED(19), H2, 3, SUN_ON_AFTER(15), H2),
    P(nullptr, -1, 1985, 10, LAST_SUN, H2, 3, SUN_ON_AFTER(1), H2),
};
// A season that occurs once is split at New Year. The 1991 row starts on 17 November and ends on 1
// January at time 0, so only the days from November on are daylight time; the 1992 row starts on 1
// January at 0 and carries the season on to March. The NONE rows keep the other years on standard
// time.
constexpr zone_rule WA[10] = {
    NONE(&WA[1], 1993, -1),
    P(&WA[2], 1992, 1992, 1, FIXED(1), 0, 3, SUN_ON_AFTER(1), H2),
    P(&WA[3], 1991, 1991, 11, FIXED(17), H2, 1, FIXED(1), 0),
    NONE(&WA[4], 1985, 1990),
    P(&WA[5], 1984, 1984, 1, FIXED(1), 0, 3, SUN_ON_AFTER(1), H2),
    P(&WA[6], 1983, 1983, 10, LAST_SUN, H2, 1, FIXED(1), 0),
    NONE(&WA[7], 1976, 1982),
    P(&WA[8], 1975, 1975, 1, FIXED(1), 0, 3, SUN_ON_AFTER(1), H2),
    P(&WA[9], 1974, 1974, 10, LAST_SUN, H2, 1, FIXED(1), 0),
    NONE(nullptr, -1, 1973),
};
// 3:30 and 2:30 in seconds. Both are standard time, so a season ending at 2:30 ends when the
// daylight clock shows 3:30.
constexpr int32_t H330 = 12600, H230 = 9000;
constexpr zone_rule HK[4] = {
    NONE(&HK[1], 1981, -1),
    P(&HK[2], 1979, 1980, 5, SUN_ON_AFTER(8), H330, 9, SUN_ON_AFTER(16), H230),
    NONE(&HK[3], 1978, 1978),
    P(nullptr, -1, 1977, 4, SUN_ON_AFTER(16), H330, 9, SUN_ON_AFTER(16), H230),
};
// Singapore's "daylight" periods set clocks back half an hour.
constexpr zone_rule SG[3] = {
    NONE(&SG[1], 1983, -1),
    PX(&SG[2], 1982, 1982, -1800, 1, FIXED(1), 0, 5, FIXED(1), 0),
    PX(nullptr, -1, 1981, -1800, 1, FIXED(1), 0, 12, FIXED(31), 86400),
};
// Defines one table for each standard offset; h is the changeover time in that zone's standard
// time and serves for both start and end.
#define EUROPE(L, h)                                                  \
    constexpr zone_rule L[5] = {                                      \
        P(&L[1], 1996, -1, 3, LAST_SUN, h, 10, LAST_SUN, h),          \
        P(&L[2], 1981, 1995, 3, LAST_SUN, h, 9, LAST_SUN, h),         \
        P(&L[3], 1979, 1980, 4, SUN_ON_AFTER(1), h, 9, LAST_SUN, h),  \
        P(&L[4], 1978, 1978, 4, SUN_ON_AFTER(1), h, 10, FIXED(1), h), \
        P(nullptr, -1, 1977, 4, SUN_ON_AFTER(1), h, 9, LAST_SUN, h),  \
    };
// The three hours name the same instant, 1:00 GMT: 2:00 at offset +1, 3:00 at offset +2 and 1:00
// at offset 0. A zone given the wrong table would change its clocks an hour or more off.
EUROPE(EUC, H2)
EUROPE(EUE, H3)
EUROPE(EUW, H1)
#undef EUROPE
constexpr zone_rule GB[4] = {
    P(&GB[1], 1996, -1, 3, LAST_SUN, H1, 10, LAST_SUN, H1),
    P(&GB[2], 1990, 1995, 3, LAST_SUN, H1, 10, SUN_ON_AFTER(22), H1),
    P(&GB[3], 1981, 1989, 3, LAST_SUN, H1, 10, SUN_ON_AFTER(23), H1),
    P(nullptr, -1, 1980, 3, SUN_ON_AFTER(16), H2, 10, SUN_ON_AFTER(23), H2),
};
#undef P
#undef PX
#undef NONE
#undef FIXED
#undef LAST_SUN
#undef SUN_ON_AFTER

// Takes a double for the half-hour zones: 9.5 gives 34200 and -3.5 gives -12600. Halves are exact
// in binary, so the cast loses nothing.
constexpr int32_t hours(double h) { return static_cast<int32_t>(h * 3600); }

// The array must be filled completely: an entry left out would have a null name, which the strcmp
// in find_builtin_zone cannot take. Names must be in lower case and no longer than kZoneNameMax,
// or the lookup can never match them.
constexpr builtin_zone kZones[kBuiltinZones] = {
    {"newzealand", {hours(12), NZ}},        {"st/newzealand", {hours(12), nullptr}},
    {"st/caroline", {hours(11), nullptr}},  {"st/eaustralia", {hours(10), nullptr}},
    {"aust/nsw", {hours(10), NSW}},         {"aust/tasmania", {hours(10), TAS}},
    {"aust/victoria", {hours(10), VIC}},    {"st/caustralia", {hours(9.5), nullptr}},
    {"aust/south", {hours(9.5), SA}},       {"st/japan", {hours(9), nullptr}},
    {"st/china", {hours(8), nullptr}},      {"aust/western", {hours(8), WA}},
    {"hongkong", {hours(8), HK}},           {"singapore", {hours(8), SG}},
    {"st/saigon", {hours(7), nullptr}},     {"st/kazakh", {hours(6), nullptr}},
    {"st/pakistan", {hours(5), nullptr}},   {"st/caspian", {hours(4), nullptr}},
    {"st/moscow", {hours(3), nullptr}},     {"st/eeurope", {hours(2), nullptr}},
    {"europe/east", {hours(2), EUE}},       {"st/ceurope", {hours(1), nullptr}},
    {"europe/central", {hours(1), EUC}},    {"utc", {0, nullptr}},
    {"britain", {0, GB}},                   {"europe/west", {0, EUW}},
    {"st/azores", {hours(-1), nullptr}},    {"st/oscar", {hours(-2), nullptr}},
    {"st/wgreenland", {hours(-3), nullptr}}, {"can/newfoundland", {hours(-3.5), NFLD}},
    {"can/atlantic", {hours(-4), CAN}},     {"st/atlantic", {hours(-4), nullptr}},
    {"us/eastern", {hours(-5), US}},        {"can/eastern", {hours(-5), CAN}},
    {"st/eastern", {hours(-5), nullptr}},   {"us/central", {hours(-6), US}},
    {"can/central", {hours(-6), CAN}},      {"st/central", {hours(-6), nullptr}},
    {"us/mountain", {hours(-7), US}},       {"can/mountain", {hours(-7), CAN}},
    {"st/mountain", {hours(-7), nullptr}},  {"us/pacific", {hours(-8), US}},
    {"can/pacific", {hours(-8), CAN}},      {"st/pacific", {hours(-8), nullptr}},
    {"us/alaska", {hours(-9), US}},         {"can/yukon", {hours(-9), CAN}},
    {"st/alaska", {hours(-9), nullptr}},    {"us/hawaii", {hours(-10), US}},
    {"st/hawaii", {hours(-10), nullptr}},   {"st/samoa", {hours(-11), nullptr}},
};

// 7 * ceiling(n / 7) for any sign of n.
int32_t up_to_week(int32_t n) { return n > 0 ? 7 * ((n + 6) / 7) : -7 * ((-n) / 7); }

}  // namespace

const builtin_zone *builtin_zone_table() { return kZones; }

// Lowers a copy of the name and compares it with the table in order. The result points into the
// static table, so it stays valid and must not be freed.
const zone_record *find_builtin_zone(const char *name) {
    if (!name) return nullptr;
    const size_t n = std::strlen(name);
    if (n > kZoneNameMax) return nullptr;  // never a match on a prefix of a longer name
    char lower[kZoneNameMax + 1];
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    for (size_t i = 0; i < n; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    lower[n] = '\0';
    for (const builtin_zone &z : kZones)
        if (std::strcmp(z.name, lower) == 0) return &z.record;
    return nullptr;
}

// The record refers to `rules` and does not copy it, so the caller's storage must live as long as
// the record is used. On a refusal *out is left alone, though some entries of `rules` may already
// be written.
int user_zone_from_table(int32_t offset, const int32_t *const *columns, int ncol, int nrow, zone_rule *rules,
                         zone_record *out) {
    if (!out || nrow < 0 || (ncol != 0 && ncol != kUserRuleColumns)) return 0;
    // This comes before the pointer checks, so a fixed-offset zone may pass null for both columns
    // and rules.
    if (ncol == 0 || nrow == 0) {
        *out = {offset, nullptr};
        return 1;
    }
    if (!columns || !rules) return 0;
    for (int c = 0; c < ncol; ++c)
        if (!columns[c]) return 0;
    // Each row points back at the row before it and the record starts at the last one. Three rows
    // give the chain 2, 1, 0, which is how the later row wins for a year that two rows cover.
    for (int i = 0; i < nrow; ++i) {
        auto col = [&](int c) { return columns[c][i]; };
        // Columns 5 and 10 are the start and end kinds. Only they are checked here; an impossible
        // month or day is left to the date functions when the rule is used.
        if (col(5) < 1 || col(5) > 4 || col(10) < 1 || col(10) > 4) return 0;
        // The initializer follows the field order of zone_rule, so the two must change together.
        // The kinds drop by one on the way, from 1-4 in the table to 0-3 in the rule.
        rules[i] = {i ? &rules[i - 1] : nullptr, col(0), col(1), col(2), col(3),
                    col(4), col(5) - 1, col(6), col(7), col(8), col(9), col(10) - 1, col(11), col(12), col(13)};
    }
    *out = {offset, &rules[nrow - 1]};
    return 1;
}

int zone_rule_date(int kind, int month, int day, int bound, int year, int32_t *julian) {
    if (!julian) return 0;
    time_struct t{};
    t.month = month;
    t.year = year;
    int32_t f, b;
    switch (kind) {
    case 0:
        t.day = day;
        return julian_from_mdy(t, julian);
    case 1:
        return julian_from_index(month, day, -1, year, julian);
    case 2: {
        // f is the first such weekday of the month and b the bound day; whole weeks are added to f
        // until it reaches b. With the first Sunday on the 3rd and bound 15, the difference 12
        // rounds up to 14 and gives the 17th. If f is already on or after b, k is 0 or less and f
        // stands.
        t.day = bound;
        if (!julian_from_index(month, day, 1, year, &f) || !julian_from_mdy(t, &b)) return 0;
        const int32_t k = up_to_week(b - f);
        // No month has a weekday more than four weeks after its first one. With the first Sunday
        // on the 1st and bound 30, 29 rounds up to 35 and the rule fails.
        if (k > 28) return 0;
        *julian = k > 0 ? f + k : f;
        return 1;
    }
    case 3: {
        // The mirror image, stepping back from the last such weekday. With the last Sunday on the
        // 28th and bound 20, the difference 8 rounds up to 14 and gives the 14th.
        t.day = bound;
        if (!julian_from_index(month, day, -1, year, &f) || !julian_from_mdy(t, &b)) return 0;
        const int32_t k = up_to_week(f - b);
        if (k > 28) return 0;
        *julian = k > 0 ? f - k : f;
        return 1;
    }
    default:
        return 0;
    }
}

// Works on its own copy of t, so the shift to standard time below does not reach the caller.
// Returns 1 with the standard offset when no daylight rule applies, and 0 only for null arguments
// or a date that cannot be computed.
int zone_offset_at(time_struct t, int direction, const zone_record *zone, int32_t *offset, int32_t *daylight) {
    if (!zone || !offset || !daylight) return 0;
    *offset = zone->offset;
    *daylight = 0;
    const zone_rule *p = zone->rules;
    // The first match wins and -1 leaves a side open, so the order of the list decides between
    // overlapping periods.
    while (p && !((p->last_year == -1 || p->last_year >= t.year) && (p->first_year == -1 || p->first_year <= t.year)))
        p = p->next;
    if (!p || !p->daylight || !p->dst_offset) return 1;
    // The rule instants are in local standard time; the period was chosen by
    // the GMT year, the rule dates use the local year.
    if (direction == 0 && !add_offset(&t, zone->offset)) return 0;
    int32_t j, s, e;
    if (!julian_from_mdy(t, &j) ||
        !zone_rule_date(p->start_kind, p->start_month, p->start_day, p->start_bound, t.year, &s) ||
        !zone_rule_date(p->end_kind, p->end_month, p->end_day, p->end_bound, t.year, &e))
        return 0;
    bool dst;
    // Compares whole days first. With s before e, daylight time lies between them; with s after e,
    // it lies outside them. Only the two changeover days fall through to the comparison by time.
    if ((s <= e && (j < s || j > e)) || (s >= e && e < j && j < s)) dst = false;
    else if ((s >= e && (j < e || j > s)) || (s <= e && s < j && j < e)) dst = true;
    else {
        const int32_t T = ((t.hour * 60 + t.minute) * 60 + t.second);
        // The start second already counts as daylight time, the end second no longer does. Local
        // input is read as standard time: on the autumn day in us/eastern, 1:30, which occurs
        // twice, is 5400 against an end of 3600 and so counts as standard time.
        dst = j == s ? T >= p->start_time : T < p->end_time;
    }
    if (dst) {
        *offset += p->dst_offset;
        *daylight = 1;
    }
    return 1;
}

int GMT_to_zone(time_struct *t, const zone_record *zone) {
    if (!t) return 0;
    int32_t offset;
    // *t is passed by value, so writing the flag into t->daylight cannot disturb the time being
    // evaluated.
    if (!zone_offset_at(*t, 0, zone, &offset, &t->daylight)) return 0;
    return add_offset(t, offset);
}

// Subtracts the total offset. For us/eastern in July that is -18000 + 3600 = -14400, so noon local
// time becomes 16:00 GMT.
int GMT_from_zone(time_struct *t, const zone_record *zone) {
    if (!t) return 0;
    // The flag goes into a local variable that is then dropped, which leaves t->daylight as the
    // caller set it.
    int32_t offset, daylight;
    if (!zone_offset_at(*t, 1, zone, &offset, &daylight)) return 0;
    return add_offset(t, -offset);
}
