// Objects made valid arrays and matrices: old structures with .Dim given
// their class and three elements, other objects given dims or dimnames,
// and arrays of an "array" class with slots checked against their dims.
#include "classes/classes.h"
#include "classes/slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "meta_fixture.h"

namespace {

using kelb_test::error_of;
using meta_test::fake_dbs;

// Both helpers read a structure by position, as the array checks need: dims are taken from element
// 1, and the names from each element's own name field.
class ArrayTest : public meta_test::MetaTest {
  protected:
    // Copies the dims out so that they compare with a plain vector. The mode check belongs to the
    // test, since dims given as doubles must have become integers by then.
    std::vector<int32_t> dims_of(s_object *x) {
        s_object *d = x->value.tree[1];
        EXPECT_EQ(d->mode, S_MODE_INT);
        return std::vector<int32_t>(d->value.Long, d->value.Long + d->length);
    }
    // Joins the names with single spaces and none in front, so one comparison with ".Data .Dim
    // .Dimnames" checks the order as well as the presence of the elements.
    std::string names_of(s_object *x) {
        std::string text;
        for (long i = 0; i < x->length; i++) text += std::string(i ? " " : "") + x->value.tree[i]->name;
        return text;
    }
};

// The element names decide whether a structure is taken: .Data and .Dim, with or without
// .Dimnames, in either order. A .Tsp, an unknown element or a missing .Data gets a null class
// back. Two dims make a matrix; one or three make an array.
TEST_F(ArrayTest, OldStructuresWithDimBecomeArraysOfThreeElements) {
    s_object *dimnames = list({chr({"a", "b"}), chr({"x", "y"})});
    struct row {
        std::vector<s_object *> elements;
        std::vector<const char *> names;
        // With 0 the call only tells the class: that row expects s_matrix_class() back while the
        // object stays a structure of two elements.
        int set;
        class_record *cls;  // null: refused
        std::vector<int32_t> dims;
        bool keeps_dimnames;
    } rows[] = {
        {{num({1, 2, 3, 4}), num({2, 2})}, {".Data", ".Dim"}, 1, s_matrix_class(), {2, 2}, false},
        {{ints({1, 2, 3}), ints({3})}, {".Data", ".Dim"}, 1, s_array_class(), {3}, false},
        {{num({1, 2, 3, 4}), ints({2, 2}), dimnames}, {".Data", ".Dim", ".Dimnames"}, 1,
         s_matrix_class(), {2, 2}, true},
        {{ints({3}), dimnames, ints({1, 1, 3})}, {".Data", ".Dimnames", ".Dim"}, 1, s_array_class(),
         {1, 1, 3}, true},
        {{num({1, 2}), ints({2, 1})}, {".Data", ".Dim"}, 0, s_matrix_class(), {}, false},
        {{num({1, 2}), ints({2}), ints({1})}, {".Data", ".Dim", ".Tsp"}, 1, nullptr, {}, false},
        {{ints({2}), dimnames}, {".Dim", ".Dimnames"}, 1, nullptr, {}, false},
        {{num({1, 2}), ints({2}), dimnames, chr({"z"})}, {".Data", ".Dim", ".Dimnames", "z"}, 1,
         nullptr, {}, false},
    };
    for (const row &r : rows) {
        s_object *x = structure(r.elements, r.names);
        x->name = make_name("kept", ev)->value.Char;
        // A copy of the object's header alone. It holds the length from before the call, while the
        // elements are still shared with x.
        s_object before = *x;
        EXPECT_EQ(make_valid_array(x, r.set, nullptr, nullptr, ev), r.cls) << names_of(&before);
        // Rows that were refused or only asked about must be unchanged, and they leave the loop
        // here: some have just two elements, so reading element 2 below would run past their end.
        if (!r.set || !r.cls) {
            EXPECT_EQ(x->Class, s_structure_class());
            EXPECT_EQ(x->length, before.length);
            continue;
        }
        EXPECT_EQ(x->Class, r.cls);
        EXPECT_STREQ(x->name, "kept");
        ASSERT_EQ(x->length, 3);
        EXPECT_EQ(names_of(x), ".Data .Dim .Dimnames");
        // Addresses are compared, not values: the array's data must share its storage with the
        // row's first element, which is .Data in each row that gets this far.
        EXPECT_EQ(x->value.tree[0]->value.Ptr, r.elements[0]->value.Ptr);
        EXPECT_EQ(dims_of(x), r.dims);
        s_object *dn = x->value.tree[2];
        // Dimnames are carried over without being fitted to the dims: the row with dims {1, 1, 3}
        // keeps a list of only two components. Where none were given, the third place holds a NULL
        // object.
        if (r.keeps_dimnames) {
            EXPECT_EQ(dn->mode, S_MODE_LIST);
            EXPECT_EQ(dn->value.Ptr, dimnames->value.Ptr);
        } else {
            EXPECT_EQ(dn->mode, S_MODE_NULL);
        }
    }
}

TEST_F(ArrayTest, ModernizingAnOldMatrixLeavesRoomForDimnames) {
    s_object *x = structure({num({1, 2, 3, 4, 5, 6}), num({2, 3})}, {".Data", ".Dim"});
    // Changes x in place: the old structure has two elements, and the third, for dimnames, is
    // added here.
    s_modernize_class(x, ev);
    EXPECT_EQ(x->Class, s_matrix_class());
    EXPECT_EQ(dims_of(x), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(get_dimnames(x)->mode, S_MODE_NULL);
    // The empty place is no invalid dimnames to warn about when the dims change.
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { set_dim(x, ints({3, 2})); }), "(no error)");
    EXPECT_EQ(dims_of(x), (std::vector<int32_t>{3, 2}));
    // The dims are {3, 2} by now, so the first component needs three labels; the NULL leaves the
    // second dimension without any.
    set_dimnames(x, list({chr({"a", "b", "c"}), blt_in_NULL}));
    EXPECT_EQ(get_dimnames(x)->length, 2);
}

// Here the object isn't an old structure: it becomes the data element of a new one, under the same
// address. Without dims, the lengths of the dimnames components serve: labels of 2 and 3 give {2,
// 3}. With neither, or with NULL for both, the answer is null and the object stays as it was.
TEST_F(ArrayTest, OtherObjectsTakeDimsOrTheDimsOfTheirDimnames) {
    s_object *labels = list({chr({"a", "b"}), chr({"x", "y", "z"})});
    struct row {
        s_object *data;
        s_object *dims;
        s_object *dimnames;
        class_record *cls;
        std::vector<int32_t> dims_made;
        // The data's length after the call, which is the product of the dims: {2, 3} pads four
        // values to six and {0, 3} cuts them to none. For refused rows it is the object's own
        // length.
        long length;
    } rows[] = {
        {ints({1, 2, 3, 4, 5, 6}), ints({2, 3}), nullptr, s_matrix_class(), {2, 3}, 6},
        // integer literals and doubles alike become integer dims
        {num({1, 2, 3, 4, 5, 6}), num({6}), nullptr, s_array_class(), {6}, 6},
        {num({1, 2, 3, 4, 5, 6}), num({1, 2, 3}), nullptr, s_array_class(), {1, 2, 3}, 6},
        // plain data is cut or padded to the length the dims imply
        {num({1, 2, 3, 4}), ints({2, 3}), nullptr, s_matrix_class(), {2, 3}, 6},
        {num({1, 2, 3, 4}), ints({0, 3}), nullptr, s_matrix_class(), {0, 3}, 0},
        {chr({"p", "q", "r", "s", "t", "u"}), nullptr, labels, s_matrix_class(), {2, 3}, 6},
        {ints({1, 2, 3, 4}), blt_in_NULL, blt_in_NULL, nullptr, {}, 4},
        {ints({1, 2, 3, 4}), nullptr, nullptr, nullptr, {}, 4},
    };
    for (const row &r : rows) {
        s_object *x = r.data;
        x->name = make_name("kept", ev)->value.Char;
        // Kept before the call, because x itself turns into a structure and its former mode is
        // then found on element 0.
        long mode = x->mode;
        EXPECT_EQ(make_valid_array(x, 1, r.dims, r.dimnames, ev), r.cls);
        if (!r.cls) {
            EXPECT_EQ(x->mode, mode);
            EXPECT_EQ(x->length, r.length);
            continue;
        }
        EXPECT_EQ(x->Class, r.cls);
        EXPECT_EQ(x->mode, S_MODE_STRUCTURE);
        EXPECT_STREQ(x->name, "kept");
        ASSERT_EQ(x->length, 3);
        EXPECT_EQ(dims_of(x), r.dims_made);
        EXPECT_EQ(x->value.tree[0]->mode, mode);
        EXPECT_EQ(x->value.tree[0]->length, r.length);
        // blt_in_NULL is not a null pointer, but the row that gives it has left the loop already,
        // so testing the pointer is enough.
        EXPECT_EQ(get_dimnames(x)->mode, r.dimnames ? S_MODE_LIST : S_MODE_NULL);
    }
    // Dims {2, 3} need six values and four are given: index 3 still holds the last of them, and
    // index 5, in the padding, reads as NaN.
    s_object *padded = num({1, 2, 3, 4});
    make_valid_array(padded, 1, ints({2, 3}), nullptr, ev);
    EXPECT_EQ(padded->value.tree[0]->value.Double[3], 4);
    EXPECT_TRUE(std::isnan(padded->value.tree[0]->value.Double[5]));
}

// Messages count dimensions from 0, so the missing value in {2, NA} is reported for dimension 1
// and the -3 in {2, 1, -3} for dimension 2.
TEST_F(ArrayTest, BadDimsAndDataAreErrors) {
    const int32_t na = static_cast<int32_t>(S_NA_WORD);
    // Five values fit neither the six that dims {2, 3} imply nor the four implied by two pairs of
    // labels. Plain data would be padded or cut, but data with a class of its own is refused.
    s_object *classed = num({1, 2, 3, 4, 5});
    classed->Class = make_s_class("ArrayTestData", 0, ev);
    struct row {
        s_object *data;
        s_object *dims;
        s_object *dimnames;
        const char *message;
    } rows[] = {
        {num({1, 2}), ints({2, na}), nullptr, "Missing value for dimension 1"},
        {num({1, 2}), num({std::nan("")}), nullptr, "Missing value for dimension 0"},
        {num({1, 2}), ints({2, 1, -3}), nullptr, "Dimension 2 negative (-3)"},
        {num({1, 2}), ints({2}), list({chr({"a", "b"})}),
         "Not currently written to set dim, dimnames simultaneously"},
        {classed, ints({2, 3}), nullptr,
         "For array with data of class \"ArrayTestData\", have to set length correctly first"},
        {classed, nullptr, list({chr({"a", "b"}), chr({"x", "y"})}),
         "For array with data of class \"ArrayTestData\", have to set length correctly first"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(error_of(ev, [&] { make_valid_array(r.data, 1, r.dims, r.dimnames, ev); }),
                  r.message);
        // The error has to come before the object is turned into a structure. The last two rows
        // share one object, so the second also relies on the first having left it alone.
        EXPECT_NE(r.data->mode, S_MODE_STRUCTURE);
    }
}

TEST_F(ArrayTest, ObjectsBoundToAFrameAreRefused) {
    s_object *frame = list({});
    s_object *x = structure({num({1, 2, 3, 4}), ints({2, 2})}, {".Data", ".Dim"});
    s_object *y = num({1, 2, 3, 4});
    // One object takes the path for old structures and the other the path for plain data. The dims
    // {2, 2} suit the four values of both, so the frame is the only ground for refusal.
    for (s_object *o : {x, y}) {
        o->frame = frame;
        EXPECT_EQ(make_valid_array(o, 1, ints({2, 2}), nullptr, ev), nullptr);
        o->frame = nullptr;
    }
    // Asking the class changes nothing, so a bound object may.
    x->frame = frame;
    EXPECT_EQ(make_valid_array(x, 0, nullptr, nullptr, ev), s_matrix_class());
    x->frame = nullptr;
    // Still two elements: neither the refused call nor the question about the class added a place
    // for dimnames.
    EXPECT_EQ(x->length, 2);
    EXPECT_EQ(x->Class, s_structure_class());
    EXPECT_EQ(y->mode, S_MODE_DOUBLE);
}

// "array" defined with the slots .Data, .Dim and .Dimnames.
class SlottedArrayTest : public ArrayTest {
  protected:
    // The definition has to be in the database map before read loads it into the class record. The
    // assertion stops a test whose class came out without slots, since the checks that follow
    // depend on them.
    void SetUp() override {
        ArrayTest::SetUp();
        proto_names = list({chr({"p"})});
        fake_dbs[10].objects["C#array"] =
            rep(chr({"vector", "integer", "list"}), chr({".Data", ".Dim", ".Dimnames"}),
                list({num({}), ints({0}), proto_names}));
        read("array");
        ASSERT_TRUE(class_has_slots(s_array_class()));
    }
    // The elements carry no names, so place alone tells data, dims and dimnames apart. Nothing is
    // checked here, which lets a test build an array whose parts don't fit.
    s_object *array(s_object *data, s_object *dims, s_object *dimnames) {
        s_object *x = list({data, dims, dimnames});
        x->Class = s_array_class();
        return x;
    }
    // The dimnames as text: components by "|", NULL ones as "-".
    std::string labels(s_object *dn) {
        // A list of {"a", "b"}, NULL and {"x"} reads "list(ab|-|x)", and an empty list reads
        // "list()", which keeps it apart from a NULL object.
        if (dn->mode == S_MODE_NULL) return "NULL";
        std::string text;
        for (long i = 0; i < dn->length; i++) {
            s_object *c = dn->value.tree[i];
            text += i ? "|" : "";
            if (c->mode == S_MODE_NULL) text += "-";
            for (long j = 0; c->mode == S_MODE_CHAR && j < c->length; j++) text += c->value.String[j];
        }
        return "list(" + text + ")";
    }
    // The dimnames put in the class prototype. The rows below also use this pointer as a mark for
    // "the prototype's dimnames are expected".
    s_object *proto_names = nullptr;
};

// A component fits when it is NULL, empty or as long as its dimension. With dims {2, 3, 1}, the
// pair {"u", "v"} stands against 3, so the whole list gives way to the prototype's. An empty list
// or NULL is replaced too.
TEST_F(SlottedArrayTest, DimnamesThatDoNotFitAreThePrototypes) {
    s_object *fits = list({chr({"a", "b"}), blt_in_NULL, chr({"x"})});
    struct row {
        s_object *dims;
        s_object *held;   // the object's dimnames
        s_object *given;  // dimnames given
        // Null means the object keeps the dimnames it held.
        s_object *expected;
        std::vector<int32_t> dims_made;
    } rows[] = {
        {nullptr, fits, nullptr, fits, {2, 3, 1}},
        {nullptr, list({}), nullptr, proto_names, {2, 3, 1}},
        {nullptr, blt_in_NULL, nullptr, proto_names, {2, 3, 1}},
        {nullptr, list({chr({"a", "b"}), chr({"u", "v"}), blt_in_NULL}), nullptr, proto_names,
         {2, 3, 1}},
        {nullptr, blt_in_NULL, fits, fits, {2, 3, 1}},
        // another number of components is kept as it is
        {nullptr, list({chr({"a", "b", "c"})}), nullptr, nullptr, {2, 3, 1}},
        {num({3, 2}), fits, nullptr, nullptr, {3, 2}},
        {num({3, 2}), list({chr({"a", "b"}), chr({"u", "v"})}), nullptr, proto_names, {3, 2}},
        {num({3, 2}), list({chr({"a", "b", "c"}), chr({})}), nullptr, nullptr, {3, 2}},
    };
    for (const row &r : rows) {
        // Six values suit both {2, 3, 1} and {3, 2}, so the data's length is never in question
        // here.
        s_object *x = array(num({1, 2, 3, 4, 5, 6}), ints({2, 3, 1}), r.held);
        EXPECT_EQ(make_valid_array(x, 1, r.dims, r.dims ? nullptr : r.given, ev),
                  r.dims_made.size() == 2 ? s_matrix_class() : s_array_class());
        EXPECT_EQ(dims_of(x), r.dims_made);
        // The prototype's dimnames are taken from the class record and compared as text, so a copy
        // of them passes as well.
        s_object *expected = !r.expected              ? r.held
                             : r.expected == proto_names ? s_array_class()->prototype->value.tree[2]
                                                         : r.expected;
        EXPECT_EQ(labels(x->value.tree[2]), labels(expected));
    }
}

TEST_F(SlottedArrayTest, ArraysAreLeftAloneWithoutSetAndCheckedWithIt) {
    // The missing dim shows the difference: with set 0 the class comes back without a look at the
    // dims, while with set 1 the same object is an error.
    s_object *x = array(num({1, 2}), ints({2, static_cast<int32_t>(S_NA_WORD)}), blt_in_NULL);
    EXPECT_EQ(make_valid_array(x, 0, nullptr, nullptr, ev), s_array_class());
    EXPECT_EQ(error_of(ev, [&] { make_valid_array(x, 1, nullptr, nullptr, ev); }),
              "Missing value for dimension 1");
    // Three values under dims {2, 2} are extended to four, and having two dims moves the object
    // from the array class to the matrix class.
    s_object *y = array(num({1, 2, 3}), ints({2, 2}), blt_in_NULL);
    EXPECT_EQ(make_valid_array(y, 1, nullptr, nullptr, ev), s_matrix_class());
    EXPECT_EQ(y->value.tree[0]->length, 4);
}

}  // namespace
