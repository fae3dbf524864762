// Biweight line.  Weighted sums are kept in double precision and the
// results rounded to single, as the rest of the classic routines do.
#include "stats/classic/biweight_line.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(classic_biweight_line_signatures) = {
    {"rbiwt_", "x:real[n] y:real[n] n:int a:real[1] b:real[1] s:real[1] w:real[n] a0:real[1] b0:real[1] "
               "c:real[1] maxit:int[1] tol:real[1]"},
};

namespace {

[[noreturn]] void too_few_distinct() {
    rtl_abort("Error: assertion failed: d>0");
}

// The residual scale: c times the median absolute residual of the line.
float residual_scale(const float *x, const float *y, const int32_t *n, float a, float b, float c, float *w) {
    for (long i = 0; i < *n; i++) w[i] = std::fabs(y[i] - b * x[i] - a);
    return float(c * xmedu_(w, n));
}

}  // namespace

void rbiwt_(const float *x, const float *y, const int32_t *n, float *a, float *b, float *s, float *w,
            const float *a0, const float *b0, const float *c, const int32_t *maxit, const float *tol) {
    const long nn = *n;
    if (nn < 2) rtl_abort("Error: rbiwt: Too few points to fit line");
    if (*a0 == 0 && *b0 == 0) {
        const float sx = sum_(x, n), sy = sum_(y, n), sxx = sumxy_(x, x, n), sxy = sumxy_(x, y, n);
        const float d = float(nn * sxx - sx * sx);
        // Equal x values would divide by zero (or by rounding).
        if (!(d > 0)) too_few_distinct();
        *a = (sy * sxx - sx * sxy) / d;
        *b = (nn * sxy - sx * sy) / d;
    } else {
        *a = *a0;
        *b = *b0;
    }
    // With no iteration the scale is that of the start line.
    float scale = *maxit < 1 ? residual_scale(x, y, n, *a, *b, *c, w) : 0;
    for (int32_t k = 1; k <= *maxit; k++) {
        const float a_old = *a, b_old = *b;
        scale = residual_scale(x, y, n, *a, *b, *c, w);
        double sv = 0, svx = 0, svy = 0, svxy = 0, svxx = 0;
        for (long i = 0; i < nn; i++) {
            w[i] = 0;
            const float r = y[i] - *a - *b * x[i];
            const float u = scale > 0 ? r / scale : (r == 0 ? 0.0f : 2.0f);
            if (std::fabs(u) > 1) continue;
            const float v = (1 - u * u) * (1 - u * u);
            w[i] = v;
            sv += v;
            svx += double(v) * x[i];
            svy += double(v) * y[i];
            svxy += double(v) * x[i] * y[i];
            svxx += double(v) * x[i] * x[i];
        }
        const float d = float(sv * svxx - svx * svx);
        if (!(d > 0)) too_few_distinct();
        *a = float((svy * svxx - svx * svxy) / d);
        *b = float((sv * svxy - svy * svx) / d);
        if (std::fabs(a_old - *a) < std::fabs(*tol * *a) && std::fabs(b_old - *b) < std::fabs(*tol * *b)) break;
    }
    if (!(scale > 0)) {
        *s = 0;
        return;
    }
    double num = 0;
    float den = 0;
    for (long i = 0; i < nn; i++) {
        const float u = (y[i] - *b * x[i] - *a) / scale, u2 = u * u;
        if (u2 > 1) continue;
        num += double(u2) * std::pow(1 - u2, 4);
        den += (1 - u2) * (1 - 5 * u2);
    }
    *s = float(scale * std::sqrt(nn * num) / std::fabs(den));
}
