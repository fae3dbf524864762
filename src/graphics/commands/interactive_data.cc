// What brush and spin share: the data copied and centred per column, the
// labels given or generated, and the page they start with its error mode
// and character size put back however the device call ends.
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/matrix_args.h"
#include "stats/classic/classic.h"

using namespace bgrp_word;

std::vector<float> centred_columns(const matrix_arg &m, std::vector<float> &scale) {
    std::vector<float> out(m.values(), m.values() + static_cast<long>(m.nrow) * m.ncol);
    scale.assign(static_cast<size_t>(m.ncol), 1.0f);
    for (int32_t j = 0; j < m.ncol; j++) {
        float *column = out.data() + static_cast<long>(j) * m.nrow;
        float lo = 0, hi = 0;
        narang_(column, &m.nrow, &lo, &hi);
        if (lo == hi) lo -= 1, hi += 1;
        const float mid = (lo + hi) * 0.5f;
        scale[static_cast<size_t>(j)] = 2 / (hi - lo);
        for (int32_t i = 0; i < m.nrow; i++) column[i] -= mid;
    }
    return out;
}

std::vector<int32_t> labels_or(int32_t entry, int32_t n, const char *stem) {
    if (entry) {
        const int32_t *s = item_address(item_address(entry)[3]);
        return std::vector<int32_t>(s, s + n);
    }
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; i++) out.push_back(old_s_string((std::string(stem) + ' ' + std::to_string(i)).c_str()));
    return out;
}

interactive_page::interactive_page(float labex) {
    float *w = bgrp();
    for (int k = 0; k < 4; k++) w[mfg + k] = 1;
    zzfigz_();
    err_ = static_cast<float>(static_cast<int32_t>(w[err]));
    w[err] = -1;
    relative_cex_ = w[cex_abs] / w[base_cex];
    spcexz_(&labex);
    try {
        beginz_();
        zejecz_();
    } catch (...) {
        restore();
        throw;
    }
}

void interactive_page::restore() {
    bgrp()[err] = err_;
    spcexz_(&relative_cex_);
    bgrp()[used] = 1;
}

interactive_page::~interactive_page() { restore(); }
