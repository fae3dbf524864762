// Dropping the graphics engine and devices' state.
#include "graphics/engine/graphics_state.h"

void drop_graphics_state(engine_record &engine) {
    delete engine.graphics;
    engine.graphics = nullptr;
}
