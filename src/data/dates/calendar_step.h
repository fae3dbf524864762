// The calendar step of regular series: the (year, period) a number of
// periods after a given one, for compiled time-series code.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// The period k steps after (year, period) at frequency periods a year; -1
// and -1 before the first period of year 0.
S_EXPORT void addate_(const int32_t *year, const int32_t *period, const int32_t *frequency, const int32_t *k,
                      int32_t *year_out, int32_t *period_out);
}
