// Object structure operations above storage's (storage/structure.h): the
// labels of a factor, subsets of "string" objects and the class queries
// class(x), oldClass(x) and data class.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/structure.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
