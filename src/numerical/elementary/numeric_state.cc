// Dropping the shared numerical kernels' state.
#include "numerical/elementary/numeric_state.h"

void drop_numeric_state(engine_record &engine) {
    delete engine.numeric;
    engine.numeric = nullptr;
}
