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

// Safe-point test: processes a pending signal, if any.
inline void check_signals(evaluator_record *ev) {
    if (pending_signal && signal_processor) signal_processor(ev);
}
