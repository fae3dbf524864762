// What the evaluator asks of the session above it (a task around an
// evaluation started on an idle evaluator, the event loop's timers) goes
// through the session's entries of the upcall table (core/upcalls.h), each
// with a fallback for an engine without a session.  The words the evaluator
// reads on every step, the storage trace and whether a timer is set, are
// the evaluator's own: the session writes them, the evaluator reads them
// as a field, never through a call.
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;

// The storage-trace stream (S_MEM_CHECK), null while closed: the session
// opens and closes it, the evaluator's per-step checks read it inline.
extern S_newio_stream *storage_trace;

// The timer poll when a timer is set (eval_st().monitors_waiting): the
// first timer's task when it is due.
void run_due_monitor(evaluator_record *ev);
