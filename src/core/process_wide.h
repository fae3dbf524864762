// What is the process's, not an engine's: the flags the signal handler
// writes, the dispositions and stack it runs with, and the process's own
// facts.  Every engine in the process shares these; nothing else is shared
// on purpose (each engine's state is in its engine record, core/engine.h).
// All are defined in core/process_wide.cc.  The platform layer's own tables
// (its heap tally, the command pipes it opened, the trace sink, the library
// search list) are the process's too; they stay inside src/platform/.
#pragma once

#include <csignal>

struct evaluator_record;

// ---- written by the signal handler ----

// The recorded signal (0 for none) and the signals recorded since the last
// processing.
extern volatile sig_atomic_t pending_signal;
extern volatile sig_atomic_t signal_count;
// Termination requests counted by the handler, not yet processed.
extern volatile sig_atomic_t term_signals;

// ---- the handler's set-up (one per process) ----

// Acts on the pending signal (filled by the evaluator's signal set-up).
extern void (*signal_processor)(evaluator_record *ev);

// Set once the end-of-task commit has passed its commit point: an
// interrupt can no longer undo the task, so it waits, and the task's close
// drops it (release_deferred_interrupt): the task is reported completed.
// It guards the pending signal, so it is the process's too.
extern int interrupt_deferred;

// The signal table: what each signal means to S, read by the handler.
// Rows are in the table's order; the native numbers are chosen by the
// signal's meaning, never by its number.  The session's signal set-up
// changes the actions (signals.cc of the session).
enum { SIG_ACT_ERROR = 0, SIG_ACT_TERMINATE = 1, SIG_ACT_IGNORE = 2, SIG_ACT_CLIENT = 3 };
struct signal_row {
    const char *message;
    int action;  // SIG_ACT_*
    int native;  // this platform's number, 0 when it has none
};
inline constexpr int signal_rows = 20;
extern signal_row signal_table[signal_rows];

// The dispositions the handler replaced, given back at the session's end.
struct saved_disposition {
    int native;
    struct sigaction old;
};
extern saved_disposition saved_dispositions[signal_rows + 1];
extern int saved_disposition_count;

// The stack the fault handler runs on: a fault from running out of stack
// leaves none to run on.
inline constexpr unsigned long fault_stack_size = 64 * 1024;
extern char fault_stack[fault_stack_size];
extern bool fault_stack_set;

// ---- the process's facts ----

extern long process_id;          // taken at start-up
extern long process_start_heap;  // the heap's end at start-up (growth counts from it)
