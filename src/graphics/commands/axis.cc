// The axis command: one axis on a side of the current plot, the plot's own
// (standard, time-series or logarithmic) or one at given positions with
// strings or numbers, a normal-probability axis, moved to another margin
// line, to a position across the plot, or into the outer margin.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

namespace {

using namespace bgrp_word;

// Default positions of a normal axis, ascending. They lie strictly between 0 and 1, where the
// normal quantile is finite; zaxis_ repeats their number as n = 16.
constexpr float normal_probabilities[] = {0.0001f, 0.001f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.25f,
                                          0.5f,    0.75f,  0.9f,   0.95f, 0.99f, 0.995f, 0.999f, 0.9999f};

// The outer margin, entered for the length of the call.
struct outer_margin {
    bool on;
    explicit outer_margin(bool outer) : on(outer) {
        const int32_t yes = 1;
        if (on) spomoz_(&yes);
    }
    ~outer_margin() {
        const int32_t no = 0;
        if (on) spomoz_(&no);
    }
};

// mgp's label and axis lines for a standard axis, put back however it ends.
struct mgp_scope {
    // These initializers run before the constructor's body, so they save the old lines before it
    // overwrites them.
    float label = bgrp()[mgp + 1], axis = bgrp()[mgp + 2];
    mgp_scope(float label_line, float axis_line) {
        bgrp()[mgp + 1] = label_line;
        bgrp()[mgp + 2] = axis_line;
    }
    ~mgp_scope() {
        bgrp()[mgp + 1] = label;
        bgrp()[mgp + 2] = axis;
    }
};

// Reads the first data word through the entry's fourth field. The entry must already be integer or
// logical and hold at least one value.
int32_t first_int(int32_t entry) { return item_address(item_address(entry)[3])[0]; }

bool normal_named(const char *name) {
    // "normal " with its blank: the name equals it or is a leading part of it.
    const std::string s = name;
    // "n", "norm" and "normal" pass; an empty name and "normals" do not.
    return !s.empty() && std::string("normal ").compare(0, s.size(), s) == 0;
}

}  // namespace

int32_t zaxis_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().axis_name,
                {"side", "at", "labels", "ticks", "distn", "line", "pos", "outer", "PAR"}))
        return 3;
    int32_t side_e = f.find("side", lookup::partial);
    if (side_e == 0) return f.fail("missing argument side ");
    const int32_t side = first_int(coerced(side_e, OLD_S_INTEGER, false));
    int32_t at = f.find("at", lookup::partial), labels = f.find("labels", lookup::partial);
    int32_t ticks_e = f.find("ticks", lookup::partial), distn = f.find("distn", lookup::partial);
    int32_t line_e = f.find("line", lookup::partial), pos_e = f.find("pos", lookup::partial);
    int32_t outer_e = f.find("outer", lookup::partial);
    if (at) at = coerced(at, OLD_S_REAL, false);
    // Labels of other modes stay as they are, because their mode later decides between strings,
    // numbers and a plain yes or no.
    if (labels && item_address(labels)[1] == OLD_S_REFERENCE) labels = coerced(labels, OLD_S_CHARACTER, false);
    const bool ticks = ticks_e ? first_int(coerced(ticks_e, OLD_S_LOGICAL, false)) != 0 : true;
    const char *distribution = distn ? first_string_of(distn) : nullptr;
    std::optional<float> line;
    if (line_e) line = real_values(coerced(line_e, OLD_S_REAL, false))[0];
    std::optional<float> pos;
    if (pos_e) pos = real_values(coerced(pos_e, OLD_S_REAL, false))[0];
    const bool outer = outer_e ? first_int(coerced(outer_e, OLD_S_LOGICAL, false)) != 0 : false;
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    if (side < 1 || side > 4) return f.fail("Side must equal 1 2 3 or 4");

    // Entered only after the argument checks above; from here on the destructor leaves the margin
    // again on every return.
    const outer_margin margin(outer);
    const float *w = bgrp();
    const float label_line = w[mgp + 1], axis_line = w[mgp + 2];
    const bool across_x = side == 1 || side == 3;
    const char own = axis_letter(across_x ? xaxt : yaxt), other = axis_letter(across_x ? yaxt : xaxt);
    const int32_t label_length = static_cast<int32_t>(w[lab + 2]);
    // A usable pos below takes precedence over line.
    float at_line = line.value_or(axis_line);
    if (pos) {
        float p = *pos;
        const int32_t one = 1;
        // A position not above 0 on a logarithmic side is dropped with the
        // warning data get, and the axis stays at its line.
        if (other == 'l') logtrn_(&p, &one);
        if (!std::isnan(p)) {
            const float lo = w[across_x ? usr + 2 : usr], hi = w[across_x ? usr + 3 : usr + 1];
            // r is how far across the plot the position lies, counted from the axis's own side,
            // and extent is the plot's size in margin lines. Lines count outwards, hence the
            // minus: with limits 0 to 10, p = 2.5 and an extent of 20, side 1 gets line -5 and
            // side 3 gets -15.
            float r = (p - lo) / (hi - lo);
            if (side >= 3) r = 1 - r;
            const float extent = (w[cex_abs] / w[base_cex]) * w[across_x ? pin + 1 : pin] / (w[cin + 1] * w[mex]);
            at_line = -r * extent;
        }
    }
    const bool normal = distribution != nullptr;
    if (normal && !normal_named(distribution))
        rtl_abort((std::string("Distribution ") + distribution + " not recognized").substr(0, 256).c_str());
    if (normal && !at) {
        const int32_t real = OLD_S_REAL, n = 16, copy = 1;
        at = alcvesr_(&real, &n, normal_probabilities, &copy);
    }
    const float labels_at = label_line - axis_line + at_line;
    if (!at) {
        // The standard axis routines take no line argument, so the lines are set in mgp for the
        // length of the call.
        const mgp_scope lines(labels_at, at_line);
        const int32_t flag = labels ? first_int(coerced(labels, OLD_S_LOGICAL, true)) != 0 : 1;
        const int32_t tick_flag = ticks;
        switch (own) {
        case 's': saxisz_(&side, &tick_flag, &flag); break;
        case 't': taxisz_(&side, &tick_flag, &flag); break;
        case 'l': laxisz_(&side, &tick_flag, &flag); break;
        default: break;
        }
        return f.finish();
    }

    int32_t n = entry_length(at);
    float *positions = real_values(at);
    const int32_t label_mode = labels ? item_address(labels)[1] : OLD_S_LOGICAL;
    // A logical labels is one switch for the whole axis, so its length is not compared and the
    // positions are sorted alone. Otherwise labels are sorted along with their positions, which
    // needs equal lengths.
    if (!labels || label_mode == OLD_S_LOGICAL) {
        sort_(positions, &n);
    } else {
        if (entry_length(labels) != n) return f.fail("Number of labels must match number of positions");
        if (label_mode == OLD_S_REAL) {
            sortpr_(positions, &n, real_values(labels));
        } else {
            if (label_mode != OLD_S_CHARACTER) labels = coerced(labels, OLD_S_REAL, false);
            if (item_address(labels)[1] == OLD_S_REAL) sortpr_(positions, &n, real_values(labels));
            else sortp_(positions, &n, item_address(item_address(labels)[3]));
        }
    }
    // Read again because the coercion above may have changed the mode.
    const int32_t mode_now = labels ? item_address(labels)[1] : OLD_S_LOGICAL;
    std::vector<float> numbers;  // the untransformed positions, when they label the axis
    if (normal || own == 'l') {
        // Copied before the transform below works in place: probability 0.5 is drawn at 0 but
        // labelled 0.5.
        if (!labels) numbers.assign(positions, positions + n);
        if (own == 'l') logtrn_(positions, &n);
        else
            for (int32_t i = 0; i < n; i++) positions[i] = qnorms_(&positions[i]);
    }
    // Positions the logarithm dropped are left out, with their labels.
    std::vector<float> kept_at, kept_values;
    std::vector<int32_t> kept_strings;
    const float *label_reals = mode_now == OLD_S_REAL ? real_values(labels) : numbers.empty() ? nullptr : numbers.data();
    const int32_t *label_strings = mode_now == OLD_S_CHARACTER ? item_address(item_address(labels)[3]) : nullptr;
    for (int32_t i = 0; i < n; i++) {
        // The kept vectors grow together, so index i means the same tick in each. Positions -1, 1
        // and 10 on a logarithmic side leave two ticks, with the second and third labels.
        if (std::isnan(positions[i])) continue;
        kept_at.push_back(positions[i]);
        if (label_reals) kept_values.push_back(label_reals[i]);
        if (label_strings) kept_strings.push_back(label_strings[i]);
    }
    const int32_t m = static_cast<int32_t>(kept_at.size());
    if (m == 0) return f.finish();
    int32_t label_code;
    const float *values = kept_at.data();
    if (label_strings) {
        // The code's size tells what labels the axis: 13 strings, 12 separate numbers, 11 the
        // positions themselves, 0 nothing. A negative code means no ticks.
        label_code = ticks ? 13 : -13;
    } else if (label_reals) {
        label_code = ticks ? 12 : -12;
        values = kept_values.data();
    } else {
        const bool first = !labels || first_int(labels) != 0;
        // With neither labels nor ticks nothing is drawn. It must return here, since 0 cannot
        // carry the minus sign that turns ticks off.
        if (!first && !ticks) return f.finish();
        label_code = first ? 11 : 0;
        if (!ticks) label_code = -label_code;
    }
    const int32_t no_strings = 0;
    vaxisz_(&side, &labels_at, &at_line, kept_at.data(), values, label_strings ? kept_strings.data() : &no_strings,
            &m, &label_length, &label_code);
    return f.finish();
}
