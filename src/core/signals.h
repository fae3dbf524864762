// The safe-point test of the layers below the evaluator, over the signal
// the handler recorded (core/process_wide.h).  What a signal means to S is
// the evaluator's: it installs its processor when it sets up the handler.
#pragma once

#include "core/process_wide.h"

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
