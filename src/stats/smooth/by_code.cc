// Run means, the weighted line and the monotone choice of the smoothers by
// code.
#include "stats/smooth/by_code.h"

#include <algorithm>

#include "stats/smooth/ace.h"

// Three separate smoothers over n points, with no shared state. run_means joins only neighbouring
// equal x, so equal values must lie together; nearer_monotone changes smo in place and needs
// acemontne_ for both of its fits.
void run_means(long n, const float *x, const float *y, const float *w, float *smo) {
    for (long j = 0; j < n;) {
        long e = j + 1;
        double sy = double(w[j]) * y[j], sw = w[j];
        for (; e < n && x[e] == x[j]; e++) {
            sy += double(w[e]) * y[e];
            sw += w[e];
        }
        std::fill(smo + j, smo + e, sw > 0 ? float(sy / sw) : 0.0f);
        j = e;
    }
}

void weighted_line(long n, const float *x, const float *y, const float *w, float *smo) {
    double sw = 0, swx = 0, swxx = 0, swxy = 0;
    for (long j = 0; j < n; j++) {
        sw += w[j];
        swx += double(w[j]) * x[j];
        swxx += double(w[j]) * x[j] * x[j];
        swxy += double(w[j]) * x[j] * y[j];
    }
    // The weighted mean of y is not taken out, so the slope is the least-squares one when y is
    // centred by these weights.
    const double spread = sw > 0 ? swxx - swx * swx / sw : 0;
    const double a = spread > 0 ? swxy / spread : 0, b = sw > 0 ? swx / sw : 0;
    for (long j = 0; j < n; j++) smo[j] = float(a * (x[j] - b));
}

void nearer_monotone(long n, float *smo, float *work) {
    float *up = work, *down = work + n;
    const int32_t count = static_cast<int32_t>(n);
    std::copy(smo, smo + n, up);
    // Fitting the reversed copy as increasing gives the decreasing fit; place j of smo is place n
    // - 1 - j of down.
    std::reverse_copy(smo, smo + n, down);
    acemontne_(up, &count);
    acemontne_(down, &count);
    double s1 = 0, s2 = 0;
    for (long j = 0; j < n; j++) {
        s1 += double(smo[j] - up[j]) * (smo[j] - up[j]);
        s2 += double(smo[j] - down[n - 1 - j]) * (smo[j] - down[n - 1 - j]);
    }
    if (s1 < s2) std::copy(up, up + n, smo);
    else std::reverse_copy(down, down + n, smo);
}
