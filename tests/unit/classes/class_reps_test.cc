// Class definitions read from meta databases: the slots, prototype, virtual
// flag and validity of a classRepresentation, the choice between
// definitions in several databases, and the mending of inconsistent
// definitions with their warnings.  The meta databases are stood in for by
// a map per database index.
#include "classes/classes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "meta_fixture.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
class ClassRepTest : public meta_test::MetaTest {};
using meta_test::fake_dbs;

TEST_F(ClassRepTest, DefinitionFillsSlotsPrototypeAndValidity) {
    fake_dbs[10].objects["C#Pt"] =
        rep(chr({"numeric", "character"}), chr({"x", "label"}), list({num({0}), chr({""})}),
            function(name("checkPt")));
    fake_dbs[10].objects["V#Pt"] = blt_in_TRUE;
    class_record *cl = read("Pt");
    EXPECT_EQ(cl->read, 1);
    EXPECT_EQ(cl->db_index, 10);
    EXPECT_EQ(cl->is_virtual, 0);
    EXPECT_EQ(cl->has_validity, 1);
    ASSERT_EQ(cl->slot_count, 2);
    EXPECT_EQ(strings(cl->slot_names), (std::vector<std::string>{"x", "label"}));
    EXPECT_EQ(name_lookup(name("label"), cl->slot_table, nullptr), 2);
    EXPECT_EQ(std::string(cl->slot_classes[0]->name), "numeric");
    ASSERT_NE(cl->prototype, nullptr);
    EXPECT_EQ(cl->prototype->mode, S_MODE_LIST);
    EXPECT_EQ(cl->prototype->length, 2);
    EXPECT_EQ(cl->prototype->value.tree[1]->mode, S_MODE_CHAR);
    ASSERT_NE(cl->validity, nullptr);
    EXPECT_EQ(cl->validity->mode, TOK_FUNCTION);
    EXPECT_STREQ(cl->meta_name, "C#Pt");

    // A validity of TRUE, or a function returning TRUE, is no method; a
    // virtual class without slots keeps its prototype.
    fake_dbs[10].objects["C#Plain"] = rep(chr({}), chr({}), num({1}), function(blt_in_TRUE), true);
    class_record *plain = read("Plain");
    EXPECT_EQ(plain->validity, nullptr);
    EXPECT_EQ(plain->is_virtual, 1);
    EXPECT_EQ(plain->slot_count, 0);
    EXPECT_EQ(plain->slot_table, nullptr);
    ASSERT_NE(plain->prototype, nullptr);
    EXPECT_EQ(plain->prototype->value.Double[0], 1);
}

TEST_F(ClassRepTest, EarlierDatabaseWinsExceptALibraryOverAChapter) {
    // Session meta data before the chapter: the session one is kept.
    fake_dbs[0].objects["C#Two"] = rep(chr({"numeric"}), chr({"a"}), list({num({1})}));
    fake_dbs[10].objects["C#Two"] = rep(chr({"numeric"}), chr({"b"}), list({num({2})}));
    EXPECT_EQ(warning_of(ev, [&] { read("Two"); }),
              "multiple definitions for class \"Two\"; using chapter \"Session_DB\" rather than \"work\"");
    EXPECT_EQ(strings(read("Two")->slot_names), std::vector<std::string>{"a"});
    // A library's definition replaces a chapter's found earlier.
    fake_dbs[11].objects["C#Lib"] = rep(chr({"numeric"}), chr({"lib"}), list({num({1})}));
    fake_dbs[10].objects["C#Lib"] = rep(chr({"numeric"}), chr({"chap"}), list({num({2})}));
    EXPECT_EQ(warning_of(ev, [&] { read("Lib"); }),
              "multiple definitions for class \"Lib\"; using library \"mainlib\" rather than "
              "chapter \"work\"");
    class_record *lib = read("Lib");
    EXPECT_EQ(strings(lib->slot_names), std::vector<std::string>{"lib"});
    EXPECT_EQ(lib->db_index, 11);
    // The same database attached twice: no warning.
    fake_dbs[11].info.identity[0] = 10;
    fake_dbs[11].info.is_library = 0;
    EXPECT_EQ(warning_of(ev, [&] { read("Lib"); }), "(no error)");
    ev->options->conflicts_ok = 1;
    fake_dbs[11].info.identity[0] = 11;
    EXPECT_EQ(warning_of(ev, [&] { read("Two"); }), "(no error)");
}

TEST_F(ClassRepTest, LibraryDefinitionKeepsTheRelationsOfTheChapterOneBeforeIt) {
    // A chapter's copy of a library class with one more relation (setIs on
    // a built-in class writes one): the library's definition is taken, and
    // the relation the chapter's entered stays, beside the library's own.
    define("Extra", {}, {});
    define("Base", {}, {});
    define("Built", {lgl(true), lgl(true)}, {"Extra", "Base"});
    s_object *lib = rep(chr({}), chr({}), num({7}));
    lib->value.tree[1] = list({lgl(true)}, {"Base"});
    fake_dbs[11].objects["C#Built"] = lib;
    EXPECT_EQ(warning_of(ev, [&] { read("Built"); }),
              "multiple definitions for class \"Built\"; using library \"mainlib\" rather than "
              "chapter \"work\"");
    class_record *built = read("Built");
    EXPECT_EQ(built->db_index, 11);
    EXPECT_EQ(built->prototype->value.Double[0], 7);
    EXPECT_EQ(class_extends(built, get_s_class("Extra", ev), ev), 1);
    EXPECT_EQ(class_extends(built, get_s_class("Base", ev), ev), 1);
}

TEST_F(ClassRepTest, InconsistentDefinitionsAreMendedWithAWarning) {
    struct mended {
        const char *cls;
        s_object *rep;
        const char *warning;
    };
    mended cases[] = {
        {"Three", rep(chr({"numeric", "numeric", "ANY"}), chr({"a", "b", "c"}), list({num({1}), num({2})})),
         "class \"Three\" has 3 slots, prototype of length 2 (changed to 3)"},
        {"NoNames", rep(chr({"numeric", "numeric"}), chr({"a"}), list({num({1}), num({2})})),
         "Invalid slots names for class \"NoNames\", using 1:2"},
        {"Atomic", rep(chr({"numeric"}), chr({"a"}), num({5})),
         "For class \"Atomic\" with 1 slots, prototype should be a recursive object, not "
         "\"numeric\": coerced to \"list\""},
    };
    for (const mended &c : cases) {
        fake_dbs[10].objects[std::string("C#") + c.cls] = c.rep;
        EXPECT_EQ(warning_of(ev, [&] { read(c.cls); }), c.warning) << c.cls;
    }
    EXPECT_EQ(read("Three")->prototype->length, 3);
    EXPECT_EQ(strings(read("NoNames")->slot_names), (std::vector<std::string>{"1", "2"}));
    class_record *atomic = read("Atomic");
    ASSERT_EQ(atomic->prototype->mode, S_MODE_LIST);
    EXPECT_EQ(atomic->prototype->value.tree[0]->value.Double[0], 5);
}

TEST_F(ClassRepTest, InvalidRepresentationIsAnErrorAndNoListNoRead) {
    fake_dbs[10].objects["C#Bad"] = list({num({1}), num({2}), num({3})});
    EXPECT_EQ(error_of(ev, [&] { read("Bad"); }),
              "The meta-object defining class \"Bad\" is not a valid clss representation");
    // A class defined nowhere is undefined: looked for, virtual, no prototype.
    class_record *none = read("DefinedNowhere");
    EXPECT_NE(none->meta_name, nullptr);
    EXPECT_EQ(none->prototype, nullptr);
    EXPECT_EQ(none->is_virtual, 1);
    // With an empty search list nothing is read and the record is left to
    // be read later.
    fake_dbs[10].objects["C#Later"] = rep(chr({"numeric"}), chr({"a"}), list({num({1})}));
    ev->n_search = 0;
    class_record *later = read("Later");
    EXPECT_EQ(later->meta_name, nullptr);
    EXPECT_EQ(later->prototype, nullptr);
    ev->n_search = 2;
    complete_class(later, ev);
    EXPECT_EQ(later->slot_count, 1);
}

// A slot's value of another class is converted by the class system: the
// attribute store hands it back unstored, and the caller's conversion (or
// its error) decides what the slot holds.
TEST_F(ClassRepTest, ASlotValueOfAnotherClassIsConvertedAboveTheStore) {
    fake_dbs[10].objects["C#SlotPt"] =
        rep(chr({"ANY", "numeric"}), chr({"x", "size"}), list({num({0}), num({0})}));
    class_record *pt = read("SlotPt");
    auto object = [&] {
        s_object *p = list({num({1}), num({2})}, {"x", "size"});
        p->mode = S_MODE_STRUCTURE;
        p->Class = pt;
        return p;
    };
    s_object *p = object();
    s_object *old = p->value.tree[0];
    class_step step = class_step::none;
    s_object *handed = store_attribute(p, "x", ints({3}), &step, ev);
    EXPECT_EQ(step, class_step::as_slot_class);
    EXPECT_EQ(p->value.tree[0], old);
    EXPECT_EQ(attribute_slot_class(p, "x", ev), get_s_class("ANY", ev));
    EXPECT_EQ(attribute_slot_class(p, "nothing", ev), nullptr);
    s_object *stored = store_slot_conversion(p, "x", handed, &step, ev);
    EXPECT_EQ(step, class_step::none);
    EXPECT_EQ(p->value.tree[0], stored);
    EXPECT_EQ(stored->value.Long[0], 3);
    EXPECT_EQ(p->Class, pt);
    // A value of the slot's class is stored at once.
    s_object *same = store_attribute(p, "size", num({5}), &step, ev);
    EXPECT_EQ(step, class_step::none);
    EXPECT_EQ(p->value.tree[1], same);

    // The way attr<- goes: the store's need handed on, then done.
    s_object *q = object();
    attribute_need need;
    EXPECT_EQ(set_attribute(q, "x", ints({4}), &need, ev), nullptr);
    EXPECT_EQ(need.step, attribute_step::as_slot_class);
    s_object *answer = finish_attribute(q, nullptr, need, ev);
    EXPECT_EQ(q->value.tree[0], answer);
    EXPECT_EQ(answer->value.Long[0], 4);

    // A value the class system can't convert is refused, the slot kept.
    s_object *r = object();
    s_object *kept = r->value.tree[1];
    EXPECT_EQ(error_of(ev, [&] {
                  store_slot_conversion(r, "size", store_attribute(r, "size", ints({1}), &step, ev), &step, ev);
              }),
              "Not a valid object of class \"numeric\"");
    EXPECT_EQ(r->value.tree[1], kept);
}

TEST_F(ClassRepTest, OldFormOfObjectsForOldDumps) {
    fake_dbs[10].objects["C#OldPt"] =
        rep(chr({"numeric", "character"}), chr({"x", "label"}), list({num({0}), chr({""})}));
    class_record *pt = read("OldPt");
    auto structure = [&](std::vector<s_object *> parts, std::vector<const char *> names) {
        s_object *x = list(parts, names);
        x->mode = S_MODE_STRUCTURE;
        x->Class = s_structure_class();
        return x;
    };
    // An object of a class with slots: its mode's class, slot names as element names.
    s_object *p = list({num({1}), chr({"a"})});
    p->Class = pt;
    make_old(p, ev);
    EXPECT_EQ(p->Class, s_list_class());
    EXPECT_STREQ(p->value.tree[0]->name, "x");
    EXPECT_STREQ(p->value.tree[1]->name, "label");
    // A structure of only its list data becomes the data, the names on its elements.
    s_object *named = structure({list({num({1}), num({2})}), chr({"u", "v"})}, {".Data", ".Names"});
    make_old(named, ev);
    EXPECT_EQ(named->length, 2);
    EXPECT_STREQ(named->value.tree[0]->value.tree[1]->name, "v");
    s_object *only = structure({list({num({1})})}, {".Data"});
    make_old(only, ev);
    EXPECT_EQ(only->mode, S_MODE_LIST);
    // Old-style inheritance goes into a "class" attribute; the class is COMMON.
    do_old_classes(chr({"dump-old-a", "dump-old-b"}), ev);
    s_object *x = num({1, 2});
    x->Class = get_s_class("dump-old-a", ev);
    make_old(x, ev);
    EXPECT_EQ(x->Class, s_COMMON_class());
    s_object *cls = get_attr_comp(x, "class", 0, ev);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(strings(cls), (std::vector<std::string>{"dump-old-a", "dump-old-b"}));
    s_object *bad = structure({list({num({1}), num({2})}), chr({"u"})}, {".Data", ".Names"});
    EXPECT_EQ(error_of(ev, [&] { make_old(bad, ev); }),
              "internal error: expected no. of names (1) == no. of elements (2)");
}

}  // namespace
