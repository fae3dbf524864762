// call_S: vectors made from data arrays (modes, names, shared strings),
// the result pointers of atomic and list values, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "eval/assign.h"
#include "eval/eval_frames.h"
#include "language/parse.h"
#include "storage/alloc.h"

namespace {

using kelb_test::error_of;

class CallS : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        open_task();
    }
    // A task with frame 1 open, as while a top-level expression runs; an
    // error unwinds it.
    void open_task() {
        ev->running = 1;
        ev->cur_frame = 0;
        if (ev->Frames) ev->Frames->length = 0;
        new_frame(blt_in_empty(), S_void, nullptr, ev);
        init_assign(ev);
    }
    void TearDown() override {
        ev->running = 0;
        clear_alloc(CONSTANT_FRAME, ev);
        ev->cur_frame = 0;
        set_alloc(1, ev);
        EngineTest::TearDown();
    }
    s_object *function(const char *text) {
        s_object *e = parse_text(text, ev);
        return eval(e->value.tree[0], ev);
    }
};

TEST_F(CallS, AtomicValueGivesOnePointer) {
    double x[5] = {1, 2, 3, 4, 5};
    void *args[] = {x};
    char *modes[] = {const_cast<char *>("double")};
    int32_t lengths[] = {5};
    void *results[2] = {x, x};
    s_object *v = call_S(function("function(x) x"), 1, args, modes, lengths, nullptr, 2, results);
    EXPECT_EQ(v->mode, S_MODE_DOUBLE);
    ASSERT_NE(results[0], nullptr);
    EXPECT_NE(results[0], static_cast<void *>(x));  // the data was copied in
    EXPECT_EQ(static_cast<double *>(results[0])[4], 5);
    EXPECT_EQ(results[1], nullptr);
    cleanup_call_S(v);
}

TEST_F(CallS, NamesMatchAndStringsAreShared) {
    // Only the first argument is named: the second fills a.
    int32_t one = 1;
    char text[] = "caller's text";
    char *strings[] = {text};
    void *args[] = {&one, strings};
    char *modes[] = {const_cast<char *>("integer"), const_cast<char *>("character")};
    int32_t lengths[] = {1, 1};
    char *names[] = {const_cast<char *>("b"), nullptr};
    void *results[1];
    s_object *v = call_S(function("function(a, b) a"), 2, args, modes, lengths, names, 1, results);
    EXPECT_EQ(v->mode, S_MODE_CHAR);
    EXPECT_EQ(static_cast<char **>(results[0])[0], text);
    cleanup_call_S(v);
    // A raw argument of length 0 is accepted; nres 0 accepts a NULL value.
    unsigned char none = 0;
    void *raw_args[] = {&none};
    char *raw_mode[] = {const_cast<char *>("raw")};
    int32_t zero[] = {0};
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
    s_object *v = call_S(function("function(x) x"), 1, args, modes, lengths, nullptr, 3, results);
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
        const char *function;  // null: not a function
        const char *mode;
        void *data;
        int32_t length;
        const char *message;
    } rows[] = {
        {"function(x) NULL", "double", &d, 1, "Invalid returned data (mode NULL) in call to S"},
        {nullptr, "double", &d, 1, "First argument in call to S is not a function"},
        {"function(x) x", "nomode", &d, 1, "Mode for argument 1 in call to S not known"},
        {"function(x) x", "double", nullptr, 0, "Null pointer to argument in call to S"},
        {"function(x) x", "double", &d, -1, "Negative length for argument 1 in call to S"},
        {"function(x) x", "raw", bytes, 3, "Can't have length>0 for mode raw in call to S"},
    };
    for (const row &r : rows) {
        s_object *f = r.function ? function(r.function) : alcvec(S_MODE_DOUBLE, 1, ev);
        void *args[] = {r.data};
        char *modes[] = {const_cast<char *>(r.mode)};
        int32_t lengths[] = {r.length};
        EXPECT_EQ(error_of(ev, [&] { call_S(f, 1, args, modes, lengths, nullptr, 1, results); }),
                  r.message)
            << r.mode;
        open_task();
    }
}

}  // namespace
