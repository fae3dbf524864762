// Dropping the distributions' state.
#include "stats/distributions/distributions_state.h"

void drop_distributions_state(engine_record &engine) {
    delete engine.distributions;
    engine.distributions = nullptr;
}
