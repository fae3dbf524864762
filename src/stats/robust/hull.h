// Convex hull of planar points and their peeling into nested hull layers
// (.Fortran routines: every argument by reference, indices one-based,
// logical values 32-bit with true = -1).
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/hull.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void dchpeel_(double *x, double *y, const int32_t *n, const int32_t *maxlayer, int32_t *layer,
                       int32_t *pts, int32_t *counts, int32_t *nlayer, int32_t *idx, double *ang, int32_t *ord,
                       int32_t *next, int32_t *hull, const double *eps);
// strict keeps points on a hull edge; ier -1 when every point is collinear (nh then unset).
S_EXPORT void dchull_(const double *x, const double *y, const int32_t *n, double *ang, int32_t *ord, int32_t *next,
                      int32_t *hull, const int32_t *strict, const double *eps, int32_t *nh, int32_t *ier);
S_EXPORT void vexaldchulldelete_(const int32_t *k, int32_t *next, int32_t *prev);
S_EXPORT int32_t dinside_(const double *x, const double *y, const int32_t *a, const int32_t *b, const int32_t *c,
                          const double *x0, const double *y0, const double *eps, const int32_t *strict);
}
