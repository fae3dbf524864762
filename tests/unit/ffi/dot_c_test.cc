// Pieces of .C: the per-argument error text, the containment test of the
// coercion path, and what stands for a character argument after the call.
#include <gtest/gtest.h>

#include <cstring>

#include "layer_fixture.h"
#include "ffi/dot_c.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

class DotC : public kelb_test::LayerTest {};

TEST_F(DotC, ArgumentErrorsNameTheRoutineAsText) {
    struct {
        const char *message, *routine;
        long k;
        const char *text;
    } cases[] = {
        {"Argument %ld has zero length", "R", 2, "subroutine R: Argument 2 has zero length"},
        {"2 NaN value(s) in argument %ld", "R", 1, "subroutine R: 2 NaN value(s) in argument 1"},
        {"Missing values in argument %ld", "a%sb%d", 3, "subroutine a%sb%d: Missing values in argument 3"},
    };
    for (auto &c : cases)
        EXPECT_EQ(error_of(ev, [&] { s_interface_error(c.message, c.k, c.routine, ev); }), c.text);
}

TEST_F(DotC, ContainmentIsByObjectOrValues) {
    s_object *a = alcvec(S_MODE_DOUBLE, 3, ev), *b = alcvec(S_MODE_DOUBLE, 3, ev);
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = a;
    list->value.tree[1] = alcvec(S_MODE_INT, 1, ev);
    s_object *same_values = New_vector(ev);
    *same_values = *b;  // another header over b's values
    struct {
        const char *what;
        s_object *container, *x;
        bool expected;
    } cases[] = {
        {"itself", a, a, true},
        {"other header, same values", b, same_values, true},
        {"leaf, other values", a, b, false},
        {"an element", list, a, true},
        {"not an element", list, b, false},
    };
    for (auto &c : cases) EXPECT_EQ(s_contains_object(c.container, c.x), c.expected) << c.what;
}

TEST_F(DotC, StringsTheRoutineStoredAreCopied) {
    char scratch[] = "written";
    s_object *x = alcvec(S_MODE_CHAR, 2, ev);
    x->value.String[0] = scratch;
    x->value.String[1] = c_s_cpy("kept", ev);
    long frame = get_storage_frame(x, ev);
    s_object *r = s_interface_result(x, frame, ev);
    EXPECT_EQ(r, x);
    EXPECT_NE(r->value.String[0], scratch);
    EXPECT_STREQ(r->value.String[0], "written");
    EXPECT_STREQ(r->value.String[1], "kept");

    // Held in the session frame while the call's frame is deeper: a copy
    // made in the call's frame stands in the result.
    s_object *held;
    {
        scoped_alloc_frame session(0, ev);
        held = alcvec(S_MODE_CHAR, 1, ev);
    }
    held->value.String[0] = scratch;
    scoped_alloc_frame call(1, ev);
    s_object *out = s_interface_result(held, 1, ev);
    ASSERT_NE(out, held);
    EXPECT_EQ(get_storage_frame(out, ev), 1);
    EXPECT_STREQ(out->value.String[0], "written");
    EXPECT_NE(out->value.String[0], scratch);
}

}  // namespace
