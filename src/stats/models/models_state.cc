// Dropping the model routines' state.
#include "stats/models/models_state.h"

void drop_models_state(engine_record &engine) {
    delete engine.models;
    engine.models = nullptr;
}
