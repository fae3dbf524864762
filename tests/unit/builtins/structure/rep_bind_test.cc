// Repetition, binding into matrices and splitting: rep() of integer vectors,
// rbind/cbind of vectors and matrices with their labels, recycling warnings
// and the zero-extent switch, and split() by group codes.
#include "builtins/structure/rep_bind.h"

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "language/language.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

// Binding reads the argument expressions from the call of the current
// frame, which the evaluator keeps in its record: a test puts the call of
// frame 1 there, in the frames' list of calls (one made here when the
// evaluator's lists are not up), and the fixture gives back what it found.
class RepBindTest : public VecTest {
  protected:
    // Both the list pointer and its first entry are saved, since the list may be absent and the
    // entry may be in use. Clearing the entry means that, by default, a test binds with no
    // argument expressions to take labels from.
    void SetUp() override {
        VecTest::SetUp();
        saved_calls = ev->calls;
        if (!ev->calls) ev->calls = alcvec(S_MODE_LIST, 1, ev);
        saved_call = ev->calls->value.tree[0];
        ev->calls->value.tree[0] = nullptr;
    }
    void TearDown() override {
        // The entry goes back first, while ev->calls is still the list that SetUp changed; after
        // the next line that pointer may be null again. Both steps come before the base TearDown,
        // which ends the use of ev.
        ev->calls->value.tree[0] = saved_call;
        ev->calls = saved_calls;
        VecTest::TearDown();
    }
    // Entries count from 0, so frame 1 has entry 0. Set the call before binding, because the
    // labels are worked out during the bind.
    void set_frame1_call(s_object *call) { ev->calls->value.tree[0] = call; }
    s_object *saved_calls = nullptr, *saved_call = nullptr;
    // Index 0 binds by rows and 1 by columns. The deparse level travels as the last ordinary
    // argument, so names covers only the arguments before it.
    s_object *bind(long index, std::vector<s_object *> a, std::vector<const char *> names = {},
                   int32_t deparse_level = 1) {
        a.push_back(int1(deparse_level));
        return run(S_rcbind, index, a, names);
    }
    static std::vector<int32_t> dims(s_object *m) { return longs(get_dim(m)); }
    // i counts from 0: 0 gives the row labels and 1 the column labels. A result without dimnames
    // gives blt_in_NULL instead of being indexed.
    s_object *dimnames_el(s_object *m, long i) {
        s_object *dn = get_dimnames(m);
        return dn == blt_in_NULL ? blt_in_NULL : dn->value.tree[i];
    }
    // Values are given column by column: 1 to 6 with 2 rows and 3 columns has the rows 1 3 5 and 2
    // 4 6.
    s_object *matrix(std::initializer_list<double> values, int32_t rows, int32_t cols) {
        s_object *m = num(values);
        set_dim(m, ints({rows, cols}));
        return m;
    }
};

using V = std::vector<int32_t>;
using D = std::vector<double>;
using S = std::vector<std::string>;

TEST_F(RepBindTest, Repetition) {
    EXPECT_EQ(longs(run(S_rep, 0, {ints({1, 2}), int1(3)})), (V{1, 2, 1, 2, 1, 2}));
    // With one count per element, 1 appears twice and 2, whose count is 0, disappears.
    EXPECT_EQ(longs(run(S_rep, 0, {ints({1, 2}), ints({2, 0})})), (V{1, 1}));
    EXPECT_EQ(longs(run(S_rep, 0, {ints({}), int1(3)})), V{});
    EXPECT_EQ(longs(run(S_rep, 0, {num({4}), int1(0)})), V{});
    struct case_ {
        std::vector<s_object *> args;
        const char *message;
    } cases[] = {
        {{ints({1, 2}), ints({1, 2, 3})}, "rep() only defined for length(times)==1 or length(x)"},
        {{ints({1}), int1(-1)}, "Negative values in \"times\" meaningless"},
        {{ints({1}), int1(NA_INT)}, "No missing values allowed in \"times\""},
        {{S_void, int1(1)}, "argument \"x\" can't be made integer"},
        {{ints({1})}, "rep() takes 2 arguments"},
    };
    for (auto &c : cases) EXPECT_EQ(error([&] { run(S_rep, 0, c.args); }), c.message);
}

// One count repeats the whole vector, however its length and the count
// meet (a count that is no power of two, a vector longer than the count).
TEST_F(RepBindTest, RepetitionOfTheWholeVector) {
    const std::vector<int32_t> pool = {5, -1, 9, 2, 7};
    for (size_t n : {1u, 2u, 3u, 5u})
        for (int32_t times : {1, 2, 3, 7, 1000}) {
            // The expected vector is built by plain appending, so it doesn't depend on how rep()
            // copies. The largest case, 5 values 1000 times, has 5000 elements.
            V x(pool.begin(), pool.begin() + static_cast<long>(n)), want;
            for (int32_t k = 0; k < times; k++) want.insert(want.end(), x.begin(), x.end());
            s_object *xs = alcvec(S_MODE_INT, static_cast<long>(n), ev);
            std::copy(x.begin(), x.end(), xs->value.Long);
            EXPECT_EQ(longs(run(S_rep, 0, {xs, int1(times)})), want) << n << " x " << times;
        }
}

TEST_F(RepBindTest, BindingVectorsByRowsAndColumns) {
    s_object *m = bind(0, {ints({1, 2, 3}), ints({4, 5, 6})});
    EXPECT_EQ(dims(m), (V{2, 3}));
    // Storage runs down the columns, so binding by rows interleaves the arguments: 1,4 then 2,5
    // then 3,6.
    EXPECT_EQ(longs(x_data(m)), (V{1, 4, 2, 5, 3, 6}));
    m = bind(1, {ints({1, 2, 3}), ints({4, 5, 6})});
    EXPECT_EQ(dims(m), (V{3, 2}));
    EXPECT_EQ(longs(x_data(m)), (V{1, 2, 3, 4, 5, 6}));
    // Modes combine; shorter vectors are recycled.
    m = bind(1, {num({1.5, 2}), ints({7})});
    // The integer 7 becomes a double and is repeated to fill the two rows set by the longer
    // vector.
    EXPECT_EQ(doubles(x_data(m)), (D{1.5, 2, 7, 7}));
    // Labels from argument names; none when every label is empty.
    m = bind(0, {num({1, 2}), num({3, 4})}, {"a", "b"});
    EXPECT_EQ(strings(dimnames_el(m, 0)), (S{"a", "b"}));
    // Neither source of labels is present here: no argument names, and frame 1's call is null.
    m = bind(0, {num({1, 2}), num({3, 4})});
    EXPECT_EQ(get_dimnames(m), blt_in_NULL);
    // Names of a vector label the other extent.
    s_object *named = num({1, 2});
    set_names(named, chr({"p", "q"}));
    m = bind(0, {named, num({3, 4})});
    EXPECT_EQ(strings(dimnames_el(m, 1)), (S{"p", "q"}));
    // Only the columns have labels, p and q; the row part must stay empty rather than hold two
    // empty strings.
    EXPECT_EQ(strings(dimnames_el(m, 0)).size(), 0u);
}

TEST_F(RepBindTest, BindingMatricesAndTheRecyclingWarning) {
    s_object *m = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
    // The matrix fixes 3 columns and the vector has 2 values, so the recycling stops partway. This
    // call checks only the warning text; the bind is repeated below to check the values.
    EXPECT_EQ(warning([&] { bind(0, {m, num({1, 2})}); }),
              "Number of columns of result is not a multiple of vector length (arg 2)");
    s_object *r = bind(0, {matrix({1, 2, 3, 4, 5, 6}, 2, 3), num({1, 2})});
    EXPECT_EQ(dims(r), (V{3, 3}));
    // The new third row is 1, 2, 1, the vector started over, and it shows up as the last value of
    // each column.
    EXPECT_EQ(doubles(x_data(r)), (D{1, 2, 1, 3, 4, 2, 5, 6, 1}));
    r = bind(1, {matrix({1, 2, 3, 4}, 2, 2), num({9, 8})});
    EXPECT_EQ(dims(r), (V{2, 3}));
    EXPECT_EQ(doubles(x_data(r)), (D{1, 2, 3, 4, 9, 8}));
    // Vectors are recycled but matrices are not: 2 rows against 3 is an error, and arg 2 names the
    // matrix that disagrees.
    EXPECT_EQ(error([&] { bind(1, {matrix({1, 2, 3, 4}, 2, 2), matrix({1, 2, 3}, 3, 1)}); }),
              "Number of rows of matrices and lengths of names vectors must match (see arg 2)");
    EXPECT_EQ(error([&] { bind(0, {num({1})}, {}, 3); }), "Illegal value (3) for deparse.level");
    EXPECT_EQ(error([&] { bind(2, {num({1})}); }), "Unknown internal index (2) in rcbind");
}

TEST_F(RepBindTest, LabelsFromTheArgumentExpressions) {
    // The call rbind(a, f(b)) of frame 1.
    s_object *inner = alcvec(S_MODE_FUN_CALL, 2, ev);
    inner->value.tree[0] = alc_name("f", ev);
    inner->value.tree[1] = alc_name("b", ev);
    // Element 0 is the function name, so element k holds the expression of the k-th bound
    // argument.
    s_object *call = alcvec(S_MODE_FUN_CALL, 3, ev);
    call->value.tree[0] = alc_name("rbind", ev);
    call->value.tree[1] = alc_name("a", ev);
    call->value.tree[2] = inner;
    set_frame1_call(call);
    s_object *level1 = bind(0, {num({1}), num({2})}, {}, 1);
    s_object *level2 = bind(0, {num({1}), num({2})}, {}, 2);
    s_object *level0 = bind(0, {num({1}), num({2})}, {}, 0);
    // Level 1 labels only from an argument that is a plain name, so f(b) gets an empty string.
    // Level 2 also uses the text of the expression, and level 0 uses neither.
    EXPECT_EQ(strings(dimnames_el(level1, 0)), (S{"a", ""}));
    EXPECT_EQ(strings(dimnames_el(level2, 0)), (S{"a", "f(b)"}));
    EXPECT_EQ(get_dimnames(level0), blt_in_NULL);
}

// The switch has three settings. At 0 even a 0 by 2 matrix binds to NULL; at 1 that matrix keeps
// its extents but zero-length vectors still give NULL; at 2 the vectors give a 0 by 0 matrix.
TEST_F(RepBindTest, ZeroExtentSwitch) {
    int value = -1;
    EXPECT_EQ(s_set_rcbind_zero_dim_ok(&value), 1);
    EXPECT_EQ(bind(0, {num({}), ints({})}), blt_in_NULL);
    value = 2;
    s_set_rcbind_zero_dim_ok(&value);
    // The setter writes the previous setting back through the pointer, so value must be assigned
    // again before each call.
    EXPECT_EQ(value, 1);
    s_object *r = bind(0, {num({}), ints({})});
    EXPECT_EQ(dims(r), (V{0, 0}));
    value = 0;
    s_set_rcbind_zero_dim_ok(&value);
    EXPECT_EQ(bind(0, {matrix({}, 0, 2)}), blt_in_NULL);
    // This last call also leaves the switch at 1, the setting that was in force before the test
    // changed it to 2.
    value = 1;
    s_set_rcbind_zero_dim_ok(&value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(dims(bind(0, {matrix({}, 0, 2)})), (V{0, 2}));
}

TEST_F(RepBindTest, SplittingByGroupCodes) {
    // Two codes are recycled over four values as 1, 2, 1, 2, which sends 10 and 30 to the first
    // group.
    s_object *g = run(S_split_atomic, 0, {num({10, 20, 30, 40}), ints({1, 2}), int1(2)});
    ASSERT_EQ(g->length, 2);
    EXPECT_EQ(doubles(g->value.tree[0]), (D{10, 30}));
    EXPECT_EQ(doubles(g->value.tree[1]), (D{20, 40}));
    // A missing code, 0 and 3 lie outside the groups 1 to 2, so their values are dropped and only
    // "d" is kept. The second group is still there, with no elements.
    g = run(S_split_atomic, 0, {chr({"a", "b", "c", "d"}), ints({NA_INT, 0, 3, 1}), int1(2)});
    EXPECT_EQ(strings(g->value.tree[0]), S{"d"});
    EXPECT_EQ(strings(g->value.tree[1]), S{});
    // With no codes there is nothing to recycle: the values are dropped, yet both groups are made.
    g = run(S_split_atomic, 0, {num({1, 2}), ints({}), int1(2)});
    EXPECT_EQ(g->value.tree[0]->length + g->value.tree[1]->length, 0);
    // The codes must have integer mode; a double is refused even when its value is whole.
    EXPECT_EQ(error([&] { run(S_split_atomic, 0, {num({1}), num({1}), int1(1)}); }),
              "Second arg to S_split must have mode integer");
    EXPECT_EQ(error([&] { run(S_split_atomic, 0, {list({num({1})}), ints({1}), int1(1)}); }),
              "Invalid mode in S_split");
    EXPECT_EQ(error([&] { run(S_split_atomic, 0, {num({1})}); }),
              "Should have 3 arguments to S_split, has 1");
    EXPECT_EQ(strings(run(S_version, 0, {})), S{"S Tue Jul 20 14:46:24 2004"});
}

}  // namespace
