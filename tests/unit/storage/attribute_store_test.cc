// Storing an attribute on the layer fixture, where no class system is
// linked: what only the class system can do is handed back to the caller as
// a step, never called.  The attributes with rules of their own (the time-
// series parameters, the levels, the mode, the attribute's name) check
// their values with the messages users see.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../builtins/structure_objects.h"
#include "layer_fixture.h"
#include "core/core.h"
#include "storage/attributes.h"
#include "storage/class_table.h"
#include "storage/structure.h"

namespace {

using structure_test::error_of;

class AttributeStoreTest : public structure_test::StructureTestOn<kelb_test::LayerTest> {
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
    static std::vector<double> values(s_object *v) {
        if (!v || v->mode != S_MODE_DOUBLE) return {};
        return std::vector<double>(v->value.Double, v->value.Double + v->length);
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

// Each rule on a fresh object: the values it takes, and those it refuses
// with the message attr(x, name) <- value gives.
TEST_F(AttributeStoreTest, TheRulesCheckTheValuesTheyAreGiven) {
    struct Case {
        const char *name;
        std::function<s_object *()> x;
        s_object *value;
        const char *message;  // null: taken
    };
    auto five = [&] { return ints({1, 2, 3, 4, 5}); };
    auto category = [&] { return num({1, 2, 1}); };
    s_object *missing_twice = chr({"", "b", ""});
    missing_twice->value.String[0] = missing_twice->value.String[2] = na_string;
    const Case cases[] = {
        {"tsp", five, num({1, 5, 1}), nullptr},
        // (0.3 - 0.1) * 10 is just below 2: the margin keeps the third observation.
        {"tsp", [&] { return ints({1, 2, 3}); }, num({0.1, 0.3, 10}), nullptr},
        {"tsp", five, num({1, 2}), "Need three values for time-series parameters"},
        {"tsp", five, num({1, na_double_value, 1}), "NAs not allowed in time-series parameters"},
        {"tsp", five, num({3, 2, 1}), "Start may not be larger than end in time-series parameters"},
        {"tsp", five, num({1, 4, 1}), "Length of data is 5; time-series parameters imply 4"},
        {"levels", category, chr({"a", "b"}), nullptr},
        {"levels", [&] { return ints({na_integer, 1}); }, chr({"a"}), nullptr},
        {"levels", category, chr({"a", "a"}), "duplicated levels in the replacement value: a"},
        {"levels", category, missing_twice, "duplicated levels in the replacement value: NA"},
        {"levels", category, chr({"a"}), "Invalid data (2) in category; must be between 1 and 1"},
        {"levels", [&] { return ints({0, 1}); }, chr({"a", "b"}), "Invalid data (0) in category; must be between 1 and 2"},
        {"mode", five, chr({"character"}), nullptr},
        {"mode", five, chr({"a", "b"}), "Replacement mode not character string"},
        {"mode", five, chr({"nonsense"}), "Unknown replacement mode: \"nonsense\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + (c.message ? c.message : "taken"));
        s_object *x = c.x();
        attribute_need need;
        std::string problem = error_of(ev, [&] { set_attribute(x, c.name, c.value, &need, ev); });
        EXPECT_EQ(problem, c.message ? c.message : "(no error)");
        if (!c.message) {
            EXPECT_EQ(need.step, attribute_step::none);
        }
    }
}

// What a rule that takes its value leaves behind, read back as attr(x, name).
TEST_F(AttributeStoreTest, TheRulesStoreWhatAttrReadsBack) {
    attribute_need need;
    s_object *series = ints({1, 2, 3, 4, 5});
    set_attribute(series, "tsp", num({1, 3, 2}), &need, ev);
    EXPECT_EQ(values(get_attribute(series, "tsp", &need, ev)), (std::vector<double>{1, 3, 2}));
    // The parameters go, and the class component with them.
    set_attribute(series, "class", chr({"rts"}), &need, ev);
    EXPECT_EQ(need.step, attribute_step::set_class);
    set_attribute(series, "tsp", blt_in_NULL, &need, ev);
    EXPECT_EQ(get_attribute(series, "tsp", &need, ev), blt_in_NULL);
    EXPECT_EQ(get_attribute(series, "class", &need, ev), nullptr);
    EXPECT_EQ(need.step, attribute_step::class_words);

    // Levels over real codes: the codes become integers under the levels.
    s_object *category = num({1, 2, 1});
    EXPECT_EQ(set_attribute(category, "levels", chr({"lo", "hi"}), &need, ev)->length, 2);
    EXPECT_EQ(strings(get_attribute(category, "levels", &need, ev)), (std::vector<std::string>{"lo", "hi"}));
    EXPECT_EQ(x_data_slot(category, nullptr, ev)->mode, S_MODE_INT);
    // Removing them leaves the structure for the class system to check.
    set_attribute(category, "levels", blt_in_NULL, &need, ev);
    EXPECT_EQ(need.step, attribute_step::verify);
    EXPECT_EQ(need.object, category);
    EXPECT_EQ(get_attribute(category, "levels", &need, ev), blt_in_NULL);

    s_object *digits = ints({1, 2});
    set_attribute(digits, "mode", chr({"character"}), &need, ev);
    EXPECT_EQ(strings(digits), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(strings(get_attribute(digits, "mode", &need, ev)), (std::vector<std::string>{"character"}));
    EXPECT_EQ(strings(get_mode_name(num({1}), 1, ev)), (std::vector<std::string>{"double"}));
    EXPECT_EQ(strings(get_mode_name(num({1}), 0, ev)), (std::vector<std::string>{"numeric"}));
}

// What is not of mode character is handed back for the class system to
// convert, with nothing done; the name's errors name what the user gave.
TEST_F(AttributeStoreTest, NamesAndModesNotOfModeCharacterAreHandedBack) {
    attribute_need need;
    s_object *which = num({7});
    EXPECT_EQ(attribute_name(which, nullptr, &need, ev), nullptr);
    EXPECT_EQ(need.step, attribute_step::character);
    EXPECT_EQ(need.object, which);
    EXPECT_STREQ(attribute_name(which, chr({"7"}), &need, ev), "7");
    EXPECT_EQ(need.step, attribute_step::none);

    s_object *x = ints({1, 2});
    s_object *mode = num({1});
    EXPECT_EQ(set_attribute(x, "mode", mode, &need, ev), nullptr);
    EXPECT_EQ(need.step, attribute_step::character);
    EXPECT_EQ(need.object, mode);
    EXPECT_EQ(x->mode, S_MODE_INT);

    struct {
        const char *text;
        const char *name;  // null: refused
    } names[] = {{".Dim", "dim"}, {".Label", "levels"}, {".Tsp", "tsp"}, {".Other", ".Other"}, {"note", "note"},
                 {".Data", nullptr}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.text);
        const char *got = nullptr;
        std::string problem = error_of(ev, [&] { got = attribute_name(chr({n.text}), nullptr, &need, ev); });
        if (n.name) {
            EXPECT_STREQ(got, n.name);
        } else {
            EXPECT_EQ(problem, "No attribute name");
        }
    }
    EXPECT_EQ(error_of(ev, [&] { attribute_name(which, chr({"a", "b"}), &need, ev); }),
              "Exactly one attribute must be specified");
}

}  // namespace
