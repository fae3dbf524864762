// The cubic smoothing spline: knot placement at a subset of the distinct
// abscissae (sknotl_).
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// Knots of a cubic smoothing spline for the n distinct increasing values x:
// x(1) and x(n) three times around a subset of x that keeps every value for
// n < 50 and grows slowly past it; *count gets the number of knots written
// (the subset's size plus 6), 0 for no values.  knots has room for n + 6.
S_EXPORT void sknotl_(const double *x, const int32_t *n, double *knots, int32_t *count);
}
