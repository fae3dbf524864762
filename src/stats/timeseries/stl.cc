// STL, the seasonal-trend decomposition by loess: an inner loop of
// cycle-subseries smoothing, low-pass filtering and trend smoothing, and an
// outer loop of robustness reweighting.  Single precision throughout; the
// local fits use tricube weights and the robustness weights are bisquare.
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <S.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

KELB_ARG_SIGNATURES(ts_stl_signatures) = {
    {"stl",
     "y:real[n] n:int[1] np:int[1] ns:int[1] nt:int[1] nl:int[1] isdeg:int[1] itdeg:int[1] ildeg:int[1] "
     "nsjump:int[1] ntjump:int[1] nljump:int[1] ni:int[1] no:int[1] rw:real[n] season:real[n] trend:real[n] "
     "work:real[(n+2*np)*5]"},
    {"stlma", "x:real[n] n:int[1] len:int[1] ave:real[n-len+1]"},
    {"strwts", "y:real[n] n:int[1] fit:real[n] rw:real[n]"},
};

// The window and outcome of the last local fit of a smoothing pass; the
// final fit at the last point reuses the window of the last fitted point.
struct loess_window {
    int32_t nleft = 1, nright = 1;
    bool ok = false;
};

// An odd span has a middle point, so a window can be centred on the position being fitted: 1
// becomes 3 and 6 becomes 7.
int32_t odd_at_least_3(int32_t v) {
    v = std::max(v, 3);
    return v % 2 == 0 ? v + 1 : v;
}

}  // namespace

extern "C" {

// One local fit at xs from the points nleft..nright (1-based).
S_EXPORT void stlest_(const float *y, const int32_t *n_, const int32_t *len_, const int32_t *ideg, const float *xs_,
                      float *ys, const int32_t *nleft_, const int32_t *nright_, float *w, const int32_t *userw,
                      const float *rw, int32_t *ok) {
    const int32_t n = *n_, len = *len_, nleft = *nleft_, nright = *nright_;
    const float xs = *xs_, range = static_cast<float>(n) - 1.0f;
    // The bandwidth is the distance from xs to the farther end of the window. A span longer than
    // the series widens it by half the excess, flattening the weights: n = 10 and len = 21 add 5.
    float h = std::max(xs - static_cast<float>(nleft), static_cast<float>(nright) - xs);
    if (len > n) h += static_cast<float>((len - n) / 2);
    const float h9 = 0.999f * h, h1 = 0.001f * h;
    float a = 0;
    for (int32_t j = nleft; j <= nright; ++j) {
        float &wj = w[j - 1];
        wj = 0;
        const float r = std::fabs(static_cast<float>(j) - xs);
        if (r <= h9) {
            if (r <= h1) wj = 1;
            else {
                // Halfway to the edge, u = 0.5, v = 0.875 and the weight is about 0.67.
                const float u = r / h, v = 1 - u * u * u;
                wj = v * v * v;
            }
            if (*userw) wj *= rw[j - 1];
            a += wj;
        }
    }
    if (a <= 0) {
        *ok = 0;
        return;
    }
    *ok = -1;
    for (int32_t j = nleft; j <= nright; ++j) w[j - 1] /= a;
    // For a local line, the weights are tilted so that they still add to 1 but their mean position
    // becomes xs. The weighted sum of y is then the value of the fitted line at xs, even where xs
    // lies outside the window.
    if (h > 0 && *ideg > 0) {
        float abar = 0;
        for (int32_t j = nleft; j <= nright; ++j) abar += w[j - 1] * static_cast<float>(j);
        const float b = xs - abar;
        float c = 0;
        for (int32_t j = nleft; j <= nright; ++j) {
            const float d = static_cast<float>(j) - abar;
            c += w[j - 1] * d * d;
        }
        // When the points carrying weight lie almost at one position, the slope cannot be
        // determined and c is near zero. The tilt is skipped and the fit remains a weighted mean.
        if (std::sqrt(c) > 0.001f * range) {
            const float bc = b / c;
            for (int32_t j = nleft; j <= nright; ++j) w[j - 1] *= bc * (static_cast<float>(j) - abar) + 1;
        }
    }
    float s = 0;
    for (int32_t j = nleft; j <= nright; ++j) s += w[j - 1] * y[j - 1];
    *ys = s;
}

// The smoother fits at points njump apart and joins them by straight lines. The array res is
// scratch for the weights, not a second result.
S_EXPORT void stless_(const float *y, const int32_t *n_, const int32_t *len_, const int32_t *ideg,
                      const int32_t *njump, const int32_t *userw, const float *rw, float *ys, float *res) {
    const int32_t n = *n_, len = *len_;
    if (n < 2) {
        ys[0] = y[0];
        return;
    }
    // Capping the jump at n - 1 ensures that at least two points are fitted.
    const int32_t newnj = std::min(*njump, n - 1);
    loess_window win;
    auto fit = [&](int32_t i) {
        const float xs = static_cast<float>(i);
        int32_t ok = 0;
        stlest_(y, &n, &len, ideg, &xs, &ys[i - 1], &win.nleft, &win.nright, res, userw, rw, &ok);
        win.ok = ok != 0;
        // With no usable weight in the window, the observation itself stands in for the fit.
        if (!win.ok) ys[i - 1] = y[i - 1];
    };
    if (len >= n) {
        win.nleft = 1, win.nright = n;
        for (int32_t i = 1; i <= n; i += newnj) fit(i);
    } else if (newnj == 1) {
        const int32_t nsh = (len + 1) / 2;
        win.nleft = 1, win.nright = len;
        for (int32_t i = 1; i <= n; ++i) {
            // The window stays at the start until i passes its middle, then moves along by one
            // until it reaches the end. With len = 7, i = 1..4 use 1..7 and i = 5 uses 2..8.
            if (i > nsh && win.nright != n) ++win.nleft, ++win.nright;
            fit(i);
        }
    } else {
        const int32_t nsh = (len + 1) / 2;
        for (int32_t i = 1; i <= n; i += newnj) {
            // These are the windows the sliding branch would reach, computed directly because i
            // advances by more than one. With len = 7 and i = 10 away from the ends, the window is
            // 7..13.
            if (i < nsh) win.nleft = 1, win.nright = len;
            else if (i < n - nsh + 1) win.nleft = i - nsh + 1, win.nright = i - nsh + len;
            else win.nleft = n - len + 1, win.nright = n;
            fit(i);
        }
    }
    if (newnj == 1) return;
    for (int32_t i = 1; i + newnj <= n; i += newnj) {
        const float delta = (ys[i + newnj - 1] - ys[i - 1]) / static_cast<float>(newnj);
        for (int32_t j = i + 1; j < i + newnj; ++j) ys[j - 1] = ys[i - 1] + delta * static_cast<float>(j - i);
    }
    // k is the last point on the grid of fits. With n = 20 and a jump of 7, the fits are at 1, 8
    // and 15, so the last point is fitted separately and 16..19 are interpolated.
    const int32_t k = ((n - 1) / newnj) * newnj + 1;
    if (k == n) return;
    fit(n);
    if (k == n - 1) return;
    const float delta = (ys[n - 1] - ys[k - 1]) / static_cast<float>(n - k);
    for (int32_t j = k + 1; j < n; ++j) ys[j - 1] = ys[k - 1] + delta * static_cast<float>(j - k);
}

// The averages are taken from a running sum, and n values yield n - len + 1 of them. If that is
// below 1, ave is left unwritten.
S_EXPORT void stlma_(const float *x, const int32_t *n, const int32_t *len_, float *ave) {
    const int32_t len = *len_, m = *n - len + 1;
    if (m < 1 || len < 1) return;
    const float flen = static_cast<float>(len);
    float v = 0;
    for (int32_t i = 0; i < len; ++i) v += x[i];
    ave[0] = v / flen;
    for (int32_t j = 2; j <= m; ++j) {
        // The value leaving the window is x[j - 2] and the one entering is x[j + len - 2]; for j =
        // 2 these are x[0] and x[len].
        v = v - x[j - 2] + x[j + len - 2];
        ave[j - 1] = v / flen;
    }
}

// The three moving averages shorten the series from n to n - np + 1, then n - 2 np + 2, then n - 2
// np. The arrays trend and work swap roles between passes, and the result ends in trend.
S_EXPORT void stlfts_(const float *x, const int32_t *n, const int32_t *np, float *trend, float *work) {
    const int32_t three = 3, m1 = *n - *np + 1, m2 = *n - 2 * *np + 2;
    stlma_(x, n, np, trend);
    stlma_(trend, &m1, np, work);
    stlma_(work, &m2, &three, trend);
}

// The values at one place in the period are smoothed as a series of their own and extended by one
// fitted value at either end. The result in season thus has n + 2 np values, with the one for y[i]
// at season[np + i].
S_EXPORT void stlss_(const float *y, const int32_t *n_, const int32_t *np_, const int32_t *ns, const int32_t *isdeg,
                     const int32_t *nsjump, const int32_t *userw, const float *rw, float *season, float *work1,
                     float *work2, float *work3, float *work4) {
    const int32_t n = *n_, np = *np_;
    for (int32_t j = 1; j <= np; ++j) {
        // The number of values in this subseries can differ by one between places: with n = 10 and
        // np = 4, the first has 3 (positions 1, 5, 9) and the third has 2 (3, 7).
        const int32_t k = (n - j) / np + 1;
        for (int32_t i = 1; i <= k; ++i) work1[i - 1] = y[(i - 1) * np + j - 1];
        if (*userw)
            for (int32_t i = 1; i <= k; ++i) work3[i - 1] = rw[(i - 1) * np + j - 1];
        // The smoothed values start at work2[1], leaving work2[0] and work2[k + 1] for the
        // extrapolations to positions 0 and k + 1.
        stless_(work1, &k, ns, isdeg, nsjump, userw, work3, work2 + 1, work4);
        int32_t ok = 0, nleft = 1, nright = std::min(*ns, k);
        float xs = 0;
        stlest_(work1, &k, ns, isdeg, &xs, &work2[0], &nleft, &nright, work4, userw, work3, &ok);
        // If no weight is left for the extrapolation, the nearest smoothed value is repeated; the
        // same is done at the far end.
        if (!ok) work2[0] = work2[1];
        xs = static_cast<float>(k + 1);
        nleft = std::max(1, k - *ns + 1), nright = k;
        stlest_(work1, &k, ns, isdeg, &xs, &work2[k + 1], &nleft, &nright, work4, userw, work3, &ok);
        if (!ok) work2[k + 1] = work2[k];
        for (int32_t m = 1; m <= k + 2; ++m) season[(m - 1) * np + j - 1] = work2[m - 1];
    }
}

S_EXPORT void strwts_(const float *y, const int32_t *n_, const float *fit, float *rw) {
    const int32_t n = *n_;
    for (int32_t i = 0; i < n; ++i) rw[i] = std::fabs(y[i] - fit[i]);
    // These are the two middle ranks: 5 and 6 for n = 10, and 5 twice for n = 9.
    const int32_t mid[2] = {n - (n / 2 + 1) + 1, n / 2 + 1}, two = 2;  // increasing
    psort_(rw, n_, mid, &two);
    // The sum of the two middle values is twice the median, so h is six times the median absolute
    // residual. Since psort_ has rearranged rw, the loop below computes the residuals afresh.
    const float h = 3 * (rw[mid[1] - 1] + rw[mid[0] - 1]), c9 = 0.999f * h, c1 = 0.001f * h;
    for (int32_t i = 0; i < n; ++i) {
        const float r = std::fabs(y[i] - fit[i]);
        // Testing against c1 first also handles h = 0: an exact fit gets weight 1 without reaching
        // the division by h, and any other residual gets 0. In between, r = h / 2 gives 0.75
        // squared, or 0.5625.
        if (r <= c1) rw[i] = 1;
        else if (r <= c9) {
            const float u = r / h, v = 1 - u * u;
            rw[i] = v * v;
        } else rw[i] = 0;
    }
}

S_EXPORT void onestp_(const float *y, const int32_t *n_, const int32_t *np_, const int32_t *ns, const int32_t *nt,
                      const int32_t *nl, const int32_t *isdeg, const int32_t *itdeg, const int32_t *ildeg,
                      const int32_t *nsjump, const int32_t *ntjump, const int32_t *nljump, const int32_t *ni,
                      const int32_t *userw, float *rw, float *season, float *trend, float *work) {
    const int32_t n = *n_, np = *np_, L = n + 2 * np;
    // The scratch space is five columns of L = n + 2 np values each, the length of the extended
    // seasonal series from stlss_.
    float *w1 = work, *w2 = work + L, *w3 = work + 2L * L, *w4 = work + 3L * L, *w5 = work + 4L * L;
    const int32_t no_weights = 0, m1 = L - np + 1, m2 = L - 2 * np + 2, three = 3;
    for (int32_t pass = 0; pass < *ni; ++pass) {
        // The trend is both input and output: one pass removes the estimate left by the one
        // before, and a later call resumes from it.
        for (int32_t i = 0; i < n; ++i) w1[i] = y[i] - trend[i];
        stlss_(w1, n_, np_, ns, isdeg, nsjump, userw, rw, w2, w3, w4, w5, season);
        // These averages cut the extended series from L back to exactly n values, which is why
        // stlss_ adds a period at either end.
        stlma_(w2, &L, np_, w3);
        stlma_(w3, &m1, np_, w1);
        stlma_(w1, &m2, &three, w3);
        stless_(w3, n_, nl, ildeg, nljump, &no_weights, w4, w1, w5);
        // Subtracting the smoothed low-pass part keeps slow movement out of the seasonal component
        // and leaves it to the trend. The offset np skips the period added in front.
        for (int32_t i = 0; i < n; ++i) season[i] = w2[np + i] - w1[i];
        for (int32_t i = 0; i < n; ++i) w1[i] = y[i] - season[i];
        stless_(w1, n_, nt, itdeg, ntjump, userw, rw, trend, w3);
    }
}

S_EXPORT void stl_(const float *y, const int32_t *n_, const int32_t *np_, const int32_t *ns_, const int32_t *nt_,
                   const int32_t *nl_, const int32_t *isdeg, const int32_t *itdeg, const int32_t *ildeg,
                   const int32_t *nsjump, const int32_t *ntjump, const int32_t *nljump, const int32_t *ni,
                   const int32_t *no, float *rw, float *season, float *trend, float *work) {
    const int32_t n = *n_, np = std::max(*np_, 2);
    const int32_t ns = odd_at_least_3(*ns_), nt = odd_at_least_3(*nt_), nl = odd_at_least_3(*nl_);
    if (n < np)
        rtl_abort(("Error: stl: the series (" + std::to_string(n) + " values) is shorter than one period (" +
                   std::to_string(np) + ")")
                      .c_str());
    if (*nsjump < 1 || *ntjump < 1 || *nljump < 1) rtl_abort("Error: stl: every jump must be at least 1");
    // A period raised to 2 needs more scratch than the caller was asked for.
    std::vector<float> own;
    if (np != *np_) {
        own.assign(static_cast<size_t>(n + 2 * np) * 5, 0.0f);
        work = own.data();
    }
    // The first pass starts from a zero trend, so it smooths y itself.
    std::fill(trend, trend + n, 0.0f);
    int32_t userw = 0;
    onestp_(y, n_, &np, &ns, &nt, &nl, isdeg, itdeg, ildeg, nsjump, ntjump, nljump, ni, &userw, rw, season, trend,
            work);
    // The decomposition runs once without weights and then once more per robustness round. The fit
    // is put in work just long enough for strwts_ to read it, as onestp_ then reuses that space.
    // On return, rw holds the weights used in the last round, not ones derived from the final fit.
    for (int32_t k = 1; k <= *no; ++k) {
        for (int32_t i = 0; i < n; ++i) work[i] = trend[i] + season[i];
        strwts_(y, n_, work, rw);
        userw = -1;
        onestp_(y, n_, &np, &ns, &nt, &nl, isdeg, itdeg, ildeg, nsjump, ntjump, nljump, ni, &userw, rw, season,
                trend, work);
    }
    // Without robustness rounds no weights were computed, so the caller gets ones.
    if (*no < 1) std::fill(rw, rw + n, 1.0f);
}

}  // extern "C"
