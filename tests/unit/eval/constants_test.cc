// Built-in constants and classes: the constant objects, their permanence
// across the clearing of evaluation frames, the file header templates and
// the numbering of the built-in classes.
#include "eval/constants.h"

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval_layer.h"
#include "eval/errors.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using eval_test::EvalLayerTest;

class ConstantsTest : public EvalLayerTest {
  protected:
    void SetUp() override {
        EvalLayerTest::SetUp();
    }
};

// Constants are checked through their mode, their length and the first element of their data. The
// class and name strings further down are compared as text, so these checks hold wherever the
// strings are stored.
TEST_F(ConstantsTest, ValuesOfTheConstants) {
    EXPECT_EQ(blt_in_TRUE->mode, S_MODE_LGL);
    EXPECT_EQ(blt_in_TRUE->length, 1);
    EXPECT_EQ(blt_in_TRUE->value.Long[0], 1);
    EXPECT_EQ(blt_in_FALSE->value.Long[0], 0);
    EXPECT_EQ(blt_in_NA->mode, S_MODE_LGL);
    // test_na tells two kinds of missing value apart: 1 for the logical NA here, 2 for the double
    // NaN below. Comparing the exact number matters, since a plain non-zero check would pass for
    // either kind.
    EXPECT_EQ(test_na(blt_in_NA->value.Long, S_MODE_LGL, ev), 1);
    EXPECT_EQ(blt_in_NaN->mode, S_MODE_DOUBLE);
    EXPECT_EQ(test_na(blt_in_NaN->value.Double, S_MODE_DOUBLE, ev), 2);
    EXPECT_EQ(test_inf(blt_in_Inf->value.Double, S_MODE_DOUBLE), 1);
    EXPECT_EQ(blt_in_1->mode, S_MODE_INT);
    EXPECT_EQ(blt_in_1->value.Long[0], 1);
    EXPECT_EQ(blt_in_NULL->mode, S_MODE_NULL);
    EXPECT_EQ(blt_in_NULL->length, 0);

    EXPECT_STREQ(default_class_value()->value.String[0], "default");
    EXPECT_STREQ(default_class_value()->name, "class");
    EXPECT_STREQ(internal_class_value()->value.String[0], "INTERNAL");
    EXPECT_STREQ(internal_class_value()->name, "class");
    EXPECT_STREQ(empty_text_value()->value.String[0], "");
    EXPECT_STREQ(none_name()->value.Char, "<none>");
    ASSERT_NE(ev->cur_frame_obj, nullptr);
}

TEST_F(ConstantsTest, NoValueIsNotNull) {
    EXPECT_NE(S_void, blt_in_NULL);
    // The comparison is by address: both names must give the same object, not two objects of equal
    // content.
    EXPECT_EQ(blt_in_MISSING, S_void);
    EXPECT_EQ(S_void->mode, S_MODE_MISSING);
    EXPECT_EQ(S_void->length, 0);
    EXPECT_EQ(S_void->frame, cons_frame);
    // The class is compared only when s_missing_class() gives one; when it gives null the check is
    // passed over.
    if (s_missing_class()) {
        EXPECT_EQ(S_void->Class, s_missing_class());
    }
}

TEST_F(ConstantsTest, ConstantsArePermanentAndSurviveClearingTheFrames) {
    s_object *values[] = {blt_in_TRUE, blt_in_FALSE, blt_in_NA, blt_in_NaN, blt_in_Inf, blt_in_1};
    for (s_object *v : values) {
        // A reference count of -1 is the mark a permanent object carries here, as opposed to a
        // count of its users.
        EXPECT_EQ(get_ref_count(v, ev), -1);
        EXPECT_EQ(v->frame, cons_frame);
    }
    // This copies the header only. Its value.Ptr is still the address of the constant's own data,
    // so the later comparison shows whether that data was moved or replaced.
    s_object saved_true = *blt_in_TRUE;
    // Fill a few evaluation frames, then clear them all.
    for (long f = 1; f <= 3; ++f) {
        // Each pass directs allocation to another frame, so 3 times 200 vectors of 50 doubles are
        // spread over frames 1 to 3.
        set_alloc(f, ev);
        for (int i = 0; i < 200; ++i) alcvec(S_MODE_DOUBLE, 50, ev);
    }
    set_alloc(1, ev);
    clear_alloc(CONSTANT_FRAME, ev);
    // These vectors are there to overwrite released storage. Had the clearing given back the data
    // of a constant, one of the 200 could land on it, and a 7 would show up where 1 or 0 is
    // expected.
    for (int i = 0; i < 200; ++i) {
        s_object *x = alcvec(S_MODE_LGL, 1, ev);
        x->value.Long[0] = 7;
    }
    EXPECT_EQ(blt_in_TRUE->value.Ptr, saved_true.value.Ptr);
    EXPECT_EQ(blt_in_TRUE->value.Long[0], 1);
    EXPECT_EQ(blt_in_FALSE->value.Long[0], 0);
    EXPECT_EQ(test_na(blt_in_NA->value.Long, S_MODE_LGL, ev), 1);
    EXPECT_EQ(test_inf(blt_in_Inf->value.Double, S_MODE_DOUBLE), 1);
    EXPECT_EQ(blt_in_1->value.Long[0], 1);
    EXPECT_EQ(S_void->mode, S_MODE_MISSING);
    EXPECT_EQ(S_void->Type, S_TYPE_OBJECT);
}

TEST_F(ConstantsTest, StoredObjectHeaderTemplates) {
    const char object[] = {0, 'S', ' ', 'V', '4', '-', 'M', 3};
    const char data[] = {0, 'S', ' ', 'd', 'a', 't', 'a', 1};
    const char deleted[] = {0, 'S', ' ', 'D', 'E', 'L', 'E', 1};
    // The templates begin with a zero byte, so a string comparison would stop at once and find
    // them equal to an empty string. memcmp compares all 8 bytes, including the last one, which is
    // a number and not a character.
    EXPECT_EQ(std::memcmp(object_file_header, object, sizeof object), 0);
    EXPECT_EQ(std::memcmp(data_file_header, data, sizeof data), 0);
    EXPECT_EQ(std::memcmp(delete_file_header, deleted, sizeof deleted), 0);
}

TEST_F(ConstantsTest, SecondCallIsRefused) {
    s_object *t = blt_in_TRUE;
    try {
        // The constants exist by now, so this call must end in an error. If it returned, FAIL
        // would leave the test at once.
        first_init_data(ev);
        FAIL() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message, "System error: first_init_data: recalled");
    }
    // The refused call must not have made a new object, because code that holds or compares the
    // address of blt_in_TRUE would then disagree with the new one.
    EXPECT_EQ(blt_in_TRUE, t);
}

TEST_F(ConstantsTest, BuiltInClasses) {
    // The order of this array is part of the check: the class at index i must have number i + 1,
    // so ANY is 1 and CLASS is 7. basic_classes() holds the same records in the same order,
    // counted from 0.
    class_record *const first[] = {s_ANY_class(),     s_UNSET_class(),   s_virtual_class(),
                                   s_UNKNOWN_class(), s_GENERIC_class(), s_missing_class(),
                                   s_CLASS_class()};
    const char *const names[] = {"ANY", "UNSET", "VIRTUAL", "UNKNOWN", "GENERIC", "missing", "CLASS"};
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(first[i], nullptr);
        EXPECT_EQ(first[i]->number, i + 1) << names[i];
        EXPECT_STREQ(first[i]->name, names[i]);
        EXPECT_EQ(basic_classes()[i], first[i]);
    }
    EXPECT_STREQ(s_name_class()->name, "name");
    EXPECT_EQ(s_name_class()->number, 8);
    EXPECT_STREQ(s_replace_class()->name, "()<-");
    EXPECT_STREQ(s_quit_class()->name, "quit");
    // The mode classes come after "vector" and before "classRepresentation".
    const struct { class_record *cl; const char *name; int mode; } modes[] = {
        {s_NULL_class(), "NULL", 0},        {s_logical_class(), "logical", 1},
        {s_integer_class(), "integer", 2},  {s_single_class(), "single", 3},
        {s_numeric_class(), "numeric", 4},  {s_character_class(), "character", 5},
        {s_list_class(), "list", 6},        {s_complex_class(), "complex", 7},
        {s_raw_class(), "raw", 9},          {s_structure_class(), "structure", 21},
        {s_expression_class(), "expression", 297}};
    // token_class must give the very record its accessor gives, not one that merely has the same
    // name. The mode numbers have gaps (7, 9, 21, 297), so a class number can't be derived from
    // its mode by adding a constant.
    for (const auto &m : modes) {
        ASSERT_NE(m.cl, nullptr) << m.name;
        EXPECT_STREQ(m.cl->name, m.name);
        EXPECT_EQ(token_class(m.mode, ev), m.cl);
        EXPECT_GT(m.cl->number, s_vector_class()->number);
        EXPECT_LT(m.cl->number, s_class_rep_class()->number);
    }
    ASSERT_NE(s_COMMON_class(), nullptr);
    // Number 0 lies outside the run of built-in numbers, which starts at 1 with ANY.
    EXPECT_EQ(s_COMMON_class()->number, 0);
    EXPECT_EQ(s_COMMON_class()->is_virtual, 1);
    EXPECT_EQ(s_COMMON_class()->has_validity, 1);
    // Objects made by alcvec carry the class of their mode.
    EXPECT_EQ(blt_in_TRUE->Class, s_logical_class());
}

}  // namespace
