// Dropping the shared numerical kernels' state.
#include "numerical/elementary/elementary_state.h"

void drop_elementary_state(engine_record &engine) {
    delete engine.elementary;
    engine.elementary = nullptr;
}
