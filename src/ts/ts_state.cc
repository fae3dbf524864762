// Dropping the time-series routines' state.
#include "ts/ts_state.h"

void drop_ts_state(engine_record &engine) {
    delete engine.ts;
    engine.ts = nullptr;
}
