// The traditional graphics library's state: what the folder keeps from one call to the next
// for the engine, reached through plots_st().  Every field carries its initial
// value; drop_plots_state gives the record back (the next use makes it anew).
// The parameter block itself belongs to the device table (graphics/engine/engine.h).
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/plots_state.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "graphics/plots/plots.h"

struct contour_save_entry;  // contour_save.cc
struct perspective_state;   // surfaces.h

struct plots_state {
    bool pinit_done = false;       // pinit_'s presentation style was applied
    float glyph_layout[9] = {};    // setmf_: margins and outer margins in lines, plot type
    float outer_saved[13] = {};    // spomoz_: figure used, fig, plt, usr
    int32_t dash_pattern = 0;      // dashlz_: the pattern last used (2-10; 0 none yet)
    int32_t dash_phase = 1;        // its phase 1-4 (odd on, even off)
    int32_t dash_count = 0;        // units answered within the phase
    int32_t image_colours = 6;     // setncl_: colours an image is spread over
    float picture[10] = {};        // pictur_: x0, y0, size, angle, then the transform a-f
    float iseg[4][20] = {};        // isegs_: x0, y0, x1, y1 of the segments held
    int32_t iseg_count = 0;        // and how many (drawn at 20)
    uint64_t sink_moves = 0;       // recording device in echo mode 3: seeks and line-tos,
    uint64_t sink_length = 0;      // the rasters drawn (x and y steps of the line-tos)
    int32_t sink_pen[2] = {};      // and where the pen stands
    std::vector<std::string> recorder_answers;  // recording device: scripted answers, each used once
    float contour_x[2000] = {};    // S_contour: crossings held as point pairs (x, y),
    float contour_y[2000] = {};
    int32_t contour_count = 0;     // how many points (joined at 1992 and after each level)
    contour_save_entry *contour_save_table = nullptr;  // S_savecont_init: one open file per level
    int32_t contour_save_count = 0;               // entries of the table (0: no saving)
    perspective_state *perspective = nullptr;     // the last persp_ view and its horizons (made on use)
    float box_gap = 0;             // bxxvz_: the gap between proportional boxes (plot units)
    float box_scale = 0;           // and the plot units per width unit
};

KELB_STATE_ACCESSOR(plots_state, plots, plots_st)
