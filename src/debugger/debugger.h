// The inspection debugger: the "d> " command loop that inspect() runs at
// each stop, the stop decision at every stopping point of instrumented
// code, and the marks and loop tables.  S reaches it by name (.C and
// .Call, declared in debugger/entries.table); the rest of the engine needs
// only its state's release.
#pragma once

struct engine_record;

// ---- Engine states: frees the engine's record of this folder (null leaves
// it alone; the next use makes it anew).
void drop_debugger_state(engine_record &engine);
