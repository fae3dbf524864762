// The extraction and replacement switchboards S_extract and S_replace behind
// [, [[, $, attr, mode, length, names, dim, dimnames, tsp, levels and
// attributes; the [ and [[ drivers; and the switches that tune subscripting.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/subscript.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
