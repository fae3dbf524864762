// The seasonal adjustment's calendar regressors: weekday counts of each
// month corrected for fixed holidays and Easter, the calendar component
// they give with a set of coefficients, and the calendar arithmetic behind
// them (weekday of a date, Easter Sunday, leap years).
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>

namespace {

// Builds a matrix with one row per month of weekday counts, and multiplies it by coefficients to
// give a calendar effect for each month. cday_ fills the columns by walking the years with a
// running weekday, asks mdow_ and meast_ where holidays and Easter fall, and leaves its holiday
// weights in the shared time series state. ccom_ has cday_ fill a temporary matrix and sums its
// rows. Both start with sabl_span, which repairs the months and gives the row count that the later
// steps rely on.
KELB_ARG_SIGNATURES(ts_sabl_calendar_signatures) = {
    {"cday",
     "m1:int[1] y1:int[1] m2:int[1] y2:int[1] easter:int[1] hw:real[7] p:real[1] x:real[ld*(7+easter)] "
     "ld:int"},
    {"ccom",
     "coef:real[7+easter] m1:int y1:int m2:int y2:int easter:int hw:real[7] p:real[1] "
     "out:real[(y2-y1)*12+m2-m1+1]"},
    {"mdow", "year:int[1] month:int[1] day:int[1]"},
    {"meast", "year:int[1] month:int[1] day:int[1]"},
    {"mleap", "year:int[1]"},
};

void fail(int32_t code) { sabl_report(code, 2); }

} // namespace

// The month must be 1 to 12, as it indexes the table directly. February is 28 days in 1900 and 29
// in 2000.
int32_t sabl_month_days(int32_t year, int32_t month) {
    static constexpr int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 ? mleap_(&year) : 0);
}

// Counts periods with both ends included, and replaces an out-of-range period in the caller's own
// variable. November 1999 to February 2000 gives 12 + (2 - 11) + 1 = 4. An end before the start
// gives 0 or less, which callers test.
long sabl_span(int32_t &m1, int32_t y1, int32_t &m2, int32_t y2, int32_t np) {
    if (m1 < 1 || m1 > np) m1 = 1;
    if (m2 < 1 || m2 > np) m2 = np;
    return (static_cast<long>(y2) - y1) * np + (m2 - m1) + 1;
}

extern "C" {

int32_t mleap_(const int32_t *year) {
    const int32_t y = *year;
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 1 : 0;
}

int32_t mdow_(const int32_t *year, const int32_t *month, const int32_t *day) {
    // January and February are counted with the year before (a is -1 for them, else 0), so a leap
    // day closes the counted year.
    const int32_t m = *month, a = (m - 14) / 12, Y = *year + a, c = Y / 100;
    const int32_t mm = m - 12 * ((m + 10) / 13);
    // Monday is 1 and Sunday 7. For 1 January 2000, Y is 1999, c 19 and mm 1: 1 + 28 + 123 + 4 -
    // 38 + 77 = 195, and 194 % 7 + 1 = 6, a Saturday.
    const int32_t r = *day + (13 * mm + 129) / 5 + (5 * (Y - 100 * c)) / 4 + Y / 400 - 2 * c + 77;
    return ((r - 1) % 7 + 7) % 7 + 1;
}

void meast_(const int32_t *year, int32_t *month, int32_t *day) {
    const int32_t y = *year;
    if (y < 1583 || y > 4999) {
        *month = 4, *day = 0;
        return;
    }
    const int32_t G = y % 19 + 1, C = y / 100 + 1;
    const int32_t X = 3 * C / 4 - 12, Z = (C - (C - 18) / 25 - 16) / 3;
    const int32_t D = 5 * y / 4 - X - 10;
    int32_t E = (11 * G + 20 + Z - X) % 30;
    if (E <= 0) E += 30;
    if ((E == 25 && G > 11) || E == 24) E++;
    int32_t N = 44 - E;
    if (N < 21) N += 30;
    // N counts days from 1 March, and this moves to the Sunday strictly after it. For 2000, E goes
    // from 24 to 25, N from 19 to 49 and D is 2487, so 49 + 7 - 2 = 54, which is 23 April.
    N = N + 7 - (D + N) % 7;
    if (N > 31) {
        *month = 4, *day = N - 31;
    } else {
        *month = 3, *day = N;
    }
}

void cday_(const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2, const int32_t *easter,
           const float *hw, const float *p, float *X, const int32_t *ld) {
    int32_t m1 = *m1_, m2 = *m2_;
    const long n = sabl_span(m1, *y1, m2, *y2, 12);
    if (n <= 0) fail(108);
    const bool with_easter = *easter == 1;
    if (with_easter && (*y1 < 1583 || *y2 > 4999)) fail(109);
    if (*ld < n) rtl_abort("Error: cday: the leading dimension is less than the number of months");
    // Every call sets the holiday weights from its own arguments.
    float *weights = timeseries_st().holiday_weights;
    static constexpr float default_weights[7] = {1, 0, 1, 1, 0, 0, 1};
    // A negative first weight selects the whole default set; the other six given values are then
    // ignored.
    const float *given = hw[0] < 0 ? default_weights : hw;
    std::copy(given, given + 7, weights);
    float f = 0;
    const float mean_month = 30.4375f;
    float power = *p;
    const int32_t one = 1, before = sabl_status();
    ptr_(&mean_month, &one, &power, &f);
    if (sabl_status() >= 2) return;
    // A report below 2 from ptr_ is dropped here, so the caller sees the status it had before.
    sabl_status() = before;
    const long L = *ld, q = with_easter ? 8 : 7;
    for (long i = 0; i < n; i++) {
        // Any month holds four full weeks, so only days 29 and later can raise a count.
        for (long j = 0; j < 7; j++) X[i + j * L] = 4;
        if (with_easter) X[i + 7 * L] = 0;
    }
    // The weekday of the 1st is also that of the 29th. January 2000 starts on 6, so columns 5, 6
    // and 0 become 5 and d ends at 2, the weekday of 1 February.
    int32_t d = mdow_(y1, &m1, &one);
    long row = 0;
    for (int32_t y = *y1; y <= *y2; y++) {
        const int32_t a = y == *y1 ? m1 : 1, b = y == *y2 ? m2 : 12;
        const long first_row = row;
        for (int32_t m = a; m <= b; m++, row++)
            for (int32_t day = 29; day <= sabl_month_days(y, m); day++) {
                X[row + (d - 1) * L] = 5;
                d = d % 7 + 1;
            }
        // Holidays in the order of the table, Easter between the second and
        // third: each takes its weight off the count of its weekday.
        auto take = [&](int32_t holiday, int32_t month, int32_t weekday) {
            if (month < a || month > b || weights[holiday] <= zero_level) return;
            X[first_row + (month - a) + (weekday - 1) * L] -= weights[holiday];
        };
        auto date = [y](int32_t month, int32_t day) { return mdow_(&y, &month, &day); };
        const bool monday_rule = y >= 1971;
        take(0, 1, date(1, 1));
        take(1, 2, monday_rule ? 1 : date(2, 22));
        if (with_easter) {
            int32_t month, day;
            meast_(&y, &month, &day);
            if (month >= a && month <= b) {
                // Easter is taken off the Sunday count and marked in its own column, so its effect
                // is separate from that of an ordinary Sunday.
                X[first_row + (month - a) + 6 * L] -= 1;
                X[first_row + (month - a) + 7 * L] = 1;
            }
        }
        take(2, 5, monday_rule ? 1 : date(5, 30));
        take(3, 7, date(7, 4));
        take(4, 10, monday_rule ? 1 : date(10, 12));
        const bool veterans_in_october = y >= 1971 && y <= 1977;
        take(5, veterans_in_october ? 10 : 11, veterans_in_october ? 1 : date(11, 11));
        take(6, 12, date(12, 25));
        for (int32_t m = a; m <= b; m++) {
            // Scaling comes after the holidays because their weights are in days. Without
            // holidays, the seven weekday columns of a month then sum to f whatever its length.
            const float scale = static_cast<float>(sabl_month_days(y, m)) / f;
            for (long j = 0; j < q; j++) X[first_row + (m - a) + j * L] /= scale;
        }
    }
}

void ccom_(const float *coef, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2,
           const int32_t *easter, const float *hw, const float *p, float *out) {
    int32_t m1 = *m1_, m2 = *m2_;
    const long n = sabl_span(m1, *y1, m2, *y2, 12);
    if (n <= 0) fail(104);
    if (*easter == 1 && (*y1 < 1583 || *y2 > 4999)) fail(105);
    const long q = *easter == 1 ? 8 : 7;
    sabl_stack_mark mark;
    float *X = mark.reals(n * q);
    const int32_t ld = static_cast<int32_t>(n);
    // m1 and m2 are already repaired, so cday_ arrives at the same n and the matrix is exactly
    // filled.
    cday_(&m1, y1, &m2, y2, easter, hw, p, X, &ld);
    for (long i = 0; i < n; i++) {
        float s = 0;
        for (long j = 0; j < q; j++) s += coef[j] * X[i + j * n];
        out[i] = s;
    }
}

} // extern "C"
