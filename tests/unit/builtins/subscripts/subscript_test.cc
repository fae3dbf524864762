// Vector subscripts and the switchboards: index records from numeric,
// logical and character subscripts, extraction beyond the end by mode, the
// shortcut switch, and S_extract / S_replace dispatch and class checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "builtins/structure/attributes.h"
#include "builtins/builtins_state.h"
#include "builtins/subscripts/components.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"
#include "subscript_support.h"

namespace {

using subscript_test::error_of;
using subscript_test::NA;
using subscript_test::SubscriptTest;
using subscript_test::warning_of;
using V = std::vector<double>;

class SubscriptVectorTest : public SubscriptTest {};

TEST_F(SubscriptVectorTest, NameMatching) {
    s_object *names = chr({"alpha", "beta", "also", "beta", "x", "gamma"});
    names->value.String[4] = na_string;
    struct Case {
        const char *text;
        int exact;
        long position;
    } cases[] = {
        {"beta", 0, 1},  {"beta", 1, 1},  // the first equal name
        {"ga", 0, 5},    {"ga", 1, -1},   // a unique abbreviation, not when exact
        {"al", 0, -1},   {"alp", 0, 0},   // alpha and also; alpha alone
        {"be", 0, -1},                    // two names begin with it, equal or not
        {"", 0, -1},     {"delta", 0, -1},
        {"alphas", 0, -1},                // longer than every name
    };
    for (const Case &c : cases)
        EXPECT_EQ(match_subscript_name(c.text, names, c.exact), c.position) << c.text << " " << c.exact;
    // A missing name never matches, not even a missing text.
    EXPECT_EQ(match_subscript_name(na_string, names, 1), -1);
    EXPECT_EQ(match_subscript_name("a", blt_in_NULL, 0), -1);
}

TEST_F(SubscriptVectorTest, NumericSubscripts) {
    struct Case {
        const char *what;
        std::vector<double> subscript;
        V selected;  // of 10, 20, 30, 40, 50
    } cases[] = {
        {"negatives and zero", {-1, 0, -3}, {20, 40, 50}},
        {"negative beyond the end", {-7}, {10, 20, 30, 40, 50}},
        {"repeated negative", {-2, -2}, {10, 30, 40, 50}},
        {"zeros only", {0, 0}, {}},
        {"beyond the end", {10}, {NA}},
        {"NA position", {2, NA, 5}, {20, NA, 50}},
        {"descending", {5, 4, 1}, {50, 40, 10}},
        {"run and repeat", {2, 3, 4, 4}, {20, 30, 40, 40}},
        {"fractions truncate", {1.9, 3.2}, {10, 30}},
    };
    for (const Case &c : cases) {
        s_object *x = num({10, 20, 30, 40, 50});
        EXPECT_EQ(values(subset(x, {dbl(c.subscript)})), c.selected) << c.what;
    }
}

TEST_F(SubscriptVectorTest, NegativesMixedWithOthersAreRefused) {
    s_object *x = num({1, 2, 3, 4, 5});
    EXPECT_EQ(error_of(ev, [&] { subset(x, {num({-1, 2})}); }),
              "Only 0's may be mixed with negative subscripts");
    EXPECT_EQ(error_of(ev, [&] { subset(x, {ints({-1, static_cast<int32_t>(S_NA_WORD)})}); }),
              "Only 0's may be mixed with negative subscripts");
    EXPECT_EQ(error_of(ev, [&] { assign(x, {num({-1, 2})}, num({0})); }),
              "Only 0's may be mixed with negative subscripts");
}

TEST_F(SubscriptVectorTest, LogicalSubscripts) {
    s_object *x = num({1, 2, 3, 4});
    EXPECT_EQ(values(subset(x, {lgl({1, -1})})), (V{1, NA, 3, NA}));
    EXPECT_EQ(values(subset(x, {alcvec(S_MODE_LGL, 0, ev)})), V{});
    // A logical subscript longer than the object reaches beyond its end.
    s_object *two = num({1, 2});
    s_object *s = lgl({0, 1, 1});
    ix_holder r(make_ix(two, &s, 1, 0, 0, 1, ev));
    EXPECT_EQ(r->max, 3);
    EXPECT_EQ(r->len, 2);
    EXPECT_EQ(positions(r.get()), (std::vector<long>{2, 3}));
    EXPECT_EQ(values(subset(num({1, 2}), {lgl({0, 1, 1})})), (V{2, NA}));
}

TEST_F(SubscriptVectorTest, RecordsHoldRunsAndTheShortcut) {
    s_object *x = seq(100000);
    s_object *all = seq(100000);
    ix_holder run(make_ix(x, &all, 1, 0, 0, 1, ev));
    EXPECT_EQ(run->len, 100000);
    EXPECT_EQ(run->i->length, 2);  // one run pair
    // One positive subscript is its own code vector with the shortcut on...
    s_object *three = ints({3});
    ix_holder single(make_ix(x, &three, 1, 0, 0, 1, ev));
    EXPECT_EQ(single->i, three);
    EXPECT_EQ(single->single, 1);
    EXPECT_EQ(single->allocd, 0);
    // ... and a copied code vector with it off, selecting the same.
    int32_t off = 0;
    s_set_int_index_shortcut(&off);
    EXPECT_EQ(off, 1);
    s_object *again = bind(ints({3}));
    ix_holder copied(make_ix(x, &again, 1, 0, 0, 1, ev));
    int32_t on = 1;
    s_set_int_index_shortcut(&on);
    EXPECT_EQ(on, 0);
    EXPECT_NE(copied->i, again);
    EXPECT_EQ(copied->single, 0);
    EXPECT_EQ(positions(copied.get()), (std::vector<long>{3}));
    int32_t read = -1;
    s_set_int_index_shortcut(&read);
    EXPECT_EQ(read, 1);
}

TEST_F(SubscriptVectorTest, CharacterSubscriptsMatchNames) {
    // Extraction accepts a unique abbreviation.
    s_object *x = num({1, 2});
    set_names(x, chr({"alpha", "beta"}));
    s_object *got = subset(x, {chr({"al"})});
    EXPECT_EQ(values(got), V{1});
    EXPECT_EQ(names_of(got), (std::vector<std::string>{"alpha"}));
    // Two names beginning alike: one NA position named by the subscript.
    s_object *y = num({1, 2});
    set_names(y, chr({"alpha", "also"}));
    got = subset(y, {chr({"al"})});
    EXPECT_EQ(values(got), V{NA});
    EXPECT_EQ(names_of(got), (std::vector<std::string>{"al"}));
    // The empty string matches nothing.
    EXPECT_EQ(values(subset(x, {chr({""})})), V{NA});
    // A replacement matches whole names only and appends.
    assign(x, {chr({"al"})}, num({9}));
    EXPECT_EQ(values(x), (V{1, 2, 9}));
    EXPECT_EQ(names_of(x), (std::vector<std::string>{"alpha", "beta", "al"}));
    assign(x, {chr({""})}, num({7}));
    EXPECT_EQ(names_of(x), (std::vector<std::string>{"alpha", "beta", "al", ""}));
}

TEST_F(SubscriptVectorTest, CharacterRecordsAppendNamesOnce) {
    s_object *x = num({1, 2});
    set_names(x, chr({"a", "b"}));
    s_object *s = chr({"new", "b", "new"});
    ix_holder r(make_ix(x, &s, 1, 1, 1, 1, ev));
    EXPECT_EQ(r->max, 3);
    EXPECT_EQ(positions(r.get()), (std::vector<long>{3, 2, 3}));
    EXPECT_EQ(strings(r->names), (std::vector<std::string>{"a", "b", "new"}));
    // x's own names are not lengthened by the record.
    EXPECT_EQ(names_of(x), (std::vector<std::string>{"a", "b"}));
    // One new name twice with two values: one element, the second value stays.
    assign(x, {chr({"z", "z"})}, num({5, 6}));
    EXPECT_EQ(values(x), (V{1, 2, 6}));
    EXPECT_EQ(names_of(x), (std::vector<std::string>{"a", "b", "z"}));
    // Without names every string is new.
    EXPECT_EQ(values(subset(num({1, 2}), {chr({"a"})})), V{NA});
}

TEST_F(SubscriptVectorTest, MatchSubscriptName) {
    s_object *names = chr({"alpha", "beta", "alphabet", "b"});
    EXPECT_EQ(name_position("beta", names, 0), 1);
    EXPECT_EQ(name_position("b", names, 0), 3);     // equal wins over prefixes
    EXPECT_EQ(name_position("alphab", names, 0), 2);
    EXPECT_EQ(name_position("alph", names, 0), -1);  // two abbreviations
    EXPECT_EQ(name_position("alphab", names, 1), -1);
    EXPECT_EQ(name_position("", names, 0), -1);
    EXPECT_EQ(name_position("gamma", names, 0), -1);
}

TEST_F(SubscriptVectorTest, BeyondTheEndByMode) {
    s_object *c = subset(chr({"a", "b"}), {num({3})});
    ASSERT_EQ(c->mode, S_MODE_CHAR);
    EXPECT_STREQ(c->value.String[0], "");
    s_object *l = subset(list({num({1}), num({2})}), {num({2, 5})});
    ASSERT_EQ(l->length, 2);
    EXPECT_EQ(l->value.tree[1]->mode, S_MODE_NULL);
    s_object *raw = alcvec(S_MODE_RAW, 3, ev);
    raw->value.Raw[1] = 7;
    EXPECT_EQ(subset(raw, {num({2})})->value.Raw[0], 7);
    EXPECT_EQ(error_of(ev, [&] { subset(raw, {num({4})}); }), "NA's meaningless in raw data");
    EXPECT_EQ(error_of(ev, [&] { subset(raw, {ints({static_cast<int32_t>(S_NA_WORD)})}); }),
              "NA's meaningless in raw data");
    EXPECT_EQ(error_of(ev, [&] { subset(raw, {num({2, 3, 4})}); }), "NA's meaningless in raw data");
    // Integers keep NA words; a NaN stays a NaN that is not NA.
    EXPECT_EQ(values(subset(ints({1, static_cast<int32_t>(S_NA_WORD)}), {num({2, 1})})),
              (V{NA, 1}));
    s_object *d = num({0, 1});
    set_na3(d->value.Double, S_MODE_DOUBLE, NA_CODE_NAN, ev);
    s_object *got = subset(d, {num({1})});
    EXPECT_EQ(test_na(got->value.Double, S_MODE_DOUBLE, ev), NA_CODE_NAN);
}

TEST_F(SubscriptVectorTest, ListsKeepElementNames) {
    s_object *l = list({num({1}), num({2}), num({3})}, {"a", "b", "c"});
    s_object *got = subset(l, {num({3, 1})});
    EXPECT_EQ(element_names_of(got), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(got->value.tree[0], l->value.tree[2]);  // elements are shared
    EXPECT_EQ(subset(l, {chr({"b"})})->value.tree[0], l->value.tree[1]);
}

TEST_F(SubscriptVectorTest, NamedVectorsCarryNamesToTheResult) {
    s_object *x = num({1, 2, 3});
    set_names(x, chr({"a", "b", "c"}));
    s_object *got = subset(x, {dbl({3, NA, 7, 1})});
    EXPECT_EQ(values(got), (V{3, NA, NA, 1}));
    EXPECT_EQ(names_of(got), (std::vector<std::string>{"c", "", "", "a"}));
    // The names of x are not padded by the extraction.
    EXPECT_EQ(names_of(x).size(), 3u);
}

TEST_F(SubscriptVectorTest, RegularExpressionsNeedTheirMatcher) {
    s_object *pattern = list({chr({"^a"})});
    pattern->Class = s_regularExpression_class();
    EXPECT_EQ(error_of(ev, [&] { subset(chr({"ab", "b"}), {pattern}); }),
              "No regular matching entry point loaded with this process");
}

TEST_F(SubscriptVectorTest, SubsetDriverEdges) {
    s_object *x = num({1, 2, 3});
    EXPECT_EQ(subset(x, {}), x);  // x[] is x itself
    EXPECT_EQ(do_subset(nullptr, nullptr, 0, nullptr, ev), blt_in_NULL);
    // x[] <- v assigns every element.
    assign(x, {}, num({0}));
    EXPECT_EQ(values(x), (V{0, 0, 0}));
    // Subsets of names are not meaningful.
    s_object *name = make_name("sym", ev);
    s_object *n = duplicate_header(name, ev);
    n->mode = TOK_NAME;
    EXPECT_EQ(warning_of(ev, [&] { subset(n, {num({1})}); }),
              "Subsets not meaningful for mode \"name\"");
}

// ---- switchboards ----

class SwitchboardTest : public SubscriptTest {
  protected:
    s_object *args(std::vector<s_object *> elements) { return list(elements); }
    s_object *extract(long index, std::vector<s_object *> elements) {
        ev->internal_index = index;
        return S_extract(blt_in_NULL, args(elements), ev);
    }
    s_object *replace(long index, std::vector<s_object *> elements) {
        ev->internal_index = index;
        return S_replace(blt_in_NULL, args(elements), ev);
    }
    // An object of a defined class that is no vector: its record has a
    // prototype and is not virtual (a class found nowhere would be virtual,
    // an old-style class, and its objects vectors).
    s_object *foreign(s_object *x) {
        class_record *cl = make_s_class("notAVector", 1, ev);
        complete_class(cl, ev);
        cl->is_virtual = 0;
        cl->prototype = blt_in_NULL;
        x->Class = cl;
        return x;
    }
};

TEST_F(SwitchboardTest, ExtractDispatchesByIndex) {
    s_object *x = num({10, 20, 30});
    EXPECT_EQ(values(extract(1, {x, num({2}), blt_in_TRUE})), V{20});
    EXPECT_EQ(values(extract(3, {x, num({3})})), V{30});
    EXPECT_EQ(values(extract(6, {x})), V{3});
    EXPECT_EQ(extract(8, {x}), blt_in_NULL);
    // The structure classes the engine makes are served.
    s_object *m = matrix(3, 4);
    EXPECT_EQ(values(extract(1, {m, num({2}), S_void, blt_in_TRUE})), (V{2, 5, 8, 11}));
    EXPECT_EQ(values(extract(3, {m, num({2}), num({2})})), V{5});
    EXPECT_EQ(error_of(ev, [&] { extract(2, {x}); }), "Unknown internal index (2) in extract");
    EXPECT_EQ(error_of(ev, [&] { extract(9, {x}); }), "Unknown internal index (9) in extract");
    EXPECT_EQ(error_of(ev, [&] { extract(16, {x}); }), "Unknown internal index (16) in extract");
}

TEST_F(SwitchboardTest, ReplaceChangesXInPlace) {
    s_object *x = num({10, 20, 30});
    EXPECT_EQ(replace(1, {x, num({2}), num({5})}), x);
    EXPECT_EQ(values(x), (V{10, 5, 30}));
    EXPECT_EQ(replace(3, {x, num({1}), num({7})}), x);
    EXPECT_EQ(values(x), (V{7, 5, 30}));
    EXPECT_EQ(error_of(ev, [&] { replace(2, {x, num({1})}); }), "Error in replacement: unknown index 2");
    EXPECT_EQ(error_of(ev, [&] { replace(9, {x, num({1})}); }), "Error in replacement: unknown index 9");
    EXPECT_EQ(error_of(ev, [&] { replace(4, {x, num({1})}); }),
              "No attribute name specified in replacement");
}

TEST_F(SwitchboardTest, ReplacementLeavingOnlyTheDataGivesThePlainVector) {
    s_object *x = num({1, 2});
    set_names(x, chr({"a", "b"}));
    ASSERT_EQ(x->mode, S_MODE_STRUCTURE);
    s_object *r = replace(8, {x, blt_in_NULL});
    EXPECT_EQ(r, x);
    EXPECT_EQ(x->mode, S_MODE_DOUBLE);
    EXPECT_EQ(values(x), (V{1, 2}));
}

TEST_F(SwitchboardTest, NonVectorClasses) {
    s_object *x = foreign(list({num({1})}));
    for (long index : {4L, 8L, 10L, 11L, 12L, 13L})
        EXPECT_EQ(extract(index, {x, chr({"a"})}), blt_in_NULL) << index;
    s_object *attrs = extract(14, {x});
    EXPECT_EQ(attrs->mode, S_MODE_LIST);
    EXPECT_EQ(attrs->length, 0);
    EXPECT_EQ(values(extract(6, {x})), V{1});  // length works on any class
    EXPECT_EQ(strings(extract(5, {x})), (std::vector<std::string>{"list"}));
    EXPECT_EQ(error_of(ev, [&] { extract(1, {x, num({1}), blt_in_TRUE}); }),
              "function \"[\" not defined for non-vector class \"notAVector\"");
    EXPECT_EQ(error_of(ev, [&] { extract(7, {x, chr({"a"})}); }),
              "function \"$\" not defined for non-vector class \"notAVector\"");
    // Removing attributes is quietly nothing; anything else is refused.
    for (long index : {8L, 10L, 11L, 12L, 13L, 14L})
        EXPECT_EQ(replace(index, {x, blt_in_NULL}), x) << index;
    EXPECT_EQ(replace(4, {x, chr({"a"}), blt_in_NULL}), x);
    EXPECT_EQ(error_of(ev, [&] { replace(5, {x, chr({"numeric"})}); }),
              "replacement using function \"mode\" not defined for non-vector class \"notAVector\"");
    EXPECT_EQ(error_of(ev, [&] { replace(1, {x, num({1}), num({2})}); }),
              "replacement using function \"[\" not defined for non-vector class \"notAVector\"");
}

// A class that no definition names is an old-style class: its objects are
// vectors that keep their attributes and are subscripted as usual.
TEST_F(SwitchboardTest, UndefinedClassesAreOldStyle) {
    s_object *x = num({1, 2, 1});
    replace(13, {x, chr({"a", "b"})});
    set_class(x, chr({"someOldClass"}), ev);
    class_record *cl = make_s_class("someOldClass", 0, ev);
    complete_class(cl, ev);
    EXPECT_TRUE(cl->is_virtual);
    EXPECT_EQ(cl->prototype, nullptr);
    EXPECT_EQ(strings(extract(13, {x})), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(values(extract(1, {x, num({2}), blt_in_TRUE})), V{2});
    replace(1, {x, num({3}), num({2})});
    EXPECT_EQ(values(x), (V{1, 2, 2}));
    // The engine's own classes stay as they are.
    complete_class(s_matrix_class(), ev);
    EXPECT_FALSE(s_matrix_class()->is_virtual);
}

TEST_F(SwitchboardTest, CheckedArgumentsAndResultLength) {
    ev->options->check = 1;
    s_object *x = num({1, 2});
    EXPECT_EQ(values(extract(1, {x, num({1}), blt_in_TRUE})), V{1});
    ev->options->check = 0;
    // A call cut to nothing is no call.
    s_object *call = alcvec(TOK_CALL, 2, ev);
    call->value.tree[0] = make_name("f", ev);
    call->value.tree[1] = num({1});
    EXPECT_EQ(error_of(ev, [&] { extract(1, {call, num({0}), blt_in_TRUE}); }),
              "value of mode \"call\" should have length 1, has 0");
}

TEST_F(SwitchboardTest, SwitchSetters) {
    struct Setter {
        void (*set)(int32_t *);
        const char *what;
    } setters[] = {{s_set_int_index_shortcut, "int"},
                   {s_set_always_use_set_name_text, "name text"},
                   {s_set_arr_index_shortcut, "arr"},
                   {s_set_fix_23883, "tsp"}};
    for (const Setter &s : setters) {
        int32_t v = -1;
        s.set(&v);
        EXPECT_EQ(v, 1) << s.what;
        v = 0;
        s.set(&v);
        EXPECT_EQ(v, 1) << s.what;
        v = -5;
        s.set(&v);
        EXPECT_EQ(v, 0) << s.what;
        v = 1;
        s.set(&v);
        EXPECT_EQ(v, 0) << s.what;
    }
    EXPECT_EQ(*set_name_text_switch(), 1);
    EXPECT_EQ(*tsp_class_switch(), 1);
}

// The S functions of the library parse, one definition each.
TEST_F(SubscriptVectorTest, LibrarySourceParses) {
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/')) + "/../../..";
    if (const char *src = std::getenv("KELB_SOURCE_DIR")) dir = src;
    std::ifstream in(dir + "/library/main/builtins/subscript.S");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    s_object *parsed = nullptr;
    EXPECT_EQ(error_of(ev, [&] { parsed = parse_text(text.str(), ev); }), "(no error)");
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->length, 4);
}

}  // namespace
