// Class records and class tables: numbering, lookup by name and number,
// growth of the tables, the class-name vectors and the listing of classes
// after some were unset.
#include "classes/classes.h"
#include "classes/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "classes_fixture.h"
#include "core/core.h"
#include "storage/storage.h"

#include <cstring>

namespace {

using kelb_test::warning_of;
using structure_test::LayerStructureTest;

// The reset drops classes made by earlier tests but keeps the built-in ones, such as ANY and
// numeric, which the tests look up without making them.
class ClassRecordTest : public LayerStructureTest {
  protected:
    void SetUp() override {
        LayerStructureTest::SetUp();
        classes_reset(ev);  // each test names its classes afresh
    }
};

// Numbers start at 1, so the name at index i has number i + 1. Other tests here pass 1 and 2
// directly for ANY and UNSET, and depend on this order.
TEST_F(ClassRecordTest, BasicClassesHaveTheFirstSevenNumbers) {
    const char *names[] = {"ANY", "UNSET", "VIRTUAL", "UNKNOWN", "GENERIC", "missing", "CLASS"};
    for (int i = 0; i < 7; i++) {
        class_record *cl = get_s_class(names[i], ev);
        ASSERT_NE(cl, nullptr) << names[i];
        EXPECT_EQ(cl->number, i + 1) << names[i];
        EXPECT_EQ(class_by_number(i + 1), cl);
        EXPECT_EQ(cl->name_length, static_cast<int32_t>(std::strlen(names[i])));
    }
    EXPECT_EQ(get_s_class("ANY", ev), s_ANY_class());
    EXPECT_EQ(s_ANY_class()->db_index, -1);
}

// Looking a class up never makes it. Made with 0 as the second argument, a record has number 0 and
// is not counted by class_count; a later call with 1 gives the same record the next number.
TEST_F(ClassRecordTest, RecordIsMadeOnceAndNumberedOnDemand) {
    EXPECT_EQ(get_s_class("never-made-class", ev), nullptr);
    class_record *cl = make_s_class("unnumbered-class", 0, ev);
    EXPECT_EQ(cl->number, 0);
    // Null as long as the class has not been looked for in the meta databases.
    EXPECT_EQ(cl->meta_name, nullptr);
    EXPECT_EQ(get_s_class("unnumbered-class", ev), cl);
    int32_t before = class_count();
    EXPECT_EQ(make_s_class("unnumbered-class", 1, ev), cl);
    EXPECT_EQ(cl->number, before + 1);
    EXPECT_EQ(class_count(), before + 1);
    // A numbered class keeps its number.
    EXPECT_EQ(make_s_class("unnumbered-class", 1, ev)->number, before + 1);
    EXPECT_EQ(class_count(), before + 1);
    // The interned text is the record's name.
    EXPECT_EQ(cl->name, make_name("unnumbered-class", ev)->value.Char);
}

// A class made after start-up and dropped by the reset leaves no mode behind
// for a record made later, which may sit at the freed record's address.
TEST_F(ClassRecordTest, ResetForgetsTheModesOfDroppedClasses) {
    class_record *cl = make_s_class("dropped-with-a-mode", 1, ev);
    // The table holds the mode plus one, so this entry reads back as S_MODE_DOUBLE.
    class_modes()[cl] = S_MODE_DOUBLE + 1;
    EXPECT_EQ(token_class_mode(cl, ev), S_MODE_DOUBLE);
    class_record *kept = get_s_class("numeric", ev);
    ASSERT_NE(kept, nullptr);
    // Read before the reset, to show that a class that stays also keeps its mode.
    long kept_mode = token_class_mode(kept, ev);
    classes_reset(ev);
    // From here on cl serves only as a key to look for; its record is gone after the reset and
    // must not be read.
    EXPECT_EQ(class_modes().count(cl), 0u);
    EXPECT_EQ(token_class_mode(kept, ev), kept_mode);
    // -1 is the answer for a class without a mode. The name is the same as before, so neither name
    // nor address may bring the old mode back.
    EXPECT_EQ(token_class_mode(make_s_class("dropped-with-a-mode", 1, ev), ev), -1);
}

TEST_F(ClassRecordTest, TablesGrowAndKeepEveryRecordByNumber) {
    // Enough classes to pass two doublings of the tables.
    std::vector<class_record *> made;
    for (int i = 0; i < 120; i++) {
        std::string name = "growth-class-" + std::to_string(i);
        made.push_back(make_s_class(name.c_str(), 1, ev));
    }
    // Checked only once all 120 are made, so that the earliest records have been through each
    // growth of the tables.
    for (class_record *cl : made) EXPECT_EQ(class_by_number(cl->number), cl);
    s_object *names = s_get_classes_def();
    // Name n - 1 belongs to class number n. The lengths agree only because no class is unset here.
    ASSERT_EQ(names->length, class_count());
    for (int32_t n = 1; n <= class_count(); n++)
        EXPECT_STREQ(names->value.String[n - 1], class_by_number(n)->name);
    EXPECT_EQ(get_ref_count(names, ev), -1);  // permanent
}

TEST_F(ClassRecordTest, ClassesDefAfterUnsetLeavesTheUnsetOut) {
    class_record *cl = make_s_class("to-be-unset", 1, ev);
    int32_t n = class_count();
    // A read value of 2 marks the class as unset. The listing learns of it through
    // set_classes_changed; the class keeps its number and stays in class_count, so the listing is
    // one shorter than n.
    cl->read = 2;
    set_classes_changed();
    // The second round shows that one listing doesn't use up the change: the class is still unset
    // and must be left out again.
    for (int round = 0; round < 2; round++) {
        s_object *names = s_get_classes_def();
        ASSERT_EQ(names->length, n - 1);
        for (long i = 0; i < names->length; i++) EXPECT_STRNE(names->value.String[i], cl->name);
    }
    // No new set_classes_changed call follows: the listing has to find by itself that nothing is
    // unset any more.
    cl->read = 1;
    s_object *all = s_get_classes_def();
    EXPECT_EQ(all->length, n);
    // The flag is cleared: the names vector itself comes back.
    EXPECT_EQ(s_get_classes_def(), s_get_classes_def());
}

TEST_F(ClassRecordTest, NameVectorIsPermanentAndKept) {
    class_record *cl = make_s_class("name-vector-class", 0, ev);
    // The vector is made on demand and stored in the record, so class_name_vector returns the same
    // object. A reference count of -1 marks it as permanent.
    s_object *v = make_class_as_char(cl, ev);
    ASSERT_EQ(v->mode, S_MODE_CHAR);
    ASSERT_EQ(v->length, 1);
    EXPECT_STREQ(v->value.String[0], "name-vector-class");
    EXPECT_EQ(cl->name_vector, v);
    EXPECT_EQ(class_name_vector(cl, ev), v);
    EXPECT_EQ(get_ref_count(v, ev), -1);
}

// The first number is the class asked about and the second the one it may extend. Number 0, which
// an unnumbered class has, is related to nothing, and isObjectIndex also answers 0 for it; a
// negative number is an error there.
TEST_F(ClassRecordTest, IsRelationsOfAnyAndUnset) {
    class_record *cl = make_s_class("some-class", 1, ev);
    EXPECT_EQ(isClassIndex(cl->number, 1, 2, nullptr, ev), 1);  // everything is an ANY
    EXPECT_EQ(isClassIndex(2, cl->number, 2, nullptr, ev), 1);  // UNSET is everything
    EXPECT_EQ(isClassIndex(cl->number, s_numeric_class()->number, 2, nullptr, ev), 0);
    EXPECT_EQ(isClassIndex(0, cl->number, 2, nullptr, ev), 0);
    s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
    EXPECT_EQ(isObjectIndex(x, s_numeric_class()->number, nullptr, ev), 1);
    EXPECT_EQ(isObjectIndex(x, cl->number, nullptr, ev), 0);
    EXPECT_EQ(isObjectIndex(x, 0, nullptr, ev), 0);
    EXPECT_EQ(structure_test::error_of(ev, [&] { isObjectIndex(x, -1, nullptr, ev); }),
              "C call to IS with an undefined class");
}

TEST_F(ClassRecordTest, OldStyleInheritanceFromAClassVector) {
    s_object *x = num({1});
    // The first name becomes the object's class and the others its superclasses, in order; records
    // are made for names not seen before.
    set_class(x, chr({"old-a", "old-b", "old-c"}), ev);
    class_record *a = get_s_class("old-a", ev);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(x->Class, a);
    EXPECT_EQ(strings(old_is_classes(a, ev)), (std::vector<std::string>{"old-a", "old-b", "old-c"}));
    // Each class in the vector inherits those after it, so old-b gets old-c without a vector of
    // its own.
    EXPECT_EQ(strings(old_is_classes(get_s_class("old-b", ev), ev)),
              (std::vector<std::string>{"old-b", "old-c"}));
    EXPECT_EQ(isClassIndex(a->number, get_s_class("old-c", ev)->number, 2, nullptr, ev), 1);
}

// Only the number of superclasses decides. Two are recorded for rec-a: a vector with one, or with
// two others, changes nothing, and one with three replaces them with a warning.
TEST_F(ClassRecordTest, OldStyleInheritanceIsRecordedOnceAndReplacedOnlyByALongerVector) {
    do_old_classes(chr({"rec-a", "rec-b", "rec-c"}), ev);
    class_record *a = get_s_class("rec-a", ev);
    for (const char *target : {"rec-b", "rec-c"}) {
        const path_data *p = path_between(a, get_s_class(target, ev));
        ASSERT_NE(p, nullptr) << target;
        // The distance is the same for both targets: standing further back in the vector doesn't
        // make a class more distant.
        EXPECT_EQ(p->distance, 4) << target;
    }
    // Not longer than what is recorded: nothing changes.
    EXPECT_EQ(warning_of(ev, [&] {
                  do_old_classes(chr({"rec-a", "rec-c"}), ev);
                  do_old_classes(chr({"rec-a", "rec-d", "rec-e"}), ev);
              }),
              "(no error)");
    EXPECT_EQ(strings(old_is_classes(a, ev)), (std::vector<std::string>{"rec-a", "rec-b", "rec-c"}));
    EXPECT_EQ(warning_of(ev, [&] { do_old_classes(chr({"rec-a", "rec-d", "rec-e", "rec-f"}), ev); }),
              "old-style inheritance for class \"rec-a\" was c(\"rec-b\", \"rec-c\"); latest version, "
              "c(\"rec-d\", \"rec-e\", \"rec-f\"), will be used");
    // Run again outside warning_of, so that the classes read below don't rest on how far the
    // captured call got. If the three are recorded already, this vector isn't longer and changes
    // nothing.
    do_old_classes(chr({"rec-a", "rec-d", "rec-e", "rec-f"}), ev);
    EXPECT_EQ(strings(old_is_classes(a, ev)),
              (std::vector<std::string>{"rec-a", "rec-d", "rec-e", "rec-f"}));
    // A class last in a vector keeps what it was recorded to extend.
    EXPECT_EQ(warning_of(ev, [&] { do_old_classes(chr({"rec-x", "rec-d"}), ev); }), "(no error)");
    // rec-d got rec-e and rec-f from its place in rec-a's vector. As the last name after rec-x it
    // has no superclasses, which is not longer than two, so both stay.
    EXPECT_EQ(strings(old_is_classes(get_s_class("rec-d", ev), ev)),
              (std::vector<std::string>{"rec-d", "rec-e", "rec-f"}));
    // A repeated class is dropped wherever it stands.
    EXPECT_EQ(warning_of(ev, [&] { do_old_classes(chr({"rec-g", "rec-h", "rec-g"}), ev); }),
              "Duplicate old-style class, \"rec-g\", ignored in inheritance");
    do_old_classes(chr({"rec-g", "rec-h", "rec-g"}), ev);
    EXPECT_EQ(strings(old_is_classes(get_s_class("rec-g", ev), ev)),
              (std::vector<std::string>{"rec-g", "rec-h"}));
}

TEST_F(ClassRecordTest, OldStructuresAreModernisedByTheirComponents) {
    // Only the mode is switched to structure; no class is set here, so s_modernize_class has to
    // work from the component names.
    auto structure = [&](std::vector<s_object *> parts, std::vector<const char *> names) {
        s_object *x = list(parts, names);
        x->mode = S_MODE_STRUCTURE;
        return x;
    };
    struct modernised {
        s_object *object;
        class_record *cls;
        long length;
    };
    // Two dims give a matrix and three an array, each ending with three elements even when
    // .Dimnames was not given. One component beyond the known pair, as in the last case, leaves a
    // plain structure.
    modernised cases[] = {
        {structure({num({1, 2, 3, 4}), num({2, 2}), list({})}, {".Data", ".Dim", ".Dimnames"}),
         s_matrix_class(), 3},
        {structure({num({1, 2, 3, 4, 5, 6, 7, 8}), num({2, 2, 2})}, {".Data", ".Dim"}), s_array_class(), 3},
        {structure({num({1, 2}), chr({"u", "v"})}, {".Data", ".Label"}), s_category_class(), 2},
        {structure({num({1, 2}), num({1, 2, 1})}, {".Data", ".Tsp"}), s_ts_class(), 2},
        {structure({num({1, 2}), chr({"p", "q"})}, {".Data", ".Names"}), s_named_class(), 2},
        {structure({num({1, 2}), num({0}), chr({"p", "q"})}, {".Data", "other", ".Names"}),
         s_structure_class(), 3},
    };
    for (const modernised &c : cases) {
        EXPECT_EQ(s_modernize_class(c.object, ev)->Class, c.cls) << c.cls->name;
        // Read from the object passed in, not from the result, since the change is made in place.
        EXPECT_EQ(c.object->length, c.length) << c.cls->name;
    }
    // A class component names the class and its old-style superclasses.
    s_object *x = structure({num({1}), chr({"mod-a", "mod-b"}), num({5})}, {".Data", "class", "extra"});
    s_modernize_class(x, ev);
    EXPECT_EQ(x->Class, get_s_class("mod-a", ev));
    // The class component is taken out once used, so three elements become two and "extra" moves
    // up to index 1.
    EXPECT_EQ(x->length, 2);
    EXPECT_STREQ(x->value.tree[1]->name, "extra");
    EXPECT_EQ(strings(old_is_classes(x->Class, ev)), (std::vector<std::string>{"mod-a", "mod-b"}));
    // An empty class vector has no first name to give the object, so it is an error and not
    // ignored.
    s_object *bad = structure({num({1}), chr({})}, {".Data", "class"});
    EXPECT_EQ(structure_test::error_of(ev, [&] { s_modernize_class(bad, ev); }),
              "invalid old-style class attribute");
    // An object that is not a structure passes through with the class of its mode.
    EXPECT_EQ(s_modernize_class(num({1}), ev)->Class, s_numeric_class());
}

// Object pointers are compared, so the answers must be the shared built-in constants themselves,
// not other objects of equal value.
TEST_F(ClassRecordTest, SmallRoutinesByName) {
    EXPECT_EQ(do_method_tables(blt_in_NULL), blt_in_NULL);
    EXPECT_EQ(is_generic(chr({"print"})), blt_in_FALSE);
}

}  // namespace
