// Structure operations and class queries: the data part of a structure,
// deleting components, the data class of old-style structures, time-series
// parameters and levels.
#include "builtins/structure/structure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "builtins/structure/attributes.h"
#include "builtins/subscripts/components.h"
#include "storage/storage.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "../structure_support.h"

namespace {

using structure_test::error_of;
using structure_test::StructureTest;

// Adds the class query to the shared fixture; the other operations are called directly.
class StructureOpsTest : public StructureTest {
  protected:
    // S_class picks its operation from ev->internal_index, and 1 asks for the data class. The
    // index stays set after the call, so a test that calls S_class itself must set it first.
    s_object *data_class(s_object *x) {
        ev->internal_index = 1;
        return S_class(nullptr, list({x}), ev);
    }
};

TEST_F(StructureOpsTest, DataPartOfAStructure) {
    s_object *data = num({1, 2});
    s_object *plain = structure({data, chr({"a", "b"})}, {"", ".Names"});
    // The pointers are compared: the data component itself comes back, not a copy. A component
    // with an empty name counts as data.
    EXPECT_EQ(x_data_slot(plain, nullptr, ev), data);
    s_object *later = structure({chr({"a", "b"}), data}, {".Names", ".Data"});
    int32_t position = 0;
    EXPECT_EQ(x_data_slot(later, &position, ev), data);
    // Positions count from 1, so .Data behind .Names is at 2. Callers that don't need the position
    // pass null, as above.
    EXPECT_EQ(position, 2);
    s_object *none = structure({chr({"a", "b"})}, {".Names"});
    EXPECT_EQ(error_of(ev, [&] { x_data_slot(none, nullptr, ev); }),
              "Structure (class \"structure\") has no visible data component");
    s_object *empty = structure({}, {});
    EXPECT_EQ(error_of(ev, [&] { x_data_slot(empty, nullptr, ev); }),
              "Structure (class \"structure\") has no visible data component");
    // An object that is not a structure is its own data part.
    EXPECT_EQ(x_data_slot(data, nullptr, ev), data);
}

TEST_F(StructureOpsTest, DeletingComponents) {
    s_object *l = list({num({1}), num({2}), num({3})});
    // Positions count from 1: deleting 2 from the values 1, 2, 3 moves 3 into tree[1].
    del_comp(l, 2, ev);
    ASSERT_EQ(l->length, 2);
    EXPECT_EQ(l->value.tree[1]->value.Double[0], 3);
    del_comp(l, 5, ev);  // outside: nothing
    del_comp(l, 0, ev);
    EXPECT_EQ(l->length, 2);
    // A call needs at least its function, so removing the only element is refused, and the length
    // must still be 1 afterwards.
    s_object *call = alcvec(TOK_CALL, 1, ev);
    call->value.tree[0] = make_name("f", ev);
    EXPECT_EQ(error_of(ev, [&] { del_comp(call, 1, ev); }),
              "object of mode \"call\" would have length 0: too short");
    EXPECT_EQ(call->length, 1);
}

TEST_F(StructureOpsTest, DataClassOfOldStyleStructures) {
    // The number of extents decides: three in .Dim make an array, two a matrix.
    EXPECT_EQ(strings(data_class(structure({num({1, 2, 3, 4, 5, 6, 7, 8}), ints({2, 2, 2})},
                                           {".Data", ".Dim"}))),
              (std::vector<std::string>{"array"}));
    EXPECT_EQ(strings(data_class(structure({num({1, 2, 3, 4}), ints({2, 2})}, {".Data", ".Dim"}))),
              (std::vector<std::string>{"matrix"}));
    // The extra component named ordered puts that class ahead of factor; .Label alone gives just
    // factor.
    EXPECT_EQ(strings(data_class(structure({ints({1, 2}), chr({"a", "b"}), alcvec(S_MODE_LGL, 1, ev)},
                                           {".Data", ".Label", "ordered"}))),
              (std::vector<std::string>{"ordered", "factor"}));
    EXPECT_EQ(strings(data_class(structure({ints({1, 2}), chr({"a", "b"})}, {".Data", ".Label"}))),
              (std::vector<std::string>{"factor"}));
    EXPECT_EQ(strings(data_class(structure({num({1, 2}), num({1, 2, 1})}, {".Data", ".Tsp"}))),
              (std::vector<std::string>{"ts"}));
    // A component that implies no class leaves the class of the data, here integer.
    EXPECT_EQ(strings(data_class(structure({ints({1, 2}), chr({"x"})}, {".Data", "note"}))),
              (std::vector<std::string>{"integer"}));
    ev->internal_index = 0;
    EXPECT_EQ(strings(S_class(nullptr, list({num({1})}), ev)), (std::vector<std::string>{"numeric"}));
    // The valid indexes have gaps: 2 and 16 are accepted below, while 3 is refused by number.
    ev->internal_index = 3;
    EXPECT_EQ(error_of(ev, [&] { S_class(nullptr, list({num({1})}), ev); }),
              "Invalid index, 3, for internal interface to class function");
    ev->internal_index = 2;
    EXPECT_EQ(S_class(nullptr, list({num({1})}), ev), blt_in_NULL);
    // Index 16 sets the class on the object passed in and returns that same object, so x itself is
    // changed.
    ev->internal_index = 16;
    s_object *x = num({1});
    EXPECT_EQ(S_class(nullptr, list({x, chr({"newclass"})}), ev), x);
    EXPECT_STREQ(x->Class->name, "newclass");
}

TEST_F(StructureOpsTest, StringSubsetsByStringsAreRefused) {
    // The data here are numbers: a character subset is enough to bring the refusal.
    EXPECT_EQ(error_of(ev, [&] { subset_string(num({1}), chr({"a"}), nullptr, ev); }),
              "can't do string subsets of strings yet; try match(subset, data)");
}

TEST_F(StructureOpsTest, TimeSeriesParameters) {
    s_object *five = num({1, 2, 3, 4, 5});
    s_object *tsp = set_tsp(five, num({1, 2, 4}), ev);  // (2 - 1) * 4 + 1.01 -> 5
    ASSERT_EQ(five->mode, S_MODE_STRUCTURE);
    // set_tsp turns five into a structure in place and returns the parameters it stored, so
    // get_tsp must give the same pointer.
    EXPECT_EQ(get_tsp(five, ev), tsp);
    EXPECT_EQ(tsp->length, 3);
    // The length is that of the data, 5, not the number of components in the structure.
    EXPECT_EQ(get_length2(five, ev), 5);

    struct case_ {
        std::initializer_list<double> tsp;
        const char *message;
    } cases[] = {
        {{1, 2, 4}, "Length of data is 6; time-series parameters imply 5"},
        {{2, 1, 1}, "Start may not be larger than end in time-series parameters"},
        {{1, 2}, "Need three values for time-series parameters"},
        {{1, NAN, 1}, "NAs not allowed in time-series parameters"},
    };
    for (const case_ &c : cases) {
        // Each row gets a new vector, because set_tsp can change its argument. In the first row,
        // (2 - 1) * 4 + 1 gives 5 observations against 6 values.
        s_object *x = num({1, 2, 3, 4, 5, 6});
        EXPECT_EQ(error_of(ev, [&] { set_tsp(x, num(c.tsp), ev); }), c.message);
    }
    // (0.7 - 0.1) * 10 falls just below 6: the margin still gives 7 observations.
    s_object *seven = num({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(error_of(ev, [&] { set_tsp(seven, num({0.1, 0.7, 10}), ev); }), "(no error)");
    // A matrix is measured by its rows.
    s_object *m = num({1, 2, 3, 4, 5, 6});
    set_dim(m, ints({3, 2}));
    // Start 1, end 3 and frequency 1 imply 3 observations, which match the 3 rows although the
    // matrix holds 6 values.
    EXPECT_EQ(error_of(ev, [&] { set_tsp(m, num({1, 3, 1}), ev); }), "(no error)");
    // Removal takes the class component along.
    S_attribute(five, chr({"class"}), chr({"ts"}));
    set_tsp(five, blt_in_NULL, ev);
    EXPECT_EQ(get_tsp(five, ev), blt_in_NULL);
    // 0 means not found, since component positions start at 1.
    EXPECT_EQ(x_which_comp("class", five, ev), 0);
}

TEST_F(StructureOpsTest, LevelsOfCategories) {
    // The codes start as doubles to exercise the conversion to integer.
    s_object *codes = num({1, 2, 2, 1});
    set_levels(codes, chr({"lo", "hi"}), ev);
    ASSERT_EQ(codes->mode, S_MODE_STRUCTURE);
    EXPECT_EQ(x_data_slot(codes, nullptr, ev)->mode, S_MODE_INT);  // converted to codes
    EXPECT_EQ(strings(get_levels(codes)), (std::vector<std::string>{"lo", "hi"}));
    // Codes index the levels from 1, so with two levels 3 is out of range.
    EXPECT_EQ(error_of(ev, [&] { set_levels(ints({1, 3}), chr({"a", "b"}), ev); }),
              "Invalid data (3) in category; must be between 1 and 2");
    // A missing code is exempt from the range check, even with a single level.
    s_object *with_na = ints({1, static_cast<int32_t>(S_NA_WORD)});
    EXPECT_EQ(error_of(ev, [&] { set_levels(with_na, chr({"a"}), ev); }), "(no error)");
    // Passing NULL removes the levels, and get_levels then reports NULL.
    set_levels(codes, blt_in_NULL, ev);
    EXPECT_EQ(get_levels(codes), blt_in_NULL);
}

}  // namespace
