// The old-S graphics commands' state: the only thing a command keeps from
// one call to the next is the name of its last regular call, which its
// clean-up calls (an S error or an interrupt unwinding) report.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/commands_state.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "graphics/commands/commands.h"

struct commands_state {
    int32_t plot_name = 0;   // string index of the last regular call's name, per routine
    int32_t lines_name = 0;
    int32_t axes_name = 0;
    int32_t title_name = 0;
    int32_t par_name = 0;
    int32_t query_name = 0;
    int32_t text_name = 0;
    int32_t mtext_name = 0;
    int32_t segments_name = 0;
    int32_t polygon_name = 0;
    int32_t axis_name = 0;
    int32_t matplot_name = 0;
    int32_t tsplot_name = 0;
    int32_t tslines_name = 0;
    int32_t symbols_name = 0;
    int32_t stars_name = 0;
    int32_t xstars_name = 0;
    int32_t faces_name = 0;
    int32_t image_name = 0;
    int32_t contour_name = 0;
    int32_t legend_name = 0;
    int32_t boxplot_name = 0;
    int32_t bxp_name = 0;
    int32_t barplot_name = 0;
    int32_t mulbar_name = 0;
    int32_t pie_name = 0;
    // graphics input, the interactive plots and the device requests
    int32_t rdpen_name = 0;
    int32_t brush_name = 0;
    int32_t spin_name = 0;
    int32_t print_name = 0;
    int32_t textmode_name = 0;
    // trees, the plot of a fit, the map, path order and slides
    int32_t plclust_name = 0;
    int32_t labclust_name = 0;
    int32_t clorder_name = 0;
    int32_t plotfit_name = 0;
    int32_t usa_name = 0;
    int32_t xysort_name = 0;
    int32_t vu_name = 0;

    // The stroked-font cache: a font's name and the object read for it.
    // The objects live in the storage of the S call that read them, so vu
    // empties the cache at the start of each of its passes.
    static constexpr int font_cache_size = 24;
    int32_t font_names[font_cache_size] = {};   // string indices
    int32_t font_objects[font_cache_size] = {};
    int32_t fonts_cached = 0;

    // The list state of vu, kept from one call to the next: the current
    // list type (0 a mark of one's own, 1 bullet, 2 diamond, 3 number), the
    // item counter of a numbered list and the ".GL" mark.
    int32_t vu_list_type = 0;
    int32_t vu_counter = 0;
    char vu_mark[21] = {};

    // The arguments the running command has looked up: the entry, the
    // string index of the name and the name.  A lookup marks the entry
    // taken, which puts the name out of the entry itself, so the messages
    // of its coercion take it from here.
    struct found_argument {
        int32_t entry, name;
        std::string text;
    };
    std::vector<found_argument> found_arguments;
};

KELB_STATE_ACCESSOR(commands_state, commands, commands_st)
