// The dynamic call dispatch and the floating-point guard, over the test
// library: 0 to 128 argument words, the limit, the missing-symbol text,
// and the guard's levels after a routine that changes the rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <vector>

#include "layer_fixture.h"
#include "ffi/entry_points.h"
#include "ffi/fp_guard.h"
#include "ffi_test_libs.h"

namespace {

using kelb_test::error_of;
using kelb_test::OpenedTestLibrary;
using kelb_test::warning_of;

class Dispatch : public kelb_test::LayerTest {
  protected:
    OpenedTestLibrary lib{KELB_TEST_LIB_C};
};

TEST_F(Dispatch, PassesDataPointers) {
    double x[] = {1, 2, 3};
    int n = 3;
    double factor = 2;
    uintptr_t words[] = {reinterpret_cast<uintptr_t>(x), reinterpret_cast<uintptr_t>(&n),
                         reinterpret_cast<uintptr_t>(&factor)};
    do_x("ff_scale", words, 3, ev);
    EXPECT_EQ(x[0], 2);
    EXPECT_EQ(x[2], 6);
    // .Call: the object pointer comes back.
    s_object *object = reinterpret_cast<s_object *>(x);
    EXPECT_EQ(do_call(nullptr, "ff_identity", &object, 1, ev), object);
}

TEST_F(Dispatch, AllOf128WordsArrive) {
    std::vector<uintptr_t> words(128);
    uintptr_t total = 0;
    for (size_t i = 0; i < words.size(); i++) words[i] = (i + 1) * 1000003u;
    for (size_t i = 1; i < words.size(); i++) total += words[i];
    uintptr_t out = 0;
    words[0] = reinterpret_cast<uintptr_t>(&out);
    do_x("ff_store127", words.data(), 128, ev);
    EXPECT_EQ(out, total);
    // The result of a .Call shape with 128 words.
    std::vector<s_object *> objects(128);
    uintptr_t sum = 0;
    for (size_t i = 0; i < objects.size(); i++) {
        objects[i] = reinterpret_cast<s_object *>(uintptr_t{i * 7919u});
        sum += i * 7919u;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(do_call(nullptr, "ff_sum128", objects.data(), 128, ev)), sum);
}

TEST_F(Dispatch, RefusesMissingSymbolsAndTooManyWords) {
    std::vector<uintptr_t> words(200);
    const char *limit = "Sorry, no more than 128 arguments allowed in dynamic call";
    struct Case {
        const char *symbol;
        long nargs;
        const char *message;
    } cases[] = {
        {"ff_store127", 129, limit},
        {"ff_store127", -1, limit},
        {"nope", 0, "\"nope\" is not a symbol in the load table"},
        {"nope_", 1, "\"nope_\" is not a symbol in the load table"},
        {"_nope", 0, "\"nope\" is not a symbol in the load table"},
        {"__nope", 0, "\"_nope\" is not a symbol in the load table"},
        {"nope", 200, "\"nope\" is not a symbol in the load table"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(error_of(ev, [&] { do_x(c.symbol, words.data(), c.nargs, ev); }), c.message) << c.symbol;
    // A known address is called without a look-up.
    void *identity = get_entry("ff_identity", ev);
    s_object *object = nullptr;
    EXPECT_EQ(do_call(identity, "not_in_the_table", &object, 1, ev), nullptr);
}

class FloatingPointGuard : public Dispatch {
  protected:
    void SetUp() override {
        Dispatch::SetUp();
        int read = -1;
        saved = S_reset_floating_point_control_word_after_C_call(&read);
    }
    void TearDown() override {
        S_reset_floating_point_control_word_after_C_call(&saved);
        std::fesetround(FE_TONEAREST);
        Dispatch::TearDown();
    }
    void set_level(int level) {
        int v = level;
        S_reset_floating_point_control_word_after_C_call(&v);
    }
    int saved = 0;
};

TEST_F(FloatingPointGuard, LevelsAfterARoutineChangingTheRounding) {
    const char *warned = "Floating point control word was altered in or before call to C/Fortran function \"ff_round_up\"";
    struct Case {
        int level;
        int rounding_after;
        const char *warning;
    } cases[] = {
        {0, FE_UPWARD, "(no error)"},
        {1, FE_TONEAREST, "(no error)"},
        {2, FE_TONEAREST, warned},
        {5, FE_TONEAREST, warned},
    };
    for (const Case &c : cases) {
        set_level(c.level);
        EXPECT_EQ(warning_of(ev, [&] { do_x("ff_round_up", nullptr, 0, ev); }), c.warning) << c.level;
        EXPECT_EQ(std::fegetround(), c.rounding_after) << c.level;
        std::fesetround(FE_TONEAREST);
    }
}

TEST_F(FloatingPointGuard, LevelIsReadAndSetThroughOneRoutine) {
    set_level(2);
    int v = -1;
    EXPECT_EQ(S_reset_floating_point_control_word_after_C_call(&v), 2);
    EXPECT_EQ(v, 2);
    v = 0;
    EXPECT_EQ(S_reset_floating_point_control_word_after_C_call(&v), 2);
    EXPECT_EQ(v, 2);
    v = -1;
    S_reset_floating_point_control_word_after_C_call(&v);
    EXPECT_EQ(v, 0);
    // Status flags raised by a routine are not a change of the control state.
    set_level(2);
    std::feraiseexcept(FE_INEXACT);
    EXPECT_FALSE(fp_restore_control_state());
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
