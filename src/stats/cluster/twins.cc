// Agglomerative nesting (closest pair, merge row, banner rotation and the
// linkage update) and divisive analysis (splinter groups inside banner
// blocks), with the merge table and the banner coefficient of both.
#include "stats/cluster/hierarchy.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/cluster/dissimilarity.h"
#include "stats/cluster/interrupts.h"

namespace {

// The row of the merge table for objects a and b at step s (from 1): an
// object stands for the last earlier step that took it in.
void merge_row(int64_t n, int64_t s, int64_t a, int64_t b, int32_t *merge) {
    int64_t ra = -a, rb = -b;
    for (int64_t t = 1; t < s; t++) {
        int64_t x = merge[t - 1], y = merge[n - 1 + t - 1];
        if (ra == x || ra == y) ra = t;
        if (rb == x || rb == y) rb = t;
    }
    merge[s - 1] = static_cast<int32_t>(ra);
    merge[n - 1 + s - 1] = static_cast<int32_t>(rb);
}

// The closest pair of current clusters, kept column by column: for every
// live j, the smallest d(l, j) over live l < j and the last such l.  The
// pair chosen is the one a scan of all pairs l < j in (l, j) order would
// take with "<=": the smallest value, and of those the last pair.
struct closest_pairs {
    const double *diss;
    const int32_t *csize;
    int64_t n;
    std::vector<double> low;   // low[j]: smallest d(l, j), l < j live
    std::vector<int64_t> arg;  // arg[j]: the last l that gives it, 0 if none
    void recompute(int64_t j) {
        const double *col = diss + cluster::meet_offset(j, 1);  // d(1, j) ... d(j-1, j)
        low[j] = 0, arg[j] = 0;
        for (int64_t l = 1; l < j; l++)
            if (csize[l - 1] > 0 && (arg[j] == 0 || col[l - 1] <= low[j])) low[j] = col[l - 1], arg[j] = l;
    }
    void start() {
        low.assign(n + 1, 0);
        arg.assign(n + 1, 0);
        for (int64_t j = 2; j <= n; j++) recompute(j);
    }
    // The pair (a, b), a < b, among the live clusters (ascending).
    std::pair<int64_t, int64_t> best(const std::vector<int64_t> &live) const {
        int64_t a = 0, b = 0;
        for (int64_t j : live) {
            if (arg[j] == 0) continue;
            if (b == 0 || low[j] < low[b] || (low[j] == low[b] && arg[j] >= a)) a = arg[j], b = j;
        }
        return {a, b};
    }
    // d(a, j), j > a, became v; false when column j must be recomputed
    // (its minimum came from a or from b, which is leaving).
    bool offer(int64_t j, int64_t a, int64_t b, double v) {
        if (arg[j] == a || arg[j] == b) return false;
        if (arg[j] == 0 || v < low[j] || (v == low[j] && a > arg[j])) low[j] = v, arg[j] = a;
        return true;
    }
};

// Splits the block at positions a..b (size >= 3) into the remaining and
// splinter groups, each in ascending object order; returns the first
// position of the second group.
int64_t split_block(cluster::meet_view d, int32_t *order, int64_t a, int64_t b) {
    auto sum_to = [&](int64_t l, int64_t from, int64_t to) {
        double s = 0;
        for (int64_t j = from; j <= to; j++) s += d(order[l - 1], order[j - 1]);
        return s;
    };
    int64_t pick = a;
    double best = -1;
    for (int64_t l = a; l <= b; l++) {
        double s = sum_to(l, a, b);
        if (s > best) best = s, pick = l;
    }
    std::rotate(order + pick - 1, order + pick, order + b);
    int64_t rend = b - 1;  // R is a..rend, S is rend+1..b
    // Each move of an object to the splinter group is O(size^2) work, and
    // a block of n objects may take n of them: the interrupt is tested per move.
    while (rend - a + 1 >= 2) {
        cluster_check_interrupt();
        double r = static_cast<double>(rend - a + 1), t = static_cast<double>(b - rend);
        best = -1;
        pick = 0;
        for (int64_t l = a; l <= rend; l++) {
            double diff = sum_to(l, a, rend) / (r - 1) - sum_to(l, rend + 1, b) / t;
            if (diff > best) best = diff, pick = l;
        }
        if (best <= 0) break;
        std::rotate(order + pick - 1, order + pick, order + rend);
        int64_t q = rend;
        while (q < b && order[q] < order[q - 1]) std::swap(order[q - 1], order[q]), q++;
        rend--;
    }
    if (order[a - 1] > order[rend]) {
        std::rotate(order + a - 1, order + rend, order + b);
        return a + (b - rend);
    }
    return rend + 1;
}


}  // namespace

extern "C" {

// Agglomerative nesting: n - 1 merges of the closest pair under the linkage
// method, the merge table and the banner.
void averl_(const int32_t *nobj, int32_t *csize, int32_t *order, double *height, double *diss, const int32_t *how,
            int32_t *merge) {
    const int64_t n = *nobj, method = *how;
    auto d = [&](int64_t i, int64_t j) -> double & { return diss[cluster::meet_offset(i, j)]; };
    for (int64_t j = 0; j < n; j++) csize[j] = 1, order[j] = static_cast<int32_t>(j + 1);
    closest_pairs pairs{diss, csize, n, {}, {}};
    pairs.start();
    std::vector<int64_t> live(n), stale;  // the representatives, ascending
    for (int64_t j = 0; j < n; j++) live[j] = j + 1;
    for (int64_t s = 1; s < n; s++) {
        cluster_check_interrupt();
        auto [a, b] = pairs.best(live);
        double m = d(a, b);
        merge_row(n, s, a, b, merge);
        int64_t f = 0, g = 0;
        for (int64_t q = 1; q <= n; q++) {
            if (order[q - 1] == a) f = q;
            if (order[q - 1] == b) g = q;
        }
        height[g - 1] = m;
        int64_t e = f + csize[a - 1], last = g + csize[b - 1] - 1;
        if (g != e) {
            // b's block moves to follow a's, keeping its heights.
            std::rotate(order + e - 1, order + g - 1, order + last);
            std::rotate(height + e - 1, height + g - 1, height + last);
        }
        double na = csize[a - 1], nb = csize[b - 1], c = d(a, b);
        stale.clear();
        for (int64_t q : live) {
            if (q == a || q == b) continue;
            double A = d(a, q), B = d(b, q), nq = csize[q - 1], v;
            switch (method) {
                case 2: v = std::min(A, B); break;
                case 3: v = std::max(A, B); break;
                case 4: {
                    double t = na + nb + nq;
                    v = std::sqrt((na + nq) / t * A * A + (nb + nq) / t * B * B - nq / t * c * c);
                    break;
                }
                case 5: v = (A + B) / 2; break;
                default: v = (na * A + nb * B) / (na + nb);
            }
            d(a, q) = v;
            if (q > a && !pairs.offer(q, a, b, v)) stale.push_back(q);
        }
        csize[a - 1] = static_cast<int32_t>(na + nb);
        csize[b - 1] = 0;
        live.erase(std::lower_bound(live.begin(), live.end(), b));
        pairs.recompute(a);
        for (int64_t q : stale) pairs.recompute(q);
    }
}

// Largest dissimilarity between the objects at banner positions a..b.
void supcl_(const double *diss, const int32_t *a, const int32_t *b, double *diam, const int32_t *,
            const int32_t *order) {
    const cluster::meet_view d{diss};
    double most = 0;
    for (int64_t i = *a; i < *b; i++)
        for (int64_t j = i + 1; j <= *b; j++) most = std::max(most, d(order[i - 1], order[j - 1]));
    *diam = most;
}


// Divisive analysis: splits by splinter groups until every object stands
// alone, the banner and the merge table read off its heights.
void splyt_(const int32_t *nobj, int32_t *csize, int32_t *order, double *height, const double *diss,
            int32_t *merge) {
    const int64_t n = *nobj;
    cluster::meet_view d{diss};
    for (int64_t j = 0; j < n; j++) csize[j] = 0, height[j] = 0, order[j] = static_cast<int32_t>(j + 1);
    csize[0] = static_cast<int32_t>(n);
    double top = cluster::largest_dissimilarity(diss + 1, n * (n - 1) / 2);
    int64_t clusters = 1, a = 1;
    while (clusters < n) {
        cluster_check_interrupt();
        // The next block of size >= 2, from position a on, wrapping round.
        while (csize[a - 1] < 2) {
            a += std::max<int64_t>(csize[a - 1], 1);
            if (a > n) a = 1;
        }
        int64_t b = a + csize[a - 1] - 1, second;
        if (b - a + 1 == 2) {
            second = b;
            height[b - 1] = d(order[a - 1], order[b - 1]);
        } else {
            double diam = top;
            if (clusters != 1) {
                const int32_t from = static_cast<int32_t>(a), to = static_cast<int32_t>(b);
                supcl_(diss, &from, &to, &diam, nobj, order);
            }
            second = split_block(d, order, a, b);
            height[second - 1] = diam;
        }
        csize[a - 1] = static_cast<int32_t>(second - a);
        csize[second - 1] = static_cast<int32_t>(b - second + 1);
        clusters++;
        a = second;
    }
    std::vector<bool> used(n + 1, false);
    for (int64_t s = 1; s < n; s++) {
        double low = top;
        int64_t pick = 0;
        for (int64_t q = 2; q <= n; q++)
            if (!used[q] && height[q - 1] <= low) low = height[q - 1], pick = q;
        used[pick] = true;
        merge_row(n, s, order[pick - 2], order[pick - 1], merge);
    }
}

// The agglomerative or divisive coefficient of a banner.
void banag_(const int32_t *nobj, const double *height, const int32_t *, double *coef) {
    const int64_t n = *nobj;
    double sup = 0;
    for (int64_t i = 1; i < n; i++) sup = std::max(sup, height[i]);
    double sum = 0;
    for (int64_t i = 0; i < n; i++) {
        double h = i == 0 ? height[1] : (i == n - 1 ? height[n - 1] : std::min(height[i], height[i + 1]));
        sum += 1 - h / sup;
    }
    *coef = sum / static_cast<double>(n);
}

void bandy_(const int32_t *n, const double *height, const int32_t *order, double *coef) {
    banag_(n, height, order, coef);
}

void twins_(const int32_t *n, int32_t *p, const double *x, double *diss, double *diss2, int32_t *dissin,
            const double *misval, const int32_t *misflag, const int32_t *metric, const int32_t *alg,
            const int32_t *method, int32_t *csize, int32_t *order, double *height, double *coef, int32_t *merge) {
    if (*dissin != 0) {
        *p = 1;
    } else {
        int32_t halt = 0;
        dysta4_(n, p, x, diss, metric, misflag, misval, &halt);
        if (halt) {
            *dissin = -1;
            return;
        }
    }
    const int64_t nn = *n;
    std::copy(diss, diss + nn * (nn - 1) / 2 + 1, diss2);
    if (*alg != 2) {
        averl_(n, csize, order, height, diss, method, merge);
        banag_(n, height, order, coef);
    } else {
        splyt_(n, csize, order, height, diss, merge);
        bandy_(n, height, order, coef);
    }
}

}  // extern "C"
