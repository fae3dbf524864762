// The scalar functions shared by the eigenvalue and singular-value routines:
// pythag_, the overflow-safe length of a two-vector, and epslon_, the
// spacing of doubles scaled to |x|.
#pragma once

#include "S.h"

extern "C" {
S_EXPORT double pythag_(const double *a, const double *b);
S_EXPORT double epslon_(const double *x);
}
