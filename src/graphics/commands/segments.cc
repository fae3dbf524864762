// The segments and arrows command: segments from (x1, y1) to (x2, y2) in
// the current user coordinates, recycled to the longest of the four, and
// for arrows a head at the (x2, y2) end.  Called as "segments" no heads.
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

// The user coordinates, put back (and the scaling recomputed) at scope end.
struct usr_scope {
    // The four limits as they were at construction; arrows_ also reads them to convert its
    // coordinates.
    float u[4];
    usr_scope() { std::copy(bgrp() + usr, bgrp() + usr + 4, u); }
    // The limits go back before zscalz_ runs, because the scaling is worked out from the words
    // then in place.
    ~usr_scope() {
        std::copy(u, u + 4, bgrp() + usr);
        zscalz_();
    }
};

}  // namespace

// Draws segments i = 0 to n - 1, each coordinate vector and the colours recycled by the remainder
// of i. A size of 0 or more takes the road with heads, a negative one draws plain segments.
void arrows_(const float *x1, const float *y1, const float *x2, const float *y2,
                                 const int32_t *n1, const int32_t *m1, const int32_t *n2, const int32_t *m2,
                                 const float *size, const int32_t *open, const int32_t *rel, const float *col,
                                 const int32_t *ncol) {
    const int32_t n = std::max({*n1, *m1, *n2, *m2});
    // An empty vector draws nothing at all; past this point each length is a divisor in a
    // remainder and must not be 0.
    if (n == 0 || *n1 == 0 || *m1 == 0 || *n2 == 0 || *m2 == 0 || *ncol == 0) return;
    // The loops below overwrite the colour word, so the guard is given its value on entry.
    const bgrp_word_guard colour(bgrp_word::col, bgrp()[bgrp_word::col]);
    // A NaN in one of the four coordinates drops that segment only, not the ones around it.
    auto complete = [&](int32_t i) {
        return !std::isnan(x1[i % *n1]) && !std::isnan(y1[i % *m1]) && !std::isnan(x2[i % *n2]) &&
               !std::isnan(y2[i % *m2]);
    };
    if (*size >= 0) {
        // Must come before the limits are overwritten below, since it saves the old ones.
        const usr_scope user;
        float *w = bgrp();
        const float px = w[pin], py = w[pin + 1];
        const float *u = user.u;
        // The limits become 0 to the plot size, so one unit is equally long on both axes and a
        // head is not stretched by differing user scales.
        w[usr] = 0, w[usr + 1] = px, w[usr + 2] = 0, w[usr + 3] = py;
        zscalz_();
        // From old user units to the new ones: with limits 10 to 20 and a width of 5, 12 becomes
        // (12 - 10) * 5 / 10 = 1.
        auto X = [&](float v) { return (v - u[0]) * px / (u[1] - u[0]); };
        auto Y = [&](float v) { return (v - u[2]) * py / (u[3] - u[2]); };
        for (int32_t i = 0; i < n; i++) {
            if (!complete(i)) continue;
            bgrp()[bgrp_word::col] = col[i % *ncol];
            const float a = X(x1[i % *n1]), b = Y(y1[i % *m1]), c = X(x2[i % *n2]), d = Y(y2[i % *m2]);
            // A segment of no length has no direction to point a head in.
            if (a == c && b == d) continue;
            zarowz_(&a, &b, &c, &d, size, open, rel);
        }
        // Leaving here ends the scope of user, which restores the limits and the scaling.
        return;
    }
    // With one colour and no recycling the vectors can be passed on as they stand, a whole run per
    // call.
    if (*ncol == 1 && *n1 == n && *m1 == n && *n2 == n && *m2 == n) {
        bgrp()[bgrp_word::col] = col[0];
        for (int32_t i = 0; i < n;) {
            if (!complete(i)) {
                i++;
                continue;
            }
            // The end of the unbroken run: of 5 segments with a NaN in the third, runs of 2 from 0
            // and 2 from 3 are drawn.
            int32_t end = i;
            while (end < n && complete(end)) end++;
            const int32_t run = end - i;
            zsegsz_(x1 + i, y1 + i, x2 + i, y2 + i, &run);
            i = end;
        }
    } else {
        const int32_t one = 1;
        for (int32_t i = 0; i < n; i++) {
            if (!complete(i)) continue;
            bgrp()[bgrp_word::col] = col[i % *ncol];
            zsegsz_(&x1[i % *n1], &y1[i % *m1], &x2[i % *n2], &y2[i % *m2], &one);
        }
    }
    // Both segment roads mark the figure drawn in, so the next plot advances.
    bgrp()[used] = 1;
}

int32_t zsegme_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().segments_name, {"x1", "y1", "x2", "y2", "size", "open", "rel", "col", "PAR"}))
        return 3;
    static constexpr const char *ends[] = {"x1", "y1", "x2", "y2"};
    int32_t v[4];
    for (int k = 0; k < 4; k++) {
        v[k] = f.find(ends[k], lookup::partial);
        if (v[k] == 0) return f.fail(std::string("missing argument ") + ends[k] + " ");
        v[k] = coerced(v[k], OLD_S_REAL, true);
    }
    int32_t size = f.find("size", lookup::partial), open = f.find("open", lookup::partial);
    int32_t rel = f.find("rel", lookup::partial), col = f.find("col", lookup::partial);
    float head = size ? real_values(coerced(size, OLD_S_REAL, false))[0] : 0.2f;
    const int32_t is_open = open ? item_address(item_address(coerced(open, OLD_S_LOGICAL, false))[3])[0] : 0;
    const int32_t is_rel = rel ? item_address(item_address(coerced(rel, OLD_S_LOGICAL, false))[3])[0] : 0;
    if (col) col = coerced(col, OLD_S_REAL, false);
    // Comes before the axis types and the current colour are read below.
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    int32_t len[4];
    for (int k = 0; k < 4; k++) len[k] = entry_length(v[k]);
    // On a logarithmic axis the ends must be logarithms like the user limits. x1 and x2 follow the
    // x axis, y1 and y2 the y axis.
    if (logarithmic(xaxt)) logtrn_(real_values(v[0]), &len[0]), logtrn_(real_values(v[2]), &len[2]);
    if (logarithmic(yaxt)) logtrn_(real_values(v[1]), &len[1]), logtrn_(real_values(v[3]), &len[3]);
    // The command's own name decides: under "segments" a size given by the caller is overridden,
    // and -1 selects the headless road in arrows_.
    if (std::strcmp(char_address(f.name), "segments") == 0) head = -1;
    // A local copy, used as a colour vector of length 1 when col is absent.
    const float current = bgrp()[bgrp_word::col];
    const float *colours = col ? real_values(col) : &current;
    const int32_t ncol = col ? entry_length(col) : 1;
    arrows_(real_values(v[0]), real_values(v[1]), real_values(v[2]), real_values(v[3]), &len[0], &len[1],
            &len[2], &len[3], &head, &is_open, &is_rel, colours, &ncol);
    return f.finish();
}
