// Names, dim and dimnames: the setters' checks, the structures they make of
// plain vectors, element names of lists, and dimnames checked against dim.
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "builtins/structure/attributes.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "../structure_support.h"

namespace {

using structure_test::error_of;
using structure_test::StructureTest;
using structure_test::warning_of;

// The setters change their argument in place, so most tests go on with the same object; what a
// refused call leaves behind matters to the checks after it.
class DimsTest : public StructureTest {
  protected:
    s_object *matrix23() {
        s_object *m = num({1, 2, 3, 4, 5, 6});
        set_dim(m, ints({2, 3}));
        return m;
    }
};

TEST_F(DimsTest, NamesOfVectorsAndLists) {
    s_object *x = num({1, 2, 3});
    EXPECT_EQ(error_of(ev, [&] { set_names(x, chr({"a", "b"})); }),
              "supplied 2 names for a vector of length 3");
    set_names(x, chr({"a", "b", "c"}));
    ASSERT_EQ(x->mode, S_MODE_STRUCTURE);
    // x is now a structure of two components, the data and the names, which is why its length
    // reads 2 and not 3.
    EXPECT_EQ(x->Class, s_named_class());
    EXPECT_EQ(x->length, 2);
    EXPECT_EQ(strings(get_names(x)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(has_names(x, ev));
    set_names(x, blt_in_NULL);
    EXPECT_EQ(get_names(x), blt_in_NULL);
    // Taking the names away leaves a structure with the general class, not the plain vector x
    // started as.
    EXPECT_EQ(x->Class, s_structure_class());

    s_object *l = list({num({1}), num({2})});
    set_names(l, chr({"a", "b"}));
    EXPECT_EQ(l->mode, S_MODE_LIST);  // no structure for a list
    EXPECT_EQ(element_names_of(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(strings(get_names(l)), (std::vector<std::string>{"a", "b"}));
    set_names(l, blt_in_NULL);
    // The elements of a list carry the names themselves, so removing them means setting each to
    // "". get_names then reads a list with nothing but empty names as NULL.
    EXPECT_EQ(element_names_of(l), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(get_names(l), blt_in_NULL);

    EXPECT_EQ(error_of(ev, [&] { set_names(S_void, chr({"a"})); }),
              "No data to assign names attribute");
    s_object *f = alcvec(TOK_FUNCTION, 1, ev);
    set_names(f, chr({"a"}));
    // Setting names on a function is passed over without an error: the mode stays and no names are
    // found.
    EXPECT_EQ(f->mode, TOK_FUNCTION);
    EXPECT_EQ(get_names(f), blt_in_NULL);
    // Numbers as names are converted to character.
    s_object *y = num({1, 2});
    set_names(y, num({7, 8}));
    EXPECT_EQ(strings(get_names(y)), (std::vector<std::string>{"7", "8"}));
}

TEST_F(DimsTest, DimMakesAMatrixOrRefuses) {
    s_object *m = matrix23();
    EXPECT_EQ(m->Class, s_matrix_class());
    s_object *dim = get_dim(m);
    ASSERT_EQ(dim->mode, S_MODE_INT);
    EXPECT_EQ(dim->value.Long[0], 2);
    EXPECT_EQ(dim->value.Long[1], 3);
    EXPECT_EQ(get_length2(m, ev), 6);

    // The cases are refused for their product or for a single value. For 65536 * 65536 * 2 the
    // full product is 2 to the 33rd, which would wrap to 0 in 32 bits; the message reports
    // 2147483648.
    struct case_ {
        std::initializer_list<double> dim;
        const char *message;
    } cases[] = {
        {{2, 2}, "Length of data (6) doesn't match product of dimensions (4)"},
        {{2, NAN}, "Invalid value for dimension 2"},
        {{-1, 6}, "Invalid value for dimension 1"},
        {{65536, 65536, 2}, "Length of data (6) doesn't match product of dimensions (2147483648)"},
    };
    for (const case_ &c : cases) {
        s_object *x = num({1, 2, 3, 4, 5, 6});
        s_object *d = num(c.dim);
        // NAN in the table above just marks the place: set_na writes the system's own missing
        // value there, which a plain NaN need not be.
        for (long i = 0; i < d->length; i++)
            if (std::isnan(d->value.Double[i])) set_na(d->value.Double + i, S_MODE_DOUBLE, ev);
        EXPECT_EQ(error_of(ev, [&] { set_dim(x, d); }), c.message);
    }
    s_object *empty = alcvec(S_MODE_DOUBLE, 0, ev);
    // A dimension of 0 is allowed: 0 * 3 = 0 agrees with the empty data. error_of gives "(no
    // error)" when nothing is raised.
    EXPECT_EQ(error_of(ev, [&] { set_dim(empty, ints({0, 3})); }), "(no error)");
    // m already has a dim, and the message is worded differently from the one for a plain vector.
    EXPECT_EQ(error_of(ev, [&] { set_dim(m, ints({3, 3})); }),
              "dim implies length of 9, data has length 6");
    EXPECT_EQ(error_of(ev, [&] { set_dim(num({1}), alcvec(S_MODE_INT, 0, ev)); }), "(no error)");
}

TEST_F(DimsTest, ChangingDimDeletesUnfittingDimnames) {
    s_object *m = matrix23();
    set_dimnames(m, list({chr({"a", "b"}), chr({"x", "y", "z"})}));
    // The new dim wins: 6 elements fit 3 by 2, but two row names do not fit three rows, so the
    // dimnames go with a warning instead of the call being refused.
    EXPECT_EQ(warning_of(ev, [&] { set_dim(m, ints({3, 2})); }),
              "Invalid dimnames deleted (Component 1 of dimnames has length 2, should be 3)");
    // With warn at -1 the second round has no warning to catch; the dimnames must be deleted just
    // the same.
    ev->options->warn = -1;
    s_object *again = matrix23();
    set_dimnames(again, list({chr({"a", "b"}), chr({"x", "y", "z"})}));
    set_dim(again, ints({3, 2}));
    EXPECT_EQ(get_dimnames(again), blt_in_NULL);
    EXPECT_EQ(get_dim(again)->value.Long[0], 3);
}

TEST_F(DimsTest, DimnamesAreChecked) {
    s_object *m = matrix23();
    // NULL is allowed for a dimension without names, but its place must be there: a list of one
    // component is refused for a matrix.
    EXPECT_EQ(error_of(ev, [&] { set_dimnames(m, list({chr({"r1", "r2"}), blt_in_NULL})); }),
              "(no error)");
    EXPECT_EQ(strings(get_dimnames(m)->value.tree[0]), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(error_of(ev, [&] { set_dimnames(m, list({chr({"a", "b", "c"}), blt_in_NULL})); }),
              "Component 1 of dimnames has length 3, should be 2");
    EXPECT_EQ(error_of(ev, [&] { set_dimnames(m, list({blt_in_NULL})); }),
              "Invalid length (1) for dimnames attribute; needs to be 2");
    EXPECT_EQ(error_of(ev, [&] { set_dimnames(m, chr({"a"})); }),
              "data of mode character can't be used as dimnames (need a list)");
    // Without a dim there is nothing to check the names against, so a plain vector is refused even
    // if the lengths agree.
    EXPECT_EQ(error_of(ev, [&] { set_dimnames(num({1, 2}), list({chr({"a", "b"})})); }),
              "Cannot have dimnames for nonarray");
    set_dimnames(m, list({blt_in_NULL, num({1, 2, 3})}));
    // Numbers are converted to character, as they are for names.
    EXPECT_EQ(strings(get_dimnames(m)->value.tree[1]), (std::vector<std::string>{"1", "2", "3"}));
    set_dimnames(m, blt_in_NULL);
    EXPECT_EQ(get_dimnames(m), blt_in_NULL);
}

TEST_F(DimsTest, NamesOfAOneDimensionalArray) {
    s_object *a = num({1, 2});
    set_dim(a, ints({2}));
    // One dimension makes an array and not a matrix.
    EXPECT_EQ(a->Class, s_array_class());
    set_dimnames(a, list({chr({"u", "v"})}));
    // The names were never set as such: get_names takes them from the one component of dimnames.
    EXPECT_EQ(strings(get_names(a)), (std::vector<std::string>{"u", "v"}));
}

}  // namespace
