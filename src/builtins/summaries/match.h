// Matching and hashing: match() and duplicated() (S_match, S_match_list)
// and the chained hash tables behind them, whose primitives are exported
// for other compiled code.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/match.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
