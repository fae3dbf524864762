// The spectrum code's tapers and smoothers: the split-cosine-bell tapers of
// the periodogram (`spectaper8_`, a proportion at each end) and of S code
// (`taper8_`, a proportion in total, with the variance factors), the general
// convolution `cvm8_`, Daniell kernels, and the reflected modified Daniell
// smoother.
#include "stats/timeseries/periodogram.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The counts that decide how far each routine reads and writes are
// checked here; what remains (cvm8_'s circular continuation, the
// reflections) is refused in the routine itself.
KELB_ARG_SIGNATURES(ts_periodogram_smoothing_signatures) = {
    {"spectaper8", "x:dbl[ldx] n:int[1] ldx:int[1] p:dbl[1]"},
    {"taper8", "x:dbl[n] n:int[1] p:dbl[1] u1:dbl[1] u2:dbl[1] u4:dbl[1]"},
    {"cvm8", "x:dbl[n] w:dbl[m] n:int[1] m:int[1] type:int[1] iend:int[1] y:dbl[n]"},
    {"daniell8", "spans:int[nspans] nspans:int[1] kernel:dbl[m] m:int[1] w:dbl[1] work:dbl[m]"},
    {"moddan8", "x:dbl[n] copy:dbl[n] n:int[1] m:int[1] s:dbl[1]"},
    {"extend8", "x:dbl[n] k:int[1] n:int[1] s:dbl[1]"},
};

}  // namespace

extern "C" {

void spectaper8_(double *x, const int32_t *n_, const int32_t *ldx, const double *p_) {
    const int32_t n = std::min(*n_, *ldx);
    double p = *p_;
    if (p > 0.5) p = 0.5;
    if (p < 0 || std::isnan(p)) p = 0;
    const auto m = static_cast<int32_t>(n * p + 0.5);
    if (m <= 0) return;
    const double pi = 3.141592653589793;
    for (int32_t i = 1; i <= m; ++i) {
        const double w = 0.5 * (1 - std::cos(pi * (i - 0.5) / m));
        x[i - 1] *= w;
        x[n - i] *= w;
    }
}

void taper8_(double *x, const int32_t *n_, const double *p_, double *u1, double *u2, double *u4) {
    const int32_t n = *n_;
    const double p = *p_;
    *u1 = *u2 = *u4 = 1;
    // A proportion that is not a number tapers nothing, like one out of range.
    if (!(p > 0 && p <= 1) || n <= 0) return;
    const auto m = static_cast<int32_t>(static_cast<int32_t>(n * p + 0.5) / 2);
    double s1 = n - 2 * m, s2 = s1, s4 = s1;
    const double pi = 3.1415929794311523;
    for (int32_t i = 1; i <= m; ++i) {
        const double w = 0.5 - 0.5 * std::cos(pi * (i - 0.5) / m);
        x[i - 1] *= w;
        x[n - i] *= w;
        s1 += 2 * w, s2 += 2 * w * w, s4 += 2 * w * w * w * w;
    }
    *u1 = s1 / n, *u2 = s2 / n, *u4 = s4 / n;
}

void cvm8_(const double *x, const double *w, const int32_t *n_, const int32_t *m_, const int32_t *type,
           const int32_t *iend, double *y) {
    const long n = *n_, m = *m_;
    if (n <= 0 || m <= 0) return;
    if (*iend == 1 && m > n)
        rtl_abort(("Error: cvm8: " + std::to_string(m) + " weights are more than the " + std::to_string(n) +
                   " values a circular series holds")
                      .c_str());
    // y(i) = sum_t w(t) x(i + shift + 1 - t); the full range reads inside 1..n.
    const long shift = *type == 1 ? 0 : m / 2;
    const long lo = m - shift, hi = n - shift;
    auto full = [&](long i) {
        double acc = 0;
        for (long t = m; t >= 1; --t) acc += w[t - 1] * x[i + shift - t];
        return acc;
    };
    for (long i = std::max(lo, 1L); i <= hi; ++i) y[i - 1] = full(i);
    if (*iend == 0) return;
    const bool circular = *iend == 1;
    for (long i = 1; i <= n; ++i) {
        if (i >= lo && i <= hi) continue;
        double acc = 0;
        for (long t = m; t >= 1; --t) {
            long j = i + shift + 1 - t;
            double v;
            if (j >= 1 && j <= n) v = x[j - 1];
            else if (!circular) v = 0;
            else v = x[(j > n ? j - n : j + n) - 1];
            acc += w[t - 1] * v;
        }
        y[i - 1] = acc;
    }
}

void daniell8_(const int32_t *spans, const int32_t *nspans, double *kernel, const int32_t *m_, double *w,
               double *work) {
    const int32_t m = *m_;
    if (m <= 0) return;
    std::fill(kernel, kernel + m, 0.0);
    kernel[(m + 1) / 2 - 1] = 1;
    const int32_t centred = 2, circular = 1;
    for (int32_t k = 0; k < *nspans; ++k) {
        int32_t s = spans[k];
        if (s % 2 == 0) --s;
        if (s < 3) continue;
        if (s > m)
            rtl_abort(("Error: daniell8: span " + std::to_string(s) + " is longer than the kernel (" +
                       std::to_string(m) + ")")
                          .c_str());
        // w is the caller's work of at least the largest span; its length
        // cannot be declared, so the window is built in a copy.
        std::vector<double> window(s, 1.0 / (s - 1));
        window[0] = window[s - 1] = 0.5 / (s - 1);
        (void)w;
        cvm8_(kernel, window.data(), &m, &s, &centred, &circular, work);
        std::copy(work, work + m, kernel);
    }
}

double extend8_(const double *x, const int32_t *k_, const int32_t *n_, const double *s) {
    long k = *k_;
    const long n = *n_;
    if (n < 2 && (k < 1 || k > n)) rtl_abort("Error: extend8: a series of one value cannot be reflected");
    double f = 1;
    for (;;) {
        if (k < 1) {
            f *= *s;
            k = 2 - k;
        } else if (k > n) {
            f *= *s;
            k = 2 * n - k;
        } else {
            return f * x[k - 1];
        }
    }
}

void moddan8_(double *x, double *copy, const int32_t *n_, const int32_t *m_, const double *s) {
    const int32_t n = *n_, m = *m_;
    if (m <= 0) return;
    std::copy(x, x + n, copy);
    auto E = [&](int32_t k) { return extend8_(copy, &k, &n, s); };
    for (int32_t i = 1; i <= n; ++i) {
        double acc = E(i);
        for (int32_t j = 1; j <= m - 1; ++j) acc = (E(i - j) + acc) + E(i + j);
        x[i - 1] = (0.5 * (E(i - m) + E(i + m)) + acc) * (1.0 / (2 * m));
    }
}

}  // extern "C"
