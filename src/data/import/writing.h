// A writing dataset over the columns of a data frame: its variables take
// the columns themselves as their row buffers (nothing is copied before the
// layer's put calls), the format items give widths and decimals, and the
// destination is opened by the first block and written row by row.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/writing.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

#include <cstdint>
#include <vector>

struct st_dataset;

// Makes ds a writing dataset with n empty variables (nothing for n < 1);
// 1, 0 when there is no memory.
int STQV_InitializeDatasetVars(st_dataset *ds, int n);
// Makes the S vector p variable i's row buffer, owned by the caller.
void STQV_SetDataPtr(st_dataset *ds, int i, const s_object *p);
// Fills variable i: the name (cut to 35 characters), the S column type (1
// logical, 2 integer, 3 single, 4 double, 5 character, 102 day numbers),
// the column as its buffer, and width and decimals (-1: 15 and 6).
void STQV_SetVarValues(st_dataset *ds, int i, const char *name, int type, const s_object *data, int width,
                       int decimals);
// The n (width, decimals) pairs of format items such as "%10.2f,%8d" into
// pairs (-1 where not given); 1 when there are exactly n items (or no
// format at all), else 0.
int ParseFormatString(const char *format, std::vector<int32_t> *pairs, int n);
// The length of the longest of the texts (null ones skipped), -1 for none;
// of a character vector; and of a factor's levels.
long GetMaxCharacterWidth(char **texts, long n);
long GetMaxCharColWidth(const s_object *column);
long GetMaxFactorColWidth(const s_object *levels);
// A character vector of the level text of each code (NA: the empty text);
// "Invalid factor level.\n" for a code outside the levels.
s_object *ConverFactorToCharacterCol(const s_object *codes, const s_object *levels);
// 1 for a writing dataset of the ODBC or a direct database type.
int STQV_CanAppendToTables(const st_dataset *ds);
// The layer's dictionary of the destination from the variables; 0 or -1.
int STQV_DefineOutputVars(st_dataset *ds);
// Settings, dictionary, selection and filter handed to the layer and the
// destination opened; 0, or -1 with the text in error_msg.
int STQV_OpenOutput(st_dataset *ds);
// Writes row cur_row of the variables' columns: the layer's result (0
// written, above 0 skipped by the filter, below 0 failure).
int STQV_WriteRecord(st_dataset *ds);
// Writes rows 0 to nrows - 1 (nrows 0: nobs): the rows written, -1 on a
// failure of the layer (its text in error_msg).
long STQV_WriteRows(st_dataset *ds, long nrows);
