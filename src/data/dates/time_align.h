// Aligning a series to new positions: for each new position, the series
// element that matches it within a tolerance, else a neighbour chosen by a
// method, interpolation weights, NA or dropping.  Numeric and timeDate
// positions; the results are index vectors the S code applies to data.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/time_align.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

extern "C" {
// series, positions: double vectors (sorted, ascending or descending); how:
// character (method, action without a neighbour); tolerance: double >= 0.
S_EXPORT s_object *num_align(s_object *series, s_object *positions, s_object *how, s_object *tolerance);
// The same for timeDate or timeSpan positions, the tolerance in days.
S_EXPORT s_object *time_align(s_object *series, s_object *positions, s_object *how, s_object *tolerance);
}
