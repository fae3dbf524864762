// Signals: the one handler that only records a signal, the table that says
// what each signal means to S, and the session's safe point, process_signal.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/signals.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include <csignal>

#include "core/core.h"

struct evaluator_record;

void signal_init();
// Installs the handler again where something else has changed the
// disposition since signal_init; called as each top-level task starts.
void signal_reassert();
// Restores the dispositions signal_init changed.
void signal_initCleanup();
extern "C" void catchall(int signal_number);
// Acts on the pending signal (act_on_signal) at the session's own safe
// points; a signal that ends an idle session ends it here.
void process_signal(evaluator_record *ev);
// Ends the session when a signal asked for it once its task had unwound
// (a second SIGTERM in one task, standard output gone, or one that came
// while no task ran), and starts the SIGTERM count of the next task; called
// by the task layer after each top-level task and by the event loop when a
// signal unwound it.  Does nothing while a task runs.
void end_session_if_signalled(evaluator_record *ev);
// The message and action of a native signal number (by name; unknown
// numbers give null and SIG_ACT_IGNORE).
const char *signal_message(int signal_number);
int signal_action(int signal_number);

extern "C" {
S_EXPORT s_object *s_last_signal(void);
S_EXPORT void send_self(int *signal_number);
S_EXPORT void fabort_(void);
}
