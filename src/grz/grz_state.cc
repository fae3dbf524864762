// Dropping the traditional graphics library' state.
#include "grz/grz_state.h"

void drop_grz_state(engine_record &engine) {
    delete engine.grz;
    engine.grz = nullptr;
}
