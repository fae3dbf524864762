// Start-up and shut-down of the compiled-code interface.  The routine table
// is made on first use and no library is loaded beyond the engine itself,
// so there is little to set up or to unload yet.
#include "ffi/startup.h"

#include "db/search.h"

void ld_init(evaluator_record *) {}

void version2_init(evaluator_record *) {}

int init_interface(evaluator_record *) { return db_booting() ? 0 : 1; }

void init_interfaceCleanup() {}

extern "C" S_EXPORT int DLL_Unload(int, char **) { return 0; }
