// Dropping the optimisers' state.
#include "numerical/optimisation/optimisation_state.h"

void drop_optimisation_state(engine_record &engine) {
    delete engine.optimisation;
    engine.optimisation = nullptr;
}
