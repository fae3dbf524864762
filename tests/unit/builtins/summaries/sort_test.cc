// Ordering and sorting: stable complete orderings of every orderable mode,
// partial orderings at requested positions checked against a complete one,
// the in-place numeric sorts and their errors.
#include "builtins/summaries/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

class SortTest : public VecTest {
  protected:
    std::vector<int32_t> order(s_object *x, s_object *positions = nullptr) {
        return longs(run(S_sort_list, 0, {x, positions ? positions : ints({})}));
    }
};

using V = std::vector<int32_t>;

TEST_F(SortTest, CompleteOrderingIsStable) {
    EXPECT_EQ(order(num({3, 1, 2})), (V{2, 3, 1}));
    EXPECT_EQ(order(num({2, 1, 2, 1})), (V{2, 4, 1, 3}));
    EXPECT_EQ(order(num({})), V{});
    EXPECT_EQ(order(num({7})), V{1});
    EXPECT_EQ(order(chr({"b", "a", "B"})), (V{3, 2, 1}));  // byte order: B before a
    EXPECT_EQ(order(lgl({1, 0, 1})), (V{2, 1, 3}));
    s_object *z = alcvec(S_MODE_COMPLEX, 3, ev);
    z->value.Complex[0] = {1, 2};
    z->value.Complex[1] = {1, -1};
    z->value.Complex[2] = {0, 5};
    EXPECT_EQ(order(z), (V{3, 2, 1}));

    // Large inputs with many ties against a stable sort of the indices.
    std::mt19937 gen(7);
    for (long n : {15L, 16L, 1000L, 20000L}) {
        s_object *x = alcvec(S_MODE_INT, n, ev);
        for (long i = 0; i < n; i++) x->value.Long[i] = static_cast<int32_t>(gen() % 50);
        V want(static_cast<size_t>(n));
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
            return x->value.Long[a - 1] < x->value.Long[b - 1];
        });
        EXPECT_EQ(order(x), want) << n;
    }
    // Sorted, reversed and constant data (the bad pivots) stay correct.
    long n = 5000;
    s_object *up = alcvec(S_MODE_DOUBLE, n, ev), *same = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; i++) {
        up->value.Double[i] = static_cast<double>(n - i);
        same->value.Double[i] = 1;
    }
    V got = order(up);
    EXPECT_EQ(got.front(), n);
    EXPECT_EQ(got.back(), 1);
    got = order(same);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

// Values over the whole range of each mode, signs, zeros of both signs (they
// tie), subnormals, infinities, the integer extremes and NA, against a stable
// sort of the indices by value.
TEST_F(SortTest, CompleteOrderingOverTheWholeRange) {
    const double pool[] = {-HUGE_VAL, -1e308, -2.5, -1e-310, -0.0, 0.0, 1e-310, 3, 1e308, HUGE_VAL};
    const int32_t ipool[] = {INT32_MIN, -INT32_MAX, -70000, -1, 0, 1, 65536, INT32_MAX};
    std::mt19937 gen(11);
    for (long n : {2L, 3000L}) {
        s_object *d = alcvec(S_MODE_DOUBLE, n, ev), *f = alcvec(S_MODE_REAL, n, ev);
        s_object *k = alcvec(S_MODE_INT, n, ev);
        for (long i = 0; i < n; i++) {
            d->value.Double[i] = pool[gen() % 10];
            f->value.Float[i] = static_cast<float>(pool[gen() % 10]);
            k->value.Long[i] = ipool[gen() % 8];  // INT32_MIN is NA: first
        }
        auto want = [&](auto value) {
            V w(static_cast<size_t>(n));
            std::iota(w.begin(), w.end(), 1);
            std::stable_sort(w.begin(), w.end(),
                             [&](int32_t a, int32_t b) { return value(a - 1) < value(b - 1); });
            return w;
        };
        EXPECT_EQ(order(d), want([&](long i) { return d->value.Double[i]; })) << n;
        EXPECT_EQ(order(f), want([&](long i) { return f->value.Float[i]; })) << n;
        EXPECT_EQ(order(k), want([&](long i) { return k->value.Long[i]; })) << n;
    }
}

// Orderings of more than a million doubles, made in place by their high
// digits first, are the stable ordering too: distinct values, a few values
// over the whole range (zeros of both signs tie) and many equal ones.
TEST_F(SortTest, LongOrderingsInPlaceAreStable) {
    const double pool[] = {-HUGE_VAL, -1e308, -2.5, -1e-310, -0.0, 0.0, 1e-310, 3, 1e308, HUGE_VAL};
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    const long n = (1L << 20) + 37;
    for (int kind = 0; kind < 3; kind++) {
        s_object *x = alcvec(S_MODE_DOUBLE, n, ev);
        double *v = x->value.Double;
        for (long i = 0; i < n; i++)
            v[i] = kind == 0 ? spread(gen) : kind == 1 ? pool[gen() % 10] : std::floor(spread(gen) / 1e4);
        V want(static_cast<size_t>(n));
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) { return v[a - 1] < v[b - 1]; });
        EXPECT_EQ(order(x), want) << "kind " << kind;
    }
}

// Keys that differ only in a narrow stretch of bits: at the bottom, across
// a digit boundary, at the top (the sign), in the middle of a double's
// exponent and mantissa (whole numbers); every stretch must order as the
// comparison does.
TEST_F(SortTest, KeysDifferingInFewBitsOrderAsCompared) {
    std::mt19937 gen(5);
    const double one = 1.0;
    const struct {
        const char *what;
        std::function<double(uint32_t)> value;  // from a random word
        bool integer;
    } cases[] = {
        {"ints, lowest bit", [](uint32_t r) { return 1000.0 + (r & 1); }, true},
        {"ints, bits 9 to 13", [](uint32_t r) { return static_cast<double>((r & 0x3e00u) | 7u); }, true},
        {"ints, sign only", [](uint32_t r) { return r & 1 ? -5.0 : 5.0; }, true},
        {"doubles, whole 1 to 1000", [](uint32_t r) { return std::floor(r % 1000) + 1; }, false},
        {"doubles, last mantissa bit", [&](uint32_t r) { return r & 1 ? std::nextafter(one, 2.0) : one; }, false},
        {"doubles, sign only", [](uint32_t r) { return r & 1 ? -0.5 : 0.5; }, false},
        {"doubles, all equal", [](uint32_t) { return 2.5; }, false},
    };
    for (const auto &c : cases) {
        const long n = 3000;
        s_object *x = alcvec(c.integer ? S_MODE_INT : S_MODE_DOUBLE, n, ev);
        std::vector<double> v(static_cast<size_t>(n));
        for (long i = 0; i < n; i++) {
            v[static_cast<size_t>(i)] = c.value(static_cast<uint32_t>(gen()));
            if (c.integer) x->value.Long[i] = static_cast<int32_t>(v[static_cast<size_t>(i)]);
            else x->value.Double[i] = v[static_cast<size_t>(i)];
        }
        V want(static_cast<size_t>(n));
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
            return v[static_cast<size_t>(a - 1)] < v[static_cast<size_t>(b - 1)];
        });
        EXPECT_EQ(order(x), want) << c.what;
    }
}

TEST_F(SortTest, PartialOrderingSettlesTheRequestedRanks) {
    std::mt19937 gen(11);
    long n = 3000;
    s_object *x = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; i++) x->value.Double[i] = static_cast<double>(gen() % 1000);
    V full = order(x);
    V ranks = {1, 17, 1500, 2999, 3000};
    V part = order(x, ints({1, 17, 1500, 2999, 3000}));
    for (int32_t r : ranks) {
        size_t k = static_cast<size_t>(r - 1);
        EXPECT_EQ(x->value.Double[part[k] - 1], x->value.Double[full[k] - 1]) << r;
        for (size_t j = 0; j < k; j++)
            ASSERT_LE(x->value.Double[part[j] - 1], x->value.Double[part[k] - 1]);
        for (size_t j = k + 1; j < part.size(); j++)
            ASSERT_GE(x->value.Double[part[j] - 1], x->value.Double[part[k] - 1]);
    }
    // First and last rank of distinct values: the minimum and the maximum.
    s_object *y = alcvec(S_MODE_DOUBLE, 100, ev);
    for (long i = 0; i < 100; i++) y->value.Double[i] = static_cast<double>((i * 37) % 100);
    part = order(y, ints({1, 100}));
    EXPECT_EQ(y->value.Double[part[0] - 1], 0);
    EXPECT_EQ(y->value.Double[part[99] - 1], 99);
}

TEST_F(SortTest, NaNsStillTerminate) {
    long n = 200;
    s_object *x = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; i++) x->value.Double[i] = i % 3 ? std::nan("") : static_cast<double>(i);
    V got = order(x);
    V sorted = got;
    std::sort(sorted.begin(), sorted.end());
    V all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(sorted, all);  // a permutation, whatever the NaNs' places
    double values[5] = {3, std::nan(""), 1, std::nan(""), 2};
    int32_t five = 5;
    sortr8(values, &five);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    EXPECT_TRUE(std::isnan(values[3]) && std::isnan(values[4]));
}

TEST_F(SortTest, ErrorsOfTheOrdering) {
    const char *ascending =
        "second argument must be a vector of valid ascending indices into the first argument";
    for (auto p : {std::vector<int32_t>{2, 2}, {3, 1}, {0}, {4}})
        EXPECT_EQ(error([&] {
                      s_object *v = alcvec(S_MODE_INT, static_cast<long>(p.size()), ev);
                      for (size_t i = 0; i < p.size(); i++) v->value.Long[i] = p[i];
                      order(num({1, 2, 3}), v);
                  }),
                  ascending);
    EXPECT_EQ(error([&] { order(num({1, 2}), ints({NA_INT})); }), "Missing values not allowed");
    EXPECT_EQ(error([&] { order(alcvec(S_MODE_RAW, 2, ev)); }),
              "ordering not defined for mode \"raw\"");
}

TEST_F(SortTest, SortingValuesInPlace) {
    EXPECT_EQ(doubles(run(S_sort_psl, 0, {num({3, 1, 2})})), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(longs(run(S_sort_psl, 0, {ints({5, -1, 5, 0})})), (V{-1, 0, 5, 5}));
    s_object *one = num({4});
    EXPECT_EQ(run(S_sort_psl, 0, {one}), one);
    EXPECT_EQ(error([&] { run(S_sort_psl, 0, {chr({"b", "a"})}); }),
              "Internal error : cannot sort data of mode character");
    float f[3] = {2.5f, -1.0f, 0.0f};
    int32_t three = 3;
    osort(f, &three);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[2], 2.5f);
    s_complex a{1, 2}, b{1, 3};
    EXPECT_EQ(cmpx_cmp(&a, &b), -1);
    EXPECT_EQ(cmpx_cmp(&b, &a), 1);
    EXPECT_EQ(cmpx_cmp(&a, &a), 0);
}

// Long single vectors go by their bits: every sign, exponent and tie, the
// infinities, and NaN moved to the end, as the comparison sort has them.
TEST_F(SortTest, LongSingleSortsMatchTheComparisonSort) {
    std::mt19937 gen(7);
    std::normal_distribution<float> normal(0.0f, 1000.0f);
    std::vector<float> v(5000);
    for (float &x : v) x = std::round(normal(gen)) / 8.0f;
    v[10] = -INFINITY, v[11] = INFINITY, v[12] = 1e-40f, v[13] = -1e-40f, v[14] = NAN, v[15] = -0.0f;
    std::vector<float> expected(v);
    std::sort(expected.begin(), expected.end(), [](float a, float b) {
        return !std::isnan(a) && (std::isnan(b) || a < b);
    });
    int32_t n = static_cast<int32_t>(v.size());
    osort(v.data(), &n);
    EXPECT_TRUE(std::isnan(v.back()));
    for (size_t i = 0; i + 1 < v.size(); i++) ASSERT_EQ(v[i], expected[i]) << i;
}

// Long double and integer vectors are sorted by partitions with the
// interrupt test between them: the values as std::sort has them (many
// ties, sorted and reversed runs, NaN at the end), and a pending interrupt
// stops the sort.
TEST_F(SortTest, LongSortsAreExactAndStopOnAnInterrupt) {
    std::mt19937 gen(3);
    const long n = 1 << 20;
    const struct {
        const char *what;
        std::function<double(long)> value;
    } cases[] = {
        {"random", [&](long) { return std::uniform_real_distribution<double>(-1, 1)(gen); }},
        {"few values", [&](long) { return static_cast<double>(gen() % 7); }},
        {"ascending", [](long i) { return static_cast<double>(i); }},
        {"descending", [](long i) { return static_cast<double>(-i); }},
        {"one value", [](long) { return 2.5; }},
    };
    for (const auto &c : cases) {
        std::vector<double> v(static_cast<size_t>(n));
        for (long i = 0; i < n; i++) v[static_cast<size_t>(i)] = c.value(i);
        v[17] = NAN;
        std::vector<int32_t> w(v.size());
        for (size_t i = 0; i < v.size(); i++) w[i] = std::isnan(v[i]) ? 0 : static_cast<int32_t>(v[i] * 1000);
        std::vector<double> expected(v);
        std::sort(expected.begin(), expected.end(), [](double a, double b) {
            return !std::isnan(a) && (std::isnan(b) || a < b);
        });
        std::vector<int32_t> expected_ints(w);
        std::sort(expected_ints.begin(), expected_ints.end());
        int32_t count = static_cast<int32_t>(n);
        sortr8(v.data(), &count);
        sorti(w.data(), &count);
        EXPECT_TRUE(std::isnan(v.back())) << c.what;
        EXPECT_TRUE(std::equal(v.begin(), v.end() - 1, expected.begin())) << c.what;
        EXPECT_EQ(w, expected_ints) << c.what;
    }
    std::vector<double> v(static_cast<size_t>(n));
    for (double &x : v) x = std::uniform_real_distribution<double>(0, 1)(gen);
    int32_t count = static_cast<int32_t>(n);
    vecfuns_test::pending_interrupt interrupt;
    EXPECT_EQ(interrupt.outcome([&] { sortr8(v.data(), &count); }), "Interrupt");
}

}  // namespace
