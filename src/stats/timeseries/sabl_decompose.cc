// The seasonal adjustment's decomposition of a series into trend, seasonal
// and irregular parts by running medians, local weighted lines and bisquare
// robustness iterations, and the projection of the seasonal part one cycle
// ahead.  Errors of the routines called end the call by the run time's
// error exit, so no status test follows a call.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"

#include <cmath>

namespace {

// dpse's projection holds np values, 12 when np is 0 or 1 (the default
// period; np = 0 asks for 24).
KELB_ARG_SIGNATURES(ts_sabl_decompose_signatures) = {
    {"dcom",
     "x:real[n] n:int np:int[1] tw:int[1] sw:int[1] niter:int[1] trend:real[n] seasonal:real[n] "
     "irregular:real[n] weights:real[n]"},
    {"dpse", "s:real[n] n:int np:int sw:int[1] p:real[np+(2/(np+1))*(12-np)]"},
};

// The odd form of a window: an even one loses 1, with its warning.
int32_t odd_window(int32_t w, int32_t warning) {
    if (w % 2 != 0) return w;
    ewrt_(&warning);
    return w - 1;
}

// Local lines (plain) through y[1..n] at positions lo..hi into out.
void plain_lines(const float *y, int32_t n, int32_t k, const float *w, int32_t lo, int32_t hi, float *out) {
    const int32_t plain = 0, line = 1;
    dwls_(y, &n, &k, w, &lo, &hi, &plain, nullptr, nullptr, &line, out);
}

void robust_lines(const float *y, int32_t n, int32_t k, const float *w, const float *rm, const float *rc,
                  float *out) {
    const int32_t robust = 1, line = 1, lo = 1;
    dwls_(y, &n, &k, w, &lo, &n, &robust, rm, rc, &line, out);
}

void medians(const float *x, int32_t n, int32_t k, const float *w, float *y) {
    const int32_t endline = 1;
    dwmm_(x, &n, &k, w, &endline, y);
}

// A subseries v[2..m+1] smoothed already, extended by the local line through
// it at positions 0 (into v[1]) and m + 1 (into v[m+2]).
void extend_ends(float *v, int32_t m, int32_t sw, const float *ws) {
    plain_lines(v + 1, m, sw, ws, m + 1, m + 1, v + m + 1);
    plain_lines(v + 1, m, sw, ws, 0, 0, v);
}

} // namespace

extern "C" {

void dcom_(const float *x, const int32_t *n, const int32_t *np_, const int32_t *tw_, const int32_t *sw_,
           const int32_t *niter_, float *T, float *S, float *I, float *R) {
    const int32_t np = *np_ <= 1 ? 12 : *np_, N = *n;
    int32_t tw = *tw_ <= 2 ? 11 : *tw_, sw = *sw_ <= 2 ? 15 : *sw_;
    const int32_t niter = *niter_ <= 0 ? 2 : *niter_;
    if (static_cast<long>(N) < 3L * np) {
        const int32_t code = 120;
        ewrt_(&code);
    }
    tw = odd_window(tw, 32);
    sw = odd_window(sw, 34);
    sabl_stack_mark mark;
    const int32_t tw2 = 2 * tw + 1, sw2 = 2 * sw + 1;
    float *E = mark.reals(N + 2L * np), *G = mark.reals(N), *H = mark.reals(N / np + 1);
    float *wt = mark.reals(tw), *ws = mark.reals(sw), *w2t = mark.reals(tw2), *w2s = mark.reals(sw2);
    biswt_(&tw, wt);
    biswt_(&sw, ws);
    biswt_(&tw2, w2t);
    biswt_(&sw2, w2s);
    auto each = [N](auto f) {
        for (long i = 0; i < N; i++) f(i);
    };

    // First pass: a trend of running medians and means, the seasonal part of
    // each season's subseries of what is left, then trend and seasonal again.
    int32_t len = N - np + 1;
    dmm_(x, n, &np, S);
    dma_(S, &len, &np, S);
    len = N - 2 * np + 2;
    const int32_t three = 3;
    dma_(S, &len, &three, T);
    const int32_t inner = N - 2 * np;
    for (long i = 0; i < inner; i++) E[i] = x[np + i] - T[i];
    for (int32_t j = 1; j <= np; j++) {
        int32_t m;
        seaot_(E, &inner, &j, &np, I, &m);
        medians(I, m, sw, ws, R);
        plain_lines(R, m, sw, ws, 1, m, G + 1);
        extend_ends(G, m, sw, ws);
        const int32_t m2 = m + 2;
        seain_(G, &m2, &j, &np, S);
    }
    each([&](long i) { I[i] = x[i] - S[i]; });
    medians(I, N, tw, wt, S);
    plain_lines(S, N, tw, wt, 1, N, T);
    each([&](long i) { S[i] = I[i] - T[i]; });
    medians(S, N, tw, wt, E);
    plain_lines(E, N, tw, wt, 1, N, S);
    each([&](long i) {
        T[i] += S[i];
        I[i] -= T[i];
    });

    // Robustness iterations.
    const long half = N / 2;
    for (int32_t iteration = 0; iteration < niter; iteration++) {
        each([&](long i) { R[i] = std::fabs(I[i]); });
        drwt_(R, n, &sw2, w2s, G);
        each([&](long i) { T[i] = x[i] - T[i]; });
        for (int32_t j = 1; j <= np; j++) {
            int32_t m;
            seaot_(G, n, &j, &np, H, &m);
            seaot_(R, n, &j, &np, S + half, &m);
            drwt_(S + half, &m, &sw2, w2s, S);
            seaot_(T, n, &j, &np, S + half, &m);
            robust_lines(S + half, m, sw, ws, S, H, I + 1);
            extend_ends(I, m, sw, ws);
            const int32_t m2 = m + 2;
            seain_(I, &m2, &j, &np, E);
        }
        each([&](long i) { S[i] = E[np + i]; });

        // The cycle means of the seasonal part are taken out as a trend of it.
        int32_t L = N + 2 * np;
        dma_(E, &L, &np, E);
        L = N + np + 1;
        if (np % 2 == 0) {
            const int32_t two = 2;
            dma_(E, &L, &two, E);
            L = N + np;
        }
        const int32_t lo = (np + 1) / 2 + 1, hi = L - lo + 1;
        plain_lines(E, L, tw, wt, lo, hi, I);
        each([&](long i) {
            S[i] -= I[i];
            I[i] = std::fabs(T[i] - S[i]);
        });
        for (int32_t j = 1; j <= np; j++) {
            int32_t m;
            seaot_(I, n, &j, &np, R + half, &m);
            drwt_(R + half, &m, &tw2, w2t, R);
            seain_(R, &m, &j, &np, G);
        }
        drwt_(I, n, &tw2, w2t, R);
        each([&](long i) { I[i] = x[i] - S[i]; });
        robust_lines(I, N, tw, wt, R, G, T);
        each([&](long i) { E[i] = I[i] - T[i]; });
        robust_lines(E, N, tw, wt, R, G, I);
        each([&](long i) { T[i] += I[i]; });
        each([&](long i) { I[i] = x[i] - T[i] - S[i]; });
    }
}

void dpse_(const float *s, const int32_t *n, const int32_t *np_, const int32_t *sw_, float *p) {
    if (*n < *np_) {
        const int32_t code = 140;
        ewrt_(&code);
    }
    const int32_t np = *np_ <= 1 ? 12 : *np_;
    int32_t sw = *sw_ <= 2 ? 15 : *sw_;
    if (sw % 2 == 0) sw--;
    sabl_stack_mark mark;
    float *w = mark.reals(sw), *v = mark.reals(*n / np + 1);
    biswt_(&sw, w);
    int32_t season = *n % np + 1;
    for (int32_t k = 0; k < np; k++) {
        int32_t m;
        seaot_(s, n, &season, &np, v, &m);
        plain_lines(v, m, sw, w, m + 1, m + 1, p + k);
        season = season % np + 1;
    }
}

} // extern "C"
