// Agglomerative and divisive hierarchies: twins_ with the five linkage
// rules, the splinter-group division, the banner and its coefficient.
// Every argument by address.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void twins_(const int32_t *n, int32_t *p, const double *x, double *diss, double *diss2,
                     int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
                     const int32_t *alg, const int32_t *method, int32_t *csize, int32_t *order, double *height,
                     double *coef, int32_t *merge);
}
