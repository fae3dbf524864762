// The text and mtext commands: labels at points of the current plot (a
// string, a number or the point's sequence number, each with its own colour
// and size, clipped to the figure), and text in a margin or the outer margin.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"

namespace {

using namespace bgrp_word;

// col, cex and xpd of a text call, put back exactly however the call ends.
struct text_scope {
    // These initialisers run before the constructor body, so they hold the values from before xpd
    // is changed.
    float col_ = bgrp()[col];
    // Kept as a ratio to the base size, the same relative measure that spcexz_ takes for a cex
    // argument.
    float cex_ = bgrp()[cex_abs] / bgrp()[base_cex];
    bool xpd_ = bgrp()[xpd] > 0.5f;
    text_scope() {
        bgrp()[xpd] = 1;
        zscalz_();
    }
    ~text_scope() {
        bgrp()[xpd] = xpd_ ? 1.0f : 0.0f;
        zscalz_();
        spcexz_(&cex_);
        bgrp()[col] = col_;
    }
};

// The outer margin for the length of a scope.
struct outer_scope {
    bool on;
    // With outer false neither the constructor nor the destructor touches the margin setting.
    explicit outer_scope(bool outer) : on(outer) {
        const int32_t yes = 1;
        if (on) spomoz_(&yes);
    }
    ~outer_scope() {
        const int32_t no = 0;
        if (on) spomoz_(&no);
    }
};

bool missing_label(int32_t mode, const int32_t *v, int32_t i) {
    // The vector's words are shared by all modes, so a real label is read through a float pointer
    // and tested for NaN. Integers and logicals use the most negative integer as missing; a string
    // never counts as missing here.
    if (mode == OLD_S_REAL) return std::isnan(reinterpret_cast<const float *>(v)[i]);
    if (mode == OLD_S_LOGICAL || mode == OLD_S_INTEGER) return v[i] == INT32_MIN;
    return false;
}

}  // namespace

int32_t ztext_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().text_name, {"labels", "col", "cex", "PAR"})) return 3;
    point_args p;
    if (int32_t bad = read_points(f, p)) return bad;
    int32_t labels = f.find("labels", lookup::partial);
    int32_t colours = f.find("col", lookup::partial), sizes = f.find("cex", lookup::partial);
    if (labels && item_address(labels)[1] == OLD_S_REFERENCE) labels = coerced(labels, OLD_S_CHARACTER, true);
    if (colours) colours = coerced(colours, OLD_S_INTEGER, false);
    if (sizes) sizes = coerced(sizes, OLD_S_REAL, false);
    f.take_par();
    // Leftover arguments are refused before anything is drawn or any coordinate is changed.
    if (int32_t bad = f.check_leftovers()) return bad;
    const int32_t nx = p.n, ny = entry_length(p.y), nl = labels ? entry_length(labels) : 1;
    // The longest of the three sets the number of labels and the shorter ones are reused in turn:
    // with 3 points and 6 labels, label 5 goes to point 2.
    const int32_t n = std::max({nx, ny, nl});
    // Returning here also keeps the remainders by nx, ny and nl below from dividing by 0.
    if (nx == 0 || ny == 0 || nl == 0) return f.finish();
    float *x = real_values(p.x), *y = real_values(p.y);
    if (logarithmic(xaxt)) logtrn_(x, &nx);
    if (logarithmic(yaxt)) logtrn_(y, &ny);
    // Lives until ztext_ returns; its destructor runs after f.finish() has been evaluated.
    const text_scope scope;
    const int32_t *col_v = colours ? item_address(item_address(colours)[3]) : nullptr;
    const float *cex_v = sizes ? real_values(sizes) : nullptr;
    const int32_t nc = colours ? entry_length(colours) : 1, ne = sizes ? entry_length(sizes) : 1;
    const int32_t label_mode = labels ? item_address(labels)[1] : 0;
    const int32_t *label_v = labels ? item_address(item_address(labels)[3]) : nullptr;
    for (int32_t i = 0; i < n; i++) {
        const float xi = x[i % nx], yi = y[i % ny];
        if (std::isnan(xi) || std::isnan(yi)) continue;
        if (labels && missing_label(label_mode, label_v, i % nl)) continue;
        // Without a col argument the current colour is used with its fraction dropped, 2.7
        // becoming 2; the destructor puts the full value back.
        bgrp()[col] = col_v ? static_cast<float>(col_v[i % nc]) : std::trunc(scope.col_);
        const float size = cex_v ? cex_v[i % ne] : scope.cex_;
        spcexz_(&size);
        // Counts skipped points as well: if point 2 is missing, the numbers drawn are 1 and 3.
        const int32_t number = i + 1;
        if (!labels) {
            intz_(&xi, &yi, &number);
            continue;
        }
        const int32_t k = i % nl;
        switch (label_mode) {
        case OLD_S_LOGICAL:
            // A true label prints the sequence number and a false one draws nothing.
            if (label_v[k]) intz_(&xi, &yi, &number);
            break;
        case OLD_S_INTEGER: intz_(&xi, &yi, &label_v[k]); break;
        case OLD_S_REAL: realz_(&xi, &yi, reinterpret_cast<const float *>(label_v) + k); break;
        default: {
            const char *s = char_address(label_v[k]);
            textz_(&xi, &yi, s, std::strlen(s));
        }
        }
    }
    return f.finish();
}

int32_t zmtext_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().mtext_name, {"text", "side", "line", "outer", "at", "PAR"})) return 3;
    int32_t text = f.find("text", lookup::partial);
    if (text == 0) return f.fail("missing argument text ");
    text = coerced(text, OLD_S_CHARACTER, false);
    int32_t side = f.find("side", lookup::partial), line = f.find("line", lookup::partial);
    int32_t outer = f.find("outer", lookup::partial), at = f.find("at", lookup::partial);
    const int32_t s = side ? item_address(item_address(coerced(side, OLD_S_INTEGER, false))[3])[0] : 3;
    const float l = line ? real_values(coerced(line, OLD_S_REAL, false))[0] : 0.0f;
    const bool o = outer && item_address(item_address(coerced(outer, OLD_S_LOGICAL, false))[3])[0] != 0;
    if (at) at = coerced(at, OLD_S_REAL, false);
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    if (s < 1 || s > 4) return f.fail("side should be between 1 and 4");
    const int32_t *strings = item_address(item_address(text)[3]);
    // Without at, only the first string is drawn.
    if (!at) {
        const char *t = char_address(strings[0]);
        if (o) otextz_(&s, &l, t, std::strlen(t));
        else mtextz_(&s, &l, t, std::strlen(t));
        return f.finish();
    }
    const int32_t n = entry_length(at);
    // Unlike the labels of ztext_, these strings are not reused in turn: each position needs its
    // own.
    if (n != entry_length(text)) return f.fail("Lengths of text and at should be the same");
    const outer_scope margin(o);
    float *positions = real_values(at);
    // Sides 1 and 3 run along the x axis and sides 2 and 4 along the y axis, so the parity of the
    // side picks which axis type decides on logarithms.
    if (logarithmic(s % 2 == 1 ? xaxt : yaxt)) logtrn_(positions, &n);
    for (int32_t i = 0; i < n; i++) {
        const char *t = char_address(strings[i]);
        gtextz_(&s, &l, &positions[i], t, std::strlen(t));
    }
    return f.finish();
}
