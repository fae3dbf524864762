// The traditional graphics library's state: what the folder keeps from one call to the next
// for the engine, reached through grz_st().  Every field carries its initial
// value; drop_grz_state gives the record back (the next use makes it anew).
// The parameter block itself belongs to the device table (graphics/bgrp.h).
#pragma once

#include <cstdint>

#include "core/engine.h"

struct grz_state {
    bool pinit_done = false;       // pinit_'s presentation style was applied
    float glyph_layout[9] = {};    // setmf_: margins and outer margins in lines, plot type
    float outer_saved[13] = {};    // spomoz_: figure used, fig, plt, usr
    int32_t dash_pattern = 0;      // dashlz_: the pattern last used (2-10; 0 none yet)
    int32_t dash_phase = 1;        // its phase 1-4 (odd on, even off)
    int32_t dash_count = 0;        // units answered within the phase
    int32_t image_colours = 6;     // setncl_: colours an image is spread over
};

KELB_STATE_ACCESSOR(grz_state, grz, grz_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_grz_state(engine_record &engine);
