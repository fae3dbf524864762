// Fuzzy clustering: fanny_ and its phases: fuzzy_, the sweeps over the
// objects that update one object's squared memberships at a time with the
// running sums E, D and F; caddy_, the crisp clustering by largest
// membership; fygur_, its silhouettes.
#include "stats/cluster/fuzzy.h"

#include <cmath>
#include <vector>

#include "stats/cluster/dissimilarity.h"
#include "stats/cluster/silhouettes.h"
#include "stats/cluster/interrupts.h"

namespace {

// Splits n objects into k fuzzy clusters from their column-wise dissimilarities. fanny_ fills diss
// if needed, then fuzzy_ must run first: its sweeps turn u into memberships, which caddy_ makes
// into crisp labels, and fygur_ measures those labels. During the sweeps u holds squares w, and
// three sums are kept in step with it: esp[l] is the sum of w over the objects, dp the sum of w
// times the dissimilarity to one object, and ef[l] the sum of w times dp. The objective is read
// from these sums alone, so a change to w must reach all three.
double objective(int64_t k, const double *esp, const double *ef) {
    double c = 0;
    for (int64_t l = 0; l < k; l++) c += ef[l] / (2 * esp[l]);
    return c;
}

// The sweeps; w (n x k) holds the squared memberships.  Returns the number
// of sweeps and leaves the final objective in *obj.
int64_t sweeps(int64_t n, int64_t k, double *w, double *dp, double *esp, double *ef, cluster::column_view d,
               double tol, double *pcoef, double *obj) {
    // An object starts with 0.9 in one cluster and the remaining 0.1 shared by the others, so k
    // must be at least 2; k = 3 gives 0.9, 0.05, 0.05.
    const double low = static_cast<double>(0.1f) / static_cast<double>(k - 1);
    const double main = static_cast<double>(0.9f);
    std::fill(w, w + n * k, low);
    std::fill(dp, dp + n * k, 0.0);
    int64_t q = n / k, block = 1, in_block = 0;
    for (int64_t i = 0; i < n; i++) {
        int64_t c = n < k ? i + 1 : block;
        w[(c - 1) * n + i] = main;
        // The last block takes the remainder: n = 10 and k = 3 give objects 1-3, 4-6 and 7-10.
        if (n >= k && block < k && ++in_block == q) block++, in_block = 0;
    }
    for (int64_t e = 0; e < n * k; e++) w[e] *= w[e];
    for (int64_t l = 0; l < k; l++) {
        esp[l] = ef[l] = 0;
        for (int64_t i = 0; i < n; i++) esp[l] += w[l * n + i];
        for (int64_t i = 1; i <= n; i++) {
            cluster_check_interrupt();
            double s = 0;
            for (int64_t j = 1; j <= n; j++)
                if (j != i) s += w[l * n + j - 1] * d(i, j);
            dp[l * n + i - 1] = s;
            // An unordered pair enters ef twice, once from either end, which the 2 in the
            // objective's divisor makes up for.
            ef[l] += w[l * n + i - 1] * s;
        }
    }
    double previous = objective(k, esp, ef), current = previous;
    std::vector<double> t(k);
    int64_t done = 0;
    while (done < 500) {
        done++;
        for (int64_t i = 1; i <= n; i++) {
            cluster_check_interrupt();
            double sum = 0;
            for (int64_t l = 0; l < k; l++) {
                // This is the inverse of dp/esp - ef/(2 esp^2), which acts as the object's
                // distance from cluster l, so a nearer cluster gets a larger share. All k shares
                // are taken before any sum moves.
                t[l] = 2 * esp[l] * esp[l] / (2 * esp[l] * dp[l * n + i - 1] - ef[l]);
                sum += t[l];
            }
            double neg = 0;
            for (int64_t l = 0; l < k; l++) {
                t[l] /= sum;
                if (t[l] <= 0) neg += t[l];
            }
            for (int64_t l = 0; l < k; l++) {
                double v = t[l] <= 0 ? 0 : t[l];
                // Shares at or below zero become 0 and the rest are brought back to a total of 1:
                // 0.8, 0.5, -0.3 have neg = -0.3 and become 0.615, 0.385, 0.
                v = v / (1 - neg);
                v *= v;
                double delta = v - w[l * n + i - 1];
                esp[l] += delta;
                // Moving one w by delta shifts dp of the other objects by delta * d(i, j) and ef
                // by twice w times that. The object's own dp leaves out its own w, so it stays.
                for (int64_t j = 1; j <= n; j++) {
                    if (j == i) continue;
                    double dd = delta * d(i, j);
                    dp[l * n + j - 1] += dd;
                    ef[l] += 2 * w[l * n + j - 1] * dd;
                }
                w[l * n + i - 1] = v;
            }
        }
        double e = 0;
        for (int64_t l = 0; l < k; l++) e += esp[l];
        *pcoef = e / static_cast<double>(n);
        current = objective(k, esp, ef);
        // Stops when the relative fall is at most tol, which includes a sweep that raised the
        // objective: 10.5 to 10 is a fall of 0.05.
        if (previous / current - 1 <= tol) break;
        previous = current;
    }
    *obj = current;
    return done;
}

// Crisp labels by largest membership, in order of first appearance, and
// the memberships' columns reordered to match; returns the number used.
int64_t crisp(int64_t n, int64_t k, double *u, int32_t *label, int32_t *clu) {
    // Maps a column to its new label, 0 while unused; label maps back. With largest memberships in
    // columns 3, 1, 3 of three, clu is 1, 2, 1 and label 3, 1, 2. Ties go to the lower column.
    std::vector<int32_t> of_column(k, 0);
    int32_t given = 0;
    for (int64_t i = 0; i < n; i++) {
        int64_t best = 0;
        for (int64_t l = 1; l < k; l++)
            if (u[l * n + i] > u[best * n + i]) best = l;
        if (!of_column[best]) of_column[best] = ++given, label[given - 1] = static_cast<int32_t>(best + 1);
        clu[i] = of_column[best];
    }
    int64_t used = given;
    for (int64_t l = 0; l < k; l++)
        if (!of_column[l]) label[given++] = static_cast<int32_t>(l + 1);
    // Reordering in place would overwrite columns still to be read.
    std::vector<double> copy(u, u + n * k);
    for (int64_t l = 0; l < k; l++)
        std::copy(copy.begin() + (label[l] - 1) * n, copy.begin() + label[l] * n, u + l * n);
    return used;
}

}  // namespace

extern "C" {

void fanny_(const int32_t *n, const int32_t *p, const int32_t *k, const double *x, double *diss, int32_t *dissin,
            const double *misval, const int32_t *misflag, const int32_t *metric, int32_t *iwork1, int32_t *iwork2,
            int32_t *iwork3, double *work1, double *u, double *dp, double *avsil, int32_t *label, double *esp,
            double *ef, double *work2, double *avsilall, double *pcoef, double *pcoefnorm, double *obj, int32_t *clu,
            double *silinfo, const double *tol) {
    if (*dissin != 1) {
        int32_t halt = 0;
        dysta3_(n, p, x, diss, metric, misflag, misval, &halt);
        // Some pair had no common variable: -1 in dissin reports it, and the clustering results
        // are not written.
        if (halt) {
            *dissin = -1;
            return;
        }
    }
    const int64_t nn = *n;
    double s = cluster::largest_dissimilarity(diss, nn * (nn - 1) / 2);
    const int32_t len = static_cast<int32_t>(nn * (nn - 1) / 2 + 1);
    fuzzy_(n, &len, u, dp, avsil, diss, esp, ef, pcoef, pcoefnorm, k, obj, tol);
    int32_t used = 0;
    caddy_(n, u, k, &used, label, clu, avsil, iwork2);
    if (used > 1 && used < nn)
        fygur_(&used, n, k, &len, clu, iwork1, iwork2, iwork3, work1, work2, avsil, avsilall, diss, &s, silinfo);
}

void fuzzy_(const int32_t *n, const int32_t *, double *u, double *dp, double *, const double *diss, double *esp,
            double *ef, double *pcoef, double *pcoefnorm, const int32_t *k, double *obj, const double *tol) {
    const int64_t nn = *n, kk = *k;
    const cluster::column_view d{diss, nn};
    // obj[0] receives the number of sweeps and obj[1] the objective. The normalised coefficient
    // maps 1/k to 0 and 1 to 1: k = 3 with 0.5 gives 0.25.
    obj[0] = static_cast<double>(sweeps(nn, kk, u, dp, esp, ef, d, *tol, pcoef, &obj[1]));
    *pcoefnorm = (static_cast<double>(kk) * *pcoef - 1) / static_cast<double>(kk - 1);
    for (int64_t e = 0; e < nn * kk; e++) u[e] = std::sqrt(u[e]);
}

void caddy_(const int32_t *n, double *u, const int32_t *k, int32_t *used, int32_t *label, int32_t *clu, double *,
            int32_t *) {
    *used = static_cast<int32_t>(crisp(*n, *k, u, label, clu));
}

void fygur_(const int32_t *used, const int32_t *n, const int32_t *, const int32_t *, const int32_t *clu, int32_t *,
            int32_t *, int32_t *, double *, double *, double *avsil, double *avsilall, const double *diss,
            const double *s, double *silinfo) {
    // The start value 1.1 * s + 1 exceeds the largest dissimilarity even when s is 0.
    const int64_t nn = *n;
    *avsilall = cluster::silhouette_widths(
        *used, nn, cluster::column_view{diss, nn}, [&](int64_t a) { return clu[a - 1]; },
        [](int64_t a) { return a; }, cluster::single_1_1 * *s + 1, silinfo, avsil);
}

}  // extern "C"
