// Dropping the old-S graphics commands' state.
#include "graphics/commands/oldcmd_state.h"

void drop_oldcmd_state(engine_record &engine) {
    delete engine.oldcmd;
    engine.oldcmd = nullptr;
}
