// The minimum-volume ellipsoid of a set of cases by Titterington's
// reweighting: vexalclusterspannel_ and its sweep operator
// vexalclustersweep_.  Every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/ellipsoid.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void vexalclusterspannel_(const int32_t *n, const int32_t *p, double *x, const double *eps,
                                   double *dist, double *cov, double *sums, double *squares, double *w,
                                   double *row, int32_t *ierr, int32_t *maxit);
S_EXPORT void vexalclustersweep_(double *a, const int32_t *r, const int32_t *lo, const int32_t *k,
                                 double *det);
}
