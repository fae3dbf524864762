// The smoothers that ACE and AVAS choose by a variable's code, apart from
// the super smoother itself: means of runs of equal x, the weighted line,
// and the nearer monotone fit.  Single precision, sums in double, 0-based.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/by_code.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <cstdint>

// Each run of equal x gets the weighted mean of its y (0 when its weights
// sum to 0 or less).
void run_means(long n, const float *x, const float *y, const float *w, float *smo);
// smo = a·(x − x̄) with a = Σwxy / Σw(x − x̄)² (0 without spread or weight).
void weighted_line(long n, const float *x, const float *y, const float *w, float *smo);
// Replaces smo by the nearer in least squares of its increasing and its
// decreasing monotone regressions (a tie takes the decreasing); work holds 2n.
void nearer_monotone(long n, float *smo, float *work);
