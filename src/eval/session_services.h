// What the evaluator asks of the session above it: a task around an
// evaluation started on an idle evaluator, and the event loop's timers.
// The session fills the table in wire_engine (session/wiring.cc); each
// entry has a fallback for an engine without a session (named in its
// comment).  The words the evaluator reads on every step, the storage
// trace and whether a timer is set, are the evaluator's own: the session
// writes them, the evaluator reads them as a field, never through a call.
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;

struct s_session_services {
    // ---- session ----
    // Opens frame 1 for a task (eval_init).  Fallback: none; an evaluation
    // asked of an idle evaluator is then refused as outside the evaluator.
    void (*open_task)(evaluator_record *ev);
    // Closes the task that open_task opened (eval_close).  Fallback: as
    // open_task's.
    void (*close_task)(long restart_code, evaluator_record *ev);
    // Runs the first timer's task when it is due (check_monitor_due).
    // Fallback: no timer is run.
    int (*run_due_monitor)(evaluator_record *ev);
};

// The services in effect (a field of the evaluator's engine record); empty
// entries until wire_engine has run.
s_session_services &session_services();

// The storage-trace stream (S_MEM_CHECK), null while closed: the session
// opens and closes it, the evaluator's per-step checks read it inline.
extern S_newio_stream *storage_trace;

// The timer poll when a timer is set (eval_st().monitors_waiting): the
// first timer's task when it is due.
void run_due_monitor(evaluator_record *ev);
