// Kernel density and kernel regression (the Nadaraya-Watson weighted mean)
// at given points, with the box, triangle, Parzen and normal kernels.  Each
// kernel is scaled so that its quartiles lie at +-0.25 h; the constants are
// single-precision values, as the routines have always used them.
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/missing_values.h"

#include <S.h>

#include <cmath>

namespace {

// Both estimators are double loops: for each point xp[j], the distance to each of the n data goes
// by pointer through the kernel that kernel_of picked once from the code. ksmoden8_ averages the
// weights, while ksmoreg8_ divides the y-weighted sum by the sum of the weights, so a kernel's
// overall height cancels there but not in the density. A NaN distance comes back as NaN from all
// four kernels and so spreads to the whole estimate.
KELB_ARG_SIGNATURES(ts_kernel_smoothing_signatures) = {
    {"ksmoden8", "x:dbl[n] n:int[1] xp:dbl[np] fp:dbl[np] np:int[1] code:int[1] h:dbl[1]"},
    {"ksmoreg8", "x:dbl[n] y:dbl[n] n:int[1] xp:dbl[np] yp:dbl[np] np:int[1] code:int[1] h:dbl[1]"},
};

constexpr double tiny = 1.0000000159857158e-19;

using kernel_fn = double (*)(const double *, const double *);

}  // namespace

extern "C" {

S_EXPORT double ksbox8_(const double *x, const double *h) {
    const double u = std::fabs(*x / *h);
    // The comparison below is false for NaN, so without this test a missing distance would weigh a
    // full 1/h; the other kernels carry the NaN through their arithmetic.
    if (std::isnan(u)) return u;  // a missing datum reaches every estimate
    return u > 0.5 ? 0.0 : 1 / *h;
}

S_EXPORT double kstriangle8_(const double *x, const double *h) {
    const double C = 0.8535534143447876, u = std::fabs(*x / *h);
    return u > C ? 0.0 : (C - u) / (C * *h);
}

S_EXPORT double ksparzen8_(const double *x, const double *h) {
    const double z = *x / *h, u = std::fabs(z);
    if (u < tiny) return 1.0585793256759644 / *h;
    if (u <= 0.35424837470054626) return (0.3764756917953491 - z * z) / (0.3556424081325531 * *h);
    if (u > 1.0627450942993164) return 0.0;
    // The two pieces meet without a jump: at u = 0.354248 both give about 0.7057/h, and this one
    // reaches zero at 1.062745, three times as far out.
    return (z * z / 0.7112848162651062 - 2.9882407188415527 * u + 1.5878690481185913) / *h;
}

S_EXPORT double ksnormal8_(const double *x, const double *h) {
    const double z = *x / *h, u = std::fabs(z), norm = 0.9294977188110352;
    if (u < tiny) return 1 / (norm * *h);
    const double t = z * z / 0.27500879764556885;
    if (t > 87.49822998046875) return 0.0;
    return std::exp(-t) / (norm * *h);
}

}  // extern "C"

namespace {

kernel_fn kernel_of(int32_t code) {
    switch (code) {
    case 1: return ksbox8_;
    case 2: return kstriangle8_;
    case 3: return ksparzen8_;
    default: return ksnormal8_;
    }
}

}  // namespace

extern "C" {

S_EXPORT void ksmoden8_(const double *x, const int32_t *n, const double *xp, double *fp, const int32_t *np,
                        const int32_t *code, const double *h) {
    if (*n <= 0) rtl_abort("Error: ksmoden8: a density needs at least one value");
    const kernel_fn K = kernel_of(*code);
    for (int32_t j = 0; j < *np; ++j) {
        double sum = 0;
        for (int32_t i = 0; i < *n; ++i) {
            const double d = xp[j] - x[i];
            sum += K(&d, h);
        }
        fp[j] = sum / *n;
    }
}

S_EXPORT void ksmoreg8_(const double *x, const double *y, const int32_t *n, const double *xp, double *yp,
                        const int32_t *np, const int32_t *code, const double *h) {
    const kernel_fn K = kernel_of(*code);
    for (int32_t j = 0; j < *np; ++j) {
        double num = 0, den = 0;
        for (int32_t i = 0; i < *n; ++i) {
            const double d = xp[j] - x[i], k = K(&d, h);
            // A zero weight does not hide a missing y, since 0 times NaN is NaN.
            num += k * y[i];
            den += k;
        }
        // With no datum within reach, or with n = 0, den stays 0 and the point is set missing.
        if (den == 0) ts_set_missing(yp[j]);
        else yp[j] = num / den;
    }
}

}  // extern "C"
