// Dropping the core's engine state.
#include "core/core_state.h"
#include "core/streams_hooks.h"

void drop_core_state(engine_record &engine) {
    // Diagnostic lines that no stream wrote are not lost with the record.
    if (engine.core) write_lines_to_stderr(engine.core->diagnostics);
    delete engine.core;
    engine.core = nullptr;
}
