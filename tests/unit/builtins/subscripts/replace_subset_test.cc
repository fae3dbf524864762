// Subset replacement: extension, recycling and its warning, promotion to a
// common mode, names of lists and named vectors, overlapping values, copies
// of shared and unshared objects, and [[<- with recursive paths.
#include <gtest/gtest.h>

#include <functional>

#include "builtins/structure/tsp.h"
#include "storage/storage.h"
#include "subscript_support.h"

namespace {

using subscript_test::error_of;
using subscript_test::NA;
using subscript_test::SubscriptTest;
using subscript_test::warning_of;
using V = std::vector<double>;
using S = std::vector<std::string>;

// Checks what replacement does to its target, to its value and to other objects that share data
// with either. The tests call assign() or set_element() and then look at the same target pointer
// again, so a change of length or mode has to happen inside the object itself. Tests of sharing
// first enter a frame and bind their objects, because whether data may be changed in place depends
// on who else holds them. The recycling warning is kept as one constant because several table
// cases expect it.
constexpr const char *kRecycle = "Replacement length not a multiple of number of elements to replace";

class ReplaceSubsetTest : public SubscriptTest {
  protected:
    // The subscripts come by value because do_element_ix needs a writable array of them; the null
    // value pointer makes the call a read.
    s_object *element(s_object *x, std::vector<s_object *> subs) {
        return do_element_ix(x, subs.data(), static_cast<long>(subs.size()), nullptr, ev);
    }
    // A value of blt_in_NULL asks for removal of the element, whereas a null pointer would turn
    // the call into a read.
    s_object *set_element(s_object *x, std::vector<s_object *> subs, s_object *value) {
        return do_element_ix(x, subs.data(), static_cast<long>(subs.size()), value, ev);
    }
    // The text of the warning fn gives, or "(none)".
    std::string warned(std::function<void()> fn) {
        std::string text = warning_of(ev, fn);
        // warning_of answers "(no error)" when nothing was raised; it is renamed so that the
        // tables can write "(none)" for a quiet replacement.
        return text == "(no error)" ? "(none)" : text;
    }
};

TEST_F(ReplaceSubsetTest, ExtendingAndRecycling) {
    // Six positions and four values give 1, 2, 3, 4, 1, 2 with a warning, since 6 is no multiple
    // of 4; four positions and two values are quiet. An NA position is skipped without using up a
    // value, so {1, NA, 3} with {10, 20} puts 20 in third place. An empty value changes nothing.
    struct Case {
        const char *what;
        std::vector<double> x, subscript, value, result;
        const char *warning;
    } cases[] = {
        {"extends with NA", {1, 2, 3, 4, 5}, {10}, {1}, {1, 2, 3, 4, 5, NA, NA, NA, NA, 1}, "(none)"},
        {"recycles with a warning", {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4},
         {1, 2, 3, 4, 1, 2}, kRecycle},
        {"value too long", {0, 0, 0}, {1, 2}, {1, 2, 3}, {1, 2, 0}, kRecycle},
        {"even multiple", {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2}, {1, 2, 1, 2}, "(none)"},
        {"empty value", {1, 2, 3}, {1, 2, 3}, {}, {1, 2, 3}, "(none)"},
        {"NA uses no value", {1, 2, 3}, {1, NA, 3}, {10, 20}, {10, 2, 20}, "(none)"},
        {"negative", {1, 2, 3, 4}, {-1}, {0}, {1, 0, 0, 0}, "(none)"},
        {"single positions", {1, 2, 3, 4, 5}, {5, 1, 3}, {7, 8, 9}, {8, 2, 9, 4, 7}, "(none)"},
        {"run recycled in chunks", {0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3},
         {1, 2, 3, 1, 2, 3, 1}, kRecycle},
    };
    for (const Case &c : cases) {
        s_object *x = dbl(c.x);
        EXPECT_EQ(warned([&] { assign(x, {dbl(c.subscript)}, dbl(c.value)); }), c.warning) << c.what;
        // x is the pointer from before the call, so even growth from 5 to 10 elements must leave
        // this header in use.
        EXPECT_EQ(values(x), c.result) << c.what;
    }
}

TEST_F(ReplaceSubsetTest, CommonModes) {
    s_object *i = ints({1, 2, 3});
    assign(i, {num({2})}, num({2.5}));
    // The integer vector as a whole becomes double, since 2.5 has no integer form; the elements
    // not replaced keep their values.
    ASSERT_EQ(i->mode, S_MODE_DOUBLE);
    EXPECT_EQ(values(i), (V{1, 2.5, 3}));
    s_object *x = num({1, 2});
    assign(x, {num({1})}, chr({"a"}));
    ASSERT_EQ(x->mode, S_MODE_CHAR);
    // The number that was not replaced is converted as well, so 2 becomes the text "2".
    EXPECT_EQ(strings(x), (S{"a", "2"}));
    s_object *y = num({1, 2});
    assign(y, {num({2})}, list({chr({"z"})}));
    ASSERT_EQ(y->mode, S_MODE_LIST);
    EXPECT_EQ(y->value.tree[0]->value.Double[0], 1);
    EXPECT_STREQ(y->value.tree[1]->value.String[0], "z");
    // A value converted to the target's mode leaves the value alone.
    s_object *d = num({0, 0});
    s_object *value = bind(ints({4, 5}));
    assign(d, {num({1, 2})}, value);
    EXPECT_EQ(values(d), (V{4, 5}));
    // The integers were converted on their way into d. Converting value itself would change a
    // variable the caller still holds.
    EXPECT_EQ(value->mode, S_MODE_INT);
    // Raw takes only raw.
    s_object *raw = alcvec(S_MODE_RAW, 3, ev);
    s_object *bytes = alcvec(S_MODE_RAW, 2, ev);
    bytes->value.Raw[0] = 1;
    bytes->value.Raw[1] = 2;
    // Four positions take two bytes in turn: 1, 2, 1, 2 go to positions 1, 2, 3 and 5. The vector
    // grows to 5 to reach the last one.
    assign(raw, {num({1, 2, 3, 5})}, bytes);
    ASSERT_EQ(raw->length, 5);
    EXPECT_EQ(raw->value.Raw[0], 1);
    EXPECT_EQ(raw->value.Raw[2], 1);
    EXPECT_EQ(raw->value.Raw[4], 2);
    EXPECT_EQ(error_of(ev, [&] { assign(raw, {num({1})}, num({1})); }),
              "\"numeric\" data can't be combined with \"raw\" data");
    // Raw data have no missing value, so an NA position is an error here, where in the numeric
    // table above it was just skipped.
    EXPECT_EQ(error_of(ev, [&] { assign(raw, {dbl({1, NA})}, bytes); }),
              "NA's meaningless in raw data");
}

TEST_F(ReplaceSubsetTest, NamesOfListElements) {
    s_object *l = list({num({1}), num({2})}, {"a", "b"});
    assign(l, {num({3, 4})}, list({num({3}), num({4})}));
    // Positions 3 and 4 are new and the value has no names, so the added elements get empty ones.
    EXPECT_EQ(element_names_of(l), (S{"a", "b", "", ""}));
    assign(l, {chr({"c"})}, list({num({5})}));
    // "c" matches no element, so it is appended at position 5 and the subscript supplies its name.
    EXPECT_EQ(element_names_of(l), (S{"a", "b", "", "", "c"}));
    // The existing name wins over the value's.
    assign(l, {num({2})}, list({num({9})}, {"z"}));
    EXPECT_EQ(element_names_of(l)[1], "b");
    EXPECT_EQ(l->value.tree[1]->value.Double[0], 9);
    // An unnamed element takes the value's name at a single position only.
    s_object *u = list({num({1}), num({2}), num({3})});
    assign(u, {num({2})}, list({num({7})}, {"z"}));
    EXPECT_EQ(element_names_of(u), (S{"", "z", ""}));
    assign(u, {num({1, 3})}, list({num({7}), num({8})}, {"p", "q"}));
    EXPECT_EQ(element_names_of(u), (S{"p", "z", "q"}));  // 1 and 3 are single positions
    s_object *w = list({num({1}), num({2})});
    // Positions 1 and 2 are consecutive and are handled as a run, unlike 1 and 3 above, so the
    // names "p" and "q" are not taken over.
    assign(w, {num({1, 2})}, list({num({7}), num({8})}, {"p", "q"}));
    EXPECT_EQ(element_names_of(w), (S{"", ""}));  // a run takes no names
}

TEST_F(ReplaceSubsetTest, NamedVectorsKeepTheirNames) {
    s_object *x = num({1, 2});
    set_names(x, chr({"a", "b"}));
    assign(x, {num({4})}, num({9}));
    // Position 4 is two past the end: position 3 is filled with NA, and the names grow alongside
    // with empty text for both new places.
    EXPECT_EQ(values(x), (V{1, 2, NA, 9}));
    EXPECT_EQ(names_of(x), (S{"a", "b", "", ""}));
    assign(x, {chr({"new"})}, num({3}));
    EXPECT_EQ(names_of(x), (S{"a", "b", "", "", "new"}));
    // A plain vector grown by a character subscript becomes a named one.
    s_object *plain = num({1});
    assign(plain, {chr({"k"})}, num({2}));
    EXPECT_EQ(values(plain), (V{1, 2}));
    // The vector had no names before, so its old element gets an empty one to keep names and data
    // the same length.
    EXPECT_EQ(names_of(plain), (S{"", "k"}));
}

TEST_F(ReplaceSubsetTest, LevelsGoBeforeTheReplacement) {
    s_object *f = ints({1, 2});
    set_levels(f, chr({"lo", "hi"}), ev);
    // Makes sure the levels were really set; otherwise their absence after the replacement would
    // show nothing.
    ASSERT_EQ(get_levels(f)->mode, S_MODE_CHAR);
    assign(f, {num({1})}, ints({2}));
    EXPECT_EQ(get_levels(f), blt_in_NULL);
    // Only the levels go; the codes stay as plain integers, with the first one replaced.
    EXPECT_EQ(values(f), (V{2, 2}));
}

TEST_F(ReplaceSubsetTest, MatricesAreNotExtended) {
    s_object *m = matrix(3, 4, false, false);
    EXPECT_EQ(error_of(ev, [&] { assign(m, {num({15})}, num({1})); }),
              "Array subscript (15) out of bounds, should be at most 12");
    assign(m, {num({2}), num({3})}, num({0}));
    // Row 2, column 3 is position 2 + 3 * 2 = 8, index 7 in the vector.
    EXPECT_EQ(values(m)[7], 0);
    EXPECT_EQ(dims(m), (V{3, 4}));
    assign(m, {S_void, num({4})}, num({-1, -2, -3}));
    EXPECT_EQ(values(subset(m, {S_void, num({4})})), (V{-1, -2, -3}));
}

TEST_F(ReplaceSubsetTest, ValueOverlappingTheTarget) {
    s_object *x = num({1, 2, 3, 4, 5});
    // The value must be read as it was before the first write. Writing straight from x would
    // overwrite 5 and 4 before they are used and end with 1, 2, 3, 2, 1.
    assign(x, {num({5, 4, 3, 2, 1})}, x);
    EXPECT_EQ(values(x), (V{5, 4, 3, 2, 1}));
    // A header sharing the target's values, as an argument list holds it.
    s_object *y = num({1, 2, 3, 4});
    s_object *alias = duplicate_header(y, ev);
    assign(y, {num({2, 3, 4})}, alias);
    // Copying forward within the shared block would spread the first element and give 1, 1, 1, 1.
    // The value's fourth element is left over.
    EXPECT_EQ(values(y), (V{1, 1, 2, 3}));
    s_object *l = list({num({1}), num({2}), num({3})});
    assign(l, {num({3, 2, 1})}, l);
    EXPECT_EQ(l->value.tree[0]->value.Double[0], 3);
    EXPECT_EQ(l->value.tree[2]->value.Double[0], 1);
    s_object *c = chr({"a", "b", "c"});
    assign(c, {num({2, 3})}, c);
    EXPECT_EQ(strings(c), (S{"a", "a", "b"}));
}

TEST_F(ReplaceSubsetTest, UnsharedVectorsAreChangedInPlace) {
    enter_frame(1);
    s_object *x = bind(seq(1000));
    // The address of the data block shows afterwards whether any of the replacements made a copy.
    void *values_before = x->value.Ptr;
    for (int k = 1; k <= 100; k++) {
        s_object *v = num({static_cast<double>(-k)});
        s_object *at = ints({k});
        s_object *args[] = {x, at, v};
        // The index is set again before each call, since S_replace is entered here directly with a
        // hand-made argument list.
        ev->internal_index = 1;
        S_replace(blt_in_NULL, list({args[0], args[1], args[2]}), ev);
    }
    // One copy per call would make a loop of replacements cost the whole vector each time; the
    // unchanged address shows that none was made.
    EXPECT_EQ(x->value.Ptr, values_before);
    EXPECT_EQ(x->value.Double[99], -100);
    EXPECT_EQ(x->value.Double[100], 101);
}

TEST_F(ReplaceSubsetTest, SharedVectorsAreCopiedFirst) {
    enter_frame(1);
    s_object *x = bind(num({1, 2, 3}));
    // The two headers share one data block, so the replacement in x has to give x its own block
    // first. Writing in place would change y as well.
    s_object *y = bind(duplicate_header(x, ev));  // y <- x: one block, two bindings
    assign(x, {num({2})}, num({20}));
    EXPECT_EQ(values(x), (V{1, 20, 3}));
    EXPECT_EQ(values(y), (V{1, 2, 3}));
}

TEST_F(ReplaceSubsetTest, BoundValuesStayWhereTheyAre) {
    // A list value bound in a deeper frame goes into x without being moved.
    enter_frame(1);
    s_object *x = bind(list({num({1}), num({2})}));
    enter_frame(2);
    s_object *y = list({num({7}), num({8})});
    // The list is bound by hand in frame 2, so it belongs to a variable there while its elements
    // go into x, which is bound in frame 1.
    incr_ref_count(y, 1, get_frame_pointer(2, ev), ev);
    void *y_values = y->value.Ptr;
    assign(x, {num({1, 2})}, y);
    EXPECT_EQ(y->value.Ptr, y_values);
    // Neither the data block nor the frame of y may change. Moving y's elements to x's frame would
    // take them from the variable that still holds them.
    EXPECT_EQ(y->frame, get_frame_pointer(2, ev));
    EXPECT_EQ(values(x->value.tree[1]), V{8});
    EXPECT_EQ(values(y->value.tree[0]), V{7});
}

// ---- [[ and [[<- ----

TEST_F(ReplaceSubsetTest, ElementsByPosition) {
    s_object *x = num({1, 2, 3});
    EXPECT_EQ(values(element(x, {num({2})})), V{2});
    // Past the end an atomic vector gives NA of its own mode; a list gives NULL, as the next test
    // shows.
    EXPECT_EQ(values(element(x, {num({5})})), V{NA});
    EXPECT_EQ(error_of(ev, [&] { element(x, {ints({1, 2})}); }),
              "Attempt to select more than one element");
    EXPECT_EQ(error_of(ev, [&] { element(x, {alcvec(S_MODE_INT, 0, ev)}); }),
              "Attempt to select zero elements");
    // x[[3]] <- c(1, 2) makes x a list.
    set_element(x, {num({3})}, num({1, 2}));
    // One element cannot hold two numbers in an atomic vector, so the whole vector turns into a
    // list and the old numbers become its components.
    ASSERT_EQ(x->mode, S_MODE_LIST);
    EXPECT_EQ(x->value.tree[2]->length, 2);
    EXPECT_EQ(x->value.tree[0]->value.Double[0], 1);
    s_object *m = matrix(2, 3, false, false);
    // Two subscripts address the matrix by row and column: 2 + 2 * (3 - 1) = 6.
    EXPECT_EQ(values(element(m, {num({2}), num({3})})), V{6});
}

TEST_F(ReplaceSubsetTest, ElementsOfLists) {
    s_object *l = list({num({1}), num({2}), num({3})}, {"abc", "b", "xyz"});
    EXPECT_EQ(element(l, {chr({"ab"})}), l->value.tree[0]);
    EXPECT_EQ(element(l, {num({7})}), blt_in_NULL);
    set_element(l, {num({2})}, blt_in_NULL);
    EXPECT_EQ(element_names_of(l), (S{"abc", "xyz"}));
    set_element(l, {num({5})}, num({1}));
    // Two components were left after the removal, so writing the fifth also creates positions 3
    // and 4, which hold NULL.
    ASSERT_EQ(l->length, 5);
    EXPECT_EQ(l->value.tree[3]->mode, S_MODE_NULL);
    set_element(l, {chr({"ab"})}, num({9}));  // exact when replacing: appended
    EXPECT_EQ(l->length, 6);
    EXPECT_EQ(element_names_of(l)[5], "ab");
    // When reading, a missing index can answer with a missing value, but a replacement has to know
    // which element to change.
    EXPECT_EQ(error_of(ev, [&] { set_element(l, {ints({static_cast<int32_t>(S_NA_WORD)})}, num({1})); }),
              "Missing value for index of element to be replaced");
}

TEST_F(ReplaceSubsetTest, RecursivePaths) {
    s_object *inner = list({num({10}), num({20})});
    s_object *l = list({num({1}), inner, num({3})});
    EXPECT_EQ(values(element(l, {num({2, 1})})), V{10});
    // The path goes down into the second component, which has two elements; its fifth does not
    // exist and reads as NULL.
    EXPECT_EQ(element(l, {num({2, 5})}), blt_in_NULL);
    // The list has no fourth component yet, so the path creates a list there and puts the value in
    // its first place.
    set_element(l, {num({4, 1})}, num({1}));
    ASSERT_EQ(l->length, 4);
    ASSERT_EQ(l->value.tree[3]->mode, S_MODE_LIST);
    EXPECT_EQ(values(l->value.tree[3]->value.tree[0]), V{1});
    // Here the branch already exists, so the value goes into the inner list and the outer length
    // does not change.
    set_element(l, {num({2, 2})}, num({7}));
    EXPECT_EQ(values(element(l, {num({2, 2})})), V{7});
}

TEST_F(ReplaceSubsetTest, RecursiveReplacementLeavesSharersAlone) {
    enter_frame(1);
    s_object *l = bind(list({num({1}), list({num({10}), num({20})})}));
    // The outer block is shared, and the inner list is reached from both variables. Copying the
    // outer list alone would not be enough: the inner one must be separated too before its first
    // element is changed.
    s_object *y = bind(duplicate_header(l, ev));  // y <- l
    set_element(l, {num({2, 1})}, num({5}));
    EXPECT_EQ(values(element(l, {num({2, 1})})), V{5});
    EXPECT_EQ(values(element(y, {num({2, 1})})), V{10});
}

TEST_F(ReplaceSubsetTest, IndexRecordNames) {
    s_object *x = num({1, 2});
    set_names(x, chr({"a", "b"}));
    s_object *s = num({4});
    ix_holder r(make_ix(x, &s, 1, 1, 1, 1, ev));
    // Keeps hold of the names the record started with, because ix_names puts another vector in
    // their place.
    s_object *original = r->names;
    s_object *padded = ix_names(r.get(), ev);
    // Position 4 extends the vector from 2 to 4 elements, so two empty names are added.
    EXPECT_EQ(strings(padded), (S{"a", "b", "", ""}));
    EXPECT_EQ(original->length, 2);  // x's names are not lengthened
    EXPECT_EQ(r->names, padded);
}

TEST_F(ReplaceSubsetTest, ValuesOverlap) {
    s_object *x = seq(10);
    s_object *view = duplicate_header(x, ev);
    // The view now covers elements 6 to 8 of the 10, a stretch wholly inside x. The answer must
    // not depend on which of the two comes first.
    view->value.Double += 5;
    view->length = 3;
    EXPECT_EQ(values_overlap(x, view), 1);
    EXPECT_EQ(values_overlap(view, x), 1);
    // The view now begins right behind the tenth element. Blocks that merely touch share no
    // element and so do not count as overlapping.
    view->value.Double += 5;  // starts at x's end
    EXPECT_EQ(values_overlap(x, view), 0);
    EXPECT_EQ(values_overlap(x, seq(3)), 0);
}

}  // namespace
