// The settings of a dataset handed to the data-transfer layer before its
// source or destination opens, and the delimiter codes of delimiter texts.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/dataset_options.h is private to src/data/import/: include data/import/import.h"
#endif

struct st_dataset;

void STQV_SetDatasetOptions(const st_dataset *ds);
// 0 none (the layer guesses or uses its default); -1 white space whose
// runs are one delimiter (a text of two blanks or tabs); else the
// character's code.  A blank or tab before another character is skipped
// (" ," is a comma); a backslash followed by a tab or a line feed
// character gives 9 or 10, followed by anything else 0.
int STQV_ParseDelimiter(const char *text);
