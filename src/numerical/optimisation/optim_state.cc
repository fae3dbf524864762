// Dropping the optimisers' state.
#include "numerical/optimisation/optim_state.h"

void drop_optim_state(engine_record &engine) {
    delete engine.optim;
    engine.optim = nullptr;
}
