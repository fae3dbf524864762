// The file devices' state: what the PostScript, PDF and metafile drivers keep
// from one call to the next for the engine, reached through devices_st().
// Every field carries its initial value; drop_devices_state gives the record
// back (the next use makes it anew).  A device's own page state lives in its
// device record, not here.
#pragma once

#include <cstdint>
#include <memory>

#include "core/engine.h"

struct pdf_session;  // devices/pdf_device.h

struct devices_state {
    int32_t open_files = 0;  // file devices opened by this engine and not yet closed
    std::shared_ptr<pdf_session> pdf;  // the open PDF documents and the used-font marks
};

KELB_STATE_ACCESSOR(devices_state, devices, devices_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_devices_state(engine_record &engine);
