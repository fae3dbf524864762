// The seasonal adjustment's local weighted lines and means with bisquare
// window weights (robust, with a fall-back to the weighted median where the
// robustness weights leave nothing), the weights of a weighted line at a
// position, and bisquare robustness weights from residuals.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"

#include <algorithm>
#include <cmath>

namespace {

// Each target of dwls_ gets a window and weights from window_of, and its value is usually the
// weighted sum of the y values there; when a line is wanted instead of a mean, linew_ tilts the
// weights first. In robust mode rm multiplies the weights, while rc only helps decide whether
// enough is left to fit. drwt_ uses dwls_ as a plain smoother over running medians to get a local
// scale for its residuals.
KELB_ARG_SIGNATURES(ts_sabl_line_signatures) = {
    {"dwls",
     "y:real[n] n:int k:int w:real[2*((k-1)/2)+1] lo:int hi:int robust:int[1] rm:real[n] rc:real[n] "
     "line:int[1] out:real[hi-lo+1]"},
    {"linew", "x:real[n] v:real[n] n:int t:int[1] u:real[n]"},
    {"drwt", "r:real[n] n:int k:int w:real[2*((k-1)/2)+1] rw:real[n]"},
};

// The window of target t among n points for the odd window K: the points
// first..last, their weights v (bisquare about the clamped centre away from
// the interior, else the given w) and whether t is interior.
bool window_of(long t, long n, long K, const float *w, long &first, long &last, float *v) {
    const long h = (K - 1) / 2;
    long centre, c;
    if (n >= K && t > h && t <= n - h) {
        first = t - h, last = t + h;
        std::copy(w, w + K, v);
        return true;
    }
    if (n >= K) {
        // The scale c is one more than the distance from the centre to the far end of the window,
        // so the farthest point keeps some weight: with K = 5 and n = 20, t = 2 takes points 1..5
        // with c = 4. A target outside 1..n gets the window of the nearest end.
        centre = std::clamp(t, 1L, n);
        first = t <= h ? 1 : n - K + 1;
        last = first + K - 1;
        c = t <= h ? K + 1 - centre : centre - n + K;
    } else {
        centre = std::clamp(t, 1L, n);
        first = 1, last = n;
        c = K + 1 - std::min(centre, n + 1 - centre);
    }
    for (long p = first; p <= last; p++) v[p - first] = bisquare(std::labs(p - centre), c);
    return false;
}

void normalise(float *v, long m) {
    float s = 0;
    for (long i = 0; i < m; i++) s += v[i];
    for (long i = 0; i < m; i++) v[i] /= s;
}

} // namespace

extern "C" {

void dwls_(const float *y, const int32_t *n, const int32_t *k, const float *w, const int32_t *lo,
           const int32_t *hi, const int32_t *robust, const float *rm, const float *rc, const int32_t *line,
           float *out) {
    if (*lo > *hi) return;
    const long N = *n, K = 2 * ((*k - 1) / 2) + 1, h = (K - 1) / 2;
    sabl_stack_mark mark;
    float *v = mark.reals(4 * h + 1), *u = mark.reals(4 * h + 1), *copy = mark.reals(K);
    int32_t *ord = mark.integers(K);
    float *positions = *line ? mark.reals(N) : nullptr;
    for (long p = 0; positions && p < N; p++) positions[p] = static_cast<float>(p + 1);
    const int32_t tn = static_cast<int32_t>(*hi);
    for (int32_t t = *lo; t <= tn; t++) {
        long first, last;
        const bool interior = window_of(t, N, K, w, first, last, v);
        const long m = last - first + 1;
        const int32_t count = static_cast<int32_t>(m);
        const float *yy = y + first - 1;
        float value = 0;
        if (!*robust) {
            normalise(v, m);
            // Symmetric interior weights have their mean position at t, so the line would leave
            // them unchanged. The robust branch cannot skip this step, because rm may upset the
            // symmetry.
            if (*line && !interior) linew_(positions + first - 1, v, &count, &t, v);
            for (long i = 0; i < m; i++) value += v[i] * yy[i];
        } else {
            float su = 0, sc = 0;
            for (long i = 0; i < m; i++) {
                u[i] = v[i] * rm[first - 1 + i];
                su += u[i];
                sc += rc[first - 1 + i];
            }
            const bool fit = N >= K ? su > K * zero_level && sc > K * zero_level
                                    : su * sc > static_cast<float>(N) * static_cast<float>(N) * zero_level;
            if (fit) {
                normalise(u, m);
                if (*line) linew_(positions + first - 1, u, &count, &t, u);
                for (long i = 0; i < m; i++) value += u[i] * yy[i];
            } else {
                // The median weighs by v, not u, so the robustness weights are dropped here. Only
                // the copy is sorted, since ord indexes into yy.
                std::copy(yy, yy + m, copy);
                bsorti_(copy, &count, ord);
                float half = 0;
                int32_t live = 0;
                for (long i = 0; i < m; i++) {
                    half += v[i];
                    if (v[i] > zero_level) live++;
                }
                half /= 2;
                value = athaf_(yy, v, ord, &half, &live);
            }
        }
        out[t - *lo] = value;
    }
}

// v must sum to one, as mean is not divided by a total; u may be v itself. For x = 1, 2, 3 with
// weights 1/3 and t = 4, mean = 2, s = 2/3 and b = 3 give u = -2/3, 1/3, 4/3, which still sum to
// one.
void linew_(const float *x, const float *v, const int32_t *n, const int32_t *t, float *u) {
    const long N = *n;
    if (N == 1) {
        u[0] = v[0];
        return;
    }
    float mean = 0, s = 0;
    for (long p = 0; p < N; p++) mean += v[p] * x[p];
    for (long p = 0; p < N; p++) s += v[p] * (x[p] - mean) * (x[p] - mean);
    if (std::fabs(s) > zero_level) {
        const float b = (static_cast<float>(*t) - mean) / s;
        for (long p = 0; p < N; p++) u[p] = v[p] * (b * x[p] + 1 - b * mean);
    } else if (u != v) {
        std::copy(v, v + N, u);
    }
}

void drwt_(const float *r, const int32_t *n, const int32_t *k, const float *w, float *rw) {
    const int32_t zero = 0, one = 1;
    dwmm_(r, n, k, w, &zero, rw);
    sabl_stack_mark mark;
    float *s = mark.reals(*n);
    dwls_(rw, n, k, w, &one, n, &zero, nullptr, nullptr, &zero, s);
    for (long i = 0; i < *n; i++) {
        // Equality belongs here so that a zero residual over a zero scale is not divided. With s =
        // 1, a residual of 3 gets 0.75 squared, 0.5625.
        if (6 * s[i] <= r[i]) {
            rw[i] = 0;
        } else {
            const float q = r[i] / (6 * s[i]);
            rw[i] = (1 - q * q) * (1 - q * q);
        }
    }
}

} // extern "C"
