// The labclust command: labels written vertically under points (the leaves
// of a dendrogram), each ending half a character below its point, and
// optionally the left axis; chained to title for the titles given.
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"
#include "stats/classic/classic.h"

namespace {

using namespace bgrp_word;

// Vertical text at the end of each label for the span of a scope: srt,
// crt, adj and xpd are back when it ends, however it ends.
class vertical_labels {
public:
    vertical_labels() : srt_(bgrp()[srt]), adj_(bgrp()[adj]), xpd_(bgrp()[xpd] > 0.5f), half_(bgrp()[cxy + 1] / 2) {
        bgrp()[xpd] = 1;
        zscalz_();
        bgrp()[srt] = bgrp()[crt] = 90;
        zcsizz_();
        bgrp()[adj] = 1;
    }
    ~vertical_labels() {
        bgrp()[xpd] = xpd_ ? 1.0f : 0.0f;
        zscalz_();
        bgrp()[srt] = bgrp()[crt] = srt_;
        zcsizz_();
        bgrp()[adj] = adj_;
    }
    vertical_labels(const vertical_labels &) = delete;
    vertical_labels &operator=(const vertical_labels &) = delete;
    float half() const { return half_; }

private:
    float srt_, adj_;
    bool xpd_;
    float half_;  // half the character height in user y, before turning
};

}  // namespace

int32_t zlabcl_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().labclust_name, {"labels", "axis", "PAR"})) return 3;
    point_args p;
    if (const int32_t bad = read_points(f, p)) return bad;
    int32_t labels = f.find("labels", lookup::partial);
    if (labels) labels = coerced(labels, numode_(&labels), false);
    const bool axis = first_logical(f, "axis", false);
    f.take_par();
    const float *x = real_values(p.x), *y = real_values(p.y);
    const int32_t n = std::min(p.n, entry_length(p.y)), real = OLD_S_REAL;
    if (labels && numode_(&labels) == OLD_S_CHARACTER) {
        if (entry_length(labels) < n) return f.fail("Label vector too short");
        const int32_t *s = item_address(item_address(labels)[3]);
        vertical_labels turned;
        for (int32_t i = 0; i < n; i++) {
            if (nnatst_(&x[i], &real)) continue;
            const float at = y[i] - turned.half();
            const char *text = char_address(s[i]);
            textz_(&x[i], &at, text, std::char_traits<char>::length(text));
        }
    } else {
        bool numbers = true;
        if (labels) {
            const int32_t l = coerced(labels, OLD_S_LOGICAL, true);
            numbers = entry_length(l) > 0 && item_address(item_address(l)[3])[0] == 1;
        }
        if (numbers) {
            vertical_labels turned;
            for (int32_t i = 0; i < n; i++) {
                if (nnatst_(&x[i], &real)) continue;
                const float at = y[i] - turned.half();
                const int32_t number = i + 1;
                intz_(&x[i], &at, &number);
            }
        }
    }
    if (axis) {
        const int32_t side = 2, yes = 1;
        saxisz_(&side, &yes, &yes);
    }
    f.chain("title");
    f.add(p.x, "X");
    f.add(p.y, "Y");
    f.add_untaken();
    f.hand_on_par();
    return f.finish();
}
