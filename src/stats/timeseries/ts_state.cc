// Dropping the time-series routines' state.
#include "stats/timeseries/ts_state.h"

void drop_ts_state(engine_record &engine) {
    delete engine.ts;
    engine.ts = nullptr;
}
