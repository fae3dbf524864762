// Sequences, lists, flattening and the mode built-ins: the colon operator,
// list and call construction, c() and unlist() with generated names, the
// release of a frame's value, and vector(), as.vector(), is.vector().
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/seq.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
