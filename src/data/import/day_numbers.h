// Spreadsheet day numbers of timeDate objects and back (.Call entries
// time_to_datenum and time_from_datenum), the missing-value tests of the
// column converters, and the time options of reading dates by a format.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/day_numbers.h is private to src/data/import/: include data/import/import.h"
#endif

#include <cstdint>

// The day number of a julian day (from 1960) and day fraction: mode 0 counts
// from 30 December 1899, any other mode from 1 January 1900 as day 1 with the
// spreadsheet's 29 February 1900.
double day_number_of(int32_t julian, double fraction, int mode);

// 0 a present value, 1 the S NA pattern (the word 0x7ff00001; in the low half
// of a double), 2 another not-a-number; the integer and logical tests give 0
// or 1 only; the complex test gives the engine's complex missing code.
int STQV_is_na_DOUBLE(const void *p);
int STQV_is_na_REAL(const void *p);
int STQV_is_na_INT(const void *p);
int STQV_is_na_LGL(const void *p);
int STQV_is_na_COMPLEX(const void *p);
