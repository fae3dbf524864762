// Agglomerative and divisive hierarchies: twins_ with averl_ (the five
// linkage rules), splyt_ (the splinter-group division) and banag_/bandy_
// (the banner coefficient).
// Every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/hierarchy.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void twins_(const int32_t *n, int32_t *p, const double *x, double *diss, double *diss2,
                     int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
                     const int32_t *alg, const int32_t *method, int32_t *csize, int32_t *order, double *height,
                     double *coef, int32_t *merge);
S_EXPORT void averl_(const int32_t *n, int32_t *csize, int32_t *order, double *height, double *diss,
                     const int32_t *method, int32_t *merge);
S_EXPORT void splyt_(const int32_t *n, int32_t *csize, int32_t *order, double *height, const double *diss,
                     int32_t *merge);
// Diameter of the objects at banner positions a..b.
S_EXPORT void supcl_(const double *diss, const int32_t *a, const int32_t *b, double *diam, const int32_t *n,
                     const int32_t *order);
// The banner coefficient; bandy_ is the same for the divisive banner.
S_EXPORT void banag_(const int32_t *n, const double *height, const int32_t *order, double *coef);
S_EXPORT void bandy_(const int32_t *n, const double *height, const int32_t *order, double *coef);
}
