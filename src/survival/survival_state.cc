// Dropping the survival routines' state.
#include "survival/survival_state.h"

void drop_survival_state(engine_record &engine) {
    delete engine.survival;
    engine.survival = nullptr;
}
