// Components of lists, structures and language objects: lookup by name
// (slots first), the $ and [[ operators with their replacements, and
// recursive indexing along a vector of subscripts.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/components.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
