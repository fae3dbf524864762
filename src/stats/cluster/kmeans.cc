// Hartigan-Wong k-means.  Clusters and points are numbered from 1 in own,
// alt and upd.  Every coordinate difference is rounded to single precision
// before it is squared, and so are the transfer thresholds: that rounding
// is part of the results.
#include "stats/cluster/kmeans.h"
#include "stats/cluster/interrupts.h"

namespace {

constexpr double lone = 1e10;  // rem of a one-point cluster

struct points {
    const double *a, *c;
    int64_t m, d, k;
    double diff(int64_t i, int64_t l, int64_t j) const {
        return static_cast<float>(a[j * m + i - 1] - c[j * k + l - 1]);
    }
    double dist(int64_t i, int64_t l) const {
        double t = 0;
        for (int64_t j = 0; j < d; j++) t += diff(i, l, j) * diff(i, l, j);
        return t;
    }
    // The distance, or a value >= limit once the partial sum reaches it.
    double dist_below(int64_t i, int64_t l, double limit) const {
        double t = 0;
        for (int64_t j = 0; j < d; j++) {
            t += diff(i, l, j) * diff(i, l, j);
            if (t >= limit) return t;
        }
        return t;
    }
};

// Updates both means in place, so a move costs O(d) and not a fresh sum over the members. Needs
// size[l1 - 1] > 1, because a1n is a divisor; both callers skip one-point clusters.
void transfer(const double *a, int64_t m, int64_t d, double *c, int64_t k, int64_t i, int64_t l1, int64_t l2,
              int32_t *size, double *rem, double *add) {
    double a1 = size[l1 - 1], a1n = a1 - 1, a2 = size[l2 - 1], a2n = a2 + 1;
    for (int64_t j = 0; j < d; j++) {
        double x = a[j * m + i - 1];
        c[j * k + l1 - 1] = (c[j * k + l1 - 1] * a1 - x) / a1n;
        c[j * k + l2 - 1] = (c[j * k + l2 - 1] * a2 + x) / a2n;
    }
    size[l1 - 1]--;
    size[l2 - 1]++;
    // With n the new size, add becomes n / (n + 1) and rem n / (n - 1): a source going from 3
    // points to 2 gets add 2/3 and rem 2.
    add[l1 - 1] = a1n / a1;
    rem[l1 - 1] = a1n > 1 ? a1n / (a1n - 1) : lone;
    rem[l2 - 1] = a2n / a2;
    add[l2 - 1] = a2n / (a2n + 1);
}

}  // namespace

extern "C" {

// One pass over the points. A point moves when add times its squared distance to the best other
// cluster falls below gain, which is rem times its squared distance to its own; otherwise only alt
// is brought up to date.
void optra_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k, int32_t *own,
            int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd, double *gain, int32_t *qt,
            int32_t *live, int32_t *quiet) {
    const int64_t mm = *m, kk = *k;
    points pt{a, c, mm, *d, kk};
    for (int64_t l = 0; l < kk; l++)
        if (qt[l] == 1) live[l] = static_cast<int32_t>(mm + 1);
    for (int64_t i = 1; i <= mm; i++) {
        if ((i & 1023) == 0) cluster_check_interrupt();  // each point is O(k d) work
        ++*quiet;
        int64_t l1 = own[i - 1];
        if (size[l1 - 1] != 1) {
            // upd 0 means that no move has touched the cluster since gain was last brought up to
            // date, so the stored value is reused.
            if (upd[l1 - 1] != 0) gain[i - 1] = rem[l1 - 1] * pt.dist(i, l1);
            int64_t l2 = alt[i - 1], start = l2;
            double r = static_cast<float>(add[l2 - 1] * pt.dist(i, l2));
            for (int64_t l = 1; l <= kk; l++) {
                // Two clusters that are both no longer live have nothing new to offer this point,
                // so the pair is passed over; start is skipped because r already holds its cost.
                if ((i >= live[l1 - 1] && i >= live[l - 1]) || l == l1 || l == start) continue;
                double rr = static_cast<float>(r / add[l - 1]);
                double t = pt.dist_below(i, l, rr);
                if (t >= rr) continue;
                r = static_cast<float>(t * add[l - 1]);
                l2 = l;
            }
            if (r >= gain[i - 1]) {
                alt[i - 1] = static_cast<int32_t>(l2);
            } else {
                *quiet = 0;
                // Live for the rest of this pass and, once mm is subtracted at the end, for the
                // points before i in the next: with mm 100 and i 40, 140 becomes 40 and points 1
                // to 39 still see the cluster as live.
                live[l1 - 1] = live[l2 - 1] = static_cast<int32_t>(mm + i);
                upd[l1 - 1] = upd[l2 - 1] = static_cast<int32_t>(i);
                transfer(a, mm, *d, c, kk, i, l1, l2, size, rem, add);
                own[i - 1] = static_cast<int32_t>(l2);
                alt[i - 1] = static_cast<int32_t>(l1);
            }
        }
        if (*quiet == mm) return;
    }
    for (int64_t l = 0; l < kk; l++) qt[l] = 0, live[l] -= static_cast<int32_t>(mm);
}

// Cycles through the points, trying only the swap of own and alt, until mm visits in a row move
// nothing. s counts visits across the cycles and is what the marks in upd are compared with.
void qtran_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k, int32_t *own,
            int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd, double *gain, int32_t *qt,
            int32_t *quiet) {
    const int64_t mm = *m, kk = *k;
    points pt{a, c, mm, *d, kk};
    int64_t since = 0, s = 0;
    for (;;) {
        cluster_check_interrupt();
        for (int64_t i = 1; i <= mm; i++) {
            if ((i & 65535) == 0) cluster_check_interrupt();
            since++, s++;
            int64_t l1 = own[i - 1], l2 = alt[i - 1];
            if (size[l1 - 1] != 1) {
                // The visit with s equal to upd is that of the very point whose move set the mark:
                // its gain is refreshed for the new cluster, but this mark alone does not reopen
                // the swap below.
                if (s <= upd[l1 - 1]) gain[i - 1] = rem[l1 - 1] * pt.dist(i, l1);
                if (s < upd[l1 - 1] || s < upd[l2 - 1]) {
                    double r = static_cast<float>(gain[i - 1] / add[l2 - 1]);
                    if (pt.dist_below(i, l2, r) < r) {
                        since = 0;
                        *quiet = 0;
                        qt[l1 - 1] = qt[l2 - 1] = 1;
                        // Keeps both clusters open for one more round of points: a move at visit 7
                        // with mm 100 sets the mark to 107.
                        upd[l1 - 1] = upd[l2 - 1] = static_cast<int32_t>(s + mm);
                        transfer(a, mm, *d, c, kk, i, l1, l2, size, rem, add);
                        own[i - 1] = static_cast<int32_t>(l2);
                        alt[i - 1] = static_cast<int32_t>(l1);
                    }
                }
            }
            if (since == mm) return;
        }
    }
}

// Finds the two nearest clusters of each point, replaces the given centres by the means of that
// assignment, then alternates optra_ and qtran_ until mm points in a row stay put or the stages
// run out.
void kmns_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k, int32_t *own,
           int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd, double *gain, int32_t *qt,
           int32_t *live, const int32_t *maxstages, double *wss, int32_t *fault) {
    const int64_t mm = *m, kk = *k, dd = *d;
    *fault = 3;
    if (kk <= 1 || kk >= mm) return;
    points pt{a, c, mm, dd, kk};
    for (int64_t i = 1; i <= mm; i++) {
        if ((i & 1023) == 0) cluster_check_interrupt();
        own[i - 1] = 1, alt[i - 1] = 2;
        double t1 = pt.dist(i, 1), t2 = pt.dist(i, 2);
        if (t1 > t2) {
            float moved = static_cast<float>(t1);
            t1 = t2, t2 = moved;
            own[i - 1] = 2, alt[i - 1] = 1;
        }
        for (int64_t l = 3; l <= kk; l++) {
            double t = pt.dist_below(i, l, t2);
            if (t >= t2) continue;
            if (t < t1) {
                t2 = t1, t1 = t;
                alt[i - 1] = own[i - 1], own[i - 1] = static_cast<int32_t>(l);
            } else {
                t2 = t, alt[i - 1] = static_cast<int32_t>(l);
            }
        }
    }
    auto means = [&]() {
        for (int64_t l = 0; l < kk; l++) size[l] = 0;
        for (int64_t e = 0; e < kk * dd; e++) c[e] = 0;
        for (int64_t i = 0; i < mm; i++) {
            int64_t l = own[i] - 1;
            size[l]++;
            for (int64_t j = 0; j < dd; j++) c[j * kk + l] += a[j * mm + i];
        }
        for (int64_t l = 0; l < kk; l++)
            if (size[l] == 0) return false;
        for (int64_t l = 0; l < kk; l++)
            for (int64_t j = 0; j < dd; j++) c[j * kk + l] /= size[l];
        return true;
    };
    *fault = 1;
    if (!means()) return;
    *fault = 0;
    for (int64_t l = 0; l < kk; l++) {
        double n = size[l];
        add[l] = n / (n + 1);
        rem[l] = n > 1 ? n / (n - 1) : lone;
        qt[l] = 1;
        // Any nonzero mark makes the first optra_ compute gain, which holds nothing yet; qt 1
        // likewise starts every cluster as live.
        upd[l] = -1;
    }
    int32_t quiet = 0;
    bool converged = false;
    for (int64_t stage = 0; stage < *maxstages && !converged; stage++) {
        optra_(a, m, d, c, k, own, alt, size, rem, add, upd, gain, qt, live, &quiet);
        if (quiet == mm) {
            converged = true;
            break;
        }
        qtran_(a, m, d, c, k, own, alt, size, rem, add, upd, gain, qt, &quiet);
        // With two clusters alt is the sole alternative, so the quick transfers have already tried
        // all that optra_ could.
        if (kk == 2) {
            converged = true;
            break;
        }
        // The marks left by qtran_ are visit counts with no meaning in optra_; 0 tells it that
        // gain is current.
        for (int64_t l = 0; l < kk; l++) upd[l] = 0;
    }
    if (!converged) *fault = 2;
    // Summed afresh from own to shed the rounding gathered by the in-place updates. No cluster is
    // empty here, since a transfer never takes a last point.
    means();
    for (int64_t l = 0; l < kk; l++) wss[l] = 0;
    for (int64_t i = 1; i <= mm; i++) wss[own[i - 1] - 1] += pt.dist(i, own[i - 1]);
}

}  // extern "C"
