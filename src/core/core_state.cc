// Dropping the core's engine state.
#include "core/core_state.h"

#include <cstdio>

void drop_core_state(engine_record &engine) {
    // Diagnostic lines that no stream wrote are not lost with the record.
    if (engine.core)
        for (const s_queued_diagnostic &d : engine.core->diagnostics) std::fputs(d.text.c_str(), stderr);
    delete engine.core;
    engine.core = nullptr;
}
