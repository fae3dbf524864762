// Dropping the survival routines' state.
#include "survival/survival_state.h"

#include "survival/coxpen.h"

// Deletes the penalised fits still held, then the state itself; with the pointer nulled, a second
// call does nothing.
void drop_survival_state(engine_record &engine) {
    if (engine.survival) {
        for (auto *&fit : engine.survival->penalised) {
            delete fit;
            fit = nullptr;
        }
    }
    delete engine.survival;
    engine.survival = nullptr;
}
