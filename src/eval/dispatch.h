// Method dispatch glue: old-style methods (UseMethod, NextMethod and the
// calling of a method with a given call), the evaluator's side of
// signature dispatch (select_method and the .Call entries of the classes
// layer), and the evaluator's side of .Call (COPY=, CLASSES=, tracing).
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/dispatch.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
