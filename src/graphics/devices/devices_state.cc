// Dropping the file devices' state.
#include "graphics/devices/devices_state.h"

void drop_devices_state(engine_record &engine) {
    delete engine.devices;
    engine.devices = nullptr;
}
