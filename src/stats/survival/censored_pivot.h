// Dense kernels of the censored-data covariance: Gauss-Jordan inversion in
// place with complete pivoting and a rank (dinsss_, its step dpivot_), and
// cyclic Jacobi eigenvalues sorted in decreasing order (deign_).  Matrices
// are column-major with leading dimension lda; dinsss_'s a has n + 1
// columns, the last being scratch.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_pivot.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

void dinsss_(double *a, const int32_t *n, const double *tol, int32_t *rank, int32_t *colrec, int32_t *rowrec,
             const int32_t *lda);
void dpivot_(double *a, const int32_t *k, const int32_t *n, const int32_t *m, const int32_t *lda);
void deign_(double *a, double *v, const int32_t *n, const double *tol, const int32_t *lda);
