// Silhouette widths of a partition, the one computation behind pam's,
// clara's and fanny's silhouette information, over any view d(a, b) of the
// dissimilarities of N objects numbered from 1.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/silhouettes.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <cstdint>
#include <vector>

namespace cluster {

// clu(a) in 1..k is the cluster of object a; object(a) the number written
// in the fourth column.  silinfo is N x 4 by columns, grouped by cluster,
// decreasing width inside a cluster (equal widths keep object order);
// avsil[c-1] the cluster averages; returns the overall average.
template <typename Diss, typename Cluster, typename Object>
double silhouette_widths(int64_t k, int64_t N, Diss d, Cluster clu, Object object, double big,
                         double *silinfo, double *avsil) {
    std::vector<std::vector<int64_t>> members(k);
    for (int64_t a = 1; a <= N; a++) members[clu(a) - 1].push_back(a);
    std::vector<double> sums(k), width, neighbour;
    double total = 0;
    int64_t row = 0;
    for (int64_t c = 1; c <= k; c++) {
        const auto &in = members[c - 1];
        int64_t size = static_cast<int64_t>(in.size());
        width.assign(size, 0);
        neighbour.assign(size, -1);
        for (int64_t m = 0; m < size; m++) {
            int64_t i = in[m];
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int64_t j = 1; j <= N; j++)
                if (j != i) sums[clu(j) - 1] += d(i, j);
            double b = big;
            for (int64_t o = 1; o <= k; o++) {
                if (o == c || members[o - 1].empty()) continue;
                double avg = sums[o - 1] / static_cast<double>(members[o - 1].size());
                if (avg < b) {
                    b = avg;
                    neighbour[m] = static_cast<double>(o);
                }
            }
            if (size == 1) continue;
            double a = sums[c - 1] / static_cast<double>(size - 1), w;
            if (a <= 0) w = b > 0 ? 1 : 0;
            else if (b <= 0) w = -1;
            else if (b > a) w = 1 - a / b;
            else if (b < a) w = b / a - 1;
            else w = 0;
            width[m] = w < -1 ? -1 : (w > 1 ? 1 : w);
        }
        // Largest remaining width first; the strict test keeps object order.
        std::vector<bool> used(size, false);
        double sum = 0;
        for (int64_t t = 0; t < size; t++) {
            int64_t pick = -1;
            double best = -2;
            for (int64_t m = 0; m < size; m++)
                if (!used[m] && width[m] > best) best = width[m], pick = m;
            used[pick] = true;
            sum += width[pick];
            silinfo[row] = static_cast<double>(c);
            silinfo[N + row] = neighbour[pick];
            silinfo[2 * N + row] = width[pick];
            silinfo[3 * N + row] = static_cast<double>(object(in[pick]));
            row++;
        }
        avsil[c - 1] = size > 0 ? sum / static_cast<double>(size) : 0;
        total += sum;
    }
    return total / static_cast<double>(N);
}

}  // namespace cluster
