// The build and swap phases of the medoid search over any view d(i, j) of
// the dissimilarities of n objects (from 1): one computation for pam_ and
// the samples of clara_.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/medoid_search.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <algorithm>
#include <cstdint>
#include "stats/cluster/interrupts.h"

namespace cluster {

// medflag(j) = 1 marks the chosen medoids; dnear and dsecond are n-long
// work.  Returns the total dissimilarity to the nearest medoid; obj (when
// not null) gets the averages after build and after swap.
template <typename Diss>
double build_swap(int64_t k, int64_t n, int32_t *medflag, double *dnear, double *dsecond, Diss d,
                  double s, double *obj) {
    const double big = single_1_1 * s + 1;
    for (int64_t j = 0; j < n; j++) medflag[j] = 0, dnear[j] = big;
    for (int64_t step = 0; step < k; step++) {
        int64_t pick = 0;
        double best = 0;
        for (int64_t j = 1; j <= n; j++) {
            if (medflag[j - 1]) continue;
            cluster_check_interrupt();
            double gain = 0;
            for (int64_t i = 1; i <= n; i++) gain += std::max(0.0, dnear[i - 1] - d(j, i));
            if (gain >= best) best = gain, pick = j;
        }
        medflag[pick - 1] = 1;
        for (int64_t i = 1; i <= n; i++) dnear[i - 1] = std::min(dnear[i - 1], d(pick, i));
    }
    double sky = 0;
    for (int64_t i = 0; i < n; i++) sky += dnear[i];
    if (obj) obj[0] = sky / static_cast<double>(n);
    if (k == 1) {
        if (obj) obj[1] = obj[0];
        return sky;
    }
    for (;;) {
        for (int64_t j = 1; j <= n; j++) {
            dnear[j - 1] = dsecond[j - 1] = big;
            for (int64_t i = 1; i <= n; i++) {
                if (!medflag[i - 1]) continue;
                double e = d(i, j);
                if (e < dnear[j - 1]) dsecond[j - 1] = dnear[j - 1], dnear[j - 1] = e;
                else if (e < dsecond[j - 1]) dsecond[j - 1] = e;
            }
        }
        double best = 1;
        int64_t hbest = 0, ibest = 0;
        for (int64_t h = 1; h <= n; h++) {
            if (medflag[h - 1]) continue;
            cluster_check_interrupt();
            for (int64_t i = 1; i <= n; i++) {
                if (!medflag[i - 1]) continue;
                double t = 0;
                for (int64_t j = 1; j <= n; j++) {
                    double dhj = d(h, j), near = dnear[j - 1];
                    if (d(i, j) == near) t += std::min(dhj, dsecond[j - 1]) - near;
                    else if (dhj < near) t += dhj - near;
                }
                if (t < best) best = t, hbest = h, ibest = i;
            }
        }
        if (!(best < 0)) break;
        sky += best;
        medflag[hbest - 1] = 1;
        medflag[ibest - 1] = 0;
    }
    if (obj) obj[1] = sky / static_cast<double>(n);
    return sky;
}

}  // namespace cluster
