// Ordering and sorting: the stable ordering permutation (complete or at
// requested positions) behind order() and sort(), the in-place sorts of
// numeric vectors, and the exported sorts for compiled code.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/sort.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
