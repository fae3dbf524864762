// Clustering large applications: clara_ draws samples with randm_, finds
// each sample's medoids with the shared build and swap phases (bswap2_),
// assigns all objects to them (selec_) and keeps the best sample; then the
// final assignment (resul_) and the silhouettes of that sample (black_).
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "stats/cluster/dissimilarity.h"
#include "stats/cluster/medoids.h"

namespace {

// The data object by object, with the missing-value rule of the drivers.
struct objects {
    const double *x;
    int64_t p;
    bool hasmis, euclid;
    const int32_t *misflag;
    const double *misval;
    // Sum over the variables present in both of the squared or absolute
    // differences; count gets the number present.
    double sum(int64_t i, int64_t j, int64_t &count) const {
        // Object numbers start at 1 and each object's p values lie side by side.
        const double *a = x + (i - 1) * p, *b = x + (j - 1) * p;
        double s = 0;
        count = 0;
        for (int64_t v = 0; v < p; v++) {
            // Only variables with a negative misflag can be missing, and a value is missing when
            // it equals that variable's own code in misval.
            if (hasmis && misflag[v] < 0 && (a[v] == misval[v] || b[v] == misval[v])) continue;
            count++;
            double t = a[v] - b[v];
            // The Euclidean sum is returned without its root, which is left to the callers.
            s += euclid ? t * t : std::fabs(t);
        }
        return s;
    }
};

struct selection {
    double total = 0;
    bool unassigned = false;
};

// Assigns every object to the nearest medoid of the sample (selec_).
selection assign_all(int64_t k, int64_t n, const objects &obj, const int32_t *medflag, const int32_t *sample,
                     int64_t m, cluster::meet_view d, int32_t *medsamp, double *avgd, double *radus,
                     double *ratio) {
    selection out;
    std::vector<int64_t> pos(k), count(k, 0), first;
    // Two numberings are kept for each medoid: medsamp holds its object number, pos its place in
    // the sample. With sample 4, 9, 12 and only the second flagged, they are 9 and 2.
    for (int64_t a = 1, c = 0; a <= m && c < k; a++)
        if (medflag[a - 1]) medsamp[c] = sample[a - 1], pos[c++] = a;
    std::fill(avgd, avgd + k, 0.0);
    // Starting below zero lets the first member set the radius even at distance 0.
    std::fill(radus, radus + k, -1.0);
    std::vector<bool> seen(k, false);
    for (int64_t j = 1; j <= n; j++) {
        int64_t pick = -1;
        double best = 0;
        for (int64_t c = 0; c < k; c++) {
            // A medoid always joins its own cluster, even if it coincides with another medoid.
            // This gives each cluster a member, which the renumbering and the division by count
            // rely on.
            if (medsamp[c] == j) {
                pick = c, best = 0;
                break;
            }
            int64_t present;
            double e = obj.sum(j, medsamp[c], present);
            if (obj.hasmis) {
                if (present == 0) continue;
                e *= static_cast<double>(present) / static_cast<double>(obj.p);
            }
            // The strict comparison keeps the earlier medoid on a tie.
            if (pick < 0 || e < best) pick = c, best = e;
        }
        // Leaves the outputs half filled; clara_ discards the sample when it sees the flag.
        if (pick < 0) {
            out.unassigned = true;
            return out;
        }
        // The root doesn't change which medoid is nearest, so it is taken once, after the choice.
        if (obj.euclid) best = std::sqrt(best);
        out.total += best;
        avgd[pick] += best;
        radus[pick] = std::max(radus[pick], best);
        count[pick]++;
        if (!seen[pick]) seen[pick] = true, first.push_back(pick);
    }
    // Renumber by first appearance, so that object 1 is in cluster 1.
    std::vector<int32_t> ms(k);
    // The reordering goes through copies because writing in place would overwrite entries still to
    // be read. The summed distances in avgd become means on the way.
    std::vector<int64_t> ps(k);
    std::vector<double> av(k), ra(k);
    for (int64_t c = 0; c < k; c++) {
        int64_t o = first[c];
        ms[c] = medsamp[o], ps[c] = pos[o], av[c] = avgd[o] / static_cast<double>(count[o]), ra[c] = radus[o];
    }
    for (int64_t c = 0; c < k; c++) medsamp[c] = ms[c], pos[c] = ps[c], avgd[c] = av[c], radus[c] = ra[c];
    if (k >= 2)
        for (int64_t c = 0; c < k; c++) {
            double q = 0;
            bool any = false;
            for (int64_t o = 0; o < k; o++) {
                if (o == c) continue;
                // diss covers the sample only, so the lookup must use sample positions, not object
                // numbers.
                double e = d(pos[c], pos[o]);
                if (!any || e < q) q = e, any = true;
            }
            // The ratio is the cluster's radius over the distance to the closest other medoid,
            // with -1 standing for a medoid at distance 0. With k = 1 ratio isn't written.
            ratio[c] = q == 0 ? -1 : radus[c] / q;
        }
    return out;
}

// Final assignment to the best medoids (resul_): the first value of each
// object becomes its cluster number.  The root comes before the scaling.
void final_assignment(int64_t k, int64_t n, const objects &obj, double *x, const int32_t *bestmed,
                      int32_t *size) {
    for (int64_t j = 1; j <= n; j++) {
        // Medoids are passed over because later objects still need their first value, which the
        // cluster number would replace. A non-medoid's value can go at once, as no other object
        // reads it.
        if (std::find(bestmed, bestmed + k, j) != bestmed + k) continue;
        int64_t pick = -1;
        double best = 0;
        for (int64_t c = 0; c < k; c++) {
            int64_t present;
            double e = obj.sum(j, bestmed[c], present);
            if (obj.hasmis && present == 0) continue;
            if (obj.euclid) e = std::sqrt(e);
            if (obj.hasmis) e *= static_cast<double>(present) / static_cast<double>(obj.p);
            if (pick < 0 || e < best) pick = c, best = e;
        }
        x[(j - 1) * obj.p] = static_cast<double>(pick + 1);
    }
    // All distances are done by now, so the medoids can take their own numbers.
    for (int64_t c = 0; c < k; c++) x[(static_cast<int64_t>(bestmed[c]) - 1) * obj.p] = static_cast<double>(c + 1);
    std::fill(size, size + k, 0);
    for (int64_t j = 0; j < n; j++) {
        // The added 0.1 guards the truncation to an integer. An object left at 0 is counted in no
        // cluster.
        auto c = static_cast<int64_t>(x[j * obj.p] + 0.1);
        if (c >= 1 && c <= k) size[c - 1]++;
    }
}

}  // namespace

extern "C" {

// A linear congruential step on a 16-bit state kept by the caller, with u in [0, 1). From state 0
// it gives 999 and u of about 0.0152, then 54606 and about 0.833.
void randm_(int32_t *r, double *u) {
    *r = static_cast<int32_t>((static_cast<int64_t>(*r) * 5761 + 999) % 65536);
    *u = static_cast<double>(*r) / 65536.0;
}

// Assigns all objects to the medoids of the sample: total their summed
// dissimilarity, unassigned 1 when some object shares no variable with
// any medoid.
void selec_(const int32_t *k, const int32_t *n, const int32_t *p, const int32_t *metric, double *total,
            const int32_t *m, const int32_t *hasmis, const int32_t *misflag, const double *misval,
            const int32_t *medflag, const int32_t *sample, const double *diss, const double *x, int32_t *medsamp,
            int32_t *unassigned, double *avgd, double *radus, double *ratio, int32_t *, int32_t *, int32_t *,
            int32_t *, int32_t *, int32_t *, double *, double *) {
    // Metric 1 selects Euclidean distances; any other value selects sums of absolute differences.
    const objects data{x, *p, *hasmis != 0, *metric == 1, misflag, misval};
    const selection sel = assign_all(*k, *n, data, medflag, sample, *m, cluster::meet_view{diss}, medsamp, avgd,
                                     radus, ratio);
    *total = sel.total;
    *unassigned = sel.unassigned ? 1 : 0;
}

// The final assignment of every object to the best medoids.
void resul_(const int32_t *k, const int32_t *n, const int32_t *p, const int32_t *metric, const int32_t *hasmis,
            const int32_t *misflag, const double *misval, double *x, const int32_t *bestmed, int32_t *size) {
    const objects data{x, *p, *hasmis != 0, *metric == 1, misflag, misval};
    final_assignment(*k, *n, data, x, bestmed, size);
}

void clara_(const int32_t *n, const int32_t *p, const int32_t *k, double *x, const int32_t *nsamples,
            const int32_t *m, double *diss, const int32_t *hasmis, const double *misval, const int32_t *misflag,
            const int32_t *metric, int32_t *medflag, int32_t *sample, int32_t *bestsample, int32_t *medsamp,
            int32_t *bestmed, double *radus, double *avgd, double *ratio, double *bestavg, double *bestmax,
            double *bestratio, int32_t *size, double *obj, double *avsil, double *avsilall, double *silinfo,
            int32_t *stop, double *work1, double *work2, double *work3, int32_t *iwork1, int32_t *iwork2,
            int32_t *iwork3, int32_t *iwork4, int32_t *iwork5, int32_t *iwork6) {
    const int64_t nn = *n, mm = *m, kk = *k;
    const int64_t pairs = mm * (mm - 1) / 2;
    *stop = 0;
    // The generator restarts from 0 on each call, so equal input draws equal samples.
    int32_t r = 0;
    bool accepted = false, evaluated = false;
    double best_total = 0, best_s = 0;
    // When the sample takes more than half of the objects, it is cheaper to draw those left out:
    // for n = 50 and m = 40, ten are drawn and the other forty form the sample.
    const int64_t draws = nn < 2 * mm ? nn - mm : mm;
    auto draw = [&]() {
        double u;
        randm_(&r, &u);
        return std::min(static_cast<int64_t>(static_cast<double>(nn) * u + 1), nn);
    };
    for (int64_t t = 1; t <= *nsamples; t++) {
        if (nn == mm) {
            // With n equal to m there is just one possible sample, so further rounds are skipped.
            if (t > 1) continue;
            for (int64_t a = 0; a < mm; a++) sample[a] = static_cast<int32_t>(a + 1);
        } else {
            // The set drops repeated draws and keeps its members in ascending order, so sample
            // comes out sorted either way.
            std::set<int64_t> chosen;
            int64_t want = draws;
            // Once a sample has been accepted, its medoids are carried into the next one, and only
            // the remaining m - k places are drawn.
            if (nn >= 2 * mm && accepted) {
                chosen.insert(bestmed, bestmed + kk);
                want = mm;
            }
            while (static_cast<int64_t>(chosen.size()) < want) {
                int64_t j = draw();
                // Here the draws name objects to leave out, so a current best medoid is refused
                // and stays in the sample.
                if (accepted && nn < 2 * mm && std::find(bestmed, bestmed + kk, j) != bestmed + kk) continue;
                chosen.insert(j);
            }
            int64_t a = 0;
            if (nn < 2 * mm) {
                for (int64_t j = 1; j <= nn; j++)
                    if (!chosen.count(j)) sample[a++] = static_cast<int32_t>(j);
            } else {
                for (int64_t j : chosen) sample[a++] = static_cast<int32_t>(j);
            }
        }
        int32_t halt = 0;
        dysta2_(m, p, sample, x, n, diss, metric, misflag, misval, &halt);
        if (halt) continue;
        evaluated = true;
        // The pair values start at diss[1]; a sample of 40 has 780 of them.
        double s = cluster::largest_dissimilarity(diss + 1, pairs);
        double sky = 0;
        bswap2_(k, m, medflag, diss, &sky, &s, work1, work2, work3);
        double total = 0;
        int32_t unassigned = 0;
        selec_(k, n, p, metric, &total, m, hasmis, misflag, misval, medflag, sample, diss, x, medsamp, &unassigned,
               avgd, radus, ratio, iwork1, iwork2, iwork3, iwork4, iwork5, iwork6, work1, work2);
        if (unassigned) continue;
        // A later sample has to be strictly better over all n objects, so ties keep the earlier
        // one.
        if (!accepted || total < best_total) {
            accepted = true;
            // s belongs to this sample's dissimilarities and is kept for black_, since later
            // rounds overwrite it.
            best_total = total, best_s = s;
            std::copy(avgd, avgd + kk, bestavg);
            std::copy(radus, radus + kk, bestmax);
            if (kk > 1) std::copy(ratio, ratio + kk, bestratio);
            std::copy(medsamp, medsamp + kk, bestmed);
            std::copy(sample, sample + mm, bestsample);
        }
    }
    // With no accepted sample nothing may be reported: stop 1 when some
    // sample got past its dissimilarities, 2 when none did.
    if (!accepted) {
        *stop = evaluated ? 1 : 2;
        return;
    }
    *obj = best_total / static_cast<double>(nn);
    int32_t halt = 0;
    // diss holds the last sample drawn, which need not be the best, so it is rebuilt. This must
    // come before resul_, which replaces the first value of each object in x with a cluster
    // number.
    dysta2_(m, p, bestsample, x, n, diss, metric, misflag, misval, &halt);
    resul_(k, n, p, metric, hasmis, misflag, misval, x, bestmed, size);
    if (kk > 1)
        black_(k, p, n, m, bestsample, diss, &best_s, x, avsil, avsilall, silinfo, iwork1, iwork2, iwork3, iwork4,
               work1, work2);
}

}  // extern "C"
