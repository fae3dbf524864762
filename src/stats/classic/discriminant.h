// Canonical discriminant coordinates: the combinations of the variables
// that separate groups best relative to the variation within them, with
// the singular values that measure each separation.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/discriminant.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void discr_(const float *x, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g,
                     float *v, float *coef, float *d);
S_EXPORT void discro_(const float *q, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g,
                      float *v, float *d, float *u, float *w);
S_EXPORT void discwv_(const float *s, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g,
                      float *wv);
S_EXPORT void backsu_(const float *r, const int32_t *k, const int32_t *ldr, const float *b, const int32_t *m,
                      float *xout);
}
