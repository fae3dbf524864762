// Start-up and shut-down of the compiled-code interface, in the order the
// session calls them: the load table (with the engine's floating-point
// state recorded), the old-S routine layer, the interface records.
#include "ffi/startup.h"

#include "db/db.h"
#include "ffi/encoders.h"
#include "ffi/entry_points.h"
#include "ffi/fp_guard.h"

int version2_init(evaluator_record *) {
    sqinit_();
    return 1;
}

int init_interface(evaluator_record *) {
    fp_guard_record();
    return db_booting() ? 0 : 1;
}

void init_interfaceCleanup() { entry_points_cleanup(); }
