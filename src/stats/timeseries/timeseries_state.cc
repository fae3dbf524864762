// Dropping the time-series routines' state.
#include "stats/timeseries/timeseries_state.h"

void drop_timeseries_state(engine_record &engine) {
    delete engine.timeseries;
    engine.timeseries = nullptr;
}
