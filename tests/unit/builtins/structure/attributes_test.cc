// Attributes: attr() and attr<- with the old names, set_attr on plain
// vectors and structures, attributes() and attributes<-, mode and storage
// mode, and the length of the data part.
#include "builtins/structure/attributes.h"

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "../structure_support.h"

namespace {

using structure_test::error_of;
using structure_test::StructureTest;

// Reading and setting go through the same entry point: S_void as the value means "read", while
// NULL is a real value that removes the attribute.
class AttributesTest : public StructureTest {
  protected:
    s_object *attr(s_object *x, const char *which) { return S_attribute(x, chr({which}), S_void); }
};

TEST_F(AttributesTest, AttributeNames) {
    EXPECT_STREQ(new_attr_name(".Dim", ev), "dim");
    EXPECT_STREQ(new_attr_name(".Label", ev), "levels");
    // A dotted name that is not one of the old attribute names passes through unchanged, so users
    // may have such attributes.
    EXPECT_STREQ(new_attr_name(".Other", ev), ".Other");
    EXPECT_STREQ(new_attr_name("foo", ev), "foo");
    // .Data is the data part and not an attribute, so it has no name to give; the null result
    // surfaces as "No attribute name" when it is asked for through S_attribute.
    EXPECT_EQ(new_attr_name(".Data", ev), nullptr);
    EXPECT_EQ(new_attr_name(nullptr, ev), nullptr);
    s_object *x = num({1, 2});
    EXPECT_EQ(error_of(ev, [&] { attr(x, ".Data"); }), "No attribute name");
    EXPECT_EQ(error_of(ev, [&] { S_attribute(x, chr({"a", "b"}), S_void); }),
              "Exactly one attribute must be specified");
}

TEST_F(AttributesTest, OldNamesReachTheNewAttributes) {
    s_object *x = num({1, 2});
    S_attribute(x, chr({".Names"}), chr({"p", "q"}));
    EXPECT_EQ(strings(attr(x, ".Names")), (std::vector<std::string>{"p", "q"}));
    // The same object is expected, not just equal text, so both ways read the one stored
    // component.
    EXPECT_EQ(attr(x, ".Names"), get_names(x));
    // A plain vector stores no class attribute; the answer comes from the class its mode gives it.
    EXPECT_EQ(strings(attr(num({1}), "class")), (std::vector<std::string>{"numeric"}));
    EXPECT_EQ(get_length_vector(x, ev)->value.Long[0], 2);
    EXPECT_EQ(attr(x, "length")->value.Long[0], 2);
}

TEST_F(AttributesTest, NewAttributeMakesAStructureAndNullRemovesIt) {
    s_object *x = num({1, 2, 3});
    s_object *value = chr({"note"});
    // The call returns the very value it was given.
    EXPECT_EQ(S_attribute(x, chr({"comment"}), value), value);
    // x itself is turned into a structure: its three numbers move into a first component called
    // .Data and the attribute becomes the second. Code that reads x->value directly must therefore
    // look at the mode first.
    ASSERT_EQ(x->mode, S_MODE_STRUCTURE);
    ASSERT_EQ(x->length, 2);
    EXPECT_STREQ(x->value.tree[0]->name, ".Data");
    EXPECT_EQ(x->value.tree[0]->length, 3);
    EXPECT_EQ(strings(attr(x, "comment")), (std::vector<std::string>{"note"}));
    EXPECT_EQ(strings(attr(x, "comm")), (std::vector<std::string>{"note"}));  // abbreviation
    S_attribute(x, chr({"comment"}), blt_in_NULL);
    // Removing the last attribute does not turn x back into a plain vector; .Data stays as its one
    // component.
    EXPECT_EQ(x->length, 1);
    EXPECT_EQ(attr(x, "comment"), blt_in_NULL);
    // A class component is read back as the class attribute.
    S_attribute(x, chr({"class"}), chr({"myclass"}));
    EXPECT_EQ(strings(attr(x, "class")), (std::vector<std::string>{"myclass"}));
    EXPECT_STREQ(x->Class->name, "myclass");
}

// Storage stores the attribute; what the class system decides, an
// old-style structure's class (which its components decide: a matrix by its
// dim) or the class a stored "class" names, is left to the caller above it.
TEST_F(AttributesTest, TheStoreLeavesTheClassSystemsStepToItsCaller) {
    // Each case runs twice, through storage alone and through set_attr, which also does the step
    // left over.
    struct Case {
        const char *name;
        s_object *value;
        class_step step;      // what the store leaves to be done
        const char *settled;  // the class set_attr then gives
    };
    const Case cases[] = {
        {".Dim", ints({2, 2}), class_step::settle, "matrix"},
        {"comment", chr({"note"}), class_step::settle, "structure"},
        {"class", chr({"myclass"}), class_step::set_class, "myclass"},
        {"class", blt_in_NULL, class_step::none, "numeric"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s_object *x = num({1, 2, 3, 4});
        // The last case expects none: a plain vector has no class to remove, so there is nothing
        // left to do.
        class_step step = class_step::none;
        store_attribute(x, c.name, c.value, &step, ev);
        EXPECT_EQ(step, c.step);
        // Left as storage made it: the class system has not run.
        if (c.step == class_step::settle) {
            // An old-style structure has the general class at this point, even if its dim will
            // make it a matrix.
            EXPECT_EQ(x->Class, s_structure_class());
        } else if (c.step == class_step::set_class) {
            // The stored "class" has not reached x->Class yet, since finding the class by name is
            // the caller's step.
            EXPECT_STRNE(x->Class->name, c.settled);
        }
        // A second vector is needed, as x already has the attribute by now.
        s_object *y = num({1, 2, 3, 4});
        set_attr(y, c.name, c.value, ev);
        EXPECT_STREQ(y->Class->name, c.settled);
    }
}

TEST_F(AttributesTest, ModeAndStorageMode) {
    // The flag chooses between the two names: 0 gives the mode, in which integers and doubles are
    // both "numeric", and 1 gives the storage mode, which tells them apart.
    EXPECT_EQ(strings(get_mode_name(ints({1, 2, 3}), 0, ev)), (std::vector<std::string>{"numeric"}));
    EXPECT_EQ(strings(get_mode_name(ints({1, 2, 3}), 1, ev)), (std::vector<std::string>{"integer"}));
    EXPECT_EQ(strings(get_mode_name(num({1}), 1, ev)), (std::vector<std::string>{"double"}));
    EXPECT_EQ(strings(get_mode_name(chr({"a"}), 0, ev)), (std::vector<std::string>{"character"}));
    s_object *x = ints({1, 2});
    EXPECT_EQ(error_of(ev, [&] { set_mode_from_name(x, chr({"a", "b"}), ev); }),
              "Replacement mode not character string");
    EXPECT_EQ(error_of(ev, [&] { set_mode_from_name(x, chr({"nonsense"}), ev); }),
              "Unknown replacement mode: \"nonsense\"");
    set_mode_from_name(x, chr({"character"}), ev);
    // Conversion happens in x itself, and the two refused calls before it have left the values 1
    // and 2 as they were.
    EXPECT_EQ(strings(x), (std::vector<std::string>{"1", "2"}));
}

TEST_F(AttributesTest, LengthOfTheDataPart) {
    s_object *m = num({1, 2, 3, 4, 5, 6});
    set_dim(m, ints({2, 3}));
    // A dim of 2 by 3 cannot describe 2 elements, so it is dropped, and with no attribute left m
    // is a plain vector again.
    set_length2(m, 2, ev);
    EXPECT_NE(m->mode, S_MODE_STRUCTURE);  // dim dropped
    EXPECT_EQ(m->length, 2);
    EXPECT_EQ(get_dim(m), blt_in_NULL);
    EXPECT_EQ(m->value.Double[1], 2);

    s_object *x = num({1, 2, 3});
    set_names(x, chr({"a", "b", "c"}));
    set_length2(x, 2, ev);
    // The length meant is that of the data, not the number of components of the structure.
    EXPECT_EQ(get_length2(x, ev), 2);
    EXPECT_EQ(strings(get_names(x)), (std::vector<std::string>{"a", "b"}));
    set_length2(x, 4, ev);
    // Names follow the data: shortening cut "c" off for good, and lengthening pads with empty
    // names, so it does not come back.
    EXPECT_EQ(strings(get_names(x)), (std::vector<std::string>{"a", "b", "", ""}));

    s_object *v = num({1});
    set_length_from_value(v, num({8}), ev);
    ASSERT_EQ(v->length, 8);
    // The last of the seven new elements is missing, not zero. A list is filled up with NULL
    // elements instead.
    EXPECT_EQ(test_na(v->value.Double + 7, S_MODE_DOUBLE, ev), 1);
    s_object *l = list({num({1})});
    set_length2(l, 3, ev);
    ASSERT_EQ(l->length, 3);
    EXPECT_EQ(l->value.tree[2], blt_in_NULL);
    EXPECT_EQ(error_of(ev, [&] { set_length2(num({1}), -1, ev); }),
              "Trying to set too short a length for mode \"numeric\"");
}

TEST_F(AttributesTest, AttributesListAndReplacement) {
    s_object *x = num({1, 2, 3, 4, 5, 6});
    // dimnames given before dim: dim is set first.
    s_object *value = list({list({chr({"r1", "r2"}), blt_in_NULL}), ints({2, 3})},
                           {"dimnames", "dim"});
    // The order matters because dimnames are checked against dim: taken as given, they would meet
    // a vector that has no dim yet.
    set_attributes(x, value, ev);
    EXPECT_EQ(x->Class, s_matrix_class());
    s_object *dim = get_dim(x);
    ASSERT_EQ(dim->length, 2);
    EXPECT_EQ(dim->value.Long[1], 3);
    EXPECT_EQ(strings(get_dimnames(x)->value.tree[0]), (std::vector<std::string>{"r1", "r2"}));
    s_object *attrs = S_get_attrs(x);
    EXPECT_EQ(element_names_of(attrs), (std::vector<std::string>{"dim", "dimnames"}));
    // Replacing drops what was there.
    set_attributes(x, list({chr({"a", "b", "c", "d", "e", "f"})}, {"names"}), ev);
    // The new list replaces the attributes as a whole: dim and dimnames are gone although the list
    // does not mention them.
    EXPECT_EQ(get_dim(x), blt_in_NULL);
    EXPECT_EQ(element_names_of(S_get_attrs(x)), (std::vector<std::string>{"names"}));
    EXPECT_EQ(error_of(ev, [&] { set_attributes(x, list({num({1})}), ev); }),
              "Attribute number 1 has no name");
    // With no attributes the answer is an empty list, not NULL.
    EXPECT_EQ(S_get_attrs(num({1}))->length, 0);
    s_object *named_list = list({num({1})}, {"only"});
    s_object *list_attrs = S_get_attrs(named_list);
    ASSERT_EQ(list_attrs->length, 1);
    // A list keeps its names on its elements, not in a component, yet they are reported as a
    // "names" attribute.
    EXPECT_STREQ(list_attrs->value.tree[0]->name, "names");
}

}  // namespace
