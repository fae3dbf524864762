// The super smoother: running-lines smooths over three spans with the span
// chosen point by point by cross-validation, and its four builds (the
// double-precision one S calls, and the single-precision ones of projection
// pursuit, ACE and AVAS) with their sorts.  Every argument by address; x
// ascending.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/supsmu.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// n, x, y, w, periodic code (2 periodic), span (<= 0: cross-validated), bass,
// out smooth(n), scratch(n, 7).
S_EXPORT void supsupsmu8_(const int32_t *n, const double *x, const double *y, const double *w,
                          const int32_t *iper, const double *span, const double *bass,
                          double *smo, double *sc);
// n, x, y, w, span, residual code (|code| 2 periodic; > 0 residuals wanted),
// variance floor, out smooth(n), out residuals(n).
S_EXPORT void supsmooth8_(const int32_t *n, const double *x, const double *y, const double *w,
                          const double *span, const int32_t *iper, const double *vsmlsq,
                          double *smo, double *acvr);

S_EXPORT void ppsupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
                        const int32_t *iper, const float *span, const float *bass, float *smo,
                        float *sc);
S_EXPORT void ppsmooth_(const int32_t *n, const float *x, const float *y, const float *w,
                        const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
                        float *acvr);
S_EXPORT void acesupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
                         const int32_t *iper, const float *span, const float *bass, float *smo,
                         float *sc);
S_EXPORT void acesmooth_(const int32_t *n, const float *x, const float *y, const float *w,
                         const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
                         float *acvr);
S_EXPORT void avassupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
                          const int32_t *iper, const float *span, const float *bass, float *smo,
                          float *sc);
S_EXPORT void avassmooth_(const int32_t *n, const float *x, const float *y, const float *w,
                          const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
                          float *acvr);

// v(first..last) ascending, a permuted alongside (32-bit words, not read).
S_EXPORT void ppsort_(float *v, int32_t *a, const int32_t *first, const int32_t *last);
S_EXPORT void acesort_(float *v, int32_t *a, const int32_t *first, const int32_t *last);
S_EXPORT void avassort_(float *v, int32_t *a, const int32_t *first, const int32_t *last);
}

// The spread of ascending x(1..n) between its quarter points, x(3i) - x(i)
// with i = n/4, widened one point each way until positive; x(n) > x(1).
template <typename Real>
Real quarter_spread(const Real *x, long n) {
    // n < 4 would put i at 0: start the search at the first point.
    long i = n / 4 > 0 ? n / 4 : 1, k = 3 * i;
    Real scale = x[k - 1] - x[i - 1];
    while (scale <= 0) {
        if (k < n) k++;
        if (i > 1) i--;
        scale = x[k - 1] - x[i - 1];
    }
    return scale;
}
