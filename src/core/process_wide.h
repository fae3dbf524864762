// What is the process's, not an engine's: the flags the signal handler
// writes, the dispositions and stack it runs with, and the process's own
// facts.  Every engine in the process shares these; nothing else is shared
// on purpose (each engine's state is in its engine record, core/engine.h).
// All are fields of the one process record S_process (core/process_wide.cc).
// The platform layer's own tables (its heap tally, the command pipes it
// opened, the trace sink, the library search list) are the process's too; they stay inside src/platform/, and so
// do the durable writes' directory locks, temporaries' counters and process
// id text (one record in db/durable.cc: flock locks are held per process).
#pragma once

#include <atomic>
#include <csignal>

struct evaluator_record;

// The signal table's rows: the native numbers are chosen by the signal's
// meaning, never by its number.
enum { SIG_ACT_ERROR = 0, SIG_ACT_TERMINATE = 1, SIG_ACT_IGNORE = 2, SIG_ACT_CLIENT = 3 };
struct signal_row {
    const char *message;
    int action;  // SIG_ACT_*
    int native;  // this platform's number, 0 when it has none
};
inline constexpr int signal_rows = 20;

// Linux numbers differ from the table's: 17 is SIGCHLD here.
#define SIGNAL_ROWS                                                   \
    {{"Signal: no signal 0", SIG_ACT_TERMINATE, 0},                   \
     {"Signal: hangup", SIG_ACT_TERMINATE, SIGHUP},                   \
     {"Interrupt", SIG_ACT_ERROR, SIGINT},                            \
     {"Signal: quit", SIG_ACT_TERMINATE, SIGQUIT},                    \
     {"Signal: illegal instruction", SIG_ACT_TERMINATE, SIGILL},      \
     {"Signal: trace trap", SIG_ACT_TERMINATE, SIGTRAP},              \
     {"Signal: iot", SIG_ACT_TERMINATE, SIGABRT},                     \
     {"Signal: emt instr.", SIG_ACT_TERMINATE, 0},                    \
     {"Signal: floating point exception", SIG_ACT_ERROR, SIGFPE},     \
     {"Signal: kill", SIG_ACT_ERROR, SIGKILL},                        \
     {"Signal: bus error", SIG_ACT_TERMINATE, SIGBUS},                \
     {"Signal: bad address", SIG_ACT_TERMINATE, SIGSEGV},             \
     {"Signal: bad system call", SIG_ACT_TERMINATE, SIGSYS},          \
     {"Signal: pipe error", SIG_ACT_ERROR, SIGPIPE},                  \
     {"Signal: alarm clock", SIG_ACT_IGNORE, SIGALRM},                \
     {"Signal: software signal", SIG_ACT_ERROR, SIGTERM},             \
     {"Signal: code 16", SIG_ACT_ERROR, SIGUSR1},                     \
     {"Signal: code 17", SIG_ACT_ERROR, SIGUSR2},                     \
     {"Signal: code 18", SIG_ACT_CLIENT, SIGCHLD}, /* a child's exit is never an S error */ \
     {"Signal: code 19", SIG_ACT_TERMINATE, SIGPWR}}

struct saved_disposition {
    int native;
    struct sigaction old;
};

inline constexpr unsigned long fault_stack_size = 64 * 1024;

// Every field carries its initial value; the record is never reset (a second
// engine in the process finds the signal set-up as the first left it).
struct process_record {
    // ---- written by the signal handler
    // The recorded signal (0 for none) and the signals recorded since the
    // last processing.
    volatile sig_atomic_t pending_signal = 0;
    volatile sig_atomic_t signal_count = 0;
    // Termination requests counted by the handler, not yet processed.
    volatile sig_atomic_t term_signals = 0;
    // Broken pipes met while a file driver wrote to a command under its
    // guard (graphics/devices/file_output.h); guards compare it with their start.
    volatile sig_atomic_t pipe_breaks = 0;

    // ---- the handler's set-up (one per process)
    // Set while the session's handler is in place: only then is a recorded
    // signal acted on at the safe points (an engine alone leaves it pending).
    int signals_acted_on = 0;
    // Set once the end-of-task commit has passed its commit point: an
    // interrupt can no longer undo the task, so it waits, and the task's
    // close drops it (release_deferred_interrupt): the task is reported
    // completed.  It guards the pending signal, so it is the process's too.
    int interrupt_deferred = 0;
    // What each signal means to S, read by the handler; the session's signal
    // set-up changes the actions (signals.cc of the session).
    signal_row signal_table[signal_rows] = SIGNAL_ROWS;
    // The dispositions the handler replaced, given back at the session's end.
    saved_disposition saved_dispositions[signal_rows + 1] = {};
    int saved_disposition_count = 0;
    // The stack the fault handler runs on: a fault from running out of stack
    // leaves none to run on.
    alignas(16) char fault_stack[fault_stack_size] = {};
    bool fault_stack_set = false;

    // ---- the termination rules, kept by whoever acts on a signal
    // SIGTERMs acted on in the current task (the session's end of each
    // task starts the count again) and the signal that ends the session
    // once the task has unwound (0: none).
    long term_in_task = 0;
    int end_signal = 0;

    // ---- the addresses of compiled routines
    // Changes whenever a cached address may have become stale: a library
    // opened or closed (the load table's or an attached chapter's), a
    // routine registered.  Process-wide, not per engine: callers' caches
    // outlive an engine's record, so a number once given is never given
    // again (ffi/load_table.h).
    std::atomic<long> routine_generation{1};
    // Set once the process writes the diagnostic lines that still wait when
    // it exits (core/streams_hooks.h).
    bool diagnostics_at_exit = false;

    // ---- the process's facts
    long process_id = 0;          // taken at start-up
    long process_start_heap = 0;  // the heap's end at start-up (growth counts from it)
};

extern process_record S_process;
