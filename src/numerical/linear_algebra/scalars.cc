// pythag_ without a square root, by the iteration that drives r to 0 while
// p rises to the length; epslon_ as a fixed multiple of |x|.
#include "numerical/linear_algebra/scalars.h"

extern "C" {

double pythag_(const double *a, const double *b) { return pythag(*a, *b); }

double epslon_(const double *x) { return std::fabs(*x) * 2.220446049250313e-16; }

}  // extern "C"
