// Day numbers and date sequences of the older date class.  The end-of-month
// rules use the Gregorian leap years its day-number formula follows.
#include "data/dates/date_sequence.h"

#include "ffi/ffi_types.h"

namespace {

KELB_ARG_SIGNATURES(dates_sequence_signatures) = {
    {"S_seq_dates",
     "n:int[1] by:int[1] k:int[1] from:int[1] origin:int[3] to:int[1] end_origin:int[3] out:int[length] length:int"},
};

struct mdy {
    int32_t month, day, year;
};

bool gregorian_leap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The month indexes the table unchecked, so it must be 1 to 12. September 1752 has its full 30
// days here.
int month_length(int month, int64_t year) {
    static constexpr int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return len[month - 1] + (month == 2 && gregorian_leap(year));
}

// Rounds down where plain division rounds toward zero: floor_div(-1, 4) is -1, not 0. from_julian
// relies on this for days before its own starting point.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The Gregorian date of an astronomical julian day number.
mdy from_julian(int64_t jdn) {
    // Years run from March, which puts the leap day last. For 2436935, b is 67, d is 59, e is 306
    // and m is 10, giving day 1, month 1 and year 6700 + 59 - 4800 + 1 = 1960.
    const int64_t a = jdn + 32044;
    const int64_t b = floor_div(4 * a + 3, 146097);
    const int64_t c = a - floor_div(146097 * b, 4);
    const int64_t d = floor_div(4 * c + 3, 1461);
    const int64_t e = c - floor_div(1461 * d, 4);
    const int64_t m = (5 * e + 2) / 153;
    mdy r;
    r.day = static_cast<int32_t>(e - (153 * m + 2) / 5 + 1);
    r.month = static_cast<int32_t>(m + 3 - 12 * (m / 10));
    r.year = static_cast<int32_t>(100 * b + d - 4800 + m / 10);
    return r;
}

}  // namespace

int32_t S_julian(int32_t month, int32_t day, int32_t year) {
    // January and February count as months 10 and 11 of the year before, as in from_julian. For
    // 1960-01-01 the sum is 693960 + 21549 + 306 + 1 + 1721119 = 2436935.
    int64_t mm, yy;
    if (month >= 3) mm = month - 3, yy = year;
    else mm = month + 9, yy = year - 1;
    const int64_t c = yy / 100, ya = yy - 100 * c;
    return static_cast<int32_t>((146097 * c) / 4 + (1461 * ya) / 4 + (153 * mm + 2) / 5 + day + 1721119);
}

extern "C" void S_seq_dates(int32_t *n, const int32_t *by, const int32_t *k, const int32_t *from,
                            const int32_t *origin, const int32_t *to, const int32_t *end_origin, int32_t *out,
                            const int32_t *length) {
    const int64_t org = S_julian(origin[0], origin[1], origin[2]);
    const bool bounded = *n == 0;
    const int64_t e = bounded ? *to + S_julian(end_origin[0], end_origin[1], end_origin[2]) - org : 0;
    // An end date equal to the start gives -1; with a positive k the start is then the only
    // element.
    const int dir = bounded ? (e - *from >= 1 ? 1 : -1) : (*n > 0 ? 1 : -1);
    const int64_t want = bounded ? INT64_MAX : (*n < 0 ? -static_cast<int64_t>(*n) : *n);
    const int64_t cap = *length;
    const int64_t step = *k;
    int64_t written = 0;
    bool overflow = false;
    // Writes v unless the array is full; false when the sequence must stop.
    auto put = [&](int64_t v) {
        // The count wanted is tested before the room left, so a sequence that exactly fills out is
        // no overflow.
        if (written >= want) return false;
        if (written >= cap) {
            overflow = true;
            return false;
        }
        out[written++] = static_cast<int32_t>(v);
        return true;
    };
    auto within = [&](int64_t v) { return !bounded || (dir > 0 ? v <= e : v >= e); };
    auto reaches = [&](int64_t v) { return bounded && (dir > 0 ? v >= e : v <= e); };

    if (*by == 1) {
        for (int64_t v = *from; within(v); v += dir * step)
            if (!put(v)) break;
    } else if ((*by == 2 || *by == 3) && step >= 1) {
        if (put(*from) && !reaches(*from)) {
            const mdy start = from_julian(*from + org);
            mdy at = start;
            // A start on the last day of a month stays on month ends: 30 April is followed by 31
            // May.
            const bool month_end = start.day == month_length(start.month, start.year);
            const bool feb_end = start.month == 2 && month_end;
            for (int64_t counter = 1;; ++counter) {
                if (*by == 2) {
                    at.month += dir;
                    if (at.month == 13) at.month = 1, ++at.year;
                    if (at.month == 0) at.month = 12, --at.year;
                    const int len = month_length(at.month, at.year);
                    // The day comes from start.day, not from the element before, so 30 January, 28
                    // February, 30 March does not drift.
                    at.day = month_end ? len : (start.day < len ? start.day : len);
                } else {
                    at.year += dir;
                    // 28 February 1999 is followed by 29 February 2000.
                    at.day = feb_end ? month_length(2, at.year) : start.day;
                }
                // The date moves one month or year per turn, and only every k-th one is a
                // candidate.
                if (counter % step) continue;
                const int64_t v = S_julian(at.month, at.day, at.year) - org;
                // Stopping on the end date itself keeps a full array from being reported as an
                // overflow.
                if (!within(v) || !put(v) || reaches(v)) break;
            }
        }
    }
    *n = overflow ? -1 : static_cast<int32_t>(written);
}
