// Histograms: the proposed number of classes (a log2 rule with a skewness
// term), break points from the axis-scale rules shifted off the data, class
// counts over left-open classes, and the drawing as joined bars with the
// class axis and optional counts.  The break array of hhistz_ is sized from
// the layout itself, so a range that needs more breaks than the break
// argument suggests is still drawn whole.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/scales.h"

KELB_ARG_SIGNATURES(grz_histogram_signatures) = {
    {"hhdonz_", "x:real[n] n:int k:int[1] ks:int[1]"},
    {"hhbrkz_", "x:real[n] n:int k:int nb:int[1] breaks:real[2*k+7]"},
    {"hhcntz_", "x:real[n] n:int nb:int breaks:real[nb] c:real[nb-1] prob:lgl[1]"},
    {"hhistz_", "x:real[n] n:int prob:lgl[1] counts:lgl[1] nbreak:int[1] breaks:real[max(1, pos(nbreak))]"},
    {"hhpltz_", "x:real[n] n:int nclass:int[1]{0:nclass}"},  // a negative count would be taken for breaks given
};

namespace {

using namespace bgrp_word;

// The single-precision divisor the class rule uses for log10 2.
constexpr float log10_two = 0.30103f;

}  // namespace

float *stack_reals::get(int32_t n) {
    const int32_t real_mode = 3, size = std::max(n, 1);
    float *p = reinterpret_cast<float *>(item_address(jstkgt_(&size, &real_mode)));
    records++;
    return p;
}

stack_reals::~stack_reals() {
    if (records > 0) jstkrl_(&records);
}

histogram_breaks histogram_layout(const float *x, int32_t n, int32_t k) {
    histogram_breaks out{0, 0, 0};
    if (n < 1) return out;
    float lo = 0, hi = 0;
    narang_(x, &n, &lo, &hi);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return out;
    float L = lo, H = hi, d = 0;
    int32_t asked = k - 1;
    zuintz_(&L, &H, &asked, &d);
    while (!(L < lo)) {
        const float lowered = L - (L == H ? 1.0f : 0.001f * (H - L));
        // Where the step is below the spacing of floats, one float lower.
        L = lowered < L ? lowered : std::nextafter(L, -HUGE_VALF);
        asked = k - 1;
        zuintz_(&L, &H, &asked, &d);
    }
    if (!(d > 0)) return out;
    if (n >= 3) {
        int32_t on_break = 0;
        for (int32_t i = 0; i < n; i++)
            if (std::fmod(x[i] - L + 5.0e-8f, d) < 1.0e-7f) on_break++;
        if (on_break > (n + 2) / 3) L -= d / 2;
    }
    out.low = L, out.width = d;
    float b = L;
    int32_t count = 1;
    while (!(b > hi)) b += d, count++;
    out.count = count;
    return out;
}

extern "C" {

void hhdonz_(const float *x, const int32_t *n, int32_t *k, int32_t *ks) {
    if (*n < 1) return;
    const double nn = static_cast<float>(*n);
    const int32_t kb = static_cast<int32_t>(std::log10(nn) / static_cast<double>(log10_two) + 2);
    *k = kb, *ks = 0;
    if (*n < 3) return;
    double m = 0, m2 = 0, m3 = 0;
    for (int32_t i = 0; i < *n; i++) m += x[i];
    m /= nn;
    for (int32_t i = 0; i < *n; i++) {
        const double e = x[i] - m;
        m2 += e * e, m3 += e * e * e;
    }
    m2 /= nn, m3 /= nn;
    if (!(m2 > 0)) return;
    const double sigma = std::sqrt(6 * (nn - 2) / ((nn + 1) * (nn + 3)));
    const double g1 = std::sqrt(m3 * m3 / (m2 * m2 * m2));
    *ks = static_cast<int32_t>(std::log10(1 + g1 / sigma) / static_cast<double>(log10_two) + 0.5);
    *k = kb + *ks;
}

// The caller's breaks array must hold every break the layout needs: the
// step is never below 1/sqrt(2) of the asked interval, so 2k + 7 suffice
// (the room S callers are held to).
void hhbrkz_(const float *x, const int32_t *n, const int32_t *k, int32_t *nb, float *breaks) {
    if (*n < 1) return;
    const histogram_breaks b = histogram_layout(x, *n, *k);
    if (b.count == 0) return;
    assert(b.count <= 2 * *k + 7);
    breaks[0] = b.low;
    for (int32_t i = 1; i < b.count; i++) breaks[i] = breaks[i - 1] + b.width;
    *nb = b.count;
}

void hhcntz_(const float *x, const int32_t *n, const int32_t *nb, const float *breaks, float *c,
             const int32_t *prob) {
    if (*n < 1 || *nb < 2) return;
    const int32_t classes = *nb - 1;
    std::fill(c, c + classes, 0.0f);
    for (int32_t i = 0; i < *n; i++) {
        const float v = x[i];
        if (!(v > breaks[0]) || v > breaks[classes]) continue;
        const float *j = std::lower_bound(breaks + 1, breaks + *nb, v);
        c[j - breaks - 1] += 1;
    }
    if (!logical_true(prob)) return;
    double total = 0;
    for (int32_t k = 0; k < classes; k++) total += c[k];
    // Nothing counted: the heights stay 0 rather than 0/0.
    if (total == 0) return;
    const float R = breaks[classes] - breaks[0];
    double sum = 0;
    for (int32_t k = 0; k < classes; k++) {
        c[k] = static_cast<float>((c[k] / total) / ((breaks[k + 1] - breaks[k]) / R));
        sum += c[k];
    }
    if (sum > 0)
        for (int32_t k = 0; k < classes; k++) c[k] = static_cast<float>(c[k] / sum);
}

void hhistz_(const float *x, const int32_t *n, const int32_t *prob, const int32_t *counts, const int32_t *nbreak,
             const float *breaks) {
    if (*n < 1) return;
    stack_reals stack;
    const int32_t room = std::max(std::abs(*nbreak), 50);
    float *b = nullptr;
    int32_t nb = 0;
    if (*nbreak > 0) {
        b = stack.get(room);
        std::copy(breaks, breaks + *nbreak, b);
        nb = *nbreak;
    } else {
        int32_t k = 0, ks = 0;
        hhdonz_(x, n, &k, &ks);
        if (*nbreak < 0)
            k = static_cast<int32_t>(static_cast<int64_t>(k) * -static_cast<int64_t>(*nbreak) / (k - ks));
        const histogram_breaks layout = histogram_layout(x, *n, k);
        if (layout.count == 0) return library_report("hhistz", "No values to count");
        b = stack.get(std::max(room, layout.count));
        hhbrkz_(x, n, &k, &nb, b);
    }
    if (nb < 2) return library_report("hhistz", "Fewer than two breaks");
    const int32_t classes = nb - 1;
    float *c = stack.get(nb), *widths = stack.get(nb);
    hhcntz_(x, n, &nb, b, c, prob);
    for (int32_t k = 0; k < classes; k++) widths[k] = b[k + 1] - b[k];

    float *w = bgrp();
    const float saved_tck = w[tck];
    w[tck] = -std::fabs(saved_tck);
    const int32_t one = 1, yes = -1, side1 = 1;
    const float no_space = 0;
    barz_(c, &one, &one, &classes, widths, &yes, &no_space, &one, &b[0]);
    saxisz_(&side1, &yes, &yes);
    if (logical_true(counts)) {
        const float saved_adj = bgrp()[adj];
        bgrp()[adj] = 0.5f;
        for (int32_t k = 0; k < classes; k++) widths[k] = (b[k] + b[k + 1]) / 2;
        const float inside = -2;
        const int32_t lablen = 5, values_only = -2, no_strings = 0;
        vaxisz_(&side1, &inside, &inside, widths, c, &no_strings, &classes, &lablen, &values_only);
        bgrp()[adj] = saved_adj;
    }
    bgrp()[tck] = saved_tck;
}

void hhpltz_(const float *x, const int32_t *n, const int32_t *nclass) {
    const int32_t no = 0, nbreak = -*nclass;
    hhistz_(x, n, &no, &no, &nbreak, nullptr);
}

}  // extern "C"
