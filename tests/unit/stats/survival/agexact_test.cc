// The exact tied-set sums: the recursion against the listing of every
// subset by the index iterator, on small risk sets with several
// covariates; the iterator's own sequences; and a tied set far beyond
// listing, whose sums stay finite through the rescaling.
#include "stats/survival/agexact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The entries of x point into this object's own xdata, so xdata must not be resized after
// construction, and a copied tied_set would still point into the original's storage.
struct tied_set {
    int32_t r, p;
    std::vector<double> s, xdata;
    std::vector<double *> x;
    std::vector<int32_t> members;
    tied_set(int32_t r_, int32_t p_) : r(r_), p(p_), s(r_), xdata(static_cast<size_t>(r_) * p_), x(p_) {
        for (int32_t k = 0; k < r; k++) {
            // The sine keeps each score between e^-1 and e, so the scores are positive and uneven,
            // and the values are the same on every run.
            s[k] = std::exp(std::sin(1.7 * k + 0.3));
            members.push_back(k);
        }
        for (int32_t q = 0; q < p; q++) {
            // Covariates are stored one after another: with r = 5, covariate 1 starts at xdata[5].
            x[q] = xdata.data() + static_cast<size_t>(q) * r;
            for (int32_t k = 0; k < r; k++) x[q][k] = std::cos(0.9 * k * (q + 1) + q);
        }
    }
};

TEST(ExactTiedSums, RecursionEqualsTheListOfEverySubset) {
    for (auto [r, d, p] : {std::tuple{5, 1, 2}, std::tuple{6, 3, 2}, std::tuple{9, 4, 3}, std::tuple{7, 7, 1},
                           std::tuple{8, 2, 3}}) {
        tied_set t(r, d > 0 ? p : 1);
        // The work buffer has d + 1 blocks of 1 + p + p * p doubles; for d = 3 and p = 2 that is 4
        // * 7 = 28.
        std::vector<double> a(p), cmat(static_cast<size_t>(p) * p),
            buf(static_cast<size_t>(d + 1) * (1 + p + p * p));
        const exact_sums es = exact_tied_sums(r, d, p, t.s.data(), t.x.data(), t.members.data(), a.data(),
                                              cmat.data(), buf.data());
        double denom = 0;
        std::vector<double> ea(p, 0), ec(static_cast<size_t>(p) * p, 0);
        doloop_state st;
        std::vector<int32_t> index(d);
        S_init_doloop(st, 0, r);
        // Each pass overwrites index with the next d positions, and a negative return ends the
        // list. Because members is the identity, these positions index s and x directly.
        while (S_doloop(st, d, index.data()) >= 0) {
            // A subset's weight is the product of its scores, while its covariate vector z is the
            // sum over its members.
            double w = 1;
            std::vector<double> z(p, 0);
            for (int32_t j = 0; j < d; j++) {
                w *= t.s[index[j]];
                for (int32_t q = 0; q < p; q++) z[q] += t.x[q][index[j]];
            }
            denom += w;
            for (int32_t q = 0; q < p; q++) {
                ea[q] += w * z[q];
                // Only the lower triangle, l <= q, is filled here and compared below.
                for (int32_t l = 0; l <= q; l++) ec[q * p + l] += w * z[q] * z[l];
            }
        }
        // The returned sums are scaled down by exp(log_scale). Only the denominator needs it
        // restored, since the scale cancels in the ratios a / denom and cmat / denom.
        const double scale = std::exp(es.log_scale);
        EXPECT_NEAR(es.denom * scale / denom, 1, 1e-13) << r << " " << d;
        for (int32_t q = 0; q < p; q++) {
            EXPECT_NEAR(a[q] / es.denom, ea[q] / denom, 1e-12);
            for (int32_t l = 0; l <= q; l++) EXPECT_NEAR(cmat[q * p + l] / es.denom, ec[q * p + l] / denom, 1e-12);
        }
    }
}

TEST(ExactTiedSums, TheIteratorListsEachSubsetOnceInOrder) {
    doloop_state st;
    std::vector<int32_t> index(4);
    S_init_doloop(st, 0, 3);
    EXPECT_EQ(S_doloop(st, 4, index.data()), -1);  // no 4-subset of 3
    S_init_doloop(st, 0, 3);
    std::vector<std::vector<int32_t>> seen;
    while (S_doloop(st, 2, index.data()) >= 0) seen.push_back({index[0], index[1]});
    EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{0, 1}, {0, 2}, {1, 2}}));
    S_init_doloop(st, 0, 4);
    std::vector<int32_t> single;
    // For subsets of size one the return value is itself the chosen position, so 0 is a valid
    // result and the loop must test for >= 0.
    int32_t v;
    while ((v = S_doloop(st, 1, index.data())) >= 0) single.push_back(v);
    EXPECT_EQ(single, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(ExactTiedSums, ALargeTiedSetStaysFinite) {
    // 1000 at risk with 500 tied: C(1000, 500) is near 3e299, times scores
    // up to e^1 each; the listing would never end, the sums are scaled.
    const int32_t r = 1000, d = 500, p = 1;
    tied_set t(r, p);
    std::vector<double> a(p), cmat(1), buf(static_cast<size_t>(d + 1) * 3);
    const exact_sums es =
        exact_tied_sums(r, d, p, t.s.data(), t.x.data(), t.members.data(), a.data(), cmat.data(), buf.data());
    EXPECT_TRUE(std::isfinite(es.denom) && es.denom > 0);
    // A large log scale shows that rescaling really took place, rather than the sums merely
    // happening to fit.
    EXPECT_GT(es.log_scale, 100);
    const double mean = a[0] / es.denom, second = cmat[0] / es.denom;
    // Each covariate is a cosine, so a sum over d members cannot exceed d in size, nor can the
    // weighted mean.
    EXPECT_TRUE(std::isfinite(mean) && std::fabs(mean) < d);
    EXPECT_GT(second - mean * mean, 0);  // a variance
}

TEST(ExactTiedSums, OneBinaryCovariateIsTheNoncentralHypergeometric) {
    // r at risk, half with x = 1 and score e^b, d tied: the subset weights
    // are choose(r/2, j) choose(r/2, d - j) e^(b j) over the j treated.
    for (auto [r, d] : {std::pair{40, 30}, std::pair{600, 450}, std::pair{1200, 300}}) {
        const double b = 0.2;
        std::vector<double> s(r), xv(r);
        std::vector<int32_t> members(r);
        for (int32_t k = 0; k < r; k++) {
            // Even positions get x = 1. Each r in the table is even, so both groups have exactly r
            // / 2 members.
            xv[k] = k % 2 == 0;
            s[k] = std::exp(b * xv[k]);
            members[k] = k;
        }
        double *x[1] = {xv.data()};
        std::vector<double> a(1), cmat(1), buf(static_cast<size_t>(d + 1) * 3);
        const exact_sums es = exact_tied_sums(r, d, 1, s.data(), x, members.data(), a.data(), cmat.data(), buf.data());
        const int32_t h = r / 2;
        std::vector<double> lw;
        double top = -INFINITY;
        for (int32_t j = 0; j <= d; j++) {
            // Counts that a group cannot supply get log weight -infinity, which becomes 0 after
            // exp. With r = 40 and d = 30, h is 20 and only j = 10 to 20 contribute.
            const double w = (j <= h && d - j <= h)
                                 ? std::lgamma(h + 1.0) - std::lgamma(j + 1.0) - std::lgamma(h - j + 1.0) +
                                       std::lgamma(h + 1.0) - std::lgamma(d - j + 1.0) - std::lgamma(h - d + j + 1.0) +
                                       b * j
                                 : -INFINITY;
            lw.push_back(w);
            top = std::fmax(top, w);
        }
        double tot = 0, m1 = 0, m2 = 0;
        for (int32_t j = 0; j <= d; j++) {
            // Subtracting the largest log weight makes the biggest term 1, so the sum cannot
            // overflow; top is added back when the logs are compared.
            const double w = std::exp(lw[j] - top);
            tot += w;
            m1 += w * j;
            m2 += w * j * j;
        }
        m1 /= tot;
        m2 /= tot;
        EXPECT_NEAR(std::log(es.denom) + es.log_scale, top + std::log(tot), 1e-9 * (top + 1)) << r;
        // With a 0/1 covariate, a subset's covariate sum is its count j of treated members, so a /
        // denom must equal the mean of j.
        EXPECT_NEAR(a[0] / es.denom, m1, 1e-9 * m1) << r;
        // The variance is a small difference of larger numbers and loses digits, hence the looser
        // relative tolerance.
        EXPECT_NEAR(cmat[0] / es.denom - std::pow(a[0] / es.denom, 2), m2 - m1 * m1, 1e-6 * (m2 - m1 * m1)) << r;
    }
}

}  // namespace
