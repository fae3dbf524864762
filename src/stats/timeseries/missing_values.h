// The double missing value as the time-series routines test and set it:
// NA or any other NaN counts as missing.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/missing_values.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include "ffi/ffi.h"

#include <cstdint>

inline bool ts_missing(const double &v) {
    constexpr int32_t double_mode = 4;
    return nnatst_(&v, &double_mode) != 0;
}

inline void ts_set_missing(double &v) {
    constexpr int32_t double_mode = 4;
    setna2_(&v, &double_mode);
}
