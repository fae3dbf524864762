// Variable selection and row filters of a dataset: drop/keep statements,
// column and row ranges, and the filter text handed to the layer.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/selection.h is private to src/data/import/: include data/import/import.h"
#endif

#include <string>
#include <vector>

struct st_dataset;

// The filter with the sampling words' points made underscores
// (samp.rand -> samp_rand), then compiled by the layer; 0 accepted.
int STQV_ParseFilter(int h, std::string &text, int flag);
int STQV_ProcessDropKeep(st_dataset *ds);
int STQV_SelectColumnRange(st_dataset *ds);
int STQV_SetRowFilter(st_dataset *ds);
// The words of s between any of the separator characters.
std::vector<std::string> split_words(const std::string &s, const char *separators);
// "a:b" or "a": 0 with 0 <= first <= last, else -1.
int STQV_ParseRange(const char *text, int *first, int *last);
