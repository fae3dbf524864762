// The devices: the drivers behind PostScript, PDF, Windows metafiles,
// HP-GL, pic, the character printer, the graphics pipe to an outside
// program and the front end's graph window, with the colour ranges and
// the print-graph settings.  S opens a device through its routine by name
// (`S_pdf`, `S_wmf`, `graphicspipe` ...); the device then lives in the
// engine's device table and is drawn on through its operation slots, so
// the rest of the engine names nothing of this folder but its state.
#pragma once

struct engine_record;

// ---- State: the open outputs of the file devices, one record per engine ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_devices_state(engine_record &engine);
