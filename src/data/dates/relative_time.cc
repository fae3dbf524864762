// Relative time steps on broken-down local times, and their .Call routine
// over timeDate objects (each element moved on its own zone's clock).
#include "data/dates/relative_time.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "data/dates/time_objects.h"
#include "data/dates/zone_list.h"
#include "data/dates/zones.h"
#include "storage/storage.h"

namespace {

constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

// The result lies in 0 to b - 1 for a positive b, so floor_mod(-1, 12) is 11. The carries into
// days, months and years below depend on that.
int64_t floor_mod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

bool time_is_zero(const time_struct &t) { return !t.hour && !t.minute && !t.second && !t.ms; }
void zero_time(time_struct *t) { t->hour = t->minute = t->second = t->ms = 0; }

// The last day a date of the month may carry (30 in September 1752, whose
// days 3 to 13 do not exist but whose numbering runs to 30).
int last_day(int month, int year) { return month == 9 && year == 1752 ? 30 : days_in_month(month, year); }

// Month brought into 1-12 with the year carried, then the day cut to the
// month's length.
void normalise_month(time_struct *t) {
    // Month 14 of 1999 gives m0 13 and m 1, so February 2000. Month 0 gives m0 -1 and m 11, so
    // December of the year before.
    const int64_t m0 = static_cast<int64_t>(t->month) - 1;
    const int64_t m = floor_mod(m0, 12);
    t->year = static_cast<int32_t>(t->year + (m0 - m) / 12);
    t->month = static_cast<int32_t>(m + 1);
    const int last = last_day(t->month, t->year);
    if (t->day > last) t->day = last;
}

// Replaces month, day and year only; the clock fields keep their values, which lets day steps
// preserve the time of day.
bool set_date(time_struct *t, int64_t julian) {
    if (julian < INT32_MIN || julian > INT32_MAX) return false;
    return julian_to_mdy(static_cast<int32_t>(julian), t) != 0;
}

int step_clock(time_struct *t, int sign, int align, int32_t count, int unit) {
    // Indexed by the codes of rtime_unit_code, where ms is 1 and hr is 4; the order of the entries
    // must follow them.
    static const int32_t unit_ms[] = {0, 1, 1000, 60000, 3600000};
    if (align) {
        if (count == 0) {
            // A count of 0 cuts the time down to the start of its unit whatever the sign. The
            // cases fall through so that an hour also clears minutes, seconds and milliseconds.
            // Milliseconds have nothing smaller to clear and are refused.
            switch (unit) {
            case RT_MS: return 0;
            case RT_HR: t->minute = 0; [[fallthrough]];
            case RT_MIN: t->second = 0; [[fallthrough]];
            default: t->ms = 0;
            }
            return 1;
        }
        // An aligned count must divide the next larger unit and be smaller than it, so that the
        // grid restarts evenly: 15 minutes is accepted, 7 or 60 minutes is not.
        const int whole = unit == RT_MS ? 1000 : unit == RT_HR ? 24 : 60;
        if (count >= whole || whole % count) return 0;
    }
    const int64_t step = static_cast<int64_t>(count) * unit_ms[unit];
    int32_t m0 = 0, j0 = 0;
    if (!ms_from_hms(*t, &m0) || !julian_from_mdy(*t, &j0)) return 0;
    int64_t m = m0;
    if (!align) {
        m += sign * step;
    } else {
        // An aligned step moves even from a grid point. With 15 minutes, 10:07 goes to 10:15 or
        // back to 10:00, while 10:15 goes to 10:30 or back to 10:00.
        const int64_t r = floor_mod(m, step);
        m = sign > 0 ? m + step - r : (r == 0 ? m - step : m - r);
    }
    // Flooring makes the carry right on both sides of midnight: m of -1 gives a carry of -1 and a
    // clock of 86399999 ms.
    const int64_t carry = (m - floor_mod(m, kMsPerDay)) / kMsPerDay;
    if (!set_date(t, j0 + carry)) return 0;
    return ms_to_hms(static_cast<int32_t>(floor_mod(m, kMsPerDay)), t);
}

int step_days(time_struct *t, int sign, int align, int32_t count, int unit) {
    if (unit == RT_WK) {
        if (align) return 0;
        // rtime_add limits the count to 100000000, so seven times it still fits in 32 bits.
        count *= 7;
    }
    if (align && count == 0) {
        zero_time(t);
        return 1;
    }
    if (!align) {
        int32_t j = 0;
        return julian_from_mdy(*t, &j) && set_date(t, j + static_cast<int64_t>(sign) * count);
    }
    const int L = last_day(t->month, t->year);
    // Aligned days lie on a grid that restarts on the 1st of each month, so a count as long as the
    // month has no second point and is refused.
    if (count >= L) return 0;
    if (!time_is_zero(*t)) {
        // Going back from within a day, the midnight that began it is the first point to reach.
        // Starting from the next day's number makes it count: the 5th at 10:00 with a count of 1
        // becomes 6 and lands on the 5th. The number may pass the month's end for a moment.
        if (sign < 0) t->day += 1;
        zero_time(t);
    }
    int day = t->day;
    if (sign < 0 && day == 1) {
        // Counted from the day after the last of the month before.
        t->month -= 1;
        if (t->month < 1) t->month = 12, t->year -= 1;
        day = last_day(t->month, t->year) + 1;
    }
    // With a count of 10 the grid is 1, 11, 21 and 31. The 15th has r 4, so it goes forward to 21
    // or back to 11.
    const int r = (day - 1) % count;
    day = sign > 0 ? day + count - r : (r == 0 ? day - count : day - r);
    // A grid point beyond the month becomes the 1st of the next month, however short the last
    // interval is.
    if (sign > 0 && day > last_day(t->month, t->year)) {
        day = 1;
        t->month += 1;
        if (t->month > 12) t->month = 1, t->year += 1;
    }
    t->day = day;
    return 1;
}

int step_weekdays(time_struct *t, int sign, int align, int32_t count, int unit, const int32_t *hol, long nhol) {
    int32_t j0 = 0;
    if (!julian_from_mdy(*t, &j0)) return 0;
    int64_t j = j0;
    if (align && (count == 0 || !time_is_zero(*t))) {
        // Searching back from tomorrow lets today qualify, so a count of 0 finds the latest
        // matching day up to and including today. A backward aligned step from within a day uses
        // the same shift to reach today's midnight.
        if (count == 0) sign = -1;
        if (sign < 0) j += 1;
        zero_time(t);
    }
    auto search = [&]() {
        for (int guard = 0; guard < 400000; ++guard) {  // a holiday list cannot cover more
            j += sign;
            if (j < INT32_MIN || j > INT32_MAX) return false;
            // A result of -1, for an unknown unit or holidays out of order, ends the search and
            // fails the step.
            const int is = rtime_is_unit_day(static_cast<int32_t>(j), unit, hol, nhol);
            if (is < 0) return false;
            if (is == 1) return true;
        }
        return false;
    };
    if (!search()) return 0;
    if (count > 1) {
        if (unit >= RT_SUN) {
            // Once the first named weekday is found, the others are whole weeks away. Weekdays and
            // business days are unevenly spaced, so each of them needs its own search.
            j += static_cast<int64_t>(sign) * 7 * (count - 1);
        } else {
            for (int32_t k = 1; k < count; ++k)
                if (!search()) return 0;
        }
    }
    return set_date(t, j);
}

int step_months(time_struct *t, int sign, int align, int32_t count, int unit) {
    if (align && count == 0) {
        t->day = 1;
        zero_time(t);
        // August gives 3 * (7 / 3) + 1 = 7, the first month of its quarter.
        if (unit == RT_QTR) t->month = 3 * ((t->month - 1) / 3) + 1;
        return 1;
    }
    const int64_t mc = static_cast<int64_t>(count) * (unit == RT_QTR ? 3 : 1);
    if (align) {
        // The aligned grid restarts each January, so the step must divide 12 and be shorter than a
        // year: 1, 2, 3, 4 or 6 months, or 1 or 2 quarters.
        if (mc > 11 || 12 % mc) return 0;
        if (!time_is_zero(*t) || t->day > 1) {
            // Going back from inside a month, its own 1st is still ahead of the search, so the
            // count starts from the month after. For 15 May and 3 months, month 6 has r 2 and
            // gives 1 April; going forward, month 5 has r 1 and gives 1 July. Month 13 is possible
            // here and is settled by normalise_month.
            if (sign < 0) t->month += 1;
            t->day = 1;
            zero_time(t);
        }
        const int64_t r = floor_mod(t->month - 1, mc);
        t->month = static_cast<int32_t>(sign > 0 ? t->month + mc - r : t->month - (r == 0 ? mc : r));
    } else {
        const int64_t m = t->month + sign * mc;
        // The limits keep the month within 32 bits before it is narrowed.
        if (m < -2147483000 || m > 2147483000) return 0;
        t->month = static_cast<int32_t>(m);
    }
    // An unaligned step can leave a day the new month lacks: 31 January plus one month is cut to
    // the last day of February.
    normalise_month(t);
    return 1;
}

int step_years(time_struct *t, int sign, int align, int32_t count) {
    if (align && count == 0) {
        t->month = t->day = 1;
        zero_time(t);
        return 1;
    }
    if (align) {
        if (!time_is_zero(*t) || t->day > 1 || t->month > 1) {
            // Same shift as for months, so that 1 January of the current year can be reached. From
            // mid 1997 with a count of 10, going back starts at 1998 and gives 1990; going forward
            // gives 2000.
            if (sign < 0) t->year += 1;
            t->month = t->day = 1;
            zero_time(t);
        }
        const int32_t r = t->year % count;
        t->year = sign > 0 ? t->year + count - r : t->year - (r == 0 ? count : r);
    } else {
        const int64_t y = t->year + static_cast<int64_t>(sign) * count;
        if (y < -5000000 || y > 5000000) return 0;
        t->year = static_cast<int32_t>(y);
    }
    // Turns 29 February into 28 February when the new year is not a leap year.
    normalise_month(t);
    return 1;
}

int step_tens(time_struct *t, int sign, int align, int32_t count) {
    if (align && count == 0) {
        // The units start on the 1st, 11th and 21st. Day 31 works out as 31 and is brought back to
        // 21, since the last unit runs to the month's end.
        t->day = 10 * ((t->day - 1) / 10) + 1;
        if (t->day > 21) t->day = 21;
        zero_time(t);
        return 1;
    }
    if (align) {
        if (count > 3) return 0;
        if (!time_is_zero(*t)) {
            if (sign < 0) t->day += 1;
            zero_time(t);
        }
    }
    int64_t day = t->day, month = t->month;
    // Moving from between two starting days to the nearest one in the direction of travel uses up
    // one step of the count; snapped records this.
    bool snapped = true;
    if (day >= 2 && day <= 10) day = sign > 0 ? 11 : 1;
    else if (day >= 12 && day <= 20) day = sign > 0 ? 21 : 11;
    else if (day > 21) {
        if (sign > 0) day = 1, month += 1;
        else day = 21;
    } else snapped = false;
    if (!align) {
        const int64_t remaining = count - (snapped ? 1 : 0);
        // Works as if each month had 30 days, which puts the starting days 10 apart. From the
        // 15th, three steps forward snap to 21 and add 20, giving 41.
        day += 10 * sign * remaining;
    } else if ((day == 11 && count == 3) || (day == 21 && count == 2)) {
        day += 10 * sign;
    }
    // Day 41 becomes the 11th of the next month, and day -9 the 21st of the month before.
    const int64_t d = floor_mod(day - 1, 30) + 1;
    month += (day - d) / 30;
    if (month < -2147483000 || month > 2147483000) return 0;
    t->day = static_cast<int32_t>(d);
    t->month = static_cast<int32_t>(month);
    // The year is carried as in normalise_month, but the day needs no cut because it is at most 21
    // after a move.
    const int64_t m0 = month - 1, m = floor_mod(m0, 12);
    t->year = static_cast<int32_t>(t->year + (m0 - m) / 12);
    t->month = static_cast<int32_t>(m + 1);
    return 1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

int rtime_unit_code(const char *name, int length) {
    // The position plus one is the unit code, so the order must match the RT_ constants. Names
    // must match in full and in lower case; "days" gives RT_NONE.
    static const char *const names[] = {"ms",  "sec", "min", "hr",  "day", "wkd", "biz", "sun", "mon", "tue",
                                        "wed", "thu", "fri", "sat", "wk",  "tdy", "mth", "qtr", "yr"};
    for (int k = 0; k < 19; ++k)
        if (static_cast<int>(std::strlen(names[k])) == length && std::strncmp(names[k], name, length) == 0)
            return k + 1;
    return RT_NONE;
}

// Gives 1 for a day of the unit, 0 for another day and -1 when that cannot be decided. For
// business days hol must be ascending local day numbers, as rtime_holidays supplies them.
int rtime_is_unit_day(int32_t julian, int unit, const int32_t *hol, long nhol) {
    const int w = julian_to_weekday(julian);
    switch (unit) {
    case RT_WKD: return w >= 1 && w <= 5;
    case RT_BIZ: {
        if (w < 1 || w > 5) return 0;
        if (nhol <= 0) return 1;
        // Only the two ends are compared; the order in between is up to the caller.
        if (hol[0] > hol[nhol - 1]) return -1;
        long lo = 0, hi = nhol - 1;
        if (julian < hol[lo] || julian > hol[hi]) return 1;
        while (lo <= hi) {
            const long mid = lo + (hi - lo) / 2;
            if (hol[mid] == julian) return 0;
            if (hol[mid] < julian) lo = mid + 1;
            else hi = mid - 1;
        }
        return 1;
    }
    default:
        if (unit >= RT_SUN && unit <= RT_SAT) return w == unit - RT_SUN;
        return -1;
    }
}

int rtime_step(time_struct *t, int sign, int align, int32_t count, int unit, const int32_t *hol, long nhol) {
    // A count of 0 has a meaning only when aligned, as a cut to the start of the unit. The step
    // functions rely on this check and do not repeat it. On failure some fields of t may already
    // have changed.
    if (!t || count < 0 || (count == 0 && !align) || (sign != 1 && sign != -1)) return 0;
    switch (unit) {
    case RT_MS: case RT_SEC: case RT_MIN: case RT_HR: return step_clock(t, sign, align, count, unit);
    case RT_DAY: case RT_WK: return step_days(t, sign, align, count, unit);
    case RT_MTH: case RT_QTR: return step_months(t, sign, align, count, unit);
    case RT_YR: return step_years(t, sign, align, count);
    case RT_TDY: return step_tens(t, sign, align, count);
    default:
        if (unit >= RT_WKD && unit <= RT_SAT) return step_weekdays(t, sign, align, count, unit, hol, nhol);
        return 0;
    }
}

// Applies steps such as "+1mth -a1day" from left to right, each on the result of the one before,
// so order matters: in a common year 31 January with "+1mth -1day" gives 27 February, with "-1day
// +1mth" 28 February. Text without steps succeeds. A failure leaves the earlier steps applied to
// t.
int rtime_add(time_struct *t, const char *text, const int32_t *hol, long nhol) {
    if (!t || !text || (nhol > 0 && !hol)) return 0;
    const char *s = text;
    for (;;) {
        while (*s && is_space(*s)) ++s;
        if (!*s) break;
        int sign;
        if (*s == '+') sign = 1;
        else if (*s == '-') sign = -1;
        else return 0;
        ++s;
        const int align = *s == 'a';
        if (align) ++s;
        if (*s < '0' || *s > '9') return 0;
        int64_t count = 0;
        // The limit is tested at each digit, so a long run of digits cannot overflow the count.
        for (; *s >= '0' && *s <= '9'; ++s)
            if ((count = count * 10 + (*s - '0')) > 100000000) return 0;
        const char *unit = s;
        while (*s && !is_space(*s)) ++s;
        // The unit must follow the digits directly and runs to the next white space.
        if (s == unit) return 0;
        if (!rtime_step(t, sign, align, static_cast<int32_t>(count), rtime_unit_code(unit, static_cast<int>(s - unit)),
                        hol, nhol))
            return 0;
    }
    // The steps leave weekday and day of the year stale, so both are recomputed from the final
    // date; a date without a day number fails here.
    int32_t j = 0;
    if (!julian_from_mdy(*t, &j) || !mdy_to_yday(t)) return 0;
    t->weekday = julian_to_weekday(j);
    return 1;
}

namespace {

// The holidays as ascending local day numbers in their own zone; false
// when one is NA or cannot be converted.
bool local_holidays(const zone_record *zone, const int32_t *days, const int32_t *ms, long n,
                    std::vector<int32_t> *out) {
    out->clear();
    for (long i = 0; i < n; ++i) {
        // A single unusable holiday rejects the whole list. Only the local day is kept, so a
        // holiday's time of day matters only through the zone conversion.
        time_struct t{};
        int32_t j = 0;
        if (days[i] == kNA || ms[i] == kNA || !jms_to_struct(days[i], ms[i], &t) || !GMT_to_zone(&t, zone) ||
            !julian_from_mdy(t, &j))
            return false;
        out->push_back(j);
    }
    std::sort(out->begin(), out->end());  // the business-day test bisects
    return true;
}

}  // namespace

// Shared by the step and sequence routines: one relative move of a GMT
// (day, ms) on the zone's clock.
int rtime_move_gmt(int32_t *days, int32_t *ms, const zone_record *zone, const char *text, const int32_t *hol,
                   long nhol) {
    // All work is done on copies, and the caller's day and ms are stored only after every
    // conversion has succeeded. Moving in local time keeps the local clock reading over a
    // daylight-saving change for steps of days or longer.
    time_struct t{};
    if (!jms_to_struct(*days, *ms, &t) || !GMT_to_zone(&t, zone) || !rtime_add(&t, text, hol, nhol) ||
        !GMT_from_zone(&t, zone))
        return 0;
    int32_t j = 0, m = 0;
    if (!julian_from_mdy(t, &j) || !ms_from_hms(t, &m) || !adjust_time(&j, &m)) return 0;
    *days = j;
    *ms = m;
    return 1;
}

int rtime_holidays(s_object *holidays, s_object *zones, std::vector<int32_t> *out, int *bad_zone,
                   evaluator_record *ev) {
    // Gives 1 with the sorted list in out, 0 when a holiday is NA or cannot be converted, and -1
    // for a wrong object or zone; bad_zone tells those last two apart.
    int32_t *hd, *hm;
    long nh;
    const char *hz = nullptr;
    *bad_zone = 0;
    if (!time_get_pieces(holidays, nullptr, &hd, &hm, &nh, nullptr, &hz, nullptr, ev) || !is_time_date(holidays))
        return -1;
    const zone_record *zone = find_zone(hz, zones, ev);
    if (!zone) {
        *bad_zone = 1;
        return -1;
    }
    return local_holidays(zone, hd, hm, nh, out) ? 1 : 0;
}

extern "C" S_EXPORT s_object *time_rel_add(s_object *time, s_object *strings, s_object *holidays, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    int32_t *days, *ms;
    long n;
    const char *zone_name = nullptr;
    if (!time_get_pieces(time, nullptr, &days, &ms, &n, nullptr, &zone_name, nullptr, ev) || !is_time_date(time))
        s_error(ev, "Invalid time argument in C function time_rel_add");
    const zone_record *zone = find_zone(zone_name, zones, ev);
    if (!zone) s_error(ev, "Unknown or unreadable time zone in C function time_rel_add");
    std::vector<int32_t> hol;
    int bad_zone = 0;
    // A result of 0 raises no error: it turns every element into NA in the loop below.
    const int got = rtime_holidays(holidays, zones, &hol, &bad_zone, ev);
    if (got < 0 && bad_zone) s_error(ev, "Unknown or unreadable time zone for holidays in C function time_rel_add");
    if (got < 0) s_error(ev, "Invalid holiday argument in C function time_rel_add");
    if (!strings || strings->mode != S_MODE_CHAR)
        s_error(ev, "Problem extracting relative time strings in C function time_rel_add");
    const long m = strings->length;
    long len = 0;
    // When either operand is empty the result is empty, and the remainders below never divide by
    // zero.
    if (n && m) {
        len = n > m ? n : m;
        if (len % n || len % m)
            s_error(ev, "Length of longer operand is not a multiple of length of shorter in C function time_rel_add");
    }
    int32_t *od, *om;
    s_object *value = time_create_like(time, len, &od, &om, ev);
    for (long i = 0; i < len; ++i) {
        // The shorter operand is recycled, and d and s are copies, so the input object is not
        // changed by the move.
        int32_t d = days[i % n], s = ms[i % n];
        const char *text = strings->value.String[i % m];
        // The checks run before the move, so NA never reaches the calendar. A string that cannot
        // be applied gives NA for its element only.
        const bool ok = got == 1 && d != kNA && s != kNA && text && text != na_string &&
                        rtime_move_gmt(&d, &s, zone, text, hol.data(), static_cast<long>(hol.size()));
        od[i] = ok ? d : kNA;
        om[i] = ok ? s : kNA;
    }
    return value;
}
