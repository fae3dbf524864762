// Components: lookup by name (slots first), $ and $<- with their matching
// rules, [[ and [[<- on lists and atomic vectors, and recursive [[path]].
#include "builtins/subscripts/components.h"

#include <gtest/gtest.h>

#include <cmath>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "../structure_support.h"

namespace {

using structure_test::error_of;
using structure_test::StructureTest;
using structure_test::warning_of;

// Exercises component lookup and replacement by calling the built-ins directly on small hand-made
// objects. The two fixture helpers send reads and replacements through the same do_element call,
// where the value argument decides which one happens. Replacements made through the helper drop
// the returned pointer and then inspect the object passed in, so these tests depend on the change
// landing in that very object. Failures are checked by the exact text of the error or warning.
class ComponentsTest : public StructureTest {
  protected:
    // The null value pointer is what makes do_element read. The list is copied to a vector because
    // do_element takes a plain array of subscripts.
    s_object *element(s_object *x, std::initializer_list<s_object *> subs) {
        std::vector<s_object *> v(subs);
        return do_element(x, v.data(), static_cast<long>(v.size()), nullptr, ev);
    }
    // Passing blt_in_NULL as value is still a replacement, one that removes a component, because
    // it is a real object and not a null pointer.
    s_object *replace(s_object *x, std::initializer_list<s_object *> subs, s_object *value) {
        std::vector<s_object *> v(subs);
        return do_element(x, v.data(), static_cast<long>(v.size()), value, ev);
    }
};

TEST_F(ComponentsTest, DollarMatchesAbbreviationsOnlyWhenUnique) {
    // "ab" begins only "abc" here, so the abbreviation is accepted. In the second list it begins
    // both "abc" and "abd", which yields NULL, while the full name "abd" still matches.
    s_object *unique = list({num({1}), num({2})}, {"abc", "xyz"});
    EXPECT_EQ(get_dollar(unique, chr({"ab"}), ev), unique->value.tree[0]);
    s_object *ambiguous = list({num({1}), num({2})}, {"abc", "abd"});
    EXPECT_EQ(get_dollar(ambiguous, chr({"ab"}), ev), blt_in_NULL);
    EXPECT_EQ(get_dollar(ambiguous, chr({"abd"}), ev), ambiguous->value.tree[1]);
    // $<- matches whole names only: both lists get a new component "ab".
    for (s_object *l : {unique, ambiguous}) {
        s_object *r = set_dollar(l, chr({"ab"}), num({9}), ev);
        ASSERT_EQ(r->length, 3);
        // The middle name is chosen by comparing pointers, so this expects set_dollar to return
        // the list it was given. A returned copy of the first list would be compared with "abd"
        // and fail.
        EXPECT_EQ(element_names_of(r), (std::vector<std::string>{"abc", r == unique ? "xyz" : "abd", "ab"}));
        EXPECT_EQ(r->value.tree[2]->value.Double[0], 9);
    }
}

TEST_F(ComponentsTest, DollarAssignmentRemovesAppendsAndConverts) {
    s_object *l = list({num({1}), num({2})}, {"a", "b"});
    // The result is assigned back at each step, so the test does not depend on whether set_dollar
    // returns the same object.
    l = set_dollar(l, chr({"b"}), blt_in_NULL, ev);
    EXPECT_EQ(element_names_of(l), (std::vector<std::string>{"a"}));
    l = set_dollar(l, chr({"z"}), num({3}), ev);
    EXPECT_EQ(element_names_of(l), (std::vector<std::string>{"a", "z"}));
    l = set_dollar(l, chr({"a"}), num({5}), ev);  // replaces in place
    EXPECT_EQ(l->length, 2);
    EXPECT_EQ(l->value.tree[0]->value.Double[0], 5);
    // A numeric vector becomes a list with the new component.
    s_object *v = set_dollar(num({1}), chr({"z"}), num({2}), ev);
    ASSERT_EQ(v->mode, S_MODE_LIST);
    ASSERT_EQ(v->length, 2);
    // A list keeps a component's name in the component itself, hence the check on the element and
    // not on a names vector.
    EXPECT_STREQ(v->value.tree[1]->name, "z");
    EXPECT_EQ(v->value.tree[1]->value.Double[0], 2);
}

TEST_F(ComponentsTest, DollarOnNamedObjects) {
    s_object *x = num({1, 2});
    set_names(x, chr({"a", "b"}));
    ASSERT_EQ(x->Class, s_named_class());
    // The name "a" does exist, but $ finds components of lists only, so atomic data under names
    // gives NULL and no error.
    EXPECT_EQ(get_dollar(x, chr({"a"}), ev), blt_in_NULL);  // atomic data
    s_object *l = list({num({1}), num({2})});
    s_object *named = new_structure(2, l, s_named_class(), ev);
    // Element 0 holds the data and element 1 the names. The components of l carry no names of
    // their own, so "sec" can be resolved only through the names vector.
    named->value.tree[0] = l;
    named->value.tree[1] = chr({"first", "second"});
    EXPECT_EQ(get_dollar(named, chr({"sec"}), ev), l->value.tree[1]);
    set_dollar(named, chr({"third"}), num({3}), ev);
    EXPECT_EQ(named->value.tree[0]->length, 3);  // the data may have been unshared
    // Data and names have to grow together. If one were extended alone, later positions would pair
    // a name with the wrong component.
    EXPECT_EQ(strings(named->value.tree[1]), (std::vector<std::string>{"first", "second", "third"}));
    set_dollar(named, chr({"first"}), blt_in_NULL, ev);
    EXPECT_EQ(strings(named->value.tree[1]), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(named->value.tree[0]->length, 2);
    // With "first" gone, the remaining values are 2 and 3, so the value added as "third" now sits
    // at index 1.
    EXPECT_EQ(named->value.tree[0]->value.tree[1]->value.Double[0], 3);
}

TEST_F(ComponentsTest, ElementsOfLists) {
    s_object *l = list({num({1}), list({num({10}), num({20})}), num({3})});
    EXPECT_EQ(element(l, {num({2})}), l->value.tree[1]);
    // Reading past the end of a list gives NULL; on an atomic vector the same read gives NA.
    EXPECT_EQ(element(l, {num({7})}), blt_in_NULL);
    // l[[c(2, 1)]] is the first element of the second component.
    EXPECT_EQ(element(l, {num({2, 1})})->value.Double[0], 10);
    // l[[5]] <- 1 pads with NULL components.
    replace(l, {num({5})}, num({1}));
    ASSERT_EQ(l->length, 5);
    EXPECT_EQ(l->value.tree[3], blt_in_NULL);
    EXPECT_EQ(l->value.tree[4]->value.Double[0], 1);
    // l[[2]] <- NULL removes the second component.
    replace(l, {num({2})}, blt_in_NULL);
    ASSERT_EQ(l->length, 4);
    // Removal closes the gap: the old third component, 3, moves to index 1 and the length falls
    // from 5 to 4.
    EXPECT_EQ(l->value.tree[1]->value.Double[0], 3);
}

TEST_F(ComponentsTest, RecursiveReplacementMakesBranches) {
    s_object *l = list({num({1}), num({2}), num({3})});
    // Position 4 is one past the end of the list, so there is nothing to descend into. A new list
    // is put there and 7 becomes its first component.
    replace(l, {num({4, 1})}, num({7}));
    ASSERT_EQ(l->length, 4);
    s_object *branch = l->value.tree[3];
    ASSERT_EQ(branch->mode, S_MODE_LIST);
    ASSERT_EQ(branch->length, 1);
    EXPECT_EQ(branch->value.tree[0]->value.Double[0], 7);
}

TEST_F(ComponentsTest, ElementsOfAtomicVectors) {
    s_object *x = num({1, 2, 3});
    EXPECT_EQ(element(x, {num({2})})->value.Double[0], 2);
    EXPECT_EQ(test_na(element(x, {num({5})})->value.Double, S_MODE_DOUBLE, ev), 1);
    // On atomic data a subscript of length 2 is not taken as a path, as it would be on a list, so
    // it is refused.
    EXPECT_EQ(error_of(ev, [&] { element(x, {ints({1, 2})}); }),
              "Attempt to select more than one element");
    EXPECT_EQ(error_of(ev, [&] { element(x, {alcvec(S_MODE_INT, 0, ev)}); }),
              "Attempt to select zero elements");
    EXPECT_EQ(error_of(ev, [&] { element(x, {num({-1, 2})}); }),
              "Only 0's may be mixed with negative subscripts");
    replace(x, {num({2})}, num({20}));
    EXPECT_EQ(x->value.Double[1], 20);
    // A value of length 2 makes the vector a list.
    replace(x, {num({3})}, num({1, 2}));
    // The target object changes mode itself: each old number becomes a component of length 1, and
    // the third component holds both new values.
    ASSERT_EQ(x->mode, S_MODE_LIST);
    EXPECT_EQ(x->value.tree[0]->value.Double[0], 1);
    EXPECT_EQ(x->value.tree[2]->length, 2);
    // Characters extend the common mode.
    s_object *i = ints({1, 2});
    replace(i, {num({4})}, chr({"d"}));
    ASSERT_EQ(i->mode, S_MODE_CHAR);
    ASSERT_EQ(i->length, 4);
    EXPECT_STREQ(i->value.String[2], "");  // padding is empty text
    EXPECT_STREQ(i->value.String[3], "d");
}

TEST_F(ComponentsTest, ElementsOfAMatrixByRowAndColumn) {
    s_object *m = num({1, 2, 3, 4, 5, 6});
    set_dim(m, ints({2, 3}));
    // Data run down the columns, so row 2, column 3 of the 2 x 3 matrix is position 2 + 2 * (3 -
    // 1) = 6.
    EXPECT_EQ(element(m, {num({2}), num({3})})->value.Double[0], 6);
    EXPECT_EQ(error_of(ev, [&] { element(m, {num({1}), num({2}), num({1})}); }),
              "Using 3 subscripts for 2-way array");
    EXPECT_EQ(error_of(ev, [&] { element(num({1}), {num({1}), num({1})}); }),
              "No dim attribute for array subset of object of class \"numeric\"");
}

TEST_F(ComponentsTest, ComponentLookupBySlotAndName) {
    s_object *l = list({num({1}), num({2})}, {"first", "second"});
    // The result is a position counted from 1, which leaves 0 free to mean that no component has
    // the name.
    EXPECT_EQ(x_which_comp("second", l, ev), 2);
    EXPECT_EQ(x_which_comp("sec", l, ev), 0);  // exact only
    EXPECT_EQ(xact_comp(l, "first", ev), l->value.tree[0]);
    // No match is reported as a null pointer, not as blt_in_NULL, which could itself be a
    // component.
    EXPECT_EQ(xact_comp(num({1}), "first", ev), nullptr);
    // A slot position beyond the object's length is no component.
    class_record *cl = make_s_class("three-slots", 1, ev);
    cl->slot_table = name_table_alloc(3, 1.5, CONSTANT_FRAME, ev);
    cl->slot_count = 3;
    // The class maps "third" to slot 3, while the object built below has a single element. The
    // lookup must notice this before it indexes past the data.
    name_enter(make_name("third", ev), cl->slot_table, -1, 3, ev);
    s_object *short_one = list({num({1})});
    short_one->Class = cl;
    s_object *found = reinterpret_cast<s_object *>(1);
    EXPECT_EQ(warning_of(ev, [&] { found = xact_comp(short_one, "third", ev); }),
              "selecting slot 3 (class \"three-slots\") but the actual object has only 1");
    // The next lookup runs outside warning_of, so warnings are switched off before it repeats the
    // same mismatch.
    ev->options->warn = -1;
    EXPECT_EQ(xact_comp(short_one, "third", ev), nullptr);
    name_tableDelete(cl->slot_table, ev);
    // The table has just been deleted, so the class record must not go on pointing to it or
    // counting its slots.
    cl->slot_table = nullptr;
    cl->slot_count = 0;
}

TEST_F(ComponentsTest, SettingAComponentNeedsAList) {
    EXPECT_EQ(error_of(ev, [&] { s_set_comp(num({1}), "a", num({2}), ev); }),
              "Can't set a component in non-list object of class \"numeric\"");
    s_object *l = list({num({1})}, {"a"});
    // An unknown name is appended and a known one is replaced where it stands, so the order stays
    // "a", "b" after both calls.
    s_set_comp(l, "b", num({2}), ev);
    s_set_comp(l, "a", num({3}), ev);
    EXPECT_EQ(element_names_of(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(l->value.tree[0]->value.Double[0], 3);
}

}  // namespace
