// The lines and points command: x-y data added to the current plot in its
// user coordinates (logarithmic sides transformed), no new figure, no axes.
// Called as "lines" the default type is l, under any other name p.
#include <cmath>
#include <cstring>
#include <optional>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"

int32_t zlines_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().lines_name, {"PAR", "type", "mark"})) return 3;
    f.take_par();
    const int32_t type = f.find("type", lookup::exact);
    int32_t mark = f.find("mark", lookup::exact);
    const char *type_text = type ? first_string_of(type) : nullptr;
    if (mark) mark = coerced(mark, OLD_S_INTEGER, false);
    point_args p;
    if (int32_t bad = read_points(f, p)) return bad;
    if (int32_t bad = f.check_leftovers()) return bad;
    if (entry_length(p.y) != p.n) return f.fail("x and y have different lengths");
    float *x = real_values(p.x), *y = real_values(p.y);
    if (logarithmic(bgrp_word::xaxt)) logtrn_(x, &p.n);
    if (logarithmic(bgrp_word::yaxt)) logtrn_(y, &p.n);
    char letter = std::strcmp(char_address(f.name), "lines") == 0 ? 'l' : 'p';
    if (type_text) letter = type_text[0];
    // pch holds a byte; the mark holds for this call only, also on an error.
    std::optional<bgrp_word_guard> pch;
    if (mark && entry_length(mark) > 0) {
        bgrp()[bgrp_word::pch] = static_cast<float>(static_cast<int32_t>(bgrp()[bgrp_word::pch]) & 0xff);
        pch.emplace(bgrp_word::pch, static_cast<float>(item_address(item_address(mark)[3])[0]));
    }
    typlot_(x, y, &p.n, &letter, 1);
    return f.finish();
}
