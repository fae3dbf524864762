// Sequences, lists, flattening and the mode built-ins: the colon operator's
// integer and double sequences, list and call construction, c() and
// unlist() with generated names, and vector(), as.vector(), is.vector().
#include "builtins/structure/seq.h"

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "core/core.h"
#include "language/language.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

class SeqTest : public VecTest {
  protected:
    s_object *colon(s_object *from, s_object *to) { return run(S_colon, 0, {from, to}); }
    // c(...) with the given argument names.
    s_object *combine(std::vector<s_object *> a, std::vector<const char *> names = {},
                      bool recursive = false) {
        a.push_back(recursive ? T() : F());
        return run(S_unlist, 1, a, names);
    }
    std::vector<std::string> names_of(s_object *x) { return strings(get_names(x)); }
};

using V = std::vector<int32_t>;
using D = std::vector<double>;
using S = std::vector<std::string>;

TEST_F(SeqTest, ColonGivesIntegersForWholeEnds) {
    struct case_ {
        double from, to;
        long mode;
        D values;
    } cases[] = {
        {1, 3, S_MODE_INT, {1, 2, 3}},
        {3, 1, S_MODE_INT, {3, 2, 1}},
        {5, 5, S_MODE_INT, {5}},
        {2.0, 4.0, S_MODE_INT, {2, 3, 4}},
        {-1, 1, S_MODE_INT, {-1, 0, 1}},
        {1.5, 4, S_MODE_DOUBLE, {1.5, 2.5, 3.5}},
        {1, 2.5, S_MODE_DOUBLE, {1, 2}},
        {0.5, -1, S_MODE_DOUBLE, {0.5, -0.5}},
    };
    for (auto &c : cases) {
        s_object *r = colon(num1(c.from), num1(c.to));
        ASSERT_EQ(r->mode, c.mode) << c.from << ":" << c.to;
        D got;
        for (long i = 0; i < r->length; i++)
            got.push_back(r->mode == S_MODE_INT ? r->value.Long[i] : r->value.Double[i]);
        EXPECT_EQ(got, c.values) << c.from << ":" << c.to;
    }
    EXPECT_EQ(longs(colon(int1(-2), int1(1))), (V{-2, -1, 0, 1}));
}

TEST_F(SeqTest, ColonErrorsAndWarnings) {
    EXPECT_EQ(error([&] { colon(num1(1), num1(1e10)); }), "Result too long");
    EXPECT_EQ(error([&] { colon(int1(-2147483647), int1(2147483647)); }), "Result too long");
    EXPECT_EQ(error([&] { colon(int1(NA_INT), int1(3)); }), "missing value not allowed in :");
    // A double NA end is refused by double_value.
    EXPECT_EQ(error([&] { colon(num1(na_double()), num1(3)); }), "Missing value where number needed");
    EXPECT_EQ(error([&] { colon(str("a"), num1(3)); }), "First argument isn't a number");
    EXPECT_EQ(error([&] { colon(num1(1), str("b")); }), "Second argument isn't a number");
    EXPECT_EQ(error([&] { colon(ints({}), int1(3)); }), "zero long argument to ':'");
    EXPECT_EQ(warning([&] { colon(int1(1), ints({3, 4, 5})); }),
              "argument to ':' has length 3, using first value");
    EXPECT_EQ(longs(colon(ints({2, 9}), int1(3))), (V{2, 3}));
}

TEST_F(SeqTest, CombiningNamesFollowTheRule) {
    // Prefix over values without inner names; one value keeps the prefix alone.
    s_object *r = combine({num({1, 2}), num({3})}, {"a", "b"});
    EXPECT_EQ(doubles(x_data(r)), (D{1, 2, 3}));
    EXPECT_EQ(names_of(r), (S{"a1", "a2", "b"}));
    // Prefix over inner names: x.u where the inner name is given, x2 where not.
    s_object *inner = num({5, 6});
    set_names(inner, chr({"u", ""}));
    r = combine({inner}, {"x"});
    EXPECT_EQ(names_of(r), (S{"x.u", "x2"}));
    // No prefix: the inner names as they are; no names anywhere: no names.
    s_object *in2 = num({7});
    set_names(in2, chr({"w"}));
    EXPECT_EQ(names_of(combine({in2, num({8})})), (S{"w", ""}));
    r = combine({ints({1, 2}), num({3.5})});
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    EXPECT_EQ(doubles(r), (D{1, 2, 3.5}));
    EXPECT_EQ(get_names(r), blt_in_NULL);
}

TEST_F(SeqTest, RecursiveFlatteningPrefixesAgain) {
    s_object *l = list({num({1}), list({num({2, 3}), num({4})}, {"p", "q"})}, {"", "z"});
    s_object *r = run(S_unlist, 2, {l, T(), T()});
    EXPECT_EQ(doubles(x_data(r)), (D{1, 2, 3, 4}));
    EXPECT_EQ(names_of(r), (S{"", "z.p1", "z.p2", "z.q"}));
    // Without names, or one level only.
    r = run(S_unlist, 2, {l, T(), F()});
    EXPECT_EQ(get_names(r), blt_in_NULL);
    r = run(S_unlist, 2, {l, F(), T()});
    EXPECT_EQ(r->mode, S_MODE_LIST);
    EXPECT_EQ(r->length, 3);
    EXPECT_EQ(element_names_of(r), (S{"", "z.p", "z.q"}));
}

TEST_F(SeqTest, FlatteningEdges) {
    s_object *atomic = num({1, 2});
    EXPECT_EQ(run(S_unlist, 2, {atomic, T(), T()}), atomic);
    EXPECT_EQ(run(S_unlist, 2, {list({}), T(), T()}), blt_in_NULL);
    EXPECT_EQ(combine({}), blt_in_NULL);
    // A raw vector combined with a list stays one element.
    s_object *raw = alcvec(S_MODE_RAW, 3, ev);
    s_object *r = combine({list({num({1})}), raw});
    ASSERT_EQ(r->mode, S_MODE_LIST);
    ASSERT_EQ(r->length, 2);
    EXPECT_EQ(r->value.tree[1]->mode, S_MODE_RAW);
    EXPECT_EQ(r->value.tree[1]->length, 3);
    // Strings are combined into storage of their own.
    r = combine({chr({"a", "b"}), str("c")});
    EXPECT_EQ(strings(r), (S{"a", "b", "c"}));
    EXPECT_EQ(error([&] { run(S_unlist, 2, {num({1}), num({2}), T(), T()}); }),
              "can only unlist exactly one vector; 2 supplied");
    EXPECT_EQ(error([&] { run(S_unlist, 7, {num({1})}); }), "unknown index (7) in S_unlist");
    EXPECT_EQ(error([&] { run(S_unlist, 1, {}); }), "Not enough arguments to .Internal");
}

// Plain items of one mode are copied in one pass; any other mix takes the
// general walk.  Both must give the same mode, values and names.
TEST_F(SeqTest, FlatteningPlainItemsKeepsModeOrderAndNames) {
    const int32_t na = NA_INT;
    struct Case {
        const char *what;
        std::vector<s_object *> items;
        long mode;
        V ints_out;
        D doubles_out;
    };
    std::vector<Case> cases = {
        {"integers, an NA and an empty one", {ints({1, 2}), ints({na, 3}), ints({})}, S_MODE_INT, {1, 2, na, 3}, {}},
        {"logicals", {lgl({1}), lgl({0})}, S_MODE_LGL, {1, 0}, {}},
        {"integer then double", {ints({1}), num({2.5})}, S_MODE_DOUBLE, {}, {1, 2.5}},
        {"an empty double decides the mode", {num({}), ints({4})}, S_MODE_DOUBLE, {}, {4}},
    };
    for (const Case &c : cases) {
        s_object *r = run(S_unlist, 2, {list(c.items), T(), T()});
        ASSERT_EQ(r->mode, c.mode) << c.what;
        if (c.mode == S_MODE_DOUBLE)
            EXPECT_EQ(doubles(r), c.doubles_out) << c.what;
        else
            EXPECT_EQ(longs(r), c.ints_out) << c.what;
        EXPECT_EQ(get_names(r), blt_in_NULL) << c.what;
    }
    // An element name keeps the names; c() of unnamed integers stays integer.
    s_object *r = run(S_unlist, 2, {list({ints({1}), ints({2})}, {"a", ""}), T(), T()});
    EXPECT_EQ(names_of(r), (S{"a", ""}));
    r = combine({ints({1, 2}), ints({3})});
    ASSERT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(longs(r), (V{1, 2, 3}));
}

TEST_F(SeqTest, ListsAndCalls) {
    s_object *r = run(S_list, 1, {num({1}), S_void, str("a")}, {"a", "", "b"});
    ASSERT_EQ(r->mode, S_MODE_LIST);
    EXPECT_EQ(element_names_of(r), (S{"a", "b"}));
    r = run(S_list, 0, {num({1, 2}), num({3})}, {"x", ""});
    EXPECT_EQ(strings(get_names(r)), (S{"x", ""}));
    r = run(S_list, 0, {});
    EXPECT_EQ(r->Class, s_named_class());
    r = run(S_list, 2, {str("f"), num({1})});
    ASSERT_EQ(r->mode, S_MODE_FUN_CALL);
    EXPECT_EQ(r->value.tree[0]->mode, S_MODE_NAME);
    EXPECT_STREQ(r->value.tree[0]->value.Char, "f");
    EXPECT_EQ(error([&] { run(S_list, 2, {}); }), "missing first argument");
    EXPECT_EQ(error([&] { run(S_list, 4, {}); }), "unknown index (4) in S_list");
}

TEST_F(SeqTest, ModeBuiltins) {
    s_object *v = run(S_new_vector, S_MODE_DOUBLE, {int1(3)});
    EXPECT_EQ(doubles(v), (D{0, 0, 0}));
    v = run(S_new_vector, 0, {str("character"), int1(2)});
    EXPECT_EQ(strings(v), (S{"", ""}));
    EXPECT_EQ(run(S_new_vector, S_MODE_INT, {int1(NA_INT)})->length, 0);
    EXPECT_EQ(error([&] { run(S_new_vector, 0, {str("call"), int1(0)}); }),
              "length (0) less than the minimum (1) for mode \"call\"");

    // An unbound argument is converted in place: each case gets its own.
    s_object *as = run(As_vector, S_MODE_INT, {num({1.5, 2})});
    EXPECT_EQ(longs(as), (V{1, 2}));
    EXPECT_EQ(as->Class, token_class(S_MODE_INT, ev));
    as = run(As_vector, 0, {ints({4}), str("character")});
    EXPECT_EQ(strings(as), S{"4"});

    s_object *x = num({1.5, 2});
    EXPECT_EQ(run(Is_vector, S_MODE_ANY, {x}), blt_in_TRUE);
    EXPECT_EQ(run(Is_vector, S_MODE_INT, {x}), blt_in_FALSE);
    EXPECT_EQ(run(Is_vector, 0, {x, str("numeric")}), blt_in_TRUE);
    EXPECT_EQ(run(Is_vector, 1000, {ints({1}), str("numeric")}), blt_in_TRUE);
    EXPECT_EQ(run(Is_vector, 1000, {str("a"), str("numeric")}), blt_in_FALSE);
    s_object *named = num({1});
    set_names(named, chr({"a"}));
    // Names leave a number numeric; a structure with other attributes is not.
    EXPECT_EQ(run(Is_vector, 1000, {named, str("numeric")}), blt_in_TRUE);
    EXPECT_EQ(run(Is_vector, S_MODE_ANY, {named}), blt_in_TRUE);
    s_object *named_text = chr({"x"});
    set_names(named_text, chr({"a"}));
    EXPECT_EQ(run(Is_vector, 1000, {named_text, str("numeric")}), blt_in_FALSE);
}

}  // namespace
