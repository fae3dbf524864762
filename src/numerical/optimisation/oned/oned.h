// Zero finding and one-dimensional minimisation of Brent's kind.  root1d_
// and fmin1d_ work by reverse communication and keep their search in a
// process-wide cell; the *_state_ entries copy that cell to and from a
// caller's vector, so that a search can be suspended around a function
// evaluation that runs another search of the same kind.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/oned/oned.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
// .C entry: a zero of the S function f[0] between x(1) and x(2), into x(1).
S_EXPORT void zero_find(s_object **f, double *x, double *tol);
// .Fortran entries.
S_EXPORT void root1d_(double *w, int32_t *flag);
S_EXPORT void fmin1d_(double *w, int32_t *flag);
// Copies the search state into s (dir 0) or back from s (dir 1); n is the
// length of s, which must hold at least the size returned in n when it is
// too short (then nothing is copied and n is set to minus the size).
S_EXPORT void root1d_state_(double *s, int32_t *n, const int32_t *dir);
S_EXPORT void fmin1d_state_(double *s, int32_t *n, const int32_t *dir);
}

namespace kelb::optim {
// Copies a block of doubles between a state cell and a caller's vector.
void copy_state(double *cell, int32_t size, double *s, int32_t *n, const int32_t *dir);
}  // namespace kelb::optim
