// The upcall table's one instance (core/upcalls.h); empty until the
// engine's start-up publishes the record it filled.
#include "core/upcalls.h"

constinit s_upcalls upcall_table{};
