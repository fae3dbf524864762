// Construction and extraction API: call builders, ADD_ARG, one-element
// vectors, headers in a chosen frame, raw data from hexadecimal words, the
// structure-size table, typed creation and extraction.
#include <S.h>

// The class system's entries of the upcall table (classes_fixture.h): the
// raw data and the extraction test the classes of their objects.
#include "../classes/classes_fixture.h"
#include "../storage/copy_fixture.h"
#include "storage/storage.h"

namespace {

// Adds to the storage fixture a way to pack arguments into a list, the form in which S_raw_data
// takes them.
class ApiTest : public copy_test::StorageTest {
  protected:
    s_object *args(std::initializer_list<s_object *> v) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(v.size()), ev);
        long i = 0;
        for (s_object *e : v) l->value.tree[i++] = e;
        return l;
    }
};

TEST_F(ApiTest, CallsHaveUnnamedArguments) {
    s_object *a = dbl({1}), *b = strs({"x"});
    // Both arguments get names of their own first, so that the blank names inside the call can be
    // told from names carried over.
    a->name = make_name("first", ev)->value.Char;
    b->name = make_name("second", ev)->value.Char;
    s_object *call = CALL_2("c", a, b, ev);
    ASSERT_EQ(call->mode, S_MODE_FUN_CALL);
    ASSERT_EQ(call->length, 3);
    EXPECT_EQ(call->value.tree[0]->mode, S_MODE_NAME);
    EXPECT_STREQ(call->value.tree[0]->value.Char, "c");
    for (int i = 1; i < 3; i++) EXPECT_EQ(call->value.tree[i]->name, Empty_name->value.Char);
    // The call's element has the same data pointer as a but a different name, so it is a separate
    // header over shared data, and the caller's object keeps its name.
    EXPECT_EQ(call->value.tree[1]->value.Ptr, a->value.Ptr);
    EXPECT_STREQ(a->name, "first");
    EXPECT_STREQ(b->name, "second");

    EXPECT_EQ(CALL_0("f", ev)->length, 1);
    // The function itself is element 0, so a call of four arguments has length 5.
    EXPECT_EQ(CALL_4("f", a, a, a, a, ev)->length, 5);
    s_object *fun = alcvec(S_MODE_FUNCTION, 1, ev);
    s_object *fc = CALL_1_F(fun, b, ev);
    // With the _F builder the function object itself, not a name, becomes element 0.
    EXPECT_EQ(fc->value.tree[0], fun);
    EXPECT_EQ(fc->length, 2);
}

TEST_F(ApiTest, AddArg) {
    s_object *call = CALL_0("f", ev);
    s_object *x = dbl({1}), *y = dbl({2});
    // The result is assigned back each time: callers must go on with the call that ADD_ARG
    // returns. An empty tag gives the shared empty name, any other tag becomes the argument's
    // name.
    call = ADD_ARG(call, x, "", ev);
    EXPECT_EQ(call->length, 2);
    EXPECT_EQ(call->value.tree[1]->name, Empty_name->value.Char);
    call = ADD_ARG(call, y, "tag", ev);
    ASSERT_EQ(call->length, 3);
    EXPECT_STREQ(call->value.tree[2]->name, "tag");
}

TEST_F(ApiTest, OneElementVectors) {
    s_object *s = STRING_VECTOR(nullptr, ev);
    ASSERT_EQ(s->length, 1);
    EXPECT_STREQ(s->value.String[0], "");
    const char *text = "kept";
    // Since the vector holds the caller's own pointer, the text must live as long as the vector is
    // used.
    EXPECT_EQ(STRING_VECTOR(text, ev)->value.String[0], text);  // not copied
    s_object *n = NUMERIC_VECTOR(-2.5, ev);
    EXPECT_EQ(n->mode, S_MODE_DOUBLE);
    EXPECT_EQ(dbl_at(n, 0), -2.5);
}

TEST_F(ApiTest, HeaderForObjectChoosesTheFrame) {
    // Frame 3 is made the allocation frame so that the three requests can be told apart: 0 goes to
    // the session frame, a null pointer to the current frame, and 5, which is newer than the
    // current one, falls back to 3.
    long previous = set_alloc(3, ev);
    s_object *x = dbl({1});
    long zero = 0;
    s_object *in_session = s_header_for_object(x, &zero, ev);
    EXPECT_EQ(in_bucket(in_session, 0, ev), 1);
    // Asking for a header in another frame leaves the allocation frame as it was.
    EXPECT_EQ(ev->alloc_frame, 3);
    s_object *here = s_header_for_object(x, nullptr, ev);
    EXPECT_EQ(in_bucket(here, 3, ev), 1);
    long newer = 5;
    EXPECT_EQ(in_bucket(s_header_for_object(x, &newer, ev), 3, ev), 1);
    EXPECT_EQ(here->value.Ptr, x->value.Ptr);
    EXPECT_EQ(here->Type, S_TYPE_OBJECT);
    EXPECT_EQ(here->frame, nullptr);
    set_alloc(previous, ev);
}

TEST_F(ApiTest, RawDataFromWords) {
    // Each word gives four bytes, lowest first: ff000001 becomes 01 00 00 ff. Five bytes need two
    // words, and of the second only its first byte, 02, is used.
    s_object *raw = S_raw_data(nullptr, args({dbl({5}), strs({"ff000001", "2"})}), ev);
    ASSERT_EQ(raw->mode, S_MODE_RAW);
    ASSERT_EQ(raw->length, 5);
    unsigned char expect[5] = {0x01, 0x00, 0x00, 0xff, 0x02};
    for (int i = 0; i < 5; i++) EXPECT_EQ(raw->value.Raw[i], expect[i]) << i;

    EXPECT_EQ(error_of([&] { S_raw_data(nullptr, args({dbl({5}), strs({"ff"})}), ev); }),
              "Inconsistent lengths for raw data: claimed 5 chars, implying 2 data items, but "
              "got 1");
    EXPECT_EQ(error_of([&] { S_raw_data(nullptr, args({dbl({1})}), ev); }),
              "expected 2 arguments, not 1");
    // A negative size is refused even though the words implied and the words given are both 0.
    EXPECT_EQ(error_of([&] { S_raw_data(nullptr, args({dbl({-1}), strs({})}), ev); }),
              "Inconsistent lengths for raw data: claimed -1 chars, implying 0 data items, but "
              "got 0");
}

TEST_F(ApiTest, StructureSizeTable) {
    init_struct_table(ev);
    EXPECT_EQ(get_structure_size("s_object", ev), static_cast<long>(sizeof(s_object)));
    EXPECT_GT(get_structure_size("s_connection", ev), 0);
    EXPECT_EQ(get_structure_size("nothing", ev), 0);
    store_structure_size("my_record", 12, ev);
    // A second store under one name replaces the first, so 24 is found and not 12.
    store_structure_size("my_record", 24, ev);
    EXPECT_EQ(get_structure_size("my_record", ev), 24);
    EXPECT_EQ(error_of([&] { store_structure_size("bad", 0, ev); }),
              "need a size > 0 for \"bad\": got 0");

    // A string is looked up as a structure name, while a number is the size itself; the size must
    // be positive either way.
    s_object *r = s_c_raw(strs({"s_object"}));
    EXPECT_EQ(r->mode, S_MODE_RAW);
    EXPECT_EQ(r->length, static_cast<long>(sizeof(s_object)));
    EXPECT_EQ(r->value.Raw[0], 0);
    EXPECT_EQ(s_c_raw(dbl({3}))->length, 3);
    EXPECT_EQ(error_of([&] { s_c_raw(dbl({0})); }), "need a positive size for the data, got 0");
    EXPECT_EQ(error_of([&] { s_c_raw(strs({"unknown_t"})); }),
              "structure \"unknown_t\" has not been stored in the structure size table");
    // Emptying the table drops the built-in entries too, so this comes after every lookup that
    // needs them.
    init_struct_tableCleanup();
    EXPECT_EQ(get_structure_size("s_object", ev), 0);
}

TEST_F(ApiTest, CreateAndExtract) {
    s_object *obj = nullptr;
    double *d = nullptr;
    ASSERT_EQ(S_create_numeric(3, &obj, &d), 1);
    EXPECT_EQ(obj->mode, S_MODE_DOUBLE);
    EXPECT_EQ(d, obj->value.Double);
    EXPECT_EQ(d[2], 0.0);
    // Without a place for the object the creator returns 0 rather than raising an error.
    EXPECT_EQ(S_create_numeric(3, nullptr, &d), 0);
    char **c = nullptr;
    ASSERT_EQ(S_create_character(2, &obj, &c), 1);
    EXPECT_STREQ(c[1], "");
    s_object **elements = nullptr;
    // A list of length 0 is refused in the same way, by a return of 0.
    EXPECT_EQ(S_create_list(0, &obj, &elements), 0);
    EXPECT_EQ(S_create_list(2, &obj, &elements), 1);

    s_object *x = dbl({4, 5});
    long length = -1;
    int32_t *ip = nullptr;
    // Doubles are not converted to integers: a wrong mode gives 0, and the caller's length and
    // pointer keep their values.
    EXPECT_EQ(S_extract_integer(x, &length, &ip), 0);
    EXPECT_EQ(length, -1);  // left alone
    EXPECT_EQ(ip, nullptr);
    double *dp = nullptr;
    ASSERT_EQ(S_extract_numeric(x, &length, &dp), 1);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(dp[1], 5.0);
    EXPECT_EQ(S_extract_numeric(nullptr, &length, &dp), 0);
    EXPECT_EQ(S_verify_class(x, "numeric"), 1);
    EXPECT_EQ(S_verify_class(x, "integer"), 0);
    s_object *column = nullptr;
    // A plain numeric vector is not a data frame, so no column is extracted.
    EXPECT_EQ(S_extract_datafrm_data(x, &length, &column), 0);
}

}  // namespace
