// The safe-point test of the layers below the evaluator, over the signal
// the handler recorded (core/process_wide.h).  What a signal means to S is
// the session's: its processor is the process_signal entry of the
// upcall table, read only once a signal is pending.
#pragma once

#include "core/upcalls.h"
#include "core/process_wide.h"

// Whether a signal waits that the safe-point test would act on.
inline bool signal_waiting() {
    const process_record &p = S_process;
    return p.pending_signal && upcalls().process_signal &&
           !(p.interrupt_deferred && p.pending_signal == SIGINT);
}

// Safe-point test: processes a pending signal, if any.
inline void check_signals(evaluator_record *ev) {
    if (signal_waiting()) upcalls().process_signal(ev);
}

// Ends the deferral, dropping an interrupt that came during it.
inline void release_deferred_interrupt() {
    if (!S_process.interrupt_deferred) return;
    S_process.interrupt_deferred = 0;
    if (S_process.pending_signal == SIGINT) {
        S_process.pending_signal = 0;
        S_process.signal_count = 0;
    }
}
