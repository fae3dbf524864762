// Resistant smoothers of an equally spaced sequence: running medians of 4
// and of 3 repeated (3R), splitting of two-point plateaus, running means of
// 2, hanning, the compound 4(3RSR)2H and twicing.  Double precision, every
// argument by address; each routine rejects a sequence too short to read.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/running_median.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// Smoothers twice8_ can apply, by selector code.
enum : int32_t { TWICE_COMPOUND = 1 };

extern "C" {
S_EXPORT void x43s2h8_(const double *x, double *y, const int32_t *n);
S_EXPORT void x43tw8_(const double *x, double *y, const int32_t *n);
// y = S(x) + S(x - S(x)) for the smoother whose selector code is given.
S_EXPORT void twice8_(const double *x, double *y, const int32_t *n, const int32_t *smoother);
S_EXPORT void x48_(const double *x, double *y, const int32_t *n);
S_EXPORT void x3r8_(double *x, double *w, const int32_t *n);
S_EXPORT void splitr8_(double *x, double *w1, double *w2, int32_t *flags, const int32_t *n);
S_EXPORT void split8_(double *x, double *w, int32_t *flags, const int32_t *n);
S_EXPORT void x28_(const double *x, double *y, const int32_t *n);
S_EXPORT void han8_(double *x, double *w, const int32_t *n);
S_EXPORT double xmed48_(const double *a, const double *b, const double *c, const double *d);
S_EXPORT double xmed38_(const double *a, const double *b, const double *c);
}
