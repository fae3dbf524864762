// Dropping the linear algebra state.
#include "numerical/linpack/linpack_state.h"

void drop_linpack_state(engine_record &engine) {
    delete engine.linpack;
    engine.linpack = nullptr;
}
