// Dropping the date and time routines' state.
#include "data/dates/dates_state.h"

void drop_dates_state(engine_record &engine) {
    delete engine.dates;
    engine.dates = nullptr;
}
