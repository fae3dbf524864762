// Frame 1 of a task: the evaluator's own opening and closing of the frames,
// storage and queues around one task.  The session calls them around its
// tasks and does its own work (the event loop's records, the reload, the
// front end's callback) after the close; the evaluator calls them itself
// around an evaluation asked of it while idle, when its record lets it.
#pragma once

#include "eval/errors.h"

struct evaluator_record;
struct s_object;

// Opens frame 1 and empties the task's queues and lists (a second call
// while a task runs only warns).
void eval_init(evaluator_record *ev);
// Closes the task eval_init opened: its pending data committed (restart
// code 0) or dropped, frame 1's exit actions run, the task's storage
// freed.  False when no task was open to close (a bad call with a restart
// code; with code 0 that is an error).
bool eval_close(long restart_code, evaluator_record *ev);

// ---- the pieces of a task that the session and the monitors share ----

// Evaluates a task's expression: each element of an expression object in
// turn (the value is the last one's), else the expression itself.
s_object *evaluate_task_body(s_object *expression, evaluator_record *ev);
// Keeps the task's value as .Last.value's session copy (S_void for none),
// and the task's warnings with it when savewarns.
void keep_task_value(s_object *value, bool savewarns, evaluator_record *ev);
// True when the value is of the quit class (the task asks to end the session).
bool is_quit_value(s_object *value, evaluator_record *ev);
// The name table's consistency check at a task's end, when options(check) is on.
void check_task_names(evaluator_record *ev);

// A task run inside the running one: frame 1 current while it runs, then
// the visibility of the value being made outside and the frame as they
// were.  An error in it unwinds to the enclosing task.
struct inner_task {
    long frame;   // the current frame before the task
    int visible;  // the visibility before it
};
// Counts the task (unless it keeps its warnings) and makes frame 1 current.
inner_task begin_inner_task(bool savewarns, evaluator_record *ev);
// The value kept and a quit noted (as a top-level task's), the pending
// data committed, then the frame and the visibility restored.
void end_inner_task(const inner_task &task, s_object *value, bool savewarns, evaluator_record *ev);
// The steps of one: begun, its body (which evaluates the task and gives
// its value) run with the frames' recovery, ended.  The session's do_task
// runs a task while another runs through it, with a body that runs the
// default program when the task has no expression.
template <typename Body>
void run_inner_task_body(Body &&body, bool savewarns, evaluator_record *ev) {
    inner_task task = begin_inner_task(savewarns, ev);
    s_object *value = recovering(body);
    end_inner_task(task, value, savewarns, ev);
}
// A task's last step when it did not fail: the name table checked, the
// count of errors in a row back at its start.
void task_succeeded(evaluator_record *ev);
// The whole of a task inside the running one that evaluates an expression,
// as the monitors run theirs.
void run_inner_task(s_object *expression, evaluator_record *ev);
