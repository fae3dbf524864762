// Matching and hashing: positions of values in a table, repeats, the
// exclusions switch and set, rows of lists of columns, the mode checks and
// the exported hash primitives.
#include "builtins/summaries/match.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/core.h"
#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

// The helpers drive S_match through run: its second argument is 0 to look x up in a table and 1 to
// mark repeats within x.
class MatchTest : public VecTest {
  protected:
    // Positions count from 1, and an element that is not found yields nomatch. The exclusions are
    // appended only when given, so the default case calls S_match with three arguments.
    std::vector<int32_t> positions(s_object *x, s_object *table, s_object *exclusions = nullptr,
                                   int32_t nomatch = 0) {
        std::vector<s_object *> a = {x, table, int1(nomatch)};
        if (exclusions) a.push_back(exclusions);
        return longs(run(S_match, 0, a));
    }
    // Yields 0 for the first occurrence of a value and 1 for each later one.
    std::vector<int32_t> repeats(s_object *x, s_object *exclusions = nullptr) {
        std::vector<s_object *> a = {x};
        if (exclusions) a.push_back(exclusions);
        return longs(run(S_match, 1, a));
    }
    // Builds a NaN whose low word is the given payload. The high word is stored second, so this
    // relies on little-endian doubles.
    static double nan_with(uint32_t low) {
        uint32_t w[2] = {low, 0x7ff80000u};
        double d;
        std::memcpy(&d, w, sizeof d);
        return d;
    }
};

using V = std::vector<int32_t>;

TEST_F(MatchTest, FirstOccurrenceInTheTableWins) {
    EXPECT_EQ(positions(num({3, 1, 3}), num({1, 3, 3})), (V{2, 1, 2}));
    // An empty table matches nothing, so both elements take the nomatch value.
    EXPECT_EQ(positions(num({5, 1}), num({}), nullptr, -1), (V{-1, -1}));
    EXPECT_EQ(positions(num({}), num({1, 2})), V{});
    // Integers against doubles are compared in the combined mode.
    EXPECT_EQ(positions(ints({2, 7}), num({1.5, 2.0})), (V{2, 0}));
    EXPECT_EQ(positions(chr({"b", "z", "a"}), chr({"a", "b", "b"})), (V{2, 0, 1}));
    // A longer nomatch uses its first element.
    s_object *r = run(S_match, 0, {num({9}), num({1}), ints({4, 5})});
    EXPECT_EQ(longs(r), V{4});
    EXPECT_EQ(r->mode, S_MODE_INT);
}

TEST_F(MatchTest, ZerosNaAndNaNByBitPattern) {
    // Both are NaNs that differ only in their low words.
    double nan1 = nan_with(1234), nan2 = nan_with(99);
    double na = na_double();
    EXPECT_EQ(positions(num({0.0, -0.0}), num({-0.0})), (V{1, 1}));
    EXPECT_EQ(positions(num({na, nan1}), num({nan1, na})), (V{2, 1}));
    // NaNs with different payloads are different values, while the two zeros above match although
    // their bits differ.
    EXPECT_EQ(positions(num({nan2}), num({nan1})), V{0});
    s_object *single = alcvec(S_MODE_REAL, 2, ev);
    single->value.Float[0] = 0.0f;
    single->value.Float[1] = -0.0f;
    s_object *single_t = alcvec(S_MODE_REAL, 1, ev);
    single_t->value.Float[0] = -0.0f;
    EXPECT_EQ(positions(single, single_t), (V{1, 1}));
    s_object *z = alcvec(S_MODE_COMPLEX, 1, ev);
    // The zero rule holds within a complex value as well: -0+2i skips 1+2i and matches 0+2i at
    // position 2.
    z->value.Complex[0] = {-0.0, 2.0};
    s_object *zt = alcvec(S_MODE_COMPLEX, 2, ev);
    zt->value.Complex[0] = {1.0, 2.0};
    zt->value.Complex[1] = {0.0, 2.0};
    EXPECT_EQ(positions(z, zt), V{2});
}

TEST_F(MatchTest, RepeatsAndTheExclusions) {
    EXPECT_EQ(repeats(num({1, 2, 1, 1})), (V{0, 0, 1, 1}));
    EXPECT_EQ(run(S_match, 1, {num({1, 2, 1, 1})})->mode, S_MODE_LGL);
    double na = na_double();
    // With the switch on, a missing value is never entered, so the second NA finds no earlier one
    // and is not a repeat.
    EXPECT_EQ(repeats(num({na, na}), T()), (V{0, 0}));
    EXPECT_EQ(repeats(num({na, na}), F()), (V{0, 1}));
    EXPECT_EQ(repeats(ints({NA_INT, NA_INT, 3, 3}), T()), (V{0, 0, 0, 1}));
    // With the switch on, NA in x gets no match even when the table has it.
    EXPECT_EQ(positions(num({na, 2}), num({na, 2}), T()), (V{0, 2}));
    EXPECT_EQ(positions(num({na, 2}), num({na, 2}), F()), (V{1, 2}));
    // A set of values is kept out of the table; NA first makes a set, too.
    EXPECT_EQ(positions(num({1, 2, 3}), num({1, 2, 3}), num({2})), (V{1, 0, 3}));
    // The table is NA, 1 with NA kept out: 1 is still found at position 2, and NA gets 0.
    EXPECT_EQ(positions(ints({1, NA_INT}), ints({NA_INT, 1}), lgl({NA_INT})), (V{2, 0}));
    EXPECT_EQ(repeats(chr({"a", "a"}), T()), (V{0, 0}));  // no missing test: nothing entered
    EXPECT_EQ(repeats(chr({"a", "a"}), F()), (V{0, 1}));
}

TEST_F(MatchTest, RowsOfListsOfColumns) {
    // Rows are compared across the columns: (1,a), (1,a), (2,a), (1,b). Only the second equals an
    // earlier row.
    s_object *table = list({num({1, 1, 2, 1}), chr({"a", "a", "a", "b"})});
    EXPECT_EQ(repeats(table), (V{0, 1, 0, 0}));
    s_object *x = list({num({2, 1, 3}), chr({"a", "b", "a"})});
    EXPECT_EQ(positions(x, table), (V{3, 4, 0}));

    // The empty-list cases also differ in column count yet expect their own messages, so emptiness
    // must be tested before the counts are compared. The mode message counts columns from 0:
    // column 1 is the second one.
    struct case_ {
        s_object *x, *table;
        const char *message;
    } cases[] = {
        {list({num({1}), num({2})}), list({num({1}), num({2}), num({3})}),
         "Number of columns in x and list not the same (2, 3)"},
        {list({num({1})}), list({num({1, 2}), num({3})}),
         "Different lengths of columns in list (2, 1)"},
        {list({num({1, 2}), num({1})}), list({num({1}), num({2})}),
         "Different lengths of columns in ist (2, 1)"},
        {list({num({1}), chr({"a"})}), list({num({1}), num({2})}),
         "Modes do not match in column 1 of x and list"},
        {list({}), list({num({1})}), "No columns in x"},
        {list({num({1})}), list({}), "No columns in list"},
    };
    for (auto &c : cases)
        EXPECT_EQ(error([&] { positions(c.x, c.table); }), c.message) << c.message;
    // No missing-value rule for rows, but a set of exclusions cannot be hashed.
    EXPECT_EQ(error([&] { repeats(list({num({1})}), list({num({1})})); }),
              "Internal error in hash_function: list not set");
}

TEST_F(MatchTest, ModesThatCannotBeMatched) {
    s_object *raw = alcvec(S_MODE_RAW, 2, ev);
    EXPECT_EQ(error([&] { positions(raw, raw); }), "Matching not defined for mode \"raw\"");
    // With an empty table the refusal carries a different message from the one for a filled table.
    EXPECT_EQ(error([&] { positions(raw, alcvec(S_MODE_RAW, 0, ev)); }),
              "mode \"raw\" not valid for matching");
    EXPECT_EQ(error([&] { run(S_match, 0, {num({1}), num({1}), ints({})}); }),
              "Need one integer value for nomatch argument");
    // Without the multi-column form a list stops in the hash function.
    s_object *l = list({num({1})});
    EXPECT_EQ(error([&] { run(S_match_list, 1, {l}); }),
              "Internal error in hash_function: list not set");
    // On plain vectors S_match_list gives ordinary positions: 3 is absent, 4 is at 1.
    EXPECT_EQ(longs(run(S_match_list, 0, {num({3, 4}), num({4}), int1(0)})), (V{0, 1}));
}

TEST_F(MatchTest, ManyRepeatsStayLinear) {
    // One distinct value repeated: one chain entry, so this takes milliseconds.
    long n = 400000;
    // All elements are equal, so they fall in one bucket. A chain entry per element would cost
    // about n*n/2, or 8e10, comparisons, which the time bound below would expose.
    s_object *x = alcvec(S_MODE_DOUBLE, n, ev);
    for (long i = 0; i < n; i++) x->value.Double[i] = 7.0;
    auto start = std::chrono::steady_clock::now();
    s_object *r = run(S_match, 1, {x, F()});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r->value.Long[0], 0);
    EXPECT_EQ(r->value.Long[n - 1], 1);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(MatchTest, ExportedPrimitives) {
    long size = match_table_size(2);
    EXPECT_EQ(size, 23);
    EXPECT_EQ(match_table_size(100), 151);
    // The lookup below runs before anything is entered, so it needs the slots to start out null.
    auto **table = static_cast<hash_entry **>(S_alloc(size, sizeof(hash_entry *), ev));
    char *a = make_name("alpha", ev)->value.Char, *b = make_name("beta", ev)->value.Char;
    // The -1 start values show what a lookup writes: a miss leaves value alone but still sets
    // bucket.
    long value = -1, bucket = -1;
    EXPECT_EQ(S_hash(a, S_MODE_CHAR, &value, &bucket, table, size), 0);
    EXPECT_EQ(value, -1);
    EXPECT_GE(bucket, 0);
    hash_enter(a, S_MODE_CHAR, 1, -1, table, size);
    hash_enter(b, S_MODE_CHAR, 2, -1, table, size);
    hash_enter(a, S_MODE_CHAR, 5, -1, table, size);  // updates the entry found
    EXPECT_EQ(S_hash(a, S_MODE_CHAR, &value, &bucket, table, size), 1);
    EXPECT_EQ(value, 5);
    hash_entry *entry = nullptr;
    char *key = nullptr;
    int32_t hash = -1;
    EXPECT_EQ(do_hash("beta", &entry, &hash, table, size, &key), 1);
    EXPECT_EQ(hash, charmash("beta"));
    // The lookup used a literal, but key comes back as the pointer that was entered.
    EXPECT_EQ(key, b);
    EXPECT_EQ(entry->value, 2);
    // A table size of 0 reports a miss, although the entry is still in the table.
    EXPECT_EQ(do_hash("beta", &entry, &hash, table, 0, &key), 0);
    // The first removal reports 1; the second finds nothing left and reports 0.
    EXPECT_EQ(un_hash(b, S_MODE_CHAR, table, size, ev), 1);
    EXPECT_EQ(un_hash(b, S_MODE_CHAR, table, size, ev), 0);
    EXPECT_EQ(S_hash(b, S_MODE_CHAR, &value, &bucket, table, size), 0);

    // The mode is refused before the null data pointer is read.
    EXPECT_EQ(error([] { hash_function(nullptr, S_MODE_RAW, nullptr); }),
              "mode \"raw\" not valid for matching");
    int32_t w = INT32_MIN;
    EXPECT_EQ(hash_function(&w, S_MODE_INT, nullptr), 0x80000000u);
    // Equal values must hash alike or they would land in different buckets, so both zeros need one
    // hash.
    double zero = 0.0, minus = -0.0;
    EXPECT_EQ(hash_function(&zero, S_MODE_DOUBLE, nullptr),
              hash_function(&minus, S_MODE_DOUBLE, nullptr));
}

TEST_F(MatchTest, HashDumpReportsTheChains) {
    // Three integer keys in two chains of a table of 5 slots.
    int32_t keys[3] = {1, 6, 2};
    auto **table = static_cast<hash_entry **>(S_alloc(5, sizeof(hash_entry *), ev));
    // An integer hashes to its own bits, so 1 and 6 both leave remainder 1 by 5 and share a chain,
    // while 2 has its own. One of three entries collides: 33.3333%.
    for (int i = 0; i < 3; i++) hash_enter(&keys[i], S_MODE_INT, i + 1, -1, table, 5);
    // The capture has to be in place before the dump writes to the stream.
    vecfuns_test::stream_capture capture(S_newio_stderr);
    hash_dump(table, 5, 0);
    std::string text = capture.take();
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Table length 5, 3 entries in 2 chains (33.3333% collisions)");
}

}  // namespace
