// Dropping the classic statistics routines' state.
#include "stats/classic/classic_state.h"

void drop_classic_state(engine_record &engine) {
    delete engine.classic;
    engine.classic = nullptr;
}
