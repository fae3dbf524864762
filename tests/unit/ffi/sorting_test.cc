// The sorting routines: the permutations the quicksort's exact form gives
// for every key type and companion, equal keys, short and long segments,
// the partial sorts with their refusals, NaN keys, and the comparison sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/index_memory.h"
#include "ffi/sorting.h"
#include "ffi/string_utils_f.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;
using ints = std::vector<int32_t>;

// Fixture for the sorting tests; strings made by a test are released with the storage stack when
// it ends.
class Sorting : public kelb_test::LayerTest {
  protected:
    void TearDown() override {
        storage_stack_reset();
        LayerTest::TearDown();
    }
};

// Compares instead of subtracting, since the difference of two distant int32_t values would
// overflow.
int32_t by_value(const int32_t *a, const int32_t *b) { return *a < *b ? -1 : *a > *b ? 1 : 0; }

// The permutation each member gives for integer keys, by every route.
std::vector<ints> orders_of(const ints &keys) {
    int32_t n = static_cast<int32_t>(keys.size());
    ints start(keys.size());
    // Companions start as 1 to n, so that after the sort each one tells where its key came from.
    for (int32_t k = 0; k < n; k++) start[k] = k + 1;
    std::vector<ints> out;
    {
        std::vector<float> x(keys.begin(), keys.end());
        ints order(keys.size());
        // sortl_ and sortl8_ build the permutation themselves, so order can start as zeros; the
        // routines below only carry along the companion they are given.
        sortl_(x.data(), &n, order.data());
        out.push_back(order);
    }
    {
        std::vector<double> x(keys.begin(), keys.end());
        ints order(keys.size());
        sortl8_(x.data(), &n, order.data());
        out.push_back(order);
    }
    {
        ints x = keys, p = start;
        sortpi_(x.data(), &n, p.data());
        out.push_back(p);
    }
    {
        // A real companion is exact here because small whole numbers have exact float values.
        std::vector<float> x(keys.begin(), keys.end()), y(start.begin(), start.end());
        sortpr_(x.data(), &n, y.data());
        out.push_back(ints(y.begin(), y.end()));
    }
    {
        ints x = keys, p = start;
        sortpf_(x.data(), &n, p.data(), by_value);
        out.push_back(p);
    }
    return out;
}

TEST_F(Sorting, PermutationsOfTheExactForm) {
    // The expected orders are exact and not merely sorted. With equal keys the sort is not stable:
    // five 4s give 1, 4, 3, 2, 5. A different choice of pivot would sort as well but fail here,
    // and all five routes must agree.
    struct {
        ints keys, order;
    } cases[] = {
        {{3, 1, 2}, {2, 3, 1}},
        {{5, 3, 8, 1, 9, 2, 7}, {4, 6, 2, 1, 7, 3, 5}},
        {{3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, {14, 8, 5, 2, 11, 3, 6, 12, 9, 13, 10, 1, 4, 7}},
        {{4, 4, 4, 4, 4}, {1, 4, 3, 2, 5}},
    };
    for (auto &c : cases)
        for (auto &got : orders_of(c.keys)) EXPECT_EQ(got, c.order) << c.keys.size();
}

TEST_F(Sorting, SortsAnyLengthAndLeavesShortCallsAlone) {
    std::mt19937 rng(7);
    // The lengths cover the empty vector, a single key, neighbours around 12 and long vectors. The
    // fixed seed gives the same keys in each run.
    for (int32_t n : {0, 1, 2, 11, 12, 13, 23, 100, 1000}) {
        std::vector<float> x(static_cast<size_t>(n));
        // Only 50 different values occur, so the longer vectors contain many equal keys.
        for (auto &v : x) v = static_cast<float>(rng() % 50);
        std::vector<float> want = x;
        std::sort(want.begin(), want.end());
        sort_(x.data(), &n);
        EXPECT_EQ(x, want) << n;
        ints i(static_cast<size_t>(n));
        // The cast uses the full 32-bit range, negative keys included.
        for (auto &v : i) v = static_cast<int32_t>(rng()) ;
        ints iwant = i;
        std::sort(iwant.begin(), iwant.end());
        sorti_(i.data(), &n);
        EXPECT_EQ(i, iwant) << n;
    }
    float one[1] = {3};
    int32_t minus = -1;
    // A negative count returns without touching the key.
    sort_(one, &minus);
    EXPECT_EQ(one[0], 3);
}

TEST_F(Sorting, NanKeysStayInsideTheVector) {
    std::mt19937 rng(11);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 200; round++) {
        int32_t n = static_cast<int32_t>(rng() % 40) + 1;
        // One extra cell on each side holds -7.0, which is neither NaN nor one of the keys 0 to 9,
        // so a write outside the n keys shows up.
        std::vector<double> x(static_cast<size_t>(n) + 2, -7.0);
        for (int32_t k = 1; k <= n; k++) x[k] = rng() % 3 == 0 ? nan : static_cast<double>(rng() % 10);
        ints p(static_cast<size_t>(n) + 2, 0);
        // Comparisons with NaN are false, so a scan that counts on meeting a larger or smaller key
        // might not stop at the end. Only the guard cells are checked, as NaN keys have no defined
        // order.
        sortp8_(x.data() + 1, &n, p.data() + 1);
        EXPECT_EQ(x[0], -7.0);
        EXPECT_EQ(x[static_cast<size_t>(n) + 1], -7.0);
    }
}

TEST_F(Sorting, PartialSorts) {
    std::vector<float> x = {9, 1, 8, 2, 7, 3, 6, 4, 5};
    int32_t n = 9, five = 5, one = 1;
    // Positions count from 1: position 5 is x[4], which gets its final value, while the keys on
    // either side are only divided into not larger and not smaller.
    psort_(x.data(), &n, &five, &one);
    EXPECT_EQ(x[4], 5);
    for (int k = 0; k < 4; k++) EXPECT_LE(x[k], 5);
    for (int k = 5; k < 9; k++) EXPECT_GE(x[k], 5);
    std::mt19937 rng(3);
    for (int round = 0; round < 50; round++) {
        int32_t m = 40;
        std::vector<double> v(40), sorted;
        for (auto &e : v) e = static_cast<double>(rng() % 30);
        sorted = v;
        std::sort(sorted.begin(), sorted.end());
        int32_t ind[3] = {3, 20, 38}, three = 3;
        psort8_(v.data(), &m, ind, &three);
        // Only the wanted positions are compared with the full sort; the rest need not be in
        // order.
        for (int32_t p : ind) EXPECT_EQ(v[p - 1], sorted[p - 1]);
    }
    // Wanted positions given out of order (the two middle ones of an even
    // count, the upper first) are answered as if given in order.
    for (int round = 0; round < 200; round++) {
        std::vector<float> v(144), sorted;
        for (auto &e : v) e = static_cast<float>(rng() % 100000) / 7.0f;
        sorted = v;
        std::sort(sorted.begin(), sorted.end());
        int32_t m = 144, ind[2] = {73, 72}, two = 2;
        psort_(v.data(), &m, ind, &two);
        // An assertion that stops the test is used here, so the first round that fails is the one
        // reported.
        ASSERT_EQ(v[72], sorted[72]) << round;
        ASSERT_EQ(v[71], sorted[71]) << round;
    }
    rtl_test::captured_output cap;
    float with_na[3] = {1, 2, 3};
    set_na(&with_na[1], S_MODE_REAL, ev);
    int32_t zero = 0, three = 3, minus = -1;
    // The NA is refused even though no position is wanted. In the second call the negative count
    // is reported ahead of the NA. Neither call prints anything; the message travels with the
    // error alone.
    EXPECT_EQ(error_of(ev, [&] { psort_(with_na, &three, &five, &zero); }), "No NAs/NaNs allowed in psort");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { psort_(with_na, &three, &five, &minus); }), "psort: number of items<0");
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(Sorting, CharacterIndicesByTheirStrings) {
    std::vector<std::string> words = {"pear", "apple", "fig", "apple", "banana"};
    ints x, p;
    for (auto &w : words) {
        int32_t len = -1;
        // The length -1 leaves the end of the word to its terminating zero, and the last argument
        // is the size with that zero included.
        x.push_back(istrng_(w.c_str(), &len, w.size() + 1));
        p.push_back(static_cast<int32_t>(p.size()) + 1);
    }
    int32_t n = static_cast<int32_t>(x.size());
    // The keys are string indices; chcomp_ orders them by the text they stand for. The two "apple"
    // keys are equal, so only the sorted words are checked and not the permutation.
    sortpf_(x.data(), &n, p.data(), chcomp_);
    std::vector<std::string> got;
    for (int32_t c : x) got.push_back(char_address(c));
    EXPECT_EQ(got, (std::vector<std::string>{"apple", "apple", "banana", "fig", "pear"}));
}

}  // namespace
