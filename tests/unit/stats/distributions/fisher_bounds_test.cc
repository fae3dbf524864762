// Path bounds of the Fisher network against the extreme completions found by
// visiting every table with the subtable's margins, and the closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "stats/distributions/fisher_bounds.h"

namespace {

struct logs {
    double F[201];
    logs() {
        for (int i = 0; i <= 200; i++) F[i] = std::lgamma(i + 1.0);
    }
};
const logs L;

// The smallest and largest sum F[y] over every table with margins r and c.
void extremes(const std::vector<int> &r, const std::vector<int> &c, double *lo, double *hi) {
    int n = r.size(), kk = c.size();
    std::vector<int> left = r;
    *lo = 1e300;
    *hi = -1e300;
    std::function<void(int, int, int, double)> fill = [&](int j, int i, int rest, double s) {
        if (j == kk - 1) {
            double t = s;
            for (int v : left) t += L.F[v];
            *lo = std::min(*lo, t);
            *hi = std::max(*hi, t);
            return;
        }
        if (i == n - 1) {
            if (rest > left[i]) return;
            left[i] -= rest;
            fill(j + 1, 0, c[j + 1], s + L.F[rest]);
            left[i] += rest;
            return;
        }
        for (int v = std::min(rest, left[i]); v >= 0; v--) {
            left[i] -= v;
            fill(j, i + 1, rest - v, s + L.F[v]);
            left[i] += v;
        }
    };
    fill(0, 0, c[0], 0);
}

double B(const std::vector<int> &c) {
    double b = 0;
    for (int v : c) b += L.F[v];
    return b;
}

// Random subtables up to 4 x 5: the search bound is the largest value
// exactly (and never below it), the greedy one never above the search,
// the least balanced search the smallest value.
TEST(FisherBounds, MatchTheExtremeCompletions) {
    std::mt19937 gen(4512);
    for (int trial = 0; trial < 400; trial++) {
        int n = 2 + gen() % 3, kk = 2 + gen() % 4;
        std::vector<int> cells(n * kk), r(n, 0), c(kk, 0);
        for (int &v : cells) v = gen() % 3;
        for (int i = 0; i < n; i++)
            for (int j = 0; j < kk; j++) r[i] += cells[i * kk + j], c[j] += cells[i * kk + j];
        std::sort(r.rbegin(), r.rend());
        std::sort(c.rbegin(), c.rend());
        while (!r.empty() && r.back() == 0) r.pop_back();
        while (!c.empty() && c.back() == 0) c.pop_back();
        if (r.size() < 2 || c.size() < 2) continue;
        int N = 0;
        for (int v : r) N += v;
        double lo, hi;
        extremes(r, c, &lo, &hi);
        double b = B(c), vmax = b, greedy = b, vmin = b;
        fisher::dfexminil_(L.F, r.data(), c.data(), r.size(), c.size(), N, &vmax);
        fisher::dfexmini_(L.F, r.data(), c.data(), r.size(), c.size(), N, &greedy);
        fisher::dfexmaxi_(L.F, r.data(), c.data(), r.size(), c.size(), &vmin);
        EXPECT_NEAR(vmax, b - lo, 1e-9) << "trial " << trial;
        EXPECT_LE(greedy, vmax + 1e-4) << "trial " << trial;
        EXPECT_NEAR(vmin, b - hi, 1e-9) << "trial " << trial;
    }
}

TEST(FisherBounds, ClosedFormsAndShortcut) {
    const double *F = L.F;
    // One row is forced: every bound is 0.
    int one[] = {7}, cols[] = {4, 2, 1};
    double v1 = B({4, 2, 1}), v2 = v1, v3 = v1;
    fisher::dfexminil_(F, one, cols, 1, 3, 7, &v1);
    fisher::dfexmini_(F, one, cols, 1, 3, 7, &v2);
    fisher::dfexmaxi_(F, one, cols, 1, 3, &v3);
    EXPECT_NEAR(v1, 0, 1e-12);
    EXPECT_NEAR(v2, 0, 1e-12);
    EXPECT_EQ(v3, 0);
    // Margins (3, 2) and (3, 2): the mode y11 = 2, the corner y11 = 3.
    int r[] = {3, 2}, c[] = {3, 2};
    double b = F[3] + F[2], vmax = b, vmin = b;
    fisher::dfexminil_(F, r, c, 2, 2, 5, &vmax);
    fisher::dfexmaxi_(F, r, c, 2, 2, &vmin);
    EXPECT_NEAR(vmax, b - (F[2] + F[1] + F[1] + F[1]), 1e-12);
    EXPECT_NEAR(vmin, b - (F[3] + F[2] + F[0]), 1e-12);
    // Equal rows, columns multiples of the row count: the balanced split fits.
    int er[] = {6, 6, 6}, ec[] = {9, 6, 3};
    double val = 0;
    int flag = 0;
    fisher::dfexminmal_(F, er, ec, 3, 3, &val, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(val, -3 * (F[3] + F[2] + F[1]), 1e-12);
    int ur[] = {12, 3, 3};
    fisher::dfexminmal_(F, ur, ec, 3, 3, &val, &flag);
    EXPECT_EQ(flag, 0);
}

}  // namespace
