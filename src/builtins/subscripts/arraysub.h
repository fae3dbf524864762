// Array subscripts (one per dimension, x[i, j, ...]), matrices of indices
// (x[m], one row per element), and extraction: the elements an index record
// selects, with names, dim, dimnames and levels and the drop rule.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/arraysub.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
