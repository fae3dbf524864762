// Object services: data part mode and length, s_check_data, string
// equality and joining, missing-value tests, NO_NAME, deep identity and the
// generalised transpose gt.
#include "storage/data_part.h"
#include "storage/has_nas.h"
#include "storage/headers.h"
#include "storage/text_join.h"
#include "storage/transpose.h"

#include "copy_fixture.h"
#include "core/core.h"
#include "storage/class_hooks.h"
#include "storage/class_table.h"
#include "storage/names.h"

#include <cmath>
#include <limits>

namespace {

using copy_test::na_double;
using copy_test::NA_WORD;

// Fixture for the tests below, which build small objects with the inherited builders (ints, dbl,
// strs) and the evaluator ev and then check results by value or by pointer. The two helpers add
// what those tests need beyond that: wrapped data and name text.
class HelpersTest : public copy_test::StorageTest {
  protected:
    // The structure's one slot holds the very pointer passed in, so calls can be nested to put a
    // structure inside a structure.
    s_object *structure_of(s_object *data) {
        s_object *s = alcvec(S_MODE_STRUCTURE, 1, ev);
        s->value.tree[0] = data;
        return s;
    }
    char *name_text(const char *t) { return make_name(t, ev)->value.Char; }
};

// Both functions look through each structure level: outer holds inner, inner holds three integers,
// so the answers are the integer mode and 3, not the structure mode and 1. A list is not looked
// through and reports its own length of 5.
TEST_F(HelpersTest, DataPartOfNestedStructures) {
    s_object *inner = structure_of(ints({1, 2, 3}));
    s_object *outer = structure_of(inner);
    EXPECT_EQ(Data_mode(outer, ev), S_MODE_INT);
    EXPECT_EQ(Data_length(outer, ev), 3);
    EXPECT_EQ(Data_mode(dbl({1}), ev), S_MODE_DOUBLE);
    EXPECT_EQ(Data_length(alcvec(S_MODE_LIST, 5, ev), ev), 5);
    EXPECT_EQ(Data_length(alcvec(S_MODE_STRUCTURE, 0, ev), ev), 0);
    // An empty structure still has a length, 0, but no data whose mode could be given, so asking
    // for the mode is an error.
    s_object *empty = alcvec(S_MODE_STRUCTURE, 0, ev);
    EXPECT_EQ(error_of([&] { Data_mode(empty, ev); }), "Invalid structure: no data");
}

// The class of a code: one record per code, made once; a code outside the
// table is an error of storage's own, without the parser's context.
TEST_F(HelpersTest, ClassesOfTheCodes) {
    EXPECT_EQ(mode_class(S_MODE_DOUBLE, ev), s_numeric_class());
    EXPECT_EQ(token_code_class(TOK_NAME, ev), s_name_class());
    class_record *call = token_code_class(TOK_CALL, ev);
    ASSERT_NE(call, nullptr);
    // Records are compared by pointer: either function, called in any order, must hand back the
    // record made first, not an equal second one.
    EXPECT_EQ(mode_class(TOK_CALL, ev), call);
    EXPECT_EQ(token_code_class(TOK_CALL, ev), call);
    class_record *eight = token_code_class(8, ev);
    ASSERT_NE(eight, nullptr);
    EXPECT_STREQ(eight->name, "(token(8))");
    EXPECT_EQ(token_code_class(8, ev), eight);
    const std::string range = " not in range 0 to " + std::to_string(token_code_count());
    // The probes -1 and token_code_count() lie just outside either end of the table; the count
    // itself is refused, so the highest code accepted is at most one below it.
    for (long code : {-1L, token_code_count(), 400L})
        EXPECT_EQ(error_of([&] { mode_class(code, ev); }),
                  "numeric token (" + std::to_string(code) + ")" + range)
            << code;
}

// A "string" object counts the strings of its offsets slot, wherever the
// class puts that slot; without it the object's own length serves.
TEST_F(HelpersTest, StringObjectLengthIsItsOffsetsCount) {
    class_record *cl = make_s_class("string", 1, ev);
    // The record as the class system would have read it, put back after.
    struct restore {
        class_record *cl;
        char *meta_name;
        s_object *slot_names;
        // Runs when the test's scope ends and puts both pointers back, so the class record does
        // not go on pointing at the local array read_already. That array is already gone by then,
        // which is harmless because its pointer is only overwritten, not read.
        ~restore() {
            cl->meta_name = meta_name;
            cl->slot_names = slot_names;
        }
    } saved{cl, cl->meta_name, cl->slot_names};
    char read_already[] = "C#string";
    cl->meta_name = read_already;
    // Slots are stored in the order given, which has to match the class's slot_names for a slot to
    // be found by position. The object's own length is the number of slots passed.
    auto string_object = [&](std::initializer_list<s_object *> slots) {
        s_object *x = alcvec(S_MODE_LIST, static_cast<long>(slots.size()), ev);
        long i = 0;
        for (s_object *slot : slots) x->value.tree[i++] = slot;
        x->Class = cl;
        return x;
    };
    // The sizes differ on purpose: 6 raw bytes, 3 offsets and, in the first check, 4 slots. A
    // result of 3 can therefore only come from the offsets, and the NA among them is counted too.
    s_object *text = alcvec(S_MODE_RAW, 6, ev);
    s_object *offsets = ints({1, 3, NA_WORD});

    cl->slot_names = strs({"text", "offsets", "stringTable", "levelsTable"});
    EXPECT_EQ(Data_length(string_object({text, offsets, ints({}), ints({})}), ev), 3);
    EXPECT_EQ(Data_length(structure_of(string_object({text, offsets, ints({}), ints({})})), ev), 3);
    EXPECT_EQ(Data_length(string_object({text}), ev), 1);  // no offsets slot in the object
    cl->slot_names = strs({"offsets", "text"});
    EXPECT_EQ(Data_length(string_object({ints({1, 2, 4}), text}), ev), 3);
    // With no offsets name to look up, the second slot is not taken for offsets although it holds
    // three integers; the object's own two slots give 2. A null slot_names ends the same way.
    cl->slot_names = strs({"text"});  // a class without the slot
    EXPECT_EQ(Data_length(string_object({text, offsets}), ev), 2);
    cl->slot_names = nullptr;
    EXPECT_EQ(Data_length(string_object({text, offsets}), ev), 2);
    EXPECT_EQ(Data_length(strs({"a", "b", "c"}), ev), 3);  // a character vector is no string object
}

TEST_F(HelpersTest, CheckData) {
    struct {
        long mode;
        // The columns stand for codes 0, 1 and 2 of s_check_data. Logical counts as numeric, while
        // complex is atomic but not numeric.
        int atomic, recursive, numeric;
    } cases[] = {
        {S_MODE_LGL, 1, 0, 1},     {S_MODE_INT, 1, 0, 1},    {S_MODE_REAL, 1, 0, 1},
        {S_MODE_DOUBLE, 1, 0, 1},  {S_MODE_COMPLEX, 1, 0, 0}, {S_MODE_CHAR, 1, 0, 0},
        {S_MODE_LIST, 0, 1, 0},    {S_MODE_FUN_CALL, 0, 1, 0},
    };
    for (auto &c : cases) {
        s_object *x = alcvec(c.mode, 1, ev);
        EXPECT_EQ(s_check_data(x, 0, ev), c.atomic) << c.mode;
        EXPECT_EQ(s_check_data(x, 1, ev), c.recursive) << c.mode;
        EXPECT_EQ(s_check_data(x, 2, ev), c.numeric) << c.mode;
    }
    EXPECT_EQ(s_check_data(structure_of(dbl({1})), 2, ev), 1);
    EXPECT_EQ(error_of([&] { s_check_data(dbl({1}), 3, ev); }),
              "internal error: bad code (3) to s_check_data");
}

TEST_F(HelpersTest, NameEq) {
    const char *a = "abc";
    // An array of its own, so its text equals a's at another address; comparing pointers alone
    // would fail the a, b check.
    char b[] = "abc";
    EXPECT_EQ(name_eq(nullptr, nullptr, ev), 1);
    EXPECT_EQ(name_eq(nullptr, "", ev), 0);
    EXPECT_EQ(name_eq(a, a, ev), 1);
    EXPECT_EQ(name_eq(a, b, ev), 1);
    EXPECT_EQ(name_eq("abc", "abd", ev), 0);
    EXPECT_EQ(name_eq("ab", "abc", ev), 0);
}

TEST_F(HelpersTest, Collapsing) {
    EXPECT_STREQ(ch_collapse(strs({"a", "b", "c"}), ev), "a\nb\nc");
    EXPECT_STREQ(ch_collapse(strs({}), ev), "");
    EXPECT_STREQ(ch_collapse(strs({"one"}), ev), "one");

    // An empty vector gives a null pointer here, where ch_collapse gives an empty string, so
    // callers of collapse_char must be ready for null.
    EXPECT_EQ(collapse_char(strs({}), 0), nullptr);
    s_object *one = strs({"x\ny"});
    EXPECT_EQ(collapse_char(one, 0), one->value.String[0]);  // the string itself
    EXPECT_STREQ(collapse_char(strs({"a", "b"}), 0), "a\nb");
    // A nonzero flag writes each newline as CR LF. The text grows from 3 to 4 characters, so it
    // goes into a new string and the vector's own stays unchanged. Joining newlines are converted
    // as well as those inside the elements.
    char *crlf = collapse_char(one, 1);
    EXPECT_NE(crlf, one->value.String[0]);
    EXPECT_STREQ(crlf, "x\r\ny");
    EXPECT_STREQ(collapse_char(strs({"a\n", "b"}), 1), "a\r\n\r\nb");
}

TEST_F(HelpersTest, ReallocChar) {
    char *slot = nullptr;
    realloc_char(&slot, "hello", -1, ev);
    EXPECT_STREQ(slot, "hello");
    realloc_char(&slot, "longer text", -1, ev);
    EXPECT_STREQ(slot, "longer text");
    // A length shorter than the text keeps the block terminated.
    char *small = nullptr;
    // The length counts the terminator: 4 leaves room for "abc" and the closing zero. With -1 the
    // whole text is kept.
    realloc_char(&small, "abcdef", 4, ev);
    EXPECT_STREQ(small, "abc");
    char *none = nullptr;
    realloc_char(&none, nullptr, -1, ev);
    EXPECT_EQ(none, nullptr);
}

TEST_F(HelpersTest, MissingValues) {
    EXPECT_EQ(s_has_nas(ints({1, NA_WORD}), ev), 1);
    EXPECT_EQ(s_has_nas(lgl({1, 0}), ev), 0);
    EXPECT_EQ(s_has_nas(dbl({std::nan("")}), ev), 1);  // a NaN that is not NA
    EXPECT_EQ(s_has_nas(dbl({na_double()}), ev), 1);
    EXPECT_EQ(s_has_nas(dbl({1, std::numeric_limits<double>::infinity()}), ev), 0);
    s_object *z = alcvec(S_MODE_COMPLEX, 1, ev);
    // A NaN in the imaginary part alone makes the complex value missing.
    z->value.Complex[0] = {1, std::nan("")};
    EXPECT_EQ(s_has_nas(z, ev), 1);
    EXPECT_EQ(s_has_nas(strs({"NA"}), ev), 0);
    EXPECT_EQ(no_nas_allowed(dbl({1}), ev), 0);
    EXPECT_EQ(error_of([&] { no_nas_allowed(dbl({na_double()}), ev); }),
              "Missing values not allowed");
}

TEST_F(HelpersTest, NoName) {
    s_object *plain = dbl({1});
    EXPECT_EQ(NO_NAME(plain, ev), plain);
    s_object *named = dbl({2});
    named->name = name_text("arg");
    // A named object gets a second header with the empty name over the same value block. The
    // original keeps its name, and a write through either header's values shows in both.
    s_object *h = NO_NAME(named, ev);
    ASSERT_NE(h, named);
    EXPECT_STREQ(named->name, "arg");
    EXPECT_EQ(h->name, Empty_name->value.Char);
    EXPECT_EQ(h->value.Ptr, named->value.Ptr);
    EXPECT_EQ(h->Type, S_TYPE_OBJECT);
    s_object *ref = dbl({3});
    // A reference is given a new header even without a name being set, because the result must be
    // of the plain object type.
    ref->Type = S_TYPE_REFERENCE;
    s_object *r = NO_NAME(ref, ev);
    EXPECT_NE(r, ref);
    EXPECT_EQ(r->Type, S_TYPE_OBJECT);
    EXPECT_EQ(r->value.Ptr, ref->value.Ptr);
}

TEST_F(HelpersTest, IdenticalObjects) {
    EXPECT_EQ(s_identical_objects(dbl({1, 2}), dbl({1, 2})), blt_in_TRUE);
    // Identity is stricter than == for signed zeros, which == calls equal, and looser for NA,
    // which == never finds equal to itself.
    EXPECT_EQ(s_identical_objects(dbl({0.0}), dbl({-0.0})), blt_in_FALSE);
    EXPECT_EQ(s_identical_objects(dbl({na_double()}), dbl({na_double()})), blt_in_TRUE);
    EXPECT_EQ(s_identical_objects(dbl({1}), ints({1})), blt_in_FALSE);
    EXPECT_EQ(s_identical_objects(strs({"a", "b"}), strs({"a", "b"})), blt_in_TRUE);
    EXPECT_EQ(s_identical_objects(strs({"a"}), strs({"b"})), blt_in_FALSE);
    EXPECT_EQ(s_identical_objects(nullptr, dbl({1})), blt_in_FALSE);

    s_object *l1 = alcvec(S_MODE_LIST, 2, ev), *l2 = alcvec(S_MODE_LIST, 2, ev);
    l1->value.tree[0] = dbl({1});
    l1->value.tree[1] = strs({"x"});
    l2->value.tree[0] = dbl({1});
    l2->value.tree[1] = strs({"x"});
    l1->value.tree[0]->name = name_text("p");
    l2->value.tree[0]->name = name_text("q");
    EXPECT_EQ(s_identical_objects(l1, l2), blt_in_TRUE);  // element names are not compared
    l2->value.tree[1] = strs({"y"});
    EXPECT_EQ(s_identical_objects(l1, l2), blt_in_FALSE);

    // Two objects without values are not identical just for that.
    s_object *missing = New_vector(ev);
    EXPECT_EQ(s_identical_objects(blt_in_NULL, missing), blt_in_FALSE);
}

TEST_F(HelpersTest, TransposeMatrix) {
    double m[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3, column-major
    int32_t size = sizeof(double), dims[2] = {2, 3}, k = 2, perm[2] = {1, 0};
    gt(m, &size, dims, &k, perm);
    // Element (i, j) moves from index i + 2j to j + 3i: the value 2, at i = 1, j = 0, goes from
    // index 1 to index 3.
    double expect[6] = {1, 3, 5, 2, 4, 6};  // 3 x 2
    for (int i = 0; i < 6; i++) EXPECT_EQ(m[i], expect[i]) << i;
    EXPECT_EQ(dims[0], 2);  // the caller sets the permuted dimensions
}

TEST_F(HelpersTest, PermuteThreeDimensions) {
    // a[i, j, l] = 100 i + 10 j + l with dims 2 x 3 x 4; permutation (2, 0, 1)
    // gives b[l, i, j] = a[i, j, l].
    int32_t a[24], dims[3] = {2, 3, 4}, k = 3, perm[3] = {2, 0, 1}, size = sizeof(int32_t);
    for (int l = 0; l < 4; l++)
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 2; i++) a[i + 2 * j + 6 * l] = 100 * i + 10 * j + l;
    // The new dimensions are 4 x 2 x 3, as perm[d] names the old dimension that becomes dimension
    // d. For i = 1, j = 0, l = 2 the value 102 moves from index 13 to index 6. This permutation is
    // not its own inverse, so reading it in the wrong direction would show here, unlike in a plain
    // matrix transpose.
    gt(a, &size, dims, &k, perm);
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 2; i++)
            for (int l = 0; l < 4; l++) EXPECT_EQ(a[l + 4 * i + 8 * j], 100 * i + 10 * j + l);
}

TEST_F(HelpersTest, TransposeLeavesBadRequestsAlone) {
    int32_t a[4] = {1, 2, 3, 4}, size = sizeof(int32_t), dims[2] = {2, 2}, k = 2;
    // Neither is a permutation of 0 and 1: one repeats an index, the other names dimension 5 of
    // two. gt has no return value checked here; the sign of a refused request is that the array
    // keeps 1, 2, 3, 4.
    int32_t repeated[2] = {0, 0}, outside[2] = {0, 5};
    gt(a, &size, dims, &k, repeated);
    gt(a, &size, dims, &k, outside);
    int32_t one = 1;
    gt(a, &size, dims, &one, repeated);
    for (int i = 0; i < 4; i++) EXPECT_EQ(a[i], i + 1);
}

}  // namespace
