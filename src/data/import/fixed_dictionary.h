// The dictionary of a fixed-format ASCII file from its format items
// ("%5d %8.2f / %10s *2 %3D"): variables, their lines and columns.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/fixed_dictionary.h is private to src/data/import/: include data/import/import.h"
#endif

#include <string>

struct st_dataset;

// Parses the part of an item after "%": 0 for a skip item, 1 otherwise.
int parse_fascii_format(const std::string &item, int *width, int *type, int *decimals, std::string *date_format,
                        int *qv_type);
// Defines the variables to the layer; their number, -1 without items.
int make_fascii_dict(st_dataset *ds);
// Widths and decimals of a writing dataset's variables from its items; 0 or -1.
int STQV_ApplyExportFormats(st_dataset *ds);
