// Dropping the distributions' state.
#include "stats/distributions/distrib_state.h"

void drop_distrib_state(engine_record &engine) {
    delete engine.distrib;
    engine.distrib = nullptr;
}
