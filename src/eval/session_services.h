// What the evaluator asks of the session above it (a task around an
// evaluation started on an idle evaluator, the event loop's timers) goes
// through the session's entries of the upcall table (core/upcalls.h), each
// with a fallback for an engine without a session.  The words the evaluator
// reads on every step are fields the session writes, never calls: whether a
// timer is set (the evaluator's own) and the storage trace (the database
// layer's, db/attach.h, which writes its frame lines there too).
#pragma once

#include <S.h>

struct evaluator_record;

// The timer poll when a timer is set (eval_st().monitors_waiting): the
// first timer's task when it is due.
void run_due_monitor(evaluator_record *ev);
