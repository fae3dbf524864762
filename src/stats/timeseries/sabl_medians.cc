// The seasonal adjustment's resistant smoothers built on medians: bisquare
// window weights, the interpolating weighted median, running medians and
// means, weighted running medians with resistant-line ends, the weighted
// repeated-median line, and the taking out and putting back of a season's
// subseries.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"

#include <algorithm>
#include <cmath>

namespace {

// dma and dmm write n - k + 1 values, one when k exceeds n: the length
// below is n - k + 1 for k <= n and at least 1 beyond.
KELB_ARG_SIGNATURES(ts_sabl_median_signatures) = {
    {"biswt", "l:int w:real[l]"},
    {"athaf", "x:real[k] w:real[k] ord:int[k] half:real[1] k:int"},
    {"dma", "x:real[n] n:int k:int y:real[n-k+1+(k/(n+1))*(k-n)]"},
    {"dmm", "x:real[n] n:int k:int y:real[n-k+1+(k/(n+1))*(k-n)]"},
    {"dwmm", "x:real[n] n:int k:int w:real[2*((k-1)/2)+1] endline:int[1] y:real[n]"},
    {"segl", "x:real[n] n:int l:int w:real[l] t:int[1]"},
    {"seaot", "x:real[n] n:int j:int np:int v:real[(n-j+np)/np] m:int[1]"},
    {"seain", "v:real[m] m:int j:int np:int x:real[j+(m-1)*np]"},
};

// Bisquare weights of a window on positions first..last centred on t with
// scale c: the weight of position p is that of distance |p - t|.
void centred_weights(long first, long last, long t, long c, float *v) {
    for (long p = first; p <= last; p++) v[p - first] = bisquare(std::labs(p - t), c);
}

// The weighted median of x[0..m-1] with weights w, sorted afresh into the
// work vectors ord (m integers) and copy (m reals).
float weighted_median(const float *x, const float *w, long m, float half, int32_t *ord, float *copy) {
    std::copy(x, x + m, copy);
    const int32_t count = static_cast<int32_t>(m);
    bsorti_(copy, &count, ord);
    int32_t k = 0;
    for (long i = 0; i < m; i++)
        if (w[i] > zero_level) k++;
    return athaf_(x, w, ord, &half, &k);
}

float weight_sum(const float *w, long m) {
    const int32_t count = static_cast<int32_t>(m);
    return sumx_(w, &count);
}

} // namespace

extern "C" {

void biswt_(const int32_t *l, float *w) {
    const long L = *l;
    if (L < 1) return;
    w[L - 1] = 0;
    const long h = (L - 1) / 2, c = h + 1;
    for (long d = 0; d <= h; d++) w[c - 1 - d] = w[c - 1 + d] = bisquare(d, c);
}

float athaf_(const float *x, const float *w, const int32_t *ord, const float *half, const int32_t *k) {
    // ord lists every point in order of value; those without weight are skipped.
    const long K = *k;
    if (K < 1) return x[ord[0] - 1];
    float s = 0;
    long i = 0, taken = 0, p = -1, q = -1;
    while (taken < K) {
        const long j = ord[i++] - 1;
        if (w[j] <= zero_level) continue;
        s += w[j];
        taken++;
        if (s >= *half) {
            q = j;
            break;
        }
        p = j;
    }
    if (q < 0) return x[p];  // rounding kept the sum below half: the last point
    if (p < 0 || taken == K) return x[q];
    long r = -1;
    while (r < 0) {
        const long j = ord[i++] - 1;
        if (w[j] > zero_level) r = j;
    }
    const float t = (s - *half) / w[q];
    return (x[q] + t * x[p] + (1 - t) * x[r]) / 2;
}

void dma_(const float *x, const int32_t *n, const int32_t *k, float *y) {
    const long N = *n, K = std::min<long>(*k, N);
    if (N < 1 || K < 1) return;
    for (long i = 0; i + K <= N; i++) {
        float s = 0;
        for (long j = i; j < i + K; j++) s += x[j];
        y[i] = s / static_cast<float>(K);
    }
}

void dmm_(const float *x, const int32_t *n, const int32_t *k, float *y) {
    const long N = *n, K = std::min<long>(*k, N);
    if (N < 1 || K < 1) return;
    sabl_stack_mark mark;
    float *work = mark.reals(K);
    const int32_t count = static_cast<int32_t>(K), ranks[2] = {static_cast<int32_t>(K / 2),
                                                                static_cast<int32_t>(K / 2 + 1)};
    const int32_t *first = K % 2 ? ranks + 1 : ranks;
    const int32_t nr = K % 2 ? 1 : 2;
    for (long i = 0; i + K <= N; i++) {
        std::copy(x + i, x + i + K, work);
        sortx_(work, &count, first, &nr);
        y[i] = K % 2 ? work[K / 2] : (work[K / 2 - 1] + work[K / 2]) / 2;
    }
}

void dwmm_(const float *x, const int32_t *n, const int32_t *k, const float *w, const int32_t *endline,
           float *y) {
    const long N = *n;
    if (N < 1) return;
    const long K = 2 * ((*k - 1) / 2) + 1, h = (K - 1) / 2;
    sabl_stack_mark mark;
    const long span = std::max(K, N);
    float *v = mark.reals(span), *copy = mark.reals(span), *line = mark.reals(2 * K);
    int32_t *ord = mark.integers(span);
    for (long t = 1; t <= N; t++) {
        if (N >= K && t > h && t <= N - h) {
            y[t - 1] = weighted_median(x + t - h - 1, w, K, weight_sum(w, K) / 2, ord, copy);
            continue;
        }
        long first, last, c;
        if (N >= K) {
            first = t <= h ? 1 : N - K + 1;
            last = first + K - 1;
            c = t <= h ? K - t + 1 : t - N + K;
        } else {
            first = 1, last = N;
            c = K + 1 - std::min(t, N + 1 - t);
        }
        if (*endline > 0) {
            // The resistant line takes the whole window of 2c - 1 weights about t.
            const long L = 2 * c - 1;
            centred_weights(t - c + 1, t + c - 1, t, c, line);
            const int32_t count = static_cast<int32_t>(last - first + 1), width = static_cast<int32_t>(L),
                          at = static_cast<int32_t>(t - first + 1);
            y[t - 1] = segl_(x + first - 1, &count, &width, line, &at);
        } else {
            centred_weights(first, last, t, c, v);
            const long m = last - first + 1;
            y[t - 1] = weighted_median(x + first - 1, v, m, weight_sum(v, m) / 2, ord, copy);
        }
    }
}

float segl_(const float *x, const int32_t *n, const int32_t *l, const float *w, const int32_t *t) {
    const long N = *n, T = *t, c = (*l + 1) / 2;
    if (N <= 1) return x[0];
    const long lo = std::max(1L, T - c + 1), hi = std::min(N, T + c - 1), m = hi - lo + 1;
    sabl_stack_mark mark;
    int32_t *ord = mark.integers(m);
    float *pw = mark.reals(m), *slopes = mark.reals(m), *b = mark.reals(m), *copy = mark.reals(m);
    for (long p = lo; p <= hi; p++) pw[p - lo] = w[p - T + c - 1];
    const float W = weight_sum(pw, m);
    float *sw = mark.reals(m);
    for (long i = 0; i < m; i++) {
        long q = 0;
        for (long j = 0; j < m; j++) {
            if (j == i) continue;
            slopes[q] = (x[lo - 1 + i] - x[lo - 1 + j]) / static_cast<float>(i - j);
            sw[q++] = pw[j];
        }
        b[i] = weighted_median(slopes, sw, m - 1, (W - pw[i]) / 2, ord, copy);
    }
    const float slope = weighted_median(b, pw, m, W / 2, ord, copy);
    const float level = weighted_median(x + lo - 1, pw, m, W / 2, ord, copy);
    for (long p = lo; p <= hi; p++) slopes[p - lo] = static_cast<float>(p);
    const float centre = weighted_median(slopes, pw, m, W / 2, ord, copy);
    return level + slope * (static_cast<float>(T) - centre);
}

void seaot_(const float *x, const int32_t *n, const int32_t *j, const int32_t *np, float *v, int32_t *m) {
    *m = 0;
    if (*np < 1 || *j < 1) return;  // no season to take
    const long M = (*n - *j + *np) / *np;
    *m = static_cast<int32_t>(std::max(0L, M));
    for (long q = 0; q < M; q++) v[q] = x[*j - 1 + q * *np];
}

void seain_(const float *v, const int32_t *m, const int32_t *j, const int32_t *np, float *x) {
    if (*np < 1 || *j < 1) return;
    for (long q = 0; q < *m; q++) x[*j - 1 + q * *np] = v[q];
}

} // extern "C"
