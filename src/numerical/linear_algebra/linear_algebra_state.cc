// Dropping the numerical library state.
#include "numerical/linear_algebra/linear_algebra_state.h"

void drop_linear_algebra_state(engine_record &engine) {
    delete engine.linear_algebra;
    engine.linear_algebra = nullptr;
}
