// The event loop's monitors (timers), kept by the evaluator: the session
// sets, resets and drops them, and the evaluator runs the first one when it
// is due, as a task inside the running one, at its safe points (a frame
// entered).  The session's loop runs them the same way between tasks.
//
// The table is eval_st().monitors, sorted by due time; a monitor whose task
// runs has due time 0 and is eval_st().running_monitor.  Whether one is set
// at all is eval_st().monitors_waiting, the one word the poll reads.
#pragma once

#include "eval/eval_state.h"
#include "io/readers.h"

struct evaluator_record;
struct s_object;

// The process clock in ms, noted as the last monitor check's.
long monitor_clock_ms(evaluator_record *ev);
// Puts the monitor in its place by due time.
void insert_monitor(const event_monitor &m);
// Brings monitors_waiting (and the I/O layer's word) in line with the table.
void note_monitors();

// The first monitor's call when it is due and may run now (no monitor's
// task runs, no reader is served unless sub-events are on), with the
// monitor marked running (due 0) and its serial in *serial; else null.
s_object *start_due_monitor(long *serial, evaluator_record *ev);
// After the task of monitor `serial`: no monitor runs any more, and the
// monitor is removed unless its task reset it.  True when it was removed,
// with its end expression (or null) in *end, to be run as a task.
bool end_running_monitor(long serial, s_object **end, evaluator_record *ev);

// Runs the first monitor when it is due: its call as a task, by
// run_task(call, serial), then, unless that task reset the monitor, the
// monitor removed and its end expression run by run_task(end, -1).  1 when
// a monitor ran.  The evaluator's poll below runs the tasks inside the
// running one; the session's loop runs them as tasks of its own.
template <typename RunTask>
int run_due_monitor(RunTask &&run_task, evaluator_record *ev) {
    long serial = 0;
    s_object *call = start_due_monitor(&serial, ev);
    if (!call) return 0;
    run_task(call, serial);
    s_object *end = nullptr;
    if (end_running_monitor(serial, &end, ev)) {
        if (end && end->length >= 1) run_task(end, -1L);
        no_more_events_check();
    }
    return 1;
}

// The timer poll at the evaluator's safe points (eval_st().monitors_waiting
// set): a due monitor's tasks run inside the running task.
int run_due_monitor(evaluator_record *ev);
