// Partitioning around medoids: pam_ (dissimilarities, build and swap,
// assignment, cluster statistics, silhouettes) and its phases bswap_,
// cstat_ and dark_, with clara's bswap2_ and black_, each a view onto the
// shared computations.
#include "stats/cluster/medoids.h"

#include <algorithm>
#include <vector>

#include "stats/cluster/dissimilarity.h"
#include "stats/cluster/medoid_search.h"
#include "stats/cluster/silhouettes.h"


extern "C" {

// Clusters n objects around k medoids and reports on the result. pam_ fills or accepts diss, lets
// build_swap flag the medoids in medflag, and passes those flags to cstat_, which turns them into
// cluster numbers, sizes and spread measures; dark_ then derives silhouettes from the cluster
// numbers. Arrays are reused between phases, so results are copied to clusinfo before dark_ runs.
// The other entries give the search or the silhouettes alone, over the same packed
// dissimilarities. k must lie between 1 and n.
void pam_(const int32_t *n, const int32_t *p, const int32_t *k, const double *x, double *diss,
          int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
          int32_t *nearmed, int32_t *medflag, int32_t *members, double *work1, double *work2, double *avsil,
          double *sep, double *avsilall, int32_t *medoid, double *obj, int32_t *clu, double *clusinfo,
          double *silinfo, int32_t *isol) {
    // A dissin of 1 says diss is already filled and x is not used; on a halt dissin comes back as
    // -1 and no clustering is done.
    if (*dissin != 1) {
        int32_t halt = 0;
        dysta_(n, p, x, diss, metric, misflag, misval, &halt);
        if (halt) {
            *dissin = -1;
            return;
        }
    }
    // The product needs 64 bits before halving: n = 50000 gives 2499950000, beyond int32_t, though
    // the 1249975000 pairs would fit.
    int64_t nn = *n, kk = *k, pairs = nn * (nn - 1) / 2;
    // The pairs start at the second word of diss, which is why its length is pairs + 1.
    double s = cluster::largest_dissimilarity(diss + 1, pairs);
    cluster::meet_view d{diss};
    double sky = cluster::build_swap(kk, nn, medflag, work1, work2, d, s, obj);
    const int32_t len = static_cast<int32_t>(pairs + 1);
    cstat_(k, n, nearmed, medflag, work1, work2, avsil, sep, &sky, &s, &len, diss, clu, members, medoid, isol);
    // clusinfo is k by 5, by columns: size, largest and mean dissimilarity to the medoid,
    // diameter, separation. avsil holds the means only until dark_ replaces them with silhouette
    // averages.
    for (int64_t c = 0; c < kk; c++) {
        clusinfo[c] = static_cast<double>(medflag[c]);
        clusinfo[kk + c] = work1[c];
        clusinfo[2 * kk + c] = avsil[c];
        clusinfo[3 * kk + c] = work2[c];
        clusinfo[4 * kk + c] = sep[c];
    }
    if (kk >= 2 && kk <= nn - 1)
        dark_(k, n, &len, clu, nearmed, members, medflag, work1, work2, avsil, avsilall, diss, &s, silinfo);
}

// Nearest medoid of every object, clusters numbered by first appearance,
// and per cluster: largest and average dissimilarity to the medoid (radus,
// avdiss), diameter, separation and isolation; medflag comes back holding
// the sizes.
void cstat_(const int32_t *k, const int32_t *n, int32_t *nearmed, int32_t *medflag, double *radus, double *diameter,
            double *avdiss, double *sep, const double *, const double *s, const int32_t *, const double *diss,
            int32_t *clu, int32_t *, int32_t *medoid, int32_t *isol) {
    const int64_t kk = *k, nn = *n;
    const cluster::meet_view d{diss};
    const double big = cluster::single_1_1 * *s + 1;
    for (int64_t j = 1; j <= nn; j++) {
        // A medoid goes to itself even if another medoid lies at distance 0; otherwise its cluster
        // could end up empty and the mean below would divide by zero.
        if (medflag[j - 1]) {
            nearmed[j - 1] = static_cast<int32_t>(j);
            continue;
        }
        double best = big;
        int32_t pick = 0;
        // The strict comparison gives a tie to the medoid with the lowest object number.
        for (int64_t m = 1; m <= nn; m++)
            if (medflag[m - 1] && d(m, j) < best) best = d(m, j), pick = static_cast<int32_t>(m);
        nearmed[j - 1] = pick;
    }
    std::vector<int32_t> number(nn + 1, 0);  // cluster number of each medoid
    int32_t given = 0;
    // nearmed = 3, 2, 3, 2 numbers medoid 3 as cluster 1 and medoid 2 as cluster 2, so clu becomes
    // 1, 2, 1, 2.
    for (int64_t j = 1; j <= nn && given < kk; j++)
        if (number[nearmed[j - 1]] == 0) number[nearmed[j - 1]] = ++given;
    for (int64_t j = 1; j <= nn; j++) clu[j - 1] = number[nearmed[j - 1]];
    // From here medflag must not be read as flags; only its first k words are replaced.
    int32_t *size = medflag;  // the flags are read; the sizes take their place
    std::vector<double> sum(kk, 0);
    // Starting at -1 lets a cluster whose members all lie at distance 0 get a radius of 0.
    for (int64_t c = 0; c < kk; c++) size[c] = 0, radus[c] = -1, diameter[c] = -1;
    for (int64_t j = 1; j <= nn; j++) {
        int64_t c = clu[j - 1] - 1;
        double e = d(nearmed[j - 1], j);
        size[c]++;
        if (e > radus[c]) radus[c] = e;
        sum[c] += e;
        medoid[c] = nearmed[j - 1];
    }
    for (int64_t c = 0; c < kk; c++) avdiss[c] = sum[c] / static_cast<double>(size[c]);
    if (kk == 1) {
        diameter[0] = *s;
        size[0] = static_cast<int32_t>(nn);
        return;
    }
    for (int64_t c = 1; c <= kk; c++) {
        double diam = -1, separation = big;
        bool isolated = true;
        for (int64_t i = 1; i <= nn; i++) {
            if (clu[i - 1] != c) continue;
            // A singleton has no partner within its cluster: its diameter is 0, its separation is
            // the distance to the nearest other object, and it is reported as not isolated.
            if (size[c - 1] == 1) {
                diam = 0;
                for (int64_t j = 1; j <= nn; j++)
                    if (j != i && d(i, j) < separation) separation = d(i, j);
                isolated = false;
                break;
            }
            // a becomes the farthest member of the own cluster and b the nearest object outside
            // it, as seen from i.
            double a = -1, b = big;
            for (int64_t j = 1; j <= nn; j++) {
                if (j == i) continue;
                double e = d(i, j);
                if (clu[j - 1] == c) a = std::max(a, e);
                else b = std::min(b, e);
            }
            diam = std::max(diam, a);
            separation = std::min(separation, b);
            if (!(a < b)) isolated = false;
        }
        diameter[c - 1] = diam;
        sep[c - 1] = separation;
        // Code 1 needs a < b for each member, code 2 also a diameter below the separation. Members
        // with a, b of 5, 6 then 5, 7 then 3, 4 give diameter 5 and separation 4, hence 1.
        isol[c - 1] = isolated ? (diam < separation ? 2 : 1) : 0;
    }
}

// Silhouette widths of the k clusters clu of n objects, rows of silinfo
// grouped by cluster; avsil the cluster averages.
void dark_(const int32_t *k, const int32_t *n, const int32_t *, const int32_t *clu, int32_t *, int32_t *, int32_t *,
           double *, double *, double *avsil, double *avsilall, const double *diss, const double *s,
           double *silinfo) {
    *avsilall = cluster::silhouette_widths(
        *k, *n, cluster::meet_view{diss}, [&](int64_t a) { return clu[a - 1]; }, [](int64_t a) { return a; },
        cluster::single_1_1 * *s + 1, silinfo, avsil);
}

void bswap_(const int32_t *k, const int32_t *n, int32_t *medflag, double *dnear, double *dsecond, double *,
            const int32_t *, const double *diss, double *sky, const double *s, double *obj) {
    *sky = cluster::build_swap(*k, *n, medflag, dnear, dsecond, cluster::meet_view{diss}, *s, obj);
}

void bswap2_(const int32_t *k, const int32_t *m, int32_t *medflag, const double *diss, double *sky,
             const double *s, double *dnear, double *dsecond, double *) {
    *sky = cluster::build_swap(*k, *m, medflag, dnear, dsecond, cluster::meet_view{diss}, *s, nullptr);
}

void black_(const int32_t *k, const int32_t *p, const int32_t *, const int32_t *m, const int32_t *bestsample,
            const double *diss, const double *s, const double *x, double *avsil, double *avsilall,
            double *silinfo, int32_t *, int32_t *, int32_t *, int32_t *, double *, double *) {
    int64_t np = *p;
    // Position a in the sample maps to an object, whose row starts at (object - 1) p: object 5
    // with p = 3 reads x[12]. Adding 0.1 before truncation keeps a stored 2.9999999 in cluster 3.
    // diss is indexed by sample position, whereas silinfo is given object numbers.
    auto clu = [&](int64_t a) {
        return static_cast<int64_t>(x[(static_cast<int64_t>(bestsample[a - 1]) - 1) * np] + 0.1);
    };
    *avsilall = cluster::silhouette_widths(
        *k, *m, cluster::meet_view{diss}, clu, [&](int64_t a) { return bestsample[a - 1]; },
        cluster::single_1_1 * *s + 1, silinfo, avsil);
}

}  // extern "C"
