// The calendar step of regular series (addate_).
#include "data/dates/calendar_step.h"

#include "ffi/ffi_types.h"

namespace {

KELB_ARG_SIGNATURES(dates_calendar_step_signatures) = {
    {"addate", "year:int[1] period:int[1] frequency:int[1] k:int[1] year_out:int[1] period_out:int[1]"},
};

}  // namespace

extern "C" void addate_(const int32_t *year, const int32_t *period, const int32_t *frequency, const int32_t *k,
                        int32_t *year_out, int32_t *period_out) {
    const int64_t f = *frequency;
    if (f < 1) {  // the callers guarantee at least 1; nothing sensible follows from less
        *year_out = *period_out = -1;
        return;
    }
    const int64_t v = static_cast<int64_t>(*year) * f + *period + *k;
    if (v < 1) {
        *year_out = *period_out = -1;
        return;
    }
    int64_t y = v / f, p = v % f;
    if (p == 0) --y, p = f;
    *year_out = static_cast<int32_t>(y);
    *period_out = static_cast<int32_t>(p);
}
