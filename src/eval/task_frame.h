// Frame 1 of a task: the evaluator's own opening and closing of the frames,
// storage and queues around one task.  The session calls them around its
// tasks and does its own work (the event loop's records, the reload, the
// front end's callback) after the close; the evaluator calls them itself
// around an evaluation asked of it while idle, when its record lets it.
#pragma once

struct evaluator_record;

// Opens frame 1 and empties the task's queues and lists (a second call
// while a task runs only warns).
void eval_init(evaluator_record *ev);
// Closes the task eval_init opened: its pending data committed (restart
// code 0) or dropped, frame 1's exit actions run, the task's storage
// freed.  False when no task was open to close (a bad call with a restart
// code; with code 0 that is an error).
bool eval_close(long restart_code, evaluator_record *ev);
