// call_S: the call it builds of the S function on vectors made from data
// arrays (modes, names, shared strings), the result pointers of atomic and
// list values, and the refusals.  The evaluator is above the compiled-code
// interface: the call is answered here by a stand-in that keeps it and
// gives what the test's function of it returns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../storage/core_support.h"
#include "core/upcalls.h"
#include "ffi/call_back.h"
#include "storage/alloc.h"
#include "storage/names.h"

namespace {

using kelb_test::error_of;

s_object *(*answer)(s_object *call) = nullptr;
s_object *last_call = nullptr;

s_object *evaluated(s_object *call, evaluator_record *) {
    last_call = call;
    return answer(call);
}

// As function(x) x, function(a, b) a with b named ... would answer.
s_object *first_argument(s_object *call) { return call->value.tree[1]; }
s_object *second_argument(s_object *call) { return call->value.tree[2]; }
s_object *null_value(s_object *) { return blt_in_NULL; }

class CallS : public core_test::CoreTest {
  protected:
    void SetUp() override {
        core_test::CoreTest::SetUp();
        enter_frame(1);
        saved_eval = upcalls().eval;
        upcalls().eval = evaluated;
        last_call = nullptr;
    }
    void TearDown() override {
        upcalls().eval = saved_eval;
        core_test::CoreTest::TearDown();
    }
    s_object *function() { return alcvec(S_MODE_FUNCTION, 1, ev); }
    s_object *(*saved_eval)(s_object *, evaluator_record *) = nullptr;
};

TEST_F(CallS, AtomicValueGivesOnePointer) {
    double x[5] = {1, 2, 3, 4, 5};
    void *args[] = {x};
    char *modes[] = {const_cast<char *>("double")};
    int32_t lengths[] = {5};
    void *results[2] = {x, x};
    answer = first_argument;
    s_object *f = function();
    s_object *v = call_S(f, 1, args, modes, lengths, nullptr, 2, results);
    // The call is the function on one vector holding a copy of the data.
    ASSERT_NE(last_call, nullptr);
    EXPECT_EQ(last_call->mode, S_MODE_FUN_CALL);
    ASSERT_EQ(last_call->length, 2);
    EXPECT_EQ(last_call->value.tree[0], f);
    EXPECT_EQ(v->mode, S_MODE_DOUBLE);
    EXPECT_EQ(v->length, 5);
    ASSERT_NE(results[0], nullptr);
    EXPECT_NE(results[0], static_cast<void *>(x));  // the data was copied in
    EXPECT_EQ(static_cast<double *>(results[0])[4], 5);
    EXPECT_EQ(results[1], nullptr);
    cleanup_call_S(v);
}

TEST_F(CallS, NamesGoOnTheArgumentsAndStringsAreShared) {
    int32_t one = 1;
    char text[] = "caller's text";
    char *strings[] = {text};
    void *args[] = {&one, strings};
    char *modes[] = {const_cast<char *>("integer"), const_cast<char *>("character")};
    int32_t lengths[] = {1, 1};
    char *names[] = {const_cast<char *>("b"), nullptr};
    void *results[1];
    answer = second_argument;
    s_object *v = call_S(function(), 2, args, modes, lengths, names, 1, results);
    ASSERT_EQ(last_call->length, 3);
    EXPECT_STREQ(last_call->value.tree[1]->name, "b");
    EXPECT_EQ(last_call->value.tree[1]->mode, S_MODE_INT);
    EXPECT_EQ(last_call->value.tree[1]->value.Long[0], 1);
    EXPECT_STREQ(last_call->value.tree[2]->name, "");
    EXPECT_EQ(v->mode, S_MODE_CHAR);
    EXPECT_EQ(static_cast<char **>(results[0])[0], text);
    cleanup_call_S(v);
    // A raw argument of length 0 is accepted; nres 0 accepts a NULL value.
    unsigned char none = 0;
    void *raw_args[] = {&none};
    char *raw_mode[] = {const_cast<char *>("raw")};
    int32_t zero[] = {0};
    answer = null_value;
    cleanup_call_S(call_S(function(), 1, raw_args, raw_mode, zero, nullptr, 0, results));
    EXPECT_EQ(last_call->value.tree[1]->mode, S_MODE_RAW);
    EXPECT_EQ(last_call->value.tree[1]->length, 0);
}

TEST_F(CallS, ListValueGivesItsElements) {
    s_object *a = alcvec(S_MODE_DOUBLE, 2, ev), *inner = alcvec(S_MODE_LIST, 1, ev);
    a->value.Double[0] = 7;
    s_object *elements[] = {a, inner};
    void *args[] = {elements};
    char *modes[] = {const_cast<char *>("list")};
    int32_t lengths[] = {2};
    void *results[3];
    answer = first_argument;
    s_object *v = call_S(function(), 1, args, modes, lengths, nullptr, 3, results);
    ASSERT_EQ(v->mode, S_MODE_LIST);
    EXPECT_EQ(static_cast<double *>(results[0])[0], 7);
    EXPECT_EQ(results[1], v->value.tree[1]->value.Ptr);  // a list element: its element array
    EXPECT_EQ(results[2], nullptr);
    cleanup_call_S(v);
}

TEST_F(CallS, Refusals) {
    double d = 1;
    unsigned char bytes[3] = {1, 2, 3};
    void *results[1];
    struct row {
        bool function;  // false: not a function
        const char *mode;
        void *data;
        int32_t length;
        const char *message;
    } rows[] = {
        {true, "double", &d, 1, "Invalid returned data (mode NULL) in call to S"},
        {false, "double", &d, 1, "First argument in call to S is not a function"},
        {true, "nomode", &d, 1, "Mode for argument 1 in call to S not known"},
        {true, "double", nullptr, 0, "Null pointer to argument in call to S"},
        {true, "double", &d, -1, "Negative length for argument 1 in call to S"},
        {true, "raw", bytes, 3, "Can't have length>0 for mode raw in call to S"},
    };
    answer = null_value;
    for (const row &r : rows) {
        s_object *f = r.function ? function() : alcvec(S_MODE_DOUBLE, 1, ev);
        void *args[] = {r.data};
        char *modes[] = {const_cast<char *>(r.mode)};
        int32_t lengths[] = {r.length};
        EXPECT_EQ(error_of(ev, [&] { call_S(f, 1, args, modes, lengths, nullptr, 1, results); }),
                  r.message)
            << r.mode;
    }
}

}  // namespace
