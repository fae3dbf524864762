// Hierarchical clustering of packed distances: the merges, their heights,
// the leaf order and the cuts against scipy (golden/make_clustering.py,
// which also holds the distances the merges start from), and worked cases
// of ties and subtrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "golden_tables.h"
#include "layer_fixture.h"
#include "single_bits.h"
#include "stats/classic/classic.h"
#include "stats/cluster/hierarchical.h"

namespace {

// Checks the clustering routines along one chain: distan_ turns a data matrix into packed
// distances, hcp_ merges objects into left, right and height, tree_ works on those same arrays and
// fills the leaf order, and cutree_ or subtre_ then reads the tree. The golden test runs the chain
// on file records, stopping after the distances for "dist" records. The worked test starts from
// distances written by hand, so its results can be followed on paper.
class HierarchicalClustering : public kelb_test::LayerTest {};

using kelb_test::bits;
using kelb_test::single_na;

// Group labels up to renaming: each label replaced by the rank of its first
// appearance.
std::vector<int> canonical(const std::vector<int> &labels) {
    std::map<int, int> names;
    std::vector<int> out;
    // The new rank is computed before emplace runs, and emplace leaves a label already seen with
    // its old rank. So {7, 7, 2, 7} becomes {1, 1, 2, 1}.
    for (int g : labels) out.push_back(names.emplace(g, static_cast<int>(names.size()) + 1).first->second);
    return out;
}

TEST_F(HierarchicalClustering, DistancesAndClusteringAgainstReferences) {
    int cases = 0;
    const std::map<std::string, distance_metric> metrics = {
        {"euclidean", diseuc_}, {"maximum", dismax_}, {"manhattan", disman_}, {"binary", disbin_}};
    const std::map<std::string, cluster_update> rules = {
        {"single", hcmmim_}, {"complete", hcmmam_}, {"average", hcmavm_}};
    for (const auto &k : kelb_test::read_keyed_golden("tests/unit/stats/cluster/golden/clustering.txt")) {
        const std::string &kind = k.kind;
        const int32_t n = std::stoi(k.head[1]), p = std::stoi(k.head[2]);
        std::vector<float> x;
        for (double v : k.vec.at("x:")) {
            float f = static_cast<float>(v);
            // Missing values get the exact single_na bit pattern, because missing distances are
            // later compared bit for bit and a converted NaN need not carry it.
            if (std::isnan(v)) std::memcpy(&f, &single_na, sizeof f);
            x.push_back(f);
        }
        // NaN compares unequal to 0, so without the isnan guard a missing value would turn into 1.
        if (kind == "binary" || k.head[0] == "binary")
            for (float &v : x)
                if (!std::isnan(v)) v = v != 0 ? 1.0f : 0.0f;
        std::vector<float> d(static_cast<size_t>(n) * (n - 1) / 2);
        // In the clustering records head[0] names the merge rule, not a metric, so their distances
        // are euclidean.
        const std::string metric = kind == "dist" ? k.head[0] : "euclidean";
        distan_(x.data(), &n, &p, d.data(), metrics.at(metric));
        if (kind == "dist") {
            const auto &want = k.vec.at("want:");
            for (size_t i = 0; i < d.size(); i++) {
                // A missing distance must match in its bits; otherwise the tolerance is absolute
                // for values up to 1 and relative above.
                if (std::isnan(want[i]))
                    EXPECT_EQ(bits(d[i]), single_na) << metric << " [" << i << "]";
                else
                    EXPECT_NEAR(d[i], want[i], 2e-6 * std::max(1.0, want[i])) << metric << " [" << i << "]";
            }
        } else {
            const int32_t merges = n - 1, yes = -1;
            std::vector<int32_t> left(merges), right(merges), order(n), work(n);
            std::vector<float> height(merges), size(n), rowmin(n);
            hcp_(d.data(), &n, &yes, rules.at(k.head[0]), left.data(), right.data(), height.data(),
                 size.data(), rowmin.data());
            tree_(left.data(), right.data(), height.data(), &n, order.data(), work.data());
            const auto &want = k.vec.at("height:");
            for (int s = 0; s < merges; s++)
                EXPECT_NEAR(height[s], want[s], 1e-6 * want[s]) << k.head[0] << " merge " << s + 1;
            // Sorting a copy shows that order holds each object 1..n exactly once.
            std::vector<int32_t> sorted(order);
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < n; i++) EXPECT_EQ(sorted[i], i + 1);
            // Callers give either a group count or a cut height and pass 0 for the other. Labels
            // are made canonical since two equal partitions may be numbered differently.
            auto groups_of = [&](int32_t groups_k, float h) {
                std::vector<int32_t> groups(n), mgroup(n);
                std::vector<float> gheight(n);
                int32_t count = 0;
                cutree_(left.data(), right.data(), height.data(), &n, &groups_k, &h, groups.data(),
                        mgroup.data(), gheight.data(), &count);
                return canonical(std::vector<int>(groups.begin(), groups.end()));
            };
            // k = n: every object its own group (fcluster's maxclust stops short there).
            std::vector<int> own(n);
            for (int i = 0; i < n; i++) own[i] = i + 1;
            EXPECT_EQ(groups_of(n, 0), own);
            for (int32_t g : {1, 2, 3, 5}) {
                const auto &fc = k.vec.at("groups" + std::to_string(g) + ":");
                EXPECT_EQ(groups_of(g, 0), canonical(std::vector<int>(fc.begin(), fc.end())))
                    << k.head[0] << " k = " << g;
            }
            const auto &fc = k.vec.at("groups:");
            EXPECT_EQ(groups_of(0, static_cast<float>(k.vec.at("cut:")[0])),
                      canonical(std::vector<int>(fc.begin(), fc.end())))
                << k.head[0] << " cut";
        }
        ++cases;
    }
    // Without this count, a golden file yielding no records would pass.
    EXPECT_EQ(cases, 10);
}

// The worked example: four objects on a line at 0, 1, 3, 7, single linkage.
TEST_F(HierarchicalClustering, ClusteringOfFourPoints) {
    // Packed by rows of the upper triangle: d(1,2), d(1,3), d(1,4), d(2,3), d(2,4), d(3,4).
    float d[] = {1, 3, 7, 2, 6, 4};
    const int32_t n = 4, yes = -1;
    int32_t left[3], right[3], order[4], work[4];
    float height[3], size[4], rowmin[4];
    hcp_(d, &n, &yes, hcmmim_, left, right, height, size, rowmin);
    tree_(left, right, height, &n, order, work);
    // Negative entries are objects and positive ones earlier merges: 1 joins 2 at height 1, 3
    // joins merge 1 at height 2, 4 joins merge 2 at height 4.
    EXPECT_EQ(std::vector<int32_t>(left, left + 3), (std::vector<int32_t>{-1, -3, -4}));
    EXPECT_EQ(std::vector<int32_t>(right, right + 3), (std::vector<int32_t>{-2, 1, 2}));
    EXPECT_EQ(std::vector<float>(height, height + 3), (std::vector<float>{1, 2, 4}));
    // Read from the last merge down: 4, then merge 2 opens into 3 and merge 1, which gives 1, 2.
    EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{4, 3, 1, 2}));
    // Equal smallest distances d(1,3) = d(2,4): the pair (1,3) first.
    float tie[] = {5, 1, 5, 5, 1, 5};
    hcp_(tie, &n, &yes, hcmmim_, left, right, height, size, rowmin);
    // Objects are still positive here because tree_, which brings in the signs, has not run on
    // this result.
    EXPECT_EQ(left[0], 1);
    EXPECT_EQ(right[0], 3);
    // subtree of objects 1 and 2: their one merge.
    float d2[] = {1, 3, 7, 2, 6, 4};
    // The tie case overwrote left, right and height, so the four-point tree is built again before
    // subtre_ reads it.
    hcp_(d2, &n, &yes, hcmmim_, left, right, height, size, rowmin);
    tree_(left, right, height, &n, order, work);
    const int32_t which[] = {1, 2}, m = 2;
    int32_t nl[3], nr[3], no[4], nn, wobj[4], wmerge[3];
    float nh[3];
    subtre_(left, right, height, order, &n, which, &m, nl, nr, nh, no, &nn, wobj, wmerge);
    // With two objects kept there is one merge, so just the first entry of nl and nr and the first
    // two of no are checked.
    EXPECT_EQ(nn, 2);
    EXPECT_EQ(nl[0], -1);
    EXPECT_EQ(nr[0], -2);
    EXPECT_EQ(std::vector<int32_t>(no, no + 2), (std::vector<int32_t>{1, 2}));
}

}  // namespace
