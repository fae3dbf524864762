// Dropping the numerical library state.
#include "numlib/numlib_state.h"

void drop_numlib_state(engine_record &engine) {
    delete engine.numlib;
    engine.numlib = nullptr;
}
