// The generalized Cholesky toolkit of the survival fits: A = L D L' in
// place, with pivots small beside the largest diagonal element declared
// singular (set to 0) instead of failing, in full form and in the block
// form whose leading block is diagonal and held as a vector.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/cholesky.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

// The toolkit is exported under these names, so that compiled code loaded
// by users can factor and solve the survival fits' information matrices as
// the fits do.
extern "C" {

// Row-pointer view of a column-major block: pointer i is data + i * row_length.
// The pointers come from S_alloc in the current storage frame.
S_EXPORT double **S_dmatrix(double *data, int32_t row_length, int32_t row_count);

// Full form over an n x n row-pointer matrix; reads the diagonal and upper
// triangle.  Returns the rank, negated when A is not non-negative definite.
S_EXPORT int32_t S_cholesky2(double **m, int32_t n, double toler);
// y becomes the solution of A x = y; components of singular pivots are 0.
S_EXPORT void S_chsolve2(double **m, int32_t n, double *y);
// The generalized inverse into the diagonal and upper triangle.
S_EXPORT void S_chinv2(double **m, int32_t n);

// Block form, n = sparse + dense terms: diag holds the sparse diagonal, m
// has one row of n per dense term.
S_EXPORT int32_t S_cholesky3(double **m, int32_t n, int32_t sparse, double *diag, double toler);
S_EXPORT void S_chsolve3(double **m, int32_t n, int32_t sparse, const double *diag, double *y);
S_EXPORT void S_chinv3(double **m, int32_t n, int32_t sparse, double *diag);
// After S_chinv3: the dense block of the inverse, on and right of its diagonal.
S_EXPORT void S_chprod3(double **m, int32_t n, int32_t sparse);

}  // extern "C"

// Copies the upper triangle of an n x n row-pointer matrix into the lower.
void mirror_upper(double **m, int32_t n);
