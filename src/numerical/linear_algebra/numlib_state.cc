// Dropping the numerical library state.
#include "numerical/linear_algebra/numlib_state.h"

void drop_numlib_state(engine_record &engine) {
    delete engine.numlib;
    engine.numlib = nullptr;
}
