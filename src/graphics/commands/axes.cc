// The axes and title commands: the main title, subtitle and axis labels in
// the margins where there is room, optionally the two standard axes and the
// box; the arguments they do not take are their value.  title differs only
// in the spacing unit once a subtitle is given.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"

namespace {

using namespace bgrp_word;

void write(int32_t side, float line, const char *text) {
    mtextz_(&side, &line, text, std::strlen(text));
}

// The standard axis of a side by its axis type letter; n and others: none.
void standard_axis(int32_t side, int word) {
    const int32_t on = 1;
    switch (axis_letter(word)) {
    case 's': saxisz_(&side, &on, &on); break;
    case 't': taxisz_(&side, &on, &on); break;
    case 'l': laxisz_(&side, &on, &on); break;
    default: break;
    }
}

// The character expansion of the main title, put back however the scope ends.
struct cex_scope {
    float back;
    cex_scope(float now, float after) : back(after) { spcexz_(&now); }
    ~cex_scope() { spcexz_(&back); }
};

int32_t annotate(const int32_t *code, int32_t &saved, bool is_title) {
    command_frame f;
    if (!f.open(code, saved, {"main", "sub", "xlab", "ylab", "axes", "PAR"})) return 3;
    int32_t text[4];
    const char *names[4] = {"main", "sub", "xlab", "ylab"};
    const char *strings[4] = {};
    for (int k = 0; k < 4; k++) {
        text[k] = f.find(names[k], lookup::partial);
        if (text[k]) strings[k] = first_string_of(text[k]);
    }
    int32_t axes = f.find("axes", lookup::partial);
    bool draw_axes = std::strcmp(char_address(f.name), "axes") == 0;
    if (axes) {
        axes = coerced(axes, OLD_S_LOGICAL, false);
        draw_axes = entry_length(axes) > 0 && item_address(item_address(axes)[3])[0] != 0;
    }
    f.take_par();

    const float *w = bgrp();
    const float F = w[cex_abs] / w[base_cex];
    const float C = std::max(w[cin], w[cin + 1]);
    const float L = C * w[mex] / F;
    const float bottom = w[mai] / L, left = w[mai + 1] / L, top = w[mai + 2] / L;
    const float mgp1 = w[mgp], mgp2 = w[mgp + 1];
    const bool warn = std::trunc(w[err]) >= 0;
    float h = F / w[mex];
    auto no_room = [&](const char *s, const char *what) {
        if (warn && (!s || s[0])) f.warn(std::string("No room for ") + what);
    };

    if (strings[0]) {
        const cex_scope larger(1.5f * F, F);
        const float line = std::min(top - 1.5f * h, 2 * h);
        if (line > 0) write(3, line, strings[0]);
        else no_room(strings[0], "main title");
    }
    if (strings[1]) {
        if (is_title) h = w[mex];
        if (mgp1 + h <= bottom - h) write(1, mgp1 + h, strings[1]);
        else no_room(strings[1], "subtitle");
    }
    if (strings[2]) {
        if (bottom - h >= mgp1) write(1, mgp1, strings[2]);
        else no_room(strings[2], "xlab");
    }
    if (strings[3]) {
        if (left - h >= mgp1) write(2, mgp1, strings[3]);
        else no_room(strings[3], "ylab");
    }
    if (draw_axes) {
        if (bottom - h < mgp2) no_room(nullptr, "X-axis");
        else standard_axis(1, xaxt);
        if (left - h < mgp2) no_room(nullptr, "Y-axis");
        else standard_axis(2, yaxt);
        boxz_();
    }
    f.add_untaken();
    return f.finish();
}

}  // namespace

int32_t zaxes_(const int32_t *code) { return annotate(code, commands_st().axes_name, false); }

int32_t ztitle_(const int32_t *code) { return annotate(code, commands_st().title_name, true); }
