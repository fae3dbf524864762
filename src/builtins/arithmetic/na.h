// Filling objects with NA and removing missing values; the NA patterns and
// element tests themselves are core/na.h.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/na.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
