// AVAS: transformations of the predictors by backfitting and of the
// response by variance stabilisation, in single precision.  The entry avas_
// with its backfitting, fitted sum, integration, smoother by code and
// monotone regression; every argument by address.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/avas.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// Error codes of avas_ (0: a fit).
enum : int32_t { AVAS_NO_WEIGHT = 1, AVAS_CONSTANT_RESPONSE = 2, AVAS_TOO_MANY_ITERATIONS = 7 };

extern "C" {
// p, n, x(n, p), y(n), w(n), codes l(p + 1), threshold, tx(n, p) in/out,
// out ty(n), out rsq, out error code, work m(n, p + 2), work z(n, 17),
// variance span (0: chosen and returned), out iterations, out history(100, 2).
S_EXPORT void avas_(const int32_t *p, const int32_t *n, const float *x, const float *y,
                    const float *w, const int32_t *l, const float *delrsq, float *tx, float *ty,
                    float *rsq, int32_t *ierr, int32_t *m, float *z, float *yspan, int32_t *iter,
                    float *iters);
S_EXPORT void avbakfit_(const int32_t *iter, const float *delrsq, float *rsq, const double *sw,
                        const int32_t *l, float *z, const int32_t *m, const float *x, float *e,
                        float *tx, const float *w, const int32_t *n, const int32_t *p,
                        const int32_t *np);
S_EXPORT void calcmu_(const int32_t *n, const int32_t *p, const int32_t *l, float *z,
                      const float *tx);
S_EXPORT void ctsub_(const int32_t *n, const float *u, const float *v, const float *y, float *ty);
S_EXPORT void smothr_(const int32_t *l, const int32_t *n, const float *x, const float *y,
                      const float *w, float *smo, float *scr);
S_EXPORT void montne_(float *v, const int32_t *n);
}
