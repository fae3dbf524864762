// Storing an attribute on the layer fixture, where no class system is
// linked: what only the class system can do is handed back to the caller as
// a step, never called.
#include <gtest/gtest.h>

#include <string>

#include "core_support.h"
#include "storage/class_table.h"
#include "storage/structure.h"

namespace {

using core_test::error_of;

class AttributeStoreTest : public core_test::CoreTest {
  protected:
    s_object *text(const char *s) {
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        v->value.String[0] = make_name(s, ev)->value.Char;
        return v;
    }
    s_object *numbers(long n) {
        s_object *v = alcvec(S_MODE_DOUBLE, n, ev);
        for (long i = 0; i < n; i++) v->value.Double[i] = static_cast<double>(i);
        return v;
    }
};

TEST_F(AttributeStoreTest, AStoredClassIsLeftForTheCallerToSet) {
    s_object *x = numbers(4);
    class_step step = class_step::none;
    s_object *stored = store_attribute(x, "class", text("someclass"), &step, ev);
    EXPECT_EQ(step, class_step::set_class);
    // The caller gets what it needs to act: the stored class names.
    ASSERT_EQ(stored->mode, S_MODE_CHAR);
    EXPECT_STREQ(stored->value.String[0], "someclass");
    EXPECT_STRNE(x->Class->name, "someclass");
    // Without a caller to act, storing a class is refused rather than lost.
    EXPECT_EQ(error_of(ev, [&] { store_attribute(numbers(2), "class", text("someclass"), nullptr, ev); }),
              "internal error: a class stored with nobody to set it");
}

TEST_F(AttributeStoreTest, WhatStorageDoesItselfLeavesNoStepOrASettling) {
    struct Case {
        const char *name;
        bool null_value;
        class_step step;
    };
    for (const Case &c : {Case{"class", true, class_step::none}, Case{".Dim", false, class_step::settle},
                          Case{"comment", false, class_step::settle}}) {
        SCOPED_TRACE(c.name);
        s_object *x = numbers(4);
        class_step step = class_step::set_class;
        store_attribute(x, c.name, c.null_value ? blt_in_NULL : numbers(2), &step, ev);
        EXPECT_EQ(step, c.step);
    }
}

}  // namespace
