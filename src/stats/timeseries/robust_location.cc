// Robust location and scale of a series: the scaled median absolute
// deviation, an M-estimate running Huber then bisquare iterations with a
// simultaneous scale, and the plain mean and standard deviation used when
// no robust iterations are wanted.  Single precision, with the location
// estimate's sums in double precision.
#include "stats/timeseries/robust_location.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/classic.h"
#include "stats/timeseries/robust_kernels.h"

#include <cmath>

namespace {

KELB_ARG_SIGNATURES(ts_robust_location_signatures) = {
    {"mad", "x:real[n] n:int[1] centre:real[1] work:real[n] result:real[1]"},
    {"robloc",
     "x:real[n] work:real[n] n:int[1] chr:real[1] bh:real[1] cbr:real[1] bb:real[1] iterh:int[1] iterb:int[1] "
     "loc:real[1] scale:real[1]"},
    {"argmloc", "x:real[n] n:int[1] mean:real[1] sd:real[1]"},
};

}  // namespace

extern "C" {

void mad_(const float *x, const int32_t *n, const float *centre, float *work, float *result) {
    for (int32_t i = 0; i < *n; ++i) work[i] = std::fabs(x[i] - *centre);
    *result = xmedu_(work, n) / 0.6745f;
}

void robloc_(const float *x, float *work, const int32_t *n_, const float *chr, const float *bh, const float *cbr,
             const float *bb, const int32_t *iterh, const int32_t *iterb, float *loc, float *scale) {
    const int32_t n = *n_;
    *loc = 0, *scale = -1;
    if (n <= 0) return;
    for (int32_t i = 0; i < n; ++i) work[i] = x[i];
    *loc = xmedu_(work, n_);
    mad_(x, n_, loc, work, scale);
    if (n < 2 || *iterh + *iterb <= 0) return;
    const int32_t huber = 2, bisquare = 3;
    for (int32_t t = 1; t <= *iterh + *iterb; ++t) {
        const bool h = t <= *iterh;
        const float *constant = h ? chr : cbr, *b = h ? bh : bb;
        const int32_t *code = h ? &huber : &bisquare;
        double s2 = 0, sw = 0, swx = 0;
        for (int32_t i = 0; i < n; ++i) {
            const float r = x[i] - *loc;
            float psi, w;
            if (*scale == 0 || r == 0) psi = r, w = 1;
            else psi = psi_(&r, constant, scale, code), w = psi / r;
            s2 += static_cast<double>(psi) * psi;
            sw += w;
            swx += static_cast<double>(w) * x[i];
        }
        if (*b <= 0 || sw <= 0) {
            *scale = -1;
            continue;
        }
        *scale = s2 == 0 ? 0.0f : static_cast<float>(std::sqrt(s2 / (*b * static_cast<float>(n))));
        *loc = static_cast<float>(swx / sw);
    }
}

void argmloc_(const float *x, const int32_t *n, float *mean, float *sd) {
    if (*n < 2) return;  // a standard deviation needs two values
    double sx = 0, sxx = 0;
    for (int32_t i = 0; i < *n; ++i) sx += x[i], sxx += static_cast<double>(x[i]) * x[i];
    *mean = static_cast<float>(sx / *n);
    *sd = static_cast<float>(std::sqrt((sxx - sx * *mean) / (*n - 1)));
}

}  // extern "C"
