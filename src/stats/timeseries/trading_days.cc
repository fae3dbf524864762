// Trading-day regressors of monthly series: each month's length and the
// excess of each weekday from Saturday to Thursday over the Fridays.  The
// tables count every fourth year a leap year, which is the civil calendar
// from 1901 to 2099.
#include "data/dates/dates.h"
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <S.h>

#include <cstdint>
#include <string>

namespace {

KELB_ARG_SIGNATURES(ts_trading_day_signatures) = {
    {"tddriver", "month:int[1] year:int[1] n:int[1] out:int[7*n]"},
    {"tdvar", "year:int[1] month:int[1] out:int[7]"},
};

// Weekday of 1 January (0 Friday .. 6 Thursday) by year mod 28.
constexpr int32_t year_day[28] = {0, 2, 3, 4, 5, 0, 1, 2, 3, 5, 6, 0, 1, 3, 4, 5, 6, 1, 2, 3, 4, 6, 0, 1, 2, 4, 5, 6};
// Days before each month, mod 7, and the months' lengths.
constexpr int32_t before[2][12] = {{0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}, {0, 3, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6}};
constexpr int32_t length[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

}  // namespace

extern "C" {

S_EXPORT void tdvar_(const int32_t *year, const int32_t *month, int32_t *out) {
    if (*year < 0 || *month < 1 || *month > 12)
        rtl_abort(("Error: tdvar: no month " + std::to_string(*month) + " of year " + std::to_string(*year)).c_str());
    const int leap = *year % 4 == 0;
    const int32_t d1 = (year_day[*year % 28] + before[leap][*month - 1]) % 7, days = length[leap][*month - 1];
    int32_t mark[7] = {};
    for (int32_t i = 0; i <= days - 29; ++i) mark[(d1 + i) % 7] = 1;
    if (mark[0] == 1)
        for (int32_t d = 1; d < 7; ++d) mark[d] -= 1;
    out[0] = days;
    for (int32_t d = 1; d < 7; ++d) out[d] = mark[d];
}

S_EXPORT void tddriver_(const int32_t *month, const int32_t *year, const int32_t *n, int32_t *out) {
    const int32_t twelve = 12;
    for (int32_t i = 0; i < *n; ++i) {
        int32_t y, m;
        addate_(year, month, &twelve, &i, &y, &m);
        tdvar_(&y, &m, out + 7L * i);
    }
}

}  // extern "C"
