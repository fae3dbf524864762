// Replacement calls f(x, ...) <- value: the call form and the plan of
// nested replacements (temporaries .A0, .A1, ...), the table of built-in
// replacement functions, the cache of user replacement functions,
// do_replace, and the short road of one element.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/replace.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
