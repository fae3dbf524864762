// Frame 1 of a task: the evaluator's own opening and closing of the frames,
// storage and queues around one task.  The session calls them around its
// tasks and does its own work (the event loop's records, the reload, the
// front end's callback) after the close; the evaluator calls them itself
// around an evaluation asked of it while idle, when its record lets it.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/task_frame.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
