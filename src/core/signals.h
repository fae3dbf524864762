// The signal the handler recorded and the safe-point test of the layers
// below the evaluator.  What a signal means to S is the evaluator's: it
// installs its processor when it sets up the handler.
#pragma once

#include <csignal>

struct evaluator_record;

// The recorded signal (0 for none) and the signals recorded since the last
// processing.  Written by the handler.
extern volatile sig_atomic_t pending_signal;
extern volatile sig_atomic_t signal_count;

// Acts on the pending signal (filled by the evaluator's signal set-up).
extern void (*signal_processor)(evaluator_record *ev);

// Set once the end-of-task commit has passed its commit point: an
// interrupt can no longer undo the task, so it waits, and the task's close
// drops it (release_deferred_interrupt): the task is reported completed.
extern int interrupt_deferred;

// Safe-point test: processes a pending signal, if any.
inline void check_signals(evaluator_record *ev) {
    if (pending_signal && signal_processor && !(interrupt_deferred && pending_signal == SIGINT))
        signal_processor(ev);
}

// Ends the deferral, dropping an interrupt that came during it.
inline void release_deferred_interrupt() {
    if (!interrupt_deferred) return;
    interrupt_deferred = 0;
    if (pending_signal == SIGINT) {
        pending_signal = 0;
        signal_count = 0;
    }
}
