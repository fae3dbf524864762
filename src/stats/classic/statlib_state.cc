// Dropping the classic statistics routines' state.
#include "stats/classic/statlib_state.h"

void drop_statlib_state(engine_record &engine) {
    delete engine.statlib;
    engine.statlib = nullptr;
}
