// Printing of regular time series as a calendar: one row per period, one
// column per observation in the period, headed by quarters, months or
// cycle positions.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// Prints a time-series object (.Data and .Tsp) with integer year labels.
S_EXPORT void prts(s_object **series, int32_t *quote);
// Prints the values of a regular series with the caller's column labels.
S_EXPORT void S_print_rts(s_object **data, char **labels, int32_t *n, int32_t *min_width,
                          int32_t *offset, int32_t *max_decimals, int32_t *quote, double *tsp,
                          double *tolerance);
}
