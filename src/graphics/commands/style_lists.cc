// Cyclic style lists of the multi-curve commands (see style_lists.h).
#include "graphics/commands/style_lists.h"

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/command_frame.h"
#include "stats/classic/classic.h"

namespace {

// An argument of length 0 counts as not given. With the non-empty defaults passed by read, the
// lists never end up empty, which the remainders in next_style rely on.
std::vector<float> reals_or(command_frame &f, const char *name, std::vector<float> fallback) {
    const int32_t e = f.find(name, lookup::exact);
    if (!e) return fallback;
    const int32_t v = coerced(e, OLD_S_REAL, false);
    const float *p = real_values(v);
    std::vector<float> out(p, p + entry_length(v));
    return out.empty() ? fallback : out;
}

}  // namespace

void style_lists::read(command_frame &f, const char *default_type) {
    const int32_t type = f.find("type", lookup::exact);
    type_given_ = type != 0;
    types_ = type ? first_string_of(type) : default_type;
    const int32_t pch = f.find("pch", lookup::exact);
    // In a string each character is a mark, so "abc" gives 97, 98, 99; other modes are read as
    // integer codes.
    if (pch && item_address(pch)[1] == OLD_S_CHARACTER) {
        for (const char *s = first_string_of(pch); *s; s++) marks_.push_back(static_cast<unsigned char>(*s));
    } else if (pch) {
        const int32_t v = coerced(pch, OLD_S_INTEGER, true);
        const int32_t *p = item_address(item_address(v)[3]);
        marks_.assign(p, p + entry_length(v));
    }
    // Reached for a missing pch, an empty string and an empty vector alike.
    if (marks_.empty())
        for (const char *s = "1234567890abcdefghijklmnopqrstuvwxyz"; *s; s++) marks_.push_back(*s);
    ltys_ = reals_or(f, "lty", {1, 2, 3, 4, 5});
    cols_ = reals_or(f, "col", {1, 2, 3, 4});
}

// Cycles through the letters, "pl" giving p, l, p; an empty type gives a blank.
char style_lists::next_type() {
    if (types_.empty()) return ' ';
    const char c = types_[kt_ % types_.size()];
    kt_++;
    return c;
}

// Each list has its own counter and length: with the default lists, the fifth call in a row brings
// back the first colour but a fifth line type.
void style_lists::next_style() {
    float *w = bgrp();
    w[bgrp_word::pch] = static_cast<float>(marks_[kp_++ % marks_.size()] & 0xff);
    w[bgrp_word::lty] = ltys_[kl_++ % ltys_.size()];
    w[bgrp_word::col] = cols_[kc_++ % cols_.size()];
}
