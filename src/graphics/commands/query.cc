// The query command: the current values of graphical parameters named by
// its arguments, one component per name, read from the parameter block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "stats/classic/classic.h"
#include "graphics/commands/commands_state.h"

namespace {

using namespace bgrp_word;

// Sources other than a plain word range.
enum class source { words, cex, mar, is_new, oma, omi, pch };

// A row whose source is not words leaves word at 0, and value_of never reads it. Only the plain
// rows copy length words starting at word.
struct query_row {
    const char *name;
    int32_t mode;    // old-S mode of the value
    int32_t length;
    int word;        // first word of a word range
    source from = source::words;
};

constexpr int32_t R = OLD_S_REAL, L = OLD_S_LOGICAL, C = OLD_S_CHARACTER;

// Several names may read the same words: mfcol and mfrow both give the last two words of mfg, and
// csi is the second word of cin. The entry exp is qualified because the plain name would also find
// the math library's function.
constexpr query_row rows[] = {
    {"1em", R, 2, em},     {"acc", R, 1, acc},       {"adj", R, 1, adj},   {"bty", C, 1, bty},
    {"cex", R, 1, 0, source::cex},                   {"cin", R, 2, cin},   {"col", R, 1, col},
    {"cra", R, 2, cell_w}, {"crt", R, 1, crt},       {"csi", R, 1, cin + 1}, {"cxy", R, 2, cxy},
    {"dev", R, 1, dev},    {"din", R, 2, din},       {"err", R, 1, err},   {"exp", R, 1, bgrp_word::exp},
    {"fig", R, 4, fig},    {"fin", R, 2, fin},       {"font", R, 1, font}, {"frm", R, 1, frm},
    {"fty", C, 1, fty},    {"lab", R, 3, lab},       {"las", R, 1, las},   {"lty", R, 1, lty},
    {"lwd", R, 1, lwd},    {"mai", R, 4, mai},       {"mar", R, 4, 0, source::mar},
    {"mex", R, 1, mex},    {"mfcol", R, 2, mfg + 2}, {"mfg", R, 4, mfg},   {"mfrow", R, 2, mfg + 2},
    {"mgp", R, 3, mgp},    {"mkh", R, 1, mkh},       {"new", L, 1, 0, source::is_new},
    {"oma", R, 4, 0, source::oma},                   {"omd", R, 4, omd},
    {"omi", R, 4, 0, source::omi},                   {"omo", L, 1, omo},
    {"pch", C, 1, 0, source::pch},                   {"pin", R, 2, pin},   {"plt", R, 4, plt},
    {"pty", C, 1, pty},    {"rsz", R, 2, rsz},       {"smo", R, 1, smo},   {"srt", R, 1, srt},
    {"tck", R, 1, tck},    {"tsp", R, 3, tsp},       {"uin", R, 2, uin},   {"usr", R, 4, usr},
    {"xaxp", R, 3, xaxp},  {"xaxs", C, 1, xaxs},     {"xaxt", C, 1, xaxt}, {"xpd", L, 1, xpd},
    {"yaxp", R, 3, yaxp},  {"yaxs", C, 1, yaxs},     {"yaxt", C, 1, yaxt}, {"ask", L, 1, ask},
};
// The count is checked at compile time, so adding or dropping a row means changing this number
// too.
static_assert(std::size(rows) == 56);

// Turns a character code held as a real into a stored one-character string and returns what
// store_string gives for it: 112.0 is cut to 112 and becomes "p".
int32_t one_character(float code) {
    const char c = static_cast<char>(static_cast<int32_t>(code));
    return store_string(&c, 1);
}

// The value of a row as a new vector entry.
int32_t value_of(const query_row &row) {
    // The scratch array v has four places, so no row may have a length above 4.
    const float *w = bgrp();
    float v[4] = {};
    // A copy, since the pch case below may change the mode while the table row stays constant.
    int32_t mode = row.mode;
    switch (row.from) {
    case source::words: std::copy(w + row.word, w + row.word + row.length, v); break;
    // The ratio of the absolute to the base size: 1.5 over a base of 0.75 reads back as 2.
    case source::cex: v[0] = w[cex_abs] / w[base_cex]; break;
    case source::mar: {
        // The height of one margin line: the larger cell side times mex, with the cex ratio
        // divided out again. With a cell of 0.1 by 0.2, mex 1 and a ratio of 2, a line is 0.1, so
        // a mai of 0.5 reads as 5 lines.
        const float line = std::max(w[cin], w[cin + 1]) * w[mex] / (w[cex_abs] / w[base_cex]);
        for (int i = 0; i < 4; i++) v[i] = w[mai + i] / line;
        break;
    }
    // The flag is stored the other way round: a used figure answers 0, an unused one 1.
    case source::is_new: v[0] = w[used] < 0.5f ? 1 : 0; break;
    case source::oma: quomaz_(&v[0], &v[1], &v[2], &v[3]); break;
    case source::omi: quomiz_(&v[0], &v[1], &v[2], &v[3]); break;
    case source::pch:
        // Below 32 the value is a symbol number and comes back as an integer; from 32 up it is a
        // character code. So 3 gives the number 3 and 42 gives "*".
        v[0] = std::trunc(w[pch]);
        if (v[0] < 32) mode = OLD_S_INTEGER;
        break;
    }
    const int32_t e = getvec_(&mode, &row.length);
    int32_t *out = item_address(item_address(e)[3]);
    for (int32_t i = 0; i < row.length; i++) {
        // The bits are copied because out is an integer array: a plain assignment would cut 0.5 to
        // 0. Logical values other than new are rounded to 0 or 1 at the 0.5 mark.
        if (mode == OLD_S_REAL) std::memcpy(&out[i], &v[i], sizeof(float));
        else if (mode == OLD_S_LOGICAL) out[i] = row.from == source::is_new ? static_cast<int32_t>(v[i]) : v[i] > 0.5f;
        else if (mode == OLD_S_INTEGER) out[i] = static_cast<int32_t>(v[i]);
        else out[i] = one_character(v[i]);
    }
    return e;
}

}  // namespace

// The name need not end in a NUL within name_len, so strnlen bounds the read. The match is exact,
// without partial names.
void query_(const char *name, int32_t *result, int32_t *count, size_t name_len) {
    const std::string wanted(name, strnlen(name, name_len));
    for (const query_row &row : rows)
        if (wanted == row.name) {
            const int32_t e = value_of(row), n = old_s_string(row.name);
            zzrtrn_(result, count, &e, &n);
            return;
        }
    // Cut to the message line's 256 characters.
    const std::string text = (wanted + " is not a known graphical parameter").substr(0, 256);
    rtl_abort(text.c_str());
}

int32_t zquery_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().query_name, {})) return 3;
    zinitz_();
    const int32_t count = item_address(f.args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(&f.args, &i);
        // A first word of 1 marks an entry as already dealt with. It is set on the entry as found,
        // before coerced may put another one in e.
        if (item_address(e)[0] == 1) continue;
        item_address(e)[0] = 1;
        e = coerced(e, OLD_S_CHARACTER, true);
        const int32_t *names = item_address(item_address(e)[3]);
        // Each string of a vector argument gets its own component, so one argument holding "mar"
        // and "mfrow" gives two.
        for (int32_t k = 0; k < entry_length(e); k++) {
            const char *s = char_address(names[k]);
            query_(s, f.result_slot(), f.count_slot(), std::strlen(s));
        }
    }
    return f.finish();
}
