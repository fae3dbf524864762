// The cluster routines against independent references: golden/cluster.txt
// from golden/make_cluster.py (scipy, scikit-learn, an exhaustive medoid
// search, a numpy build and swap, a numpy AS 136 transcription, a numpy
// Khachiyan iteration) and cases worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stats/cluster/dissimilarity.h"
#include "stats/cluster/ellipsoid.h"
#include "stats/cluster/fuzzy.h"
#include "stats/cluster/hierarchy.h"
#include "stats/cluster/kmeans.h"
#include "stats/cluster/medoids.h"

namespace {

using vec = std::vector<double>;
using ivec = std::vector<int32_t>;

// golden/cluster.txt as name -> numbers.
const std::map<std::string, vec> &golden() {
    // The file is read on the first call and kept for the rest of the run, so the references
    // handed out by golden_of stay valid.
    static const std::map<std::string, vec> table = [] {
        std::map<std::string, vec> t;
        const char *root = std::getenv("KELB_SOURCE_DIR");
        // A file that cannot be opened gives an empty table without an error here; the failure
        // shows up later, when golden_of misses a name.
        std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/cluster/golden/cluster.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string name;
            words >> name;
            // The last character of the first word is a separator and is cut off, so lookups use
            // the bare name. A name that appears on two lines has its numbers joined.
            name.pop_back();
            vec &v = t[name];
            double d;
            while (words >> d) v.push_back(d);
        }
        return t;
    }();
    return table;
}

const vec &golden_of(const std::string &name) {
    auto it = golden().find(name);
    // The failure is recorded but does not stop the test. The caller gets an empty vector, and
    // none is static so that the returned reference outlives the call.
    if (it == golden().end()) ADD_FAILURE() << "no golden " << name;
    static const vec none;
    return it == golden().end() ? none : it->second;
}

// Points of a golden matrix with p columns: n.
int32_t rows(const vec &x, int32_t p) { return static_cast<int32_t>(x.size()) / p; }

TEST(ClusterMeet, PairPositions) {
    // For l > j the position is (l - 1)(l - 2)/2 + j + 1, as in 9*8/2 + 9 + 1 = 46 for (10, 9).
    // The order of the two numbers does not matter, and equal numbers share position 1, the slot
    // for the zero self-distance.
    struct {
        int32_t l, j, want;
    } cases[] = {{1, 1, 1}, {5, 5, 1}, {2, 1, 2}, {1, 2, 2}, {3, 1, 3}, {3, 2, 4}, {4, 1, 5}, {10, 9, 46}};
    for (auto c : cases) EXPECT_EQ(meet_(&c.l, &c.j), c.want) << c.l << "," << c.j;
    // Past 65,536 objects the positions no longer fit 32 bits.
    EXPECT_EQ(cluster::meet_offset(70000, 69999), int64_t{70000} * 69999 / 2);
    // The column-wise layout has no leading slot for self-distances, so the same last pair sits
    // one place lower.
    EXPECT_EQ(cluster::column_offset(70000, 69999, 70000), int64_t{70000} * 69999 / 2 - 1);
}

TEST(ClusterDissimilarity, NumericAgainstPdist) {
    const vec &x = golden_of("dist.x");
    const int32_t p = 4, n = rows(x, p), none = 0;
    const ivec flag(p, 0);
    const vec code(p, 0);
    const char *names[] = {"dist.euclidean", "dist.maximum", "dist.manhattan"};
    for (int32_t method = 1; method <= 3; method++) {
        vec d(n * (n - 1) / 2);
        ddistca_(x.data(), &n, &p, d.data(), &method);
        const vec &want = golden_of(names[method - 1]);
        // The allowance is relative and just a few rounding units wide, so an exact zero in the
        // reference would have to be matched exactly.
        for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(d[i], want[i], 1e-15 * want[i]) << names[method - 1];
    }
    // The numeric family: Euclidean and Manhattan in both layouts.
    for (int32_t metric : {1, 2}) {
        const vec &want = golden_of(metric == 1 ? "dist.euclidean" : "dist.manhattan");
        // The two layouts differ in size as well as in order: meet has one extra leading element,
        // which must come back as 0.
        vec meet(n * (n - 1) / 2 + 1), cols(n * (n - 1) / 2);
        int32_t halt = 0;
        dysta_(&n, &p, x.data(), meet.data(), &metric, flag.data(), code.data(), &halt);
        dysta3_(&n, &p, x.data(), cols.data(), &metric, flag.data(), code.data(), &halt);
        EXPECT_EQ(halt, none);
        EXPECT_EQ(meet[0], 0);
        for (int64_t i = 1; i <= n; i++)
            for (int64_t j = i + 1; j <= n; j++) {
                // The reference runs column-wise, (1,2), (1,3) and so on, while meet runs by rows
                // of the lower triangle. With four objects the pair (1,4) is at offset 2 in the
                // first and at offset 4 in the second.
                double w = want[cluster::column_offset(n, i, j)];
                EXPECT_NEAR(meet[cluster::meet_offset(i, j)], w, 1e-15 * w);
                EXPECT_NEAR(cols[cluster::column_offset(n, i, j)], w, 1e-15 * w);
            }
    }
}

TEST(ClusterDissimilarity, MissingValuesAndUndefinedPairs) {
    // Coded missing values: (2,1) shares variables 1 and 3, squares 8, so
    // sqrt(8 * 4 / 2); (3,1) shares 2 and 4; (3,2) shares nothing.
    const int32_t n = 3, p = 4, euclid = 1, manhattan = 2;
    const double m = -99;
    // Read down the columns: object 1 is all zeros, object 2 is (2, m, 2, m) and object 3 is (m,
    // 1, m, 1).
    const vec x = {0, 2, m, 0, m, 1, 0, 2, m, 0, m, 1};
    const ivec flag(p, -1);
    const vec code(p, m);
    vec d(4, 7);
    int32_t halt = 0;
    dysta_(&n, &p, x.data(), d.data(), &euclid, flag.data(), code.data(), &halt);
    // The pair (3,1) gives sqrt(2 * 4 / 2) = 2. The pair without a shared variable is marked -1,
    // and halt is raised so that the caller notices.
    EXPECT_EQ(d, (vec{0, 4, 2, -1}));
    EXPECT_EQ(halt, 1);
    // Cleared by hand before the second run, so that a 1 left over from the first is not carried
    // in.
    halt = 0;
    dysta_(&n, &p, x.data(), d.data(), &manhattan, flag.data(), code.data(), &halt);
    EXPECT_EQ(d, (vec{0, 8, 4, -1}));

    // NA positions in the kernels: 3 of 5 present, squares 12.
    const double na = std::nan("");
    const vec a = {1, na, 3, 0, na}, b = {3, 0, 1, 2, 5};
    const int32_t one = 1, five = 5;
    // The three usable differences are all 2 in size. The sums are scaled up by 5/3, giving
    // sqrt(12 * 5/3) and 6 * 5/3 = 10, but the maximum in the last of these checks is not scaled.
    EXPECT_DOUBLE_EQ(ddiseuc_(a.data(), &one, b.data(), &one, &five), std::sqrt(20.0));
    EXPECT_DOUBLE_EQ(ddisman_(a.data(), &one, b.data(), &one, &five), 10);
    EXPECT_EQ(ddismax_(a.data(), &one, b.data(), &one, &five), 2);
    // Two all-zero rows: no binary distance, NA from the driver; method 5
    // leaves the output alone.
    const vec zeros(4, 0);
    const int32_t two = 2, bin = 4, other = 5;
    // The 3 is a marker: method 4 must replace it with NaN, and after it is put back the unknown
    // method 5 must leave it.
    vec out = {3};
    ddistca_(zeros.data(), &two, &two, out.data(), &bin);
    EXPECT_TRUE(std::isnan(out[0]));
    out = {3};
    ddistca_(zeros.data(), &two, &two, out.data(), &other);
    EXPECT_EQ(out[0], 3);
}

TEST(ClusterDissimilarity, MixedKindsInGowersManner) {
    // Kinds A, S, N and numeric; 2 in the S column is no binary value and
    // -9 codes a missing numeric value.
    const int32_t n = 3, p = 4, metric = 1;
    const vec x = {0, 0, 1, 0, 0, 2, 1, 2, 1, 0.5, -9, 0.25};
    const vec code(p, -9);
    // The last column alone is flagged as having coded missing values. The 2 in the S column has
    // no flag and still drops out of the comparison.
    const ivec flag = {0, 0, 0, -1};
    vec d(4);
    // The trailing 1 and 4 are the lengths of the two strings, passed by value after the other
    // arguments as Fortran-style entries expect.
    daisy_(&n, &p, x.data(), code.data(), flag.data(), "1", "ASNI", &metric, d.data(), 1, 4);
    // (2,1): the A zeros do not count, S agrees, N differs: 1/2.
    // (3,1): A differs, N agrees, |0.25 - 0.5|: 1.25/3.  (3,2): 2/2.
    EXPECT_EQ(d[0], 0);
    EXPECT_DOUBLE_EQ(d[1], 0.5);
    EXPECT_DOUBLE_EQ(d[2], 1.25 / 3);
    EXPECT_DOUBLE_EQ(d[3], 1);
}

// The objects of each merge of a twins_ result (in merge order) with its
// height: the largest banner height inside the merged block, which must be
// a run of the banner.
std::vector<std::pair<std::vector<int>, double>> merges_of(int32_t n, const ivec &merge, const ivec &order,
                                                          const vec &height) {
    // In merge, a negative entry is a single object and a positive one is the number of an earlier
    // merge. The first n - 1 entries hold one side and the rest hold the other, so sets must be
    // filled in merge order.
    std::vector<std::vector<int>> sets;
    std::vector<std::pair<std::vector<int>, double>> out;
    std::vector<int> position(n + 1);
    for (int i = 0; i < n; i++) position[order[i]] = i;
    for (int s = 0; s < n - 1; s++) {
        std::vector<int> m;
        for (int side : {merge[s], merge[n - 1 + s]}) {
            if (side < 0) m.push_back(-side);
            else m.insert(m.end(), sets[side - 1].begin(), sets[side - 1].end());
        }
        std::sort(m.begin(), m.end());
        sets.push_back(m);
        int lo = n, hi = -1;
        for (int o : m) lo = std::min(lo, position[o]), hi = std::max(hi, position[o]);
        EXPECT_EQ(hi - lo + 1, static_cast<int>(m.size())) << "merge " << s + 1 << " is not a run of the banner";
        // The height at banner place q belongs to the gap between places q - 1 and q, so the
        // block's first height is left out. With heights 0, 1, 9 over objects 1, 2, 3, the merge
        // {1, 2} takes 1 and {1, 2, 3} takes 9.
        double h = 0;
        for (int q = lo + 1; q <= hi; q++) h = std::max(h, height[q]);
        out.push_back({m, h});
    }
    return out;
}

TEST(ClusterHierarchy, AgglomerationAgainstScipyLinkage) {
    const vec &x = golden_of("link.x");
    const int32_t p = 2, n = rows(x, p), metric = 1, alg = 1;
    const char *methods[] = {"average", "single", "complete", "ward", "weighted"};
    for (int32_t method = 1; method <= 5; method++) {
        // A dissin of 0 makes twins_ compute the dissimilarities from x. It is passed by writable
        // address, as pp is, so both are set again for each method.
        int32_t pp = p, dissin = 0;
        vec diss(n * (n - 1) / 2 + 1), diss2(diss.size()), height(n);
        ivec csize(n), order(n), merge(2 * (n - 1));
        double coef = 0;
        const ivec flag(p, 0);
        const vec code(p, 0);
        twins_(&n, &pp, x.data(), diss.data(), diss2.data(), &dissin, code.data(), flag.data(), &metric, &alg,
               &method, csize.data(), order.data(), height.data(), &coef, merge.data());
        auto got = merges_of(n, merge, order, height);
        const vec &want = golden_of(std::string("link.") + methods[method - 1]);
        std::map<std::vector<int>, double> scipy;
        for (size_t at = 0; at < want.size();) {
            // Each merge's members are followed by its height; sizes grow
            // by the members, so read until a non-integer (the height).
            std::vector<int> m;
            // Members rise, so a whole number that is not above the previous member also ends the
            // list. A height that was a whole number above the last member and no greater than n
            // would be taken for a member, so the golden data must not hold one.
            while (want[at] == std::floor(want[at]) && want[at] >= 1 && want[at] <= n &&
                   (m.empty() || want[at] > m.back()))
                m.push_back(static_cast<int>(want[at++]));
            scipy[m] = want[at++];
        }
        ASSERT_EQ(scipy.size(), got.size()) << methods[method - 1];
        // Merges are matched by their members and not by their step, because the two programs may
        // list them in a different order.
        for (auto &[set, h] : got) {
            ASSERT_TRUE(scipy.count(set)) << methods[method - 1] << ": a merge scipy does not make";
            EXPECT_NEAR(h, scipy[set], 1e-12) << methods[method - 1];
        }
        EXPECT_GT(coef, 0);
        EXPECT_LT(coef, 1);
    }
}

TEST(ClusterHierarchy, TiesGoToTheLastPair) {
    // d(1,2) = d(3,4) = 1 and every other pair 5 (meet layout): 3 and 4
    // merge first, then 1 and 2, then the two pairs at 5.
    const int32_t n = 4, alg = 1, metric = 1;
    for (int32_t method = 1; method <= 5; method++) {
        int32_t p = 1, dissin = 1;
        // After the leading 0 the order is (2,1), (3,1), (3,2), (4,1), (4,2), (4,3), so the two
        // ones are the first and the last pair.
        vec diss = {0, 1, 5, 5, 5, 5, 1}, diss2(7), height(4, -1);
        ivec csize(4), order(4), merge(6);
        double coef;
        const ivec flag = {0};
        const vec code = {0};
        // With dissin set to 1 the dissimilarities are taken as given, which is why the data
        // pointer may be null.
        twins_(&n, &p, nullptr, diss.data(), diss2.data(), &dissin, code.data(), flag.data(), &metric, &alg,
               &method, csize.data(), order.data(), height.data(), &coef, merge.data());
        // Reading across the two halves, step 1 joins 3 and 4, step 2 joins 1 and 2, and step 3
        // joins merge 2 with merge 1. Taking the first of the tied pairs would swap the first two
        // steps.
        EXPECT_EQ(merge, (ivec{-3, -1, 2, -4, -2, 1})) << method;
        EXPECT_EQ(order, (ivec{1, 2, 3, 4})) << method;
        EXPECT_EQ(height[0], -1) << "the agglomerative height(1) is left as passed in";
        EXPECT_EQ(height[1], 1);
        EXPECT_EQ(height[3], 1);
        EXPECT_EQ(p, 1);
    }
}

TEST(ClusterHierarchy, DivisiveSplinterGroups) {
    // Points 1, 2, 10 (Manhattan): 3 splinters first, 2 stays: {1,2}|{3}
    // at 9, then {1}|{2} at 1.
    const int32_t n = 3, metric = 2, alg = 2, method = 1;
    int32_t p = 1, dissin = 0;
    const vec x = {1, 2, 10};
    // The -5 must vanish completely: the divisive method sets its first height to 0, whereas the
    // agglomerative one leaves it alone.
    vec diss(4), diss2(4), height(3, -5);
    ivec csize(3), order(3), merge(4);
    double coef;
    const ivec flag = {0};
    const vec code = {0};
    twins_(&n, &p, x.data(), diss.data(), diss2.data(), &dissin, code.data(), flag.data(), &metric, &alg, &method,
           csize.data(), order.data(), height.data(), &coef, merge.data());
    EXPECT_EQ(order, (ivec{1, 2, 3}));
    EXPECT_EQ(height, (vec{0, 1, 9}));
    // Although the splitting goes from the top down, the merges are listed from the bottom up: 1
    // with 2 first, then that pair with 3.
    EXPECT_EQ(merge, (ivec{-1, 1, -2, -3}));
    // h = (1, 1, 9) against the top 9.
    EXPECT_DOUBLE_EQ(coef, (8.0 / 9 + 8.0 / 9) / 3);
}

TEST(ClusterHierarchy, PhasesCalledOnTheirOwn) {
    // Points 1, 2, 10: d(2,1) = 1, d(3,1) = 9, d(3,2) = 8 (meet layout).
    const int32_t n = 3, single = 2;
    // The routines get a writable copy, and supcl_ reads this untouched original. averl_ is later
    // given the same copy, so the test also depends on splyt_ leaving the values in it intact.
    const vec given = {0, 1, 9, 8};
    vec diss = given, height(3, -1);
    ivec csize(3), order(3), merge(4);
    double coef = 0, diam = 0;
    splyt_(&n, csize.data(), order.data(), height.data(), diss.data(), merge.data());
    EXPECT_EQ(height, (vec{0, 1, 9}));
    EXPECT_EQ(merge, (ivec{-1, 1, -2, -3}));
    bandy_(&n, height.data(), order.data(), &coef);
    EXPECT_DOUBLE_EQ(coef, (8.0 / 9 + 8.0 / 9) / 3);
    struct {
        int32_t a, b;
        double want;
    } spans[] = {{1, 3, 9}, {1, 2, 1}, {2, 3, 8}, {2, 2, 0}};
    for (auto c : spans) {
        // The range a to b refers to places in the order that splyt_ left, and the result is the
        // largest dissimilarity among those objects: max(1, 9, 8) = 9 for all three, and 0 for a
        // single one.
        supcl_(given.data(), &c.a, &c.b, &diam, &n, order.data());
        EXPECT_EQ(diam, c.want) << c.a << ".." << c.b;
    }
    // Single linkage: 1 and 2 at 1, then 3 at min(9, 8).
    height.assign(3, -1);
    averl_(&n, csize.data(), order.data(), height.data(), diss.data(), &single, merge.data());
    EXPECT_EQ(height, (vec{-1, 1, 8}));
    EXPECT_EQ(merge, (ivec{-1, 1, -2, -3}));
    banag_(&n, height.data(), order.data(), &coef);
    // The same formula as for the divisive banner, now with the top height 8: 1 - 1/8 for objects
    // 1 and 2, and 0 for object 3.
    EXPECT_DOUBLE_EQ(coef, (7.0 / 8 + 7.0 / 8) / 3);
}

TEST(ClusterMedoids, StatisticsAndSilhouettesCalledOnTheirOwn) {
    // Points 0, 1, 5, 6 with medoids 1 and 3: clusters {1,2} and {3,4},
    // each of radius 1, diameter 1, separation 4, isolated with room.
    const int32_t n = 4, k = 2, len = 7;
    // Meet layout after the leading 0: d(2,1) = 1, d(3,1) = 5, d(3,2) = 4, d(4,1) = 6, d(4,2) = 5,
    // d(4,3) = 1.
    const vec diss = {0, 1, 5, 4, 6, 5, 1};
    const double s = 6, sky = 2;
    // On entry medflag marks objects 1 and 3 as the medoids, which is all that tells cstat_ where
    // the clusters are.
    ivec nearmed(n), medflag = {1, 0, 1, 0}, clu(n), members(n), medoid(k), isol(k);
    vec radus(n), diameter(n), avdiss(n), sep(k), w1(n), w2(n), avsil(k), silinfo(n * 4);
    cstat_(&k, &n, nearmed.data(), medflag.data(), radus.data(), diameter.data(), avdiss.data(), sep.data(), &sky,
           &s, &len, diss.data(), clu.data(), members.data(), medoid.data(), isol.data());
    EXPECT_EQ(clu, (ivec{1, 1, 2, 2}));
    EXPECT_EQ(nearmed, (ivec{1, 1, 3, 3}));
    EXPECT_EQ(medoid, (ivec{1, 3}));
    // The flags have been replaced by the cluster sizes, two and two. dark_ below is handed this
    // array together with clu and nearmed, so it has to run after cstat_.
    EXPECT_EQ(medflag[0], 2);
    EXPECT_EQ(medflag[1], 2);
    for (int c = 0; c < k; c++) {
        EXPECT_EQ(radus[c], 1);
        // The medoid itself counts with distance 0, so the average is (0 + 1) / 2.
        EXPECT_EQ(avdiss[c], 0.5);
        EXPECT_EQ(diameter[c], 1);
        EXPECT_EQ(sep[c], 4);
        EXPECT_EQ(isol[c], 2);
    }
    // a = 1 for everyone; b = 5.5 for the outer points, 4.5 for the inner.
    const double outer = 1 - 1 / 5.5, inner = 1 - 1 / 4.5;
    // Four columns of n numbers: cluster, neighbouring cluster, width and object. Objects are
    // listed by falling width within a cluster, which is why 4 comes before 3.
    const vec rows = {1, 1, 2, 2, 2, 2, 1, 1, outer, inner, outer, inner, 1, 2, 4, 3};
    double avsilall = 0;
    dark_(&k, &n, &len, clu.data(), nearmed.data(), members.data(), medflag.data(), w1.data(), w2.data(),
          avsil.data(), &avsilall, diss.data(), &s, silinfo.data());
    for (size_t e = 0; e < rows.size(); e++) EXPECT_NEAR(silinfo[e], rows[e], 1e-15) << e;
    EXPECT_NEAR(avsilall, (outer + inner) / 2, 1e-15);
    // The same dissimilarities in the column-wise layout through fanny's.
    const vec cols = {1, 5, 6, 4, 5, 1};
    // Cleared so that the rows from dark_ cannot pass for the result of fygur_.
    std::fill(silinfo.begin(), silinfo.end(), 0);
    avsilall = 0;
    ivec iw(n);
    // One array serves as three integer work areas at once, since their contents are not checked
    // afterwards.
    fygur_(&k, &n, &k, &len, clu.data(), iw.data(), iw.data(), iw.data(), w1.data(), w2.data(), avsil.data(),
           &avsilall, cols.data(), &s, silinfo.data());
    for (size_t e = 0; e < rows.size(); e++) EXPECT_NEAR(silinfo[e], rows[e], 1e-15) << e;
    EXPECT_NEAR(avsil[0], (outer + inner) / 2, 1e-15);
}

TEST(ClusterFuzzy, CrispLabelsTakeTheLowerColumnOnTies) {
    // Object 1 ties columns 2 and 3; column 1 is nobody's largest, so it
    // gets the label above the two used ones.
    const int32_t n = 3, k = 3;
    // The memberships are stored by column. Object 1 has 0.4 in columns 2 and 3 and goes to column
    // 2, object 2 goes to column 3 with 0.7, and object 3 to column 2 with 0.6.
    vec u = {0.2, 0.1, 0.1, 0.4, 0.2, 0.6, 0.4, 0.7, 0.3}, avsil(k);
    ivec label(k), clu(n), work(n);
    int32_t used = 0;
    caddy_(&n, u.data(), &k, &used, label.data(), clu.data(), avsil.data(), work.data());
    EXPECT_EQ(used, 2);
    EXPECT_EQ(clu, (ivec{1, 2, 1}));
    // Entry c names the old column that now carries label c. The columns of u are moved to match,
    // so old column 2 comes first in the check that follows.
    EXPECT_EQ(label, (ivec{2, 3, 1}));
    EXPECT_EQ(u, (vec{0.4, 0.2, 0.6, 0.4, 0.7, 0.3, 0.2, 0.1, 0.1}));
}

TEST(ClusterMedoids, PamAgainstBuildAndSwapExhaustiveSearchAndSklearnSilhouettes) {
    for (int t = 0; t < 3; t++) {
        const std::string set = "pam" + std::to_string(t);
        const vec &x = golden_of(set + ".x");
        const int32_t p = 2, n = rows(x, p), metric = 1;
        for (int32_t k : {2, 3}) {
            const std::string key = set + ".k" + std::to_string(k);
            int32_t dissin = 0;
            const ivec flag(p, 0);
            const vec code(p, 0);
            vec diss(n * (n - 1) / 2 + 1), w1(n), w2(n), avsil(n), sep(k), obj(2), clusinfo(k * 5), silinfo(n * 4);
            ivec nearmed(n), medflag(n), members(n), medoid(k), clu(n), isol(k);
            double avsilall = 0;
            pam_(&n, &p, &k, x.data(), diss.data(), &dissin, code.data(), flag.data(), &metric, nearmed.data(),
                 medflag.data(), members.data(), w1.data(), w2.data(), avsil.data(), sep.data(), &avsilall,
                 medoid.data(), obj.data(), clu.data(), clusinfo.data(), silinfo.data(), isol.data());
            // The swap phase is a local search: it may stop above the
            // optimum (pam2 with k = 3 does), never below it.
            const vec &ref = golden_of(key + ".pam");
            // The two objectives are those after the build phase and after the swap phase, so a
            // mismatch in the first alone points at the build.
            EXPECT_NEAR(obj[0], ref[0], 1e-12) << key;
            EXPECT_NEAR(obj[1], ref[1], 1e-12) << key;
            EXPECT_GE(obj[1], golden_of(key + ".objective")[0] - 1e-12) << key;
            const vec &labels = golden_of(key + ".labels"), &widths = golden_of(key + ".widths");
            for (int32_t i = 0; i < n; i++) EXPECT_EQ(clu[i], labels[i]) << key << " object " << i + 1;
            double sum = 0;
            for (int32_t r = 0; r < n; r++) {
                // The silhouette rows are ordered by cluster and width, not by object. The object
                // number in the fourth column is needed to find the matching label and reference
                // width.
                auto object = static_cast<int32_t>(silinfo[3 * n + r]);
                EXPECT_EQ(silinfo[r], clu[object - 1]) << key;
                EXPECT_NEAR(silinfo[2 * n + r], widths[object - 1], 1e-12) << key << " object " << object;
                // Within one cluster the widths must not rise. Nothing is asked across a cluster
                // border, where a new falling run begins.
                if (r > 0 && silinfo[r] == silinfo[r - 1]) {
                    EXPECT_LE(silinfo[2 * n + r], silinfo[2 * n + r - 1]);
                }
                sum += widths[object - 1];
            }
            EXPECT_NEAR(avsilall, sum / n, 1e-12) << key;

            // clara with one sample of all objects is pam.
            vec xt(n * p), cdiss(diss.size()), work(n * 3), cavsil(k), cobj(1), bestavg(k), bestmax(k), ratio(k),
                csil(n * 4), r1(k), r2(k), r3(k);
            // clara_ wants the coordinates object by object, whereas pam_ took them column by
            // column, so the matrix is transposed first.
            for (int32_t i = 0; i < n; i++)
                for (int32_t j = 0; j < p; j++) xt[i * p + j] = x[j * n + i];
            ivec imed(n), sample(n), best(n), medsamp(k), bestmed(k), size(k), iw(n * 4), ik(k * 2);
            int32_t samples = 5, hasmis = 0, stop = -1;
            double cavsilall = 0;
            // The sample size is n, so each sample is the complete data. The work areas are slices
            // of larger buffers: three of length n in work, four in iw and two of length k in ik.
            clara_(&n, &p, &k, xt.data(), &samples, &n, cdiss.data(), &hasmis, code.data(), flag.data(), &metric,
                   imed.data(), sample.data(), best.data(), medsamp.data(), bestmed.data(), r1.data(), r2.data(),
                   r3.data(), bestavg.data(), bestmax.data(), ratio.data(), size.data(), cobj.data(), cavsil.data(),
                   &cavsilall, csil.data(), &stop, work.data(), work.data() + n, work.data() + 2 * n, iw.data(),
                   iw.data() + n, iw.data() + 2 * n, iw.data() + 3 * n, ik.data(), ik.data() + k);
            EXPECT_EQ(stop, 0);
            EXPECT_NEAR(cobj[0], obj[1], 1e-12) << key;
            for (int32_t c = 0; c < k; c++) EXPECT_EQ(bestmed[c], medoid[c]) << key;
            // clara_ returns the cluster numbers by writing them over each object's first
            // coordinate, so xt is no longer usable as data after the call.
            for (int32_t i = 0; i < n; i++) EXPECT_EQ(xt[i * p], clu[i]) << key;
            EXPECT_NEAR(cavsilall, avsilall, 1e-12) << key;
        }
    }
}

TEST(ClusterMedoids, ClaraScalesMissingValuesInTwoOrders) {
    // Medoids A = (a, a) and B = (2, missing); the object (0, 0) is at
    // a sqrt 2 = 1.2 from A either way, and from B at sqrt(4 / 2) = 1.41
    // during sample selection (scaled, then the root) but at 2 / 2 = 1 in
    // the final assignment (the root, then scaled).
    const double a = 1.2 / std::sqrt(2.0);
    // Stored object by object, with 99 as the code for the missing second coordinate of B.
    vec x = {a, a, 2, 99, 0, 0};
    const int32_t k = 2, n = 3, p = 2, m = 2, metric = 1, hasmis = 1;
    const ivec flag = {-1, -1}, medflag = {1, 1}, sample = {1, 2};
    const vec code = {99, 99}, diss = {0, 1};
    ivec medsamp(k), iw(k), size(k);
    vec avgd(k), radus(k), ratio(k), w(m);
    double total = 0;
    int32_t unassigned = -1;
    // The sample consists of the two medoids alone, so object 3 is what the distance rule decides.
    // The one array iw fills six integer slots and w two others, as their results are not looked
    // at.
    selec_(&k, &n, &p, &metric, &total, &m, &hasmis, flag.data(), code.data(), medflag.data(), sample.data(),
           diss.data(), x.data(), medsamp.data(), &unassigned, avgd.data(), radus.data(), ratio.data(), iw.data(),
           iw.data(), iw.data(), iw.data(), iw.data(), iw.data(), w.data(), w.data());
    EXPECT_EQ(unassigned, 0);
    EXPECT_NEAR(total, 1.2, 1e-15);
    EXPECT_EQ(medsamp, (ivec{1, 2}));
    // Medoid A holds itself at distance 0 and object 3 at 1.2, so its average is 0.6. The ratio
    // 1.2 is that radius over the dissimilarity 1 given for the two medoids.
    EXPECT_NEAR(avgd[0], 0.6, 1e-15);
    EXPECT_NEAR(radus[0], 1.2, 1e-15);
    EXPECT_EQ(avgd[1], 0);
    EXPECT_NEAR(ratio[0], 1.2, 1e-15);
    // The medoids found by selec_ are passed on, yet object 3 now changes sides, because 1 is less
    // than 1.2. Cluster numbers land in the first coordinate of each object, offsets 0, 2 and 4,
    // and the sizes become 1 and 2.
    resul_(&k, &n, &p, &metric, &hasmis, flag.data(), code.data(), x.data(), medsamp.data(), size.data());
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[2], 2);
    EXPECT_EQ(x[4], 2);
    EXPECT_EQ(size, (ivec{1, 2}));
}

TEST(ClusterMedoids, ClaraDrawsFromItsOwnGenerator) {
    int32_t r = 0;
    double u;
    randm_(&r, &u);
    // Each step replaces r by (r * 5761 + 999) mod 65536 and returns r / 65536. From 0 the first
    // state is 999; the second is 5756238 mod 65536 = 54606.
    EXPECT_EQ(u, 999.0 / 65536);
    // This turns the draw into an object number from 1 to 100: 100 * 0.0152 + 1 is about 2.52, cut
    // down to 2.
    EXPECT_EQ(std::min(static_cast<int>(100 * u + 1), 100), 2);
    randm_(&r, &u);
    EXPECT_EQ(r, (999 * 5761 + 999) % 65536);
}

TEST(ClusterKmeans, GivenCentresAgainstSklearnLloyd) {
    const vec &x = golden_of("km.x");
    const int32_t d = 2, m = rows(x, d), k = 3, stages = 10;
    // c is a copy of the starting centres, because kmns_ writes the final centres over it.
    vec c = golden_of("km.start"), rem(k), add(k), gain(m), wss(k);
    ivec own(m), alt(m), size(k), upd(k), qt(k), live(k);
    int32_t fault = -1;
    kmns_(x.data(), &m, &d, c.data(), &k, own.data(), alt.data(), size.data(), rem.data(), add.data(), upd.data(),
          gain.data(), qt.data(), live.data(), &stages, wss.data(), &fault);
    EXPECT_EQ(fault, 0);
    const vec &labels = golden_of("km.labels"), &centres = golden_of("km.centers");
    // Labels must match exactly, numbering included, which works because both sides begin from the
    // same ordered centres.
    for (int32_t i = 0; i < m; i++) EXPECT_EQ(own[i], labels[i]) << "point " << i + 1;
    for (int32_t e = 0; e < k * d; e++) EXPECT_NEAR(c[e], centres[e], 1e-12);
    // The sums square differences rounded to single precision.
    double total = wss[0] + wss[1] + wss[2];
    EXPECT_NEAR(total, golden_of("km.inertia")[0], 1e-6 * total);
}

TEST(ClusterKmeans, OtherStartsAgainstTheAS136Transcription) {
    const vec &x = golden_of("km.x");
    const int32_t d = 2, m = rows(x, d), stages = 10;
    for (const char *name : {"km.hw1", "km.hw2"}) {
        const std::string key = name;
        vec c = golden_of(key + ".start");
        // The number of clusters is not stored in the file but follows from the length of the
        // starting centres, so the two starts may differ in it.
        const int32_t k = rows(c, d);
        vec rem(k), add(k), gain(m), wss(k);
        ivec own(m), alt(m), size(k), upd(k), qt(k), live(k);
        int32_t fault = -1;
        kmns_(x.data(), &m, &d, c.data(), &k, own.data(), alt.data(), size.data(), rem.data(), add.data(),
              upd.data(), gain.data(), qt.data(), live.data(), &stages, wss.data(), &fault);
        EXPECT_EQ(fault, 0) << key;
        const vec &labels = golden_of(key + ".labels"), &centres = golden_of(key + ".centers"),
                  &sums = golden_of(key + ".wss");
        for (int32_t i = 0; i < m; i++) EXPECT_EQ(own[i], labels[i]) << key << " point " << i + 1;
        for (int32_t e = 0; e < k * d; e++) EXPECT_NEAR(c[e], centres[e], 1e-12) << key;
        // The sums are compared one cluster at a time and to 1e-12, much tighter than the 1e-6
        // allowed for the total against the other reference.
        for (int32_t l = 0; l < k; l++) EXPECT_NEAR(wss[l], sums[l], 1e-12 * sums[l]) << key;
    }
}

TEST(ClusterKmeans, FaultCodes) {
    const vec x = {0, 1, 10, 11};
    const int32_t m = 4, d = 1;
    // The centres are passed by value, so kmns_ can overwrite them without touching the caller's
    // list, and k follows from their number.
    auto run = [&](vec c, int32_t stages) {
        const int32_t k = static_cast<int32_t>(c.size());
        vec rem(k), add(k), gain(m), wss(k);
        ivec own(m), alt(m), size(k), upd(k), qt(k), live(k);
        int32_t fault = -1;
        kmns_(x.data(), &m, &d, c.data(), &k, own.data(), alt.data(), size.data(), rem.data(), add.data(),
              upd.data(), gain.data(), qt.data(), live.data(), &stages, wss.data(), &fault);
        return fault;
    };
    EXPECT_EQ(run({0, 10}, 10), 0);
    EXPECT_EQ(run({0, 100, 10}, 10), 1);  // no point nearest 100
    // The same centres succeed with ten stages; with none allowed the run is reported as not
    // finished.
    EXPECT_EQ(run({0, 10}, 0), 2);
    // Four clusters for four points are refused, as is one cluster in the next check: k must be
    // more than 1 and less than the number of points.
    EXPECT_EQ(run({0, 1, 10, 11}, 10), 3);
    EXPECT_EQ(run({5}, 10), 3);
}

TEST(ClusterEllipsoid, HoldsEveryPointWithinKhachiyansArea) {
    const vec &pts = golden_of("ell.x");
    const int32_t p = 2, n = rows(pts, p);
    vec x(n * 3);
    // The routine expects a leading column of ones in front of the p coordinates, so the matrix
    // has p + 1 = 3 columns.
    for (int32_t i = 0; i < n; i++) x[i] = 1, x[n + i] = pts[i], x[2 * n + i] = pts[n + i];
    const double eps = 0.01;
    vec dist(n), cov(9), sums(2), squares(2), w(n), row(3);
    // maxit is the limit on entry and the number of iterations used on return. A value still at
    // 5000 would mean that the limit, not the tolerance, ended the run.
    int32_t ierr = -1, maxit = 5000;
    vexalclusterspannel_(&n, &p, x.data(), &eps, dist.data(), cov.data(), sums.data(), squares.data(), w.data(),
                         row.data(), &ierr, &maxit);
    EXPECT_EQ(ierr, 0);
    EXPECT_LT(maxit, 5000);
    double total = 0, d2 = 0;
    // The weights form a distribution over the points, and the largest squared distance decides
    // how far the ellipse must be stretched to hold them all.
    for (int32_t i = 0; i < n; i++) total += w[i], d2 = std::max(d2, dist[i]);
    EXPECT_NEAR(total, 1, 1e-12);
    // This is the stopping condition: at the optimum the largest squared distance equals the
    // dimension p, and eps is the permitted excess.
    EXPECT_LE(d2, p + eps);
    // The ellipse in the original units: weighted covariance times d2.
    double mx = 0, my = 0;
    for (int32_t i = 0; i < n; i++) mx += w[i] * pts[i], my += w[i] * pts[n + i];
    double sxx = 0, syy = 0, sxy = 0;
    for (int32_t i = 0; i < n; i++) {
        double a = pts[i] - mx, b = pts[n + i] - my;
        sxx += w[i] * a * a, syy += w[i] * b * b, sxy += w[i] * a * b;
    }
    // Scaling a 2 by 2 covariance by d2 multiplies its determinant by d2 squared, so d2 comes out
    // of the root once. With unit covariance and d2 = 2 this is a circle of radius sqrt(2) and
    // area 2 pi.
    double area = M_PI * d2 * std::sqrt(sxx * syy - sxy * sxy);
    EXPECT_LE(area, golden_of("ell.area")[0]);
}

}  // namespace
