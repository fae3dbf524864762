// The safe-point test of the layers below the evaluator, over the signal
// the handler recorded (core/process_wide.h).  What a signal means to S is
// decided above: a safe point that finds one pending takes it and raises it
// (s_raise_signal), and the evaluator acts on it where it recovers, with the
// frames still in place.  While another exception unwinds nothing is
// raised: the signal stays pending for the next safe point.
#pragma once

#include "core/errors.h"
#include "core/process_wide.h"

#include <exception>

// The signal table's row of this platform's signal number, or -1.
inline int signal_row_of(int native) {
    if (native <= 0) return -1;
    for (int i = 1; i < signal_rows; i++)
        if (S_process.signal_table[i].native == native) return i;
    return -1;
}

// Whether a signal waits that the safe-point test would act on.
inline bool signal_waiting() {
    const process_record &p = S_process;
    return p.pending_signal && p.signals_acted_on &&
           !(p.interrupt_deferred && p.pending_signal == SIGINT);
}

// Takes the pending signal (0 for none) and clears the count.
inline int take_pending_signal() {
    int s = S_process.pending_signal;
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    return s;
}

// Whether the table says a signal means nothing to S.
inline bool signal_ignored(int native) {
    int i = signal_row_of(native);
    return i >= 1 && (S_process.signal_table[i].action == SIG_ACT_IGNORE ||
                      S_process.signal_table[i].action == SIG_ACT_CLIENT);
}

// Safe-point test: raises a pending signal, if any.
inline void check_signals(evaluator_record *ev) {
    if (!signal_waiting() || std::uncaught_exceptions() > 0) return;
    int s = take_pending_signal();
    if (!signal_ignored(s)) s_raise_signal(s, ev);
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
