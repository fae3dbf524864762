// The event loop's monitors (timers), kept by the evaluator: the session
// sets, resets and drops them, and the evaluator runs the first one when it
// is due, as a task inside the running one, at its safe points (a frame
// entered).  The session's loop runs them the same way between tasks.
//
// The table is eval_st().monitors, sorted by due time; a monitor whose task
// runs has due time 0 and is eval_st().running_monitor.  Whether one is set
// at all is eval_st().monitors_waiting, the one word the poll reads.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/monitors.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
