// Dropping the smoothing routines' state.
#include "stats/smooth/smooth_state.h"

void drop_smooth_state(engine_record &engine) {
    delete engine.smooth;
    engine.smooth = nullptr;
}
