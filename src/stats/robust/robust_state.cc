// Dropping the robust and multivariate routines' state.
#include "stats/robust/robust_state.h"

void drop_robust_state(engine_record &engine) {
    delete engine.robust;
    engine.robust = nullptr;
}
