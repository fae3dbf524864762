// The running-line smoother with a cross-validated span (rlsmo_) and its
// single fit (smth_), in single precision with the window's weight, mean of
// x and V held in double.  Every argument by address; x ascending.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/running_lines.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// x, y, w, span (0: chosen, and returned), out dof, n, out smo(n), out rss,
// scratch(n).
S_EXPORT void rlsmo_(const float *x, const float *y, const float *w, float *span, float *dof,
                     const int32_t *n, float *smo, float *rss, float *scratch);
// x, y, w, span, out dof, n, cross (1 leave-one-out), out smo(n) centred on
// s0, out s0, out rss, scratch(n) (its first entry the slope of a global fit).
S_EXPORT void smth_(const float *x, const float *y, const float *w, const float *span,
                    float *dof, const int32_t *n, const int32_t *cross, float *smo, float *s0,
                    float *rss, float *scratch);
}
