// Reading and writing the values of text files: numbers with a decimal
// point and a thousands separator, the missing-value words, and calendar
// dates and times as spreadsheet day numbers.
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/text_values.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <cstddef>
#include <string>
#include <string_view>

#include "data/transfer/backends.h"
#include "data/transfer/transfer.h"

// Whether the first n bytes of a and b agree without regard to case.
KELB_MODULE_API bool prefix_nocase(const char *a, const char *b, size_t n);
// Leading and trailing blanks and tabs removed.
KELB_MODULE_API std::string_view trim_blanks(std::string_view s);
// An empty field or NA.
KELB_MODULE_API bool missing_word(std::string_view s, std::string_view na = "NA");
// A whole number (Inf, -Inf, NaN included); false when s is not one.
KELB_MODULE_API bool read_number(std::string_view s, int decimal, int thousands, double *out);
// yyyy-mm-dd or m/d/y (two-digit years by the cut-off), optionally followed
// by hh:mm[:ss[.fff]]; *has_time tells whether a time was given.
KELB_MODULE_API bool read_date(std::string_view s, int century_cutoff, double *day, bool *has_time);
// A date by the environment's input format when it has one (and the
// engine's reader of formats was handed over), else as read_date does.
KELB_MODULE_API bool read_env_date(const st_env &env, std::string_view s, double *day, bool *has_time);
// Shortest text that reads back as the same double.
KELB_MODULE_API void append_number(std::string &out, double x, int decimal, int digits = 17);
// yyyy-mm-dd, with " hh:mm:ss[.fff]" for with_time.
KELB_MODULE_API void append_date(std::string &out, double day, bool with_time);
// The same by the environment's output format of the kind, when it has one.
KELB_MODULE_API void append_env_date(const st_env &env, std::string &out, double day, bool with_time);
