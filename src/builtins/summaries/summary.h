// The summary functions of any number of arguments (max, min, sum, prod,
// range, any, all) with removal of missing values, and the missing-value
// scan they share with NA removal.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/summary.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
