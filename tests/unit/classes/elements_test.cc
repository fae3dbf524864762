// Elements by position: growth with missing values, promotion, deletion.
#include "classes/elements.h"
#include "classes_fixture.h"

#include "core/core.h"
#include "storage/storage.h"

namespace {

// Builds small vectors by hand and checks what storing, reading and deleting at a zero-based
// position give. The tests go on with the returned object, since a store can change both mode and
// length.
class ElementsTest : public kelb_test::LayerTest {
  protected:
    s_object *ints(std::initializer_list<int> values) {
        s_object *x = alcvec(S_MODE_INT, (long)values.size(), ev);
        long i = 0;
        for (int v : values) x->value.Long[i++] = v;
        return x;
    }
    s_object *one_double(double d) {
        s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
        x->value.Double[0] = d;
        return x;
    }
};

TEST_F(ElementsTest, StoringBeyondTheEndGrowsWithMissingValues) {
    // Position 4 is the fifth element, so length 3 grows to 5: index 3 is the gap and gets a
    // missing value, index 4 takes the 1.0.
    s_object *x = set_element(ints({1, 2, 3}), 4, one_double(1), 1, ev);
    ASSERT_EQ(x->length, 5);
    EXPECT_EQ(x->mode, S_MODE_DOUBLE);  // the common mode of the two
    EXPECT_EQ(test_na(&x->value.Double[3], S_MODE_DOUBLE, ev), 1);
    EXPECT_EQ(x->value.Double[4], 1.0);
}

TEST_F(ElementsTest, ATextElementMakesACharacterVector) {
    s_object *a = alcvec(S_MODE_CHAR, 1, ev);
    a->value.String[0] = const_cast<char *>("a");
    s_object *x = set_element(ints({1, 2, 3}), 1, a, 1, ev);
    ASSERT_EQ(x->mode, S_MODE_CHAR);
    EXPECT_STREQ(x->value.String[1], "a");
}

TEST_F(ElementsTest, DeletingShiftsTheRestDown) {
    // Position 1 holds the 2; the 3 and the 4 each move down one place.
    s_object *x = delete_element(ints({1, 2, 3, 4}), 1, ev);
    ASSERT_EQ(x->length, 3);
    EXPECT_EQ(x->value.Long[0], 1);
    EXPECT_EQ(x->value.Long[1], 3);
    EXPECT_EQ(x->value.Long[2], 4);
}

TEST_F(ElementsTest, ElementsOutOfRange) {
    s_object *x = element_at(ints({7}), 3, ev);
    EXPECT_EQ(test_na(x->value.Long, S_MODE_INT, ev), 1);
    s_object *l = alcvec(S_MODE_LIST, 1, ev);
    // Past its end a list answers with the null object, where the integer vector gave a missing
    // value of its own mode.
    EXPECT_EQ(element_at(l, 5, ev), blt_in_NULL);
    try {
        element_at(blt_in_NULL, 0, ev);
        FAIL() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_NE(std::string(ev->last_message).find("Invalid object (\"NULL\") to take elements"),
                  std::string::npos);
    }
}

}  // namespace
