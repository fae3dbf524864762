// Assignment: storing an assignment's value in the current frame, permanent
// (top-level, <<-) assignments with the pending-assignment table that the
// database layer commits at the end of the task, and the routine behind
// assign().
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/assign.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
