// Dropping the survival routines' state, and where their traces go.
#include "stats/survival/survival_state.h"

#include "core/evaluator.h"
#include "io/io.h"
#include "stats/survival/coxpen.h"

S_newio_stream *survival_trace_stream() {
    // The evaluator may be null here, and the process's stream then serves.
    evaluator_record *ev = S_evaluator;
    return ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
}

void drop_survival_state(engine_record &engine) {
    if (engine.survival) {
        // The state holds plain pointers, so deleting it alone would leak the fits.
        for (auto *&fit : engine.survival->penalised) {
            delete fit;
            fit = nullptr;
        }
    }
    delete engine.survival;
    // Cleared so that a second call does nothing.
    engine.survival = nullptr;
}
