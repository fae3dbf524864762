// The NA tests by index: flags and positions of missing, not-a-number and
// infinite elements in every mode, the structure form of the flags, the
// ".Label" component, lists and the unknown index.
#include "storage/storage.h"
#include "builtins/arithmetic/natests.h"
#include "../ops_test_support.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

class NaFunsTest : public OpsTest {
  protected:
    s_object *test(long index, s_object *x) { return call_internal(S_na_funs, index, {x}); }
};

TEST_F(NaFunsTest, IndicesOnDoubles) {
    const struct {
        long index;
        texts expected;
    } cases[] = {
        {NA_FLAGS, {"F", "T", "T", "F"}},   {NAN_FLAGS, {"F", "F", "T", "F"}},
        {INF_FLAGS, {"F", "F", "F", "T"}},  {NA_POSITIONS, {"2", "3"}},
        {NAN_POSITIONS, {"3"}},             {INF_POSITIONS, {"4"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(test(c.index, num({1, na_double(), dNaN, dPosInf}))), c.expected) << c.index;
    EXPECT_EQ(test(NA_ANY, num({1, na_double(), dNaN, dPosInf})), blt_in_TRUE);
    EXPECT_EQ(test(NA_ANY, num({1, dPosInf})), blt_in_FALSE);
    EXPECT_EQ(shown(test(INF_POSITIONS, num({dNegInf, 0, dPosInf}))), (texts{"1", "3"}));
    EXPECT_EQ(shown(test(NA_FLAGS, sgl({1, 0}))), (texts{"F", "F"}));
    EXPECT_EQ(error([&] { test(7, num({1})); }), "unknown index (7) in S_na_funs");
}

TEST_F(NaFunsTest, OtherModes) {
    EXPECT_EQ(shown(test(NA_FLAGS, ints({1, kNA}))), (texts{"F", "T"}));
    EXPECT_EQ(shown(test(INF_FLAGS, ints({1, kNA}))), (texts{"F", "F"}));
    EXPECT_EQ(test(INF_POSITIONS, ints({1, kNA}))->length, 0);
    // Characters are never missing here.
    EXPECT_EQ(shown(test(NA_FLAGS, chr({"NA", ""}))), (texts{"F", "F"}));
    EXPECT_EQ(test(NA_ANY, chr({"NA"})), blt_in_FALSE);
    // Complex: NA is found by is.na only; a NaN part by both.
    s_object *z = cplx({na_complex(), {0, dNaN}, {1, dPosInf}, {1, 0}});
    EXPECT_EQ(shown(test(NA_FLAGS, z)), (texts{"T", "T", "F", "F"}));
    EXPECT_EQ(shown(test(NAN_FLAGS, z)), (texts{"F", "T", "F", "F"}));
    EXPECT_EQ(shown(test(INF_FLAGS, z)), (texts{"F", "F", "T", "F"}));
    // A list: elements that are absent count as found, except for NaN tests.
    s_object *l = list({num({1}), blt_in_NULL, S_void});
    EXPECT_EQ(shown(test(NA_FLAGS, l)), (texts{"F", "F", "T"}));
    EXPECT_EQ(shown(test(NAN_FLAGS, l)), (texts{"F", "F", "F"}));
    EXPECT_EQ(test(NA_ANY, l), blt_in_FALSE);
    // Empty vectors.
    for (long index : {0L, 1L, 2L, 3L, 4L, 5L}) EXPECT_EQ(test(index, num({}))->length, 0);
    EXPECT_EQ(test(NA_ANY, num({})), blt_in_FALSE);
}

TEST_F(NaFunsTest, StructuresKeepTheirShape) {
    s_object *m = num({1, na_double(), 3, dNaN});
    set_dim(m, ints({2, 2}));
    set_dimnames(m, list({chr({"a", "b"}), chr({"c", "d"})}));
    bind(m);
    s_object *r = test(NA_FLAGS, m);
    ASSERT_EQ(r->mode, S_MODE_STRUCTURE);
    EXPECT_EQ(shown(get_dim(r)), (texts{"2", "2"}));
    EXPECT_EQ(get_dimnames(r)->length, 2);
    EXPECT_EQ(shown(data(r)), (texts{"F", "T", "F", "T"}));
    EXPECT_STREQ(data(r)->name, ".Data");
    EXPECT_EQ(shown(data(m)), (texts{"1", "NA", "3", "NaN"}));  // the argument is unchanged
    // Positions of a matrix are plain, in column order.
    r = test(NA_POSITIONS, m);
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"2", "4"}));

    // An old categorical structure: flags without its labels.
    s_object *codes = ints({1, kNA, 2});
    codes->name = make_name(".Data", ev)->value.Char;
    s_object *labels = chr({"x", "y"});
    labels->name = make_name(".Label", ev)->value.Char;
    s_object *category = alcvec(S_MODE_STRUCTURE, 2, ev);
    category->value.tree[0] = codes;
    category->value.tree[1] = labels;
    r = test(NA_FLAGS, category);
    EXPECT_EQ(r->mode, S_MODE_LGL);
    EXPECT_EQ(shown(r), (texts{"F", "T", "F"}));
}

}  // namespace
