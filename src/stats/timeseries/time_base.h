// Time bases of series: which observations of several series fall on
// common times (intersection) or on any of their times (union), the times
// and window of a regular series, and the test whether times are regular.
// Explicit and regular times match within a tolerance, calendar (integer
// day) times exactly.  Index outputs are 1-based; no routine raises an error.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/time_base.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void S_ts_intersect(int32_t *k, int32_t *lengths, int32_t *index, double *times,
                             double *step, double *freq, double *eps);
S_EXPORT void S_ts_union(int32_t *k, int32_t *ends, int32_t *index, double *times, double *step,
                         double *freq, double *eps);
S_EXPORT void S_is_rts(int32_t *n, double *times, double *step, double *freq, double *eps);
S_EXPORT void S_time_rts(int32_t *n, double *tsp, double *times);
S_EXPORT void S_window_rts(int32_t *n, double *start, double *end, double *tsp, double *eps);
S_EXPORT void S_rts_intersect(int32_t *k, int32_t *lengths, int32_t *index, double *tsp,
                              double *times, double *eps);
S_EXPORT void S_rts_union(int32_t *k, int32_t *ends, int32_t *index, double *times, double *tsp,
                          double *eps);
S_EXPORT void S_cts_intersect(int32_t *k, int32_t *lengths, int32_t *index, int32_t *times);
S_EXPORT void S_cts_union(int32_t *k, int32_t *ends, int32_t *index, int32_t *times);
}

// The regularity test over the n - 1 differences d of n times: step and
// frequency, both 0 for irregular times and for fewer than two times.
void regular_step(long n, const double *d, double eps, double *step, double *freq);
