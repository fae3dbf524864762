// call_S: the call it builds of the S function on vectors made from data
// arrays (modes, names, shared strings), evaluated by the evaluator, the
// result pointers of atomic and list values, and the refusals.
#include "eval_support.h"

#include <cstring>
#include <string>

#include "eval/call_back.h"

namespace {

using eval_test::EvalTest;

// The functions are S functions made in frame 1 of the test's task.
class CallS : public EvalTest {
  protected:
    s_object *function(const char *text = "function(x) x") {
        s_object *f = value_of(text);
        EXPECT_TRUE(f) << last_error;
        return f;
    }
    std::string error_of(const std::function<void()> &action) {
        try {
            action();
        } catch (const s_restart_exception &) {
            std::string message = ev->last_message;
            open_task();
            return message;
        }
        return "no error";
    }
};

TEST_F(CallS, AtomicValueGivesOnePointer) {
    double x[5] = {1, 2, 3, 4, 5};
    void *args[] = {x};
    char *modes[] = {const_cast<char *>("double")};
    int32_t lengths[] = {5};
    void *results[2] = {x, x};
    // The function's value is its argument: one vector holding a copy of the data.
    s_object *v = call_S(function(), 1, args, modes, lengths, nullptr, 2, results);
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
    // The named argument is matched by its name: b is the integer, a the text.
    s_object *v = call_S(function("function(a, b) a"), 2, args, modes, lengths, names, 1, results);
    EXPECT_EQ(v->mode, S_MODE_CHAR);
    EXPECT_EQ(static_cast<char **>(results[0])[0], text);
    cleanup_call_S(v);
    v = call_S(function("function(a, b) b"), 2, args, modes, lengths, names, 1, results);
    ASSERT_EQ(v->mode, S_MODE_INT);
    EXPECT_EQ(static_cast<int32_t *>(results[0])[0], 1);
    cleanup_call_S(v);
    // A raw argument of length 0 is accepted; nres 0 accepts a NULL value.
    unsigned char none = 0;
    void *raw_args[] = {&none};
    char *raw_mode[] = {const_cast<char *>("raw")};
    int32_t zero[] = {0};
    v = call_S(function(), 1, raw_args, raw_mode, zero, nullptr, 0, results);
    EXPECT_EQ(v->mode, S_MODE_RAW);
    EXPECT_EQ(v->length, 0);
    cleanup_call_S(v);
    cleanup_call_S(call_S(function("function(x) NULL"), 1, raw_args, raw_mode, zero, nullptr, 0, results));
}

TEST_F(CallS, ListValueGivesItsElements) {
    s_object *a = alcvec(S_MODE_DOUBLE, 2, ev), *inner = alcvec(S_MODE_LIST, 1, ev);
    a->value.Double[0] = 7;
    s_object *elements[] = {a, inner};
    void *args[] = {elements};
    char *modes[] = {const_cast<char *>("list")};
    int32_t lengths[] = {2};
    void *results[3];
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
    for (const row &r : rows) {
        s_object *f = r.function ? function("function(x) NULL") : alcvec(S_MODE_DOUBLE, 1, ev);
        void *args[] = {r.data};
        char *modes[] = {const_cast<char *>(r.mode)};
        int32_t lengths[] = {r.length};
        EXPECT_EQ(error_of([&] { call_S(f, 1, args, modes, lengths, nullptr, 1, results); }),
                  r.message)
            << r.mode;
    }
}

}  // namespace
