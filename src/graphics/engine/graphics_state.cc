// Dropping the graphics engine and devices' state.
#include "graphics/engine/graphics_state.h"

// Deletes the record and nulls its pointer, so a second drop does nothing; the accessors return
// references into the live record.
void drop_graphics_state(engine_record &engine) {
    delete engine.graphics;
    engine.graphics = nullptr;
}

std::vector<std::string> &recorder_log() { return graphics_st().recorder_log; }

picture_recorder &picture_record() { return graphics_st().picture; }

int &device_call_flag() { return graphics_st().in_device_call; }
