// Dropping the old-S graphics commands' state.
#include "graphics/commands/commands_state.h"

void drop_commands_state(engine_record &engine) {
    delete engine.commands;
    engine.commands = nullptr;
}
