// The class system's small routines for compiled code and the engine: slot
// positions and names from the slot table, slots by number, the objects of
// mode classes, the session meta data by name, fresh path records and the
// old-style class attribute read as a class vector, and the data part.
#include "classes/classes.h"
#include "classes/paths.h"
#include "classes/slots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "meta_fixture.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using meta_test::fake_dbs;

class InterfaceTest : public meta_test::MetaTest {
  protected:
    // A class of two slots, x ("numeric") and label ("character").
    class_record *pair_class() {
        // Database 10 serves search position 0, and a definition is stored under "C#" and the
        // class name; it must be there before read() looks for it.
        fake_dbs[10].objects["C#IfPair"] =
            rep(chr({"numeric", "character"}), chr({"x", "label"}), list({num({0}), chr({""})}));
        return read("IfPair");
    }
};

TEST_F(InterfaceTest, SlotPositionsComeFromTheSlotTable) {
    class_record *K = pair_class();
    // Offsets count from 0, but the indexes get_class_slots writes count from 1: label is 1 here
    // and 2 below.
    EXPECT_EQ(get_slot_offset(K, "x", ev), 0);
    EXPECT_EQ(get_slot_offset(K, "label", ev), 1);
    EXPECT_EQ(strings(get_slot_names(K, ev)), (std::vector<std::string>{"x", "label"}));
    int32_t label = 0, x = 0;
    EXPECT_EQ(get_class_slots("IfPair", 0, ev, "label", &label, "x", &x, nullptr), K);
    EXPECT_EQ(label, 2);
    EXPECT_EQ(x, 1);
    fake_dbs[10].objects["C#IfNone"] = rep(chr({}), chr({}), num({1}));
    class_record *none = read("IfNone");
    // With 1 as second argument a class without slots gives a null result; with 0, in the table
    // below, the same class is an error.
    EXPECT_EQ(get_class_slots("IfNone", 1, ev, "x", &x, nullptr), nullptr);
    EXPECT_EQ(strings(get_slot_names(none, ev)), std::vector<std::string>{});
    struct failure {
        std::function<void()> call;
        const char *message;
    } failures[] = {
        {[&] { get_slot_offset(K, "y", ev); }, "class \"IfPair\" does not have the requested slot \"y\""},
        {[&] { get_slot_offset(none, "x", ev); },
         "can't get slot position for \"x\" in class \"IfNone\": no slots or representation not currently defined"},
        {[&] { get_class_slots("IfNone", 0, ev, "x", &x, nullptr); },
         "internal error in get_class_slots: no slots for class \"IfNone\""},
        {[&] { get_class_slots("IfPair", 0, ev, "x", &x, "label", nullptr, nullptr); },
         "internal error in get_class_slots: NULL slot index pointer for slot 2 in class \"IfPair\""},
        {[&] { get_class_slots("IfPair", 0, ev, "y", &x, nullptr); },
         "internal error in get_class_slots: no \"y\" slot defined for class \"IfPair\""},
    };
    for (const failure &f : failures) EXPECT_EQ(error_of(ev, f.call), f.message);
}

TEST_F(InterfaceTest, SlotsByNumberAreCheckedAgainstTheObject) {
    s_object *x = list({num({1.5}), chr({"a"})});
    // Slot numbers count from 1, so slot 2 is tree[1]; 0 and 3 are the nearest numbers outside
    // this list of two.
    EXPECT_EQ(getSlotNumber(x, 2), x->value.tree[1]);
    struct failure {
        s_object *object;
        int32_t i;
        const char *message;
    } failures[] = {
        {x, static_cast<int32_t>(S_NA_WORD), "NA where numeric slot index expected"},
        {x, 0, "Non-positive slot index (0)"},
        {x, 3, "Tried to get slot index 3 when there were only 2"},
        {num({1}), 1, "Internal error: supposed slots representation of mode \"numeric\""},
    };
    for (const failure &f : failures)
        EXPECT_EQ(error_of(ev, [&] { getSlotNumber(f.object, f.i); }), f.message) << f.i;
}

TEST_F(InterfaceTest, ModeAndConnectionClassesHaveObjectsOfTheirOwn) {
    s_object *n = mode_class_object(make_s_class("numeric", 1, ev), ev);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->mode, S_MODE_DOUBLE);
    EXPECT_EQ(n->length, 0);
    EXPECT_STREQ(n->Class->name, "numeric");
    s_object *f = mode_class_object(make_s_class("file", 1, ev), ev);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->length, 3);
    EXPECT_STREQ(f->Class->name, "file");
    const char *names[] = {"description", "pars", "mode"};
    for (int i = 0; i < 3; i++) EXPECT_STREQ(f->value.tree[i]->name, names[i]);
    EXPECT_EQ(f->value.tree[1]->length, 20);
    // A class defined by slots is neither a mode class nor a connection class, so there is no
    // object for it.
    EXPECT_EQ(mode_class_object(pair_class(), ev), nullptr);
}

TEST_F(InterfaceTest, SessionMetaDataIsReadByName) {
    s_object *groups = chr({"+", "Ops"});
    fake_dbs[0].objects["Groups"] = groups;
    fake_dbs[10].objects["OnlyInChapter"] = groups;
    EXPECT_EQ(metaGet0("Groups", ev), groups);
    // The name is present in database 10, which a search would reach first, but metaGet0 reads
    // just the session's database, 0.
    EXPECT_EQ(metaGet0("OnlyInChapter", ev), nullptr);
}

TEST_F(InterfaceTest, PathRecordsComeClearedAndFreedOnesAreReused) {
    define("IfSub", {lgl(true)}, {"IfSuper"});
    define("IfSuper", {}, {});
    class_record *sub = read("IfSub");
    // first_path is one more than the record's position, hence the - 1. It must be read before
    // unset_paths gives the record back.
    int32_t used = sub->first_path - 1;
    unset_paths(sub, ev);
    int32_t again = get_path_data_pos(ev);
    EXPECT_EQ(again, used);
    const path_data *p = path_record(again);
    EXPECT_EQ(p->next, -1);
    EXPECT_EQ(p->target, nullptr);
    // The reused record is now taken, so asking again without freeing anything must give a
    // different one.
    EXPECT_NE(get_path_data_pos(ev), again);
}

TEST_F(InterfaceTest, OldClassAttributesBecomeClassVectors) {
    // An old-style attribute with inheritance: the data part comes first and the inherited names
    // follow, so "a" and then "b", "c" read as one vector of three.
    s_object *with_inheritance = list({chr({"a"}), chr({"b", "c"})}, {".Data", "inheritance"});
    with_inheritance->mode = S_MODE_STRUCTURE;
    s_object *plain = chr({"x", "y"});
    struct row {
        s_object *value;
        std::vector<std::string> classes;
    } rows[] = {
        {plain, {"x", "y"}},
        {with_inheritance, {"a", "b", "c"}},
        {num({2}), {"2"}},
    };
    for (const row &r : rows) EXPECT_EQ(strings(old_class_vector(r.value, ev)), r.classes);
    // A plain character vector is already in the wanted form and comes back as the same object,
    // not a copy.
    EXPECT_EQ(old_class_vector(plain, ev), plain);
}

TEST_F(InterfaceTest, ClassSetToAClassWithoutDefinitionKeepsTheValues) {
    s_object *x = num({1, 2});
    class_record *undefined = make_s_class("IfUndefined", 0, ev);
    s_set_class_to_class(x, undefined, ev);
    EXPECT_EQ(x->Class, undefined);
    EXPECT_EQ(x->mode, S_MODE_DOUBLE);
    EXPECT_EQ(x->length, 2);
    // Both calls work on the x changed above: each returns the class it gives, and the first is
    // also seen to have set it on the object.
    EXPECT_EQ(make_valid_ts(x, nullptr, ev), s_ts_class());
    EXPECT_EQ(x->Class, s_ts_class());
    EXPECT_EQ(make_valid_category(x, nullptr, ev), s_category_class());
}

TEST_F(InterfaceTest, DataPartIsTheNearestBasicDataTheClassExtends) {
    s_object *plain = num({1.5});
    EXPECT_EQ(fnd_data(plain, ev), plain);
    s_object *shaped = list({plain, alcvec(S_MODE_INT, 2, ev)}, {".Data", ".Dim"});
    shaped->mode = S_MODE_STRUCTURE;
    shaped->Class = s_matrix_class();
    // The comparison is of pointers: the data part of a structure is the very object in its .Data
    // slot.
    EXPECT_EQ(fnd_data(shaped, ev), plain);
    define("IfMoney", {lgl(true)}, {"numeric"});
    s_object *money = num({2.5, 3});
    money->Class = read("IfMoney");
    // IfMoney extends numeric by a TRUE entry, so the result has class numeric and still holds
    // both values, 2.5 and 3.
    s_object *data = fnd_data(money, ev);
    EXPECT_EQ(data->Class, s_numeric_class());
    ASSERT_EQ(data->length, 2);
    EXPECT_EQ(data->value.Double[1], 3);
    // Without a class to follow there is no data to find.
    define("IfThing", {}, {});
    // The values are doubles, yet the call fails: the class decides, not the mode, and IfThing
    // extends nothing.
    s_object *thing = num({1});
    thing->Class = read("IfThing");
    s_object *a_list = list({num({1})});
    // A list fails with a different message, since the class is known but its data is not atomic.
    a_list->Class = s_list_class();
    EXPECT_EQ(error_of(ev, [&] { fnd_data(thing, ev); }), "class \"IfThing\" is not a vector object");
    EXPECT_EQ(error_of(ev, [&] { fnd_data(a_list, ev); }), "needed atomic data, got an object of class \"list\"");
}

}  // namespace
