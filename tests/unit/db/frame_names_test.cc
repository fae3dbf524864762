// Name lookup and assignment in frames: binding values into slots with the
// right reference counts, reserved names, removal, the special names, the
// lookup order and object sizes, in frames opened as the evaluator opens them.
#include "db/frame_names.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <vector>

#include "db_layer.h"
#include "frame_lookups.h"
#include "core/core.h"

namespace {

using structure_test::error_of;
using structure_test::LayerStructureTest;
using structure_test::warning_of;

class FramesTest : public LayerStructureTest {
  protected:
    void SetUp() override {
        LayerStructureTest::SetUp();
        enter_frame(1);
        if (!Random_seed_name) init_C_specials(ev);
        ev->session_db = -1;
        // The frames made by hand are open, as the evaluator's are while a
        // task runs: each has a parent.
        saved_parents = ev->parents;
        ev->parents = alcvec(S_MODE_INT, kFrames, ev);
        for (long f = 0; f < kFrames; f++) ev->parents->value.Long[f] = 1;
    }
    void TearDown() override {
        ev->parents = saved_parents;
        LayerStructureTest::TearDown();
    }
    s_object *saved_parents = nullptr;
    db_test::frame_lookups lookups;
};

TEST_F(FramesTest, ObjectSizes) {
    s_object *x = num({1, 2, 3});
    x->name = make_name("a", ev)->value.Char;
    EXPECT_EQ(obj_size(x), 66);  // 40 + 2 + 3 * 8
    s_object *s = chr({"ab", ""});
    s->name = nullptr;
    EXPECT_EQ(obj_size(s), 52);  // 40 + 2 * 4 + 3 + 1
    s->name = Empty_name->value.Char;
    EXPECT_EQ(obj_size(s), 53);  // an empty name text counts its terminator
    s_object *empty = alcvec(S_MODE_DOUBLE, 0, ev);
    empty->name = nullptr;
    EXPECT_EQ(obj_size(empty), 40);
    s_object *a = num({1}), *b = num({2});
    a->name = b->name = nullptr;
    s_object *l = list({a, b});
    l->name = nullptr;
    EXPECT_EQ(obj_size(l), 40 + 2 * 4 + 2 * (40 + 8));
    s_object *args = list({x});
    EXPECT_EQ(S_obj_size(nullptr, args, ev)->value.Long[0], 66);
}

TEST_F(FramesTest, AssignmentBindsAFrameOwnedHeader) {
    s_object *v = num({1, 2});
    s_object *slot = set_in_frame(1, v, name("x"), ev);
    ASSERT_NE(slot, v);
    EXPECT_EQ(slot->value.Ptr, v->value.Ptr);  // values shared, header copied
    EXPECT_EQ(slot->Type, S_TYPE_REFERENCE);
    EXPECT_STREQ(slot->name, "");
    EXPECT_EQ(slot->frame, get_frame_pointer(1, ev));
    EXPECT_EQ(get_ref_count(slot, ev), 1);
    EXPECT_EQ(frame_lookup(name("x"), 1, ev), slot);
    // The same object again, or another header over the same values: no
    // count changes.
    EXPECT_EQ(set_in_frame(1, slot, name("x"), ev), slot);
    EXPECT_EQ(get_ref_count(slot, ev), 1);
    s_object *other = s_header_for_object(slot, nullptr, ev);
    EXPECT_EQ(set_in_frame(1, other, name("x"), ev), slot);
    EXPECT_EQ(get_ref_count(slot, ev), 1);
}

TEST_F(FramesTest, ReplacingAListReleasesItsComponents) {
    s_object *element = num({5});
    s_object *l = list({element});
    set_in_frame(1, l, name("l"), ev);
    EXPECT_EQ(get_ref_count(element, ev), 1);
    set_in_frame(1, num({7}), name("l"), ev);
    EXPECT_LE(get_ref_count(element, ev), 0);  // released with the list (freed at 0)
    EXPECT_EQ(frame_lookup(name("l"), 1, ev)->value.Double[0], 7);
}

TEST_F(FramesTest, ReservedNamesAreRefusedWhenUnbound) {
    for (const char *reserved : {"T", "TRUE", "F", "FALSE", "NA", "NULL", "NaN", "Inf"}) {
        std::string expected = std::string("The name \"") + reserved +
                               "\" is reserved -- assignments to it are not allowed";
        EXPECT_EQ(error_of(ev, [&] { set_in_frame(1, num({1}), name(reserved), ev); }), expected);
    }
    EXPECT_EQ(error_of(ev, [&] { set_in_frame(1, num({1}), name("Tx"), ev); }), "(no error)");
    // A frame that already binds the name (an argument called T) accepts a value.
    set_in_frame(2, num({0}), name("dummy"), ev);
    name_table *table = frame_table(2, ev);
    name_enter(name("T"), table, -1, table->count + 1, ev);
    EXPECT_EQ(error_of(ev, [&] { set_in_frame(2, num({1}), name("T"), ev); }), "(no error)");
    EXPECT_EQ(frame_lookup(name("T"), 2, ev)->value.Double[0], 1);
}

TEST_F(FramesTest, MissingArgumentIsRefused) {
    EXPECT_EQ(error_of(ev, [&] { set_in_frame(1, missing_arg(), name("arg"), ev); }),
              "argument \"arg\" is missing with no default");
}

TEST_F(FramesTest, RemovalFromAFrame) {
    set_in_frame(2, num({1}), name("x"), ev);  // slot 1: the argument
    set_in_frame(2, num({2}), name("y"), ev);  // slot 2: a local
    ev->arg_slots->value.Long[1] = 1;
    EXPECT_EQ(error_of(ev, [&] { S_remove_from_frame(2, name("x"), ev); }),
              "can't remove an argument (x) from the frame of a function");
    EXPECT_EQ(S_remove_from_frame(2, name("y"), ev), 1);
    EXPECT_EQ(frame_lookup(name("y"), 2, ev), nullptr);
    EXPECT_GT(name_lookup(name("y"), frame_table(2, ev), nullptr), 0);  // still in the table
    EXPECT_EQ(S_remove_from_frame(2, name("y"), ev), 0);
    EXPECT_EQ(warning_of(ev, [&] { S_remove_from_frame(2, name("zz"), ev); }),
              "Object \"zz\" not found on frame for removal");
    EXPECT_EQ(error_of(ev, [&] { S_remove_from_frame(0, name("y"), ev); }),
              "f must be positive in remove_from_frame(0,y)\n");
    // A removed local can be bound again in its old slot.
    set_in_frame(2, num({3}), name("y"), ev);
    EXPECT_EQ(frame_lookup(name("y"), 2, ev)->value.Double[0], 3);
}

std::vector<int32_t> seen_seed;
void remember_seed(const int32_t *words, long n, evaluator_record *) {
    seen_seed.assign(words, words + n);
}

TEST_F(FramesTest, RandomSeedReseedsAndIsNotedForTheFrame) {
    s_random_seed_hook = remember_seed;
    seen_seed.clear();
    set_in_frame(2, num({3, 4}), name(".Random.seed"), ev);
    s_random_seed_hook = nullptr;
    EXPECT_EQ(seen_seed, (std::vector<int32_t>{3, 4}));
    s_object *specials = ev->special_names->value.tree[1];
    EXPECT_EQ(strings(specials), (std::vector<std::string>{".Random.seed"}));
    // Noting it again changes nothing; a third special name is too many.
    note_special_assign(2, ".Random.seed", ev);
    note_special_assign(2, ".Options", ev);
    EXPECT_EQ(specials->length, 2);
    EXPECT_EQ(error_of(ev, [&] { note_special_assign(2, ".Other", ev); }),
              "Internal error: too many special names");
    EXPECT_EQ(find_sp_index(name(".Options")), 1);
    EXPECT_EQ(find_sp_index(name(".Other")), -1);
    EXPECT_EQ(temp_C_assign(name(".Random.seed")), 1);
}

// An object of another frame may be stored uncopied in frame f when its
// frame is below 2, or is reached along f's parents before frame 1, or when
// a frame on that way is a method's (it binds ".Class").
TEST_F(FramesTest, ObjectsOfOtherFramesMayBeStoredAlongTheParents) {
    s_object *top = set_in_frame(1, num({1}), name("top"), ev);
    s_object *third = set_in_frame(3, num({3}), name("third"), ev);
    set_in_frame(4, num({4}), name("fourth"), ev);
    EXPECT_EQ(ok_frame(top, 5, ev), 1);      // frame 1 outlives every frame
    EXPECT_EQ(ok_frame(third, 3, ev), 0);    // its own frame the caller tests itself
    EXPECT_EQ(ok_frame(third, 2, ev), 0);    // a later frame's object
    EXPECT_EQ(ok_frame(third, 4, ev), 0);    // frame 4's parent is frame 1
    ev->parents->value.Long[4 - 1] = 3;
    EXPECT_EQ(ok_frame(third, 4, ev), 1);    // called from frame 3
    ev->parents->value.Long[4 - 1] = 1;
    set_in_frame(4, num({0}), name(".Class"), ev);
    EXPECT_EQ(ok_frame(third, 4, ev), 1);    // a method's frame
    EXPECT_EQ(ok_frame(third, -1, ev), 0);   // permanent ones only
}

TEST_F(FramesTest, LookupOrder) {
    set_in_frame(1, num({1}), name("top"), ev);
    db_put_data("in_session", -1, num({2}), ev);
    enter_frame(2);
    set_in_frame(2, num({3}), name("local"), ev);
    ev->running = 0;
    // Idle: neither frame 1 nor the session database is searched.
    EXPECT_EQ(find_data(name("top"), 1, 1, ev), nullptr);
    EXPECT_EQ(find_data(name("in_session"), 1, 1, ev), nullptr);
    EXPECT_EQ(get_data(name("local"), ev)->value.Double[0], 3);
    ev->running = 1;
    EXPECT_EQ(get_data(name("top"), ev)->value.Double[0], 1);
    EXPECT_EQ(get_data(name("in_session"), ev)->value.Double[0], 2);
    EXPECT_EQ(find_data(name("local"), 1, 0, ev), nullptr);  // not searching locally
    EXPECT_EQ(get_data(name("nowhere"), ev), nullptr);
}

TEST_F(FramesTest, CommitStoresPendingAssignmentsInTheSessionDatabase) {
    name_table *saved_table = ev->perm_assign_table;
    ev->perm_assign_table = name_table_alloc(10, 1.5, CONSTANT_FRAME, ev);
    set_in_frame(1, num({42}), name("kept"), ev);
    name_enter(name("kept"), ev->perm_assign_table, -1, 1, ev);
    ev->running = 0;
    EXPECT_EQ(find_data(name("kept"), 1, 0, ev)->value.Double[0], 42);  // pending, seen
    flush_data(0, ev);
    EXPECT_EQ(ev->perm_assign_table->count, 0);
    s_object *stored = db_table_lookup(name("kept"), -1, ev);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->value.Double[0], 42);
    EXPECT_NE(stored->value.Ptr, frame_lookup(name("kept"), 1, ev)->value.Ptr);  // a copy
    name_tableDelete(ev->perm_assign_table, ev);
    ev->perm_assign_table = saved_table;
}

TEST_F(FramesTest, ComponentsByNameAndSystemObjects) {
    s_object *l = list({num({1}), num({2})}, {"alpha", "beta"});
    EXPECT_EQ(find_comp(l, "alpha", ev), l->value.tree[0]);
    EXPECT_EQ(find_comp(l, "be", ev), l->value.tree[1]);  // a unique prefix
    EXPECT_EQ(find_comp(l, "gamma", ev), nullptr);
    EXPECT_EQ(find_comp(num({1}), "alpha", ev), nullptr);
    s_object *args = list({chr({"nothere"}), alcvec(S_MODE_LGL, 1, ev)});
    args->value.tree[1]->value.Long[0] = 1;
    EXPECT_EQ(strings(S_get_system_object(nullptr, args)),
              (std::vector<std::string>{"nothere not found"}));
    args->value.tree[1]->value.Long[0] = 0;
    EXPECT_EQ(error_of(ev, [&] { S_get_system_object(nullptr, args); }), "nothere not found");
    s_object *two = list({chr({"a", "b"})});
    EXPECT_EQ(error_of(ev, [&] { S_get_system_object(nullptr, two); }),
              "Must be one object name given to S_get_system_object");
}

}  // namespace

namespace {

// The assignment entry for compiled code binds in the frame of the frame
// object given, by the name given or the value's own, and refuses a value
// without a name.
TEST_F(FramesTest, CompiledCodeAssignsByFrameObject) {
    s_object *frame = get_frame_pointer(1, ev);
    set_data(frame, num({4}), "given");
    ASSERT_NE(frame_lookup(name("given"), 1, ev), nullptr);
    EXPECT_EQ(frame_lookup(name("given"), 1, ev)->value.Double[0], 4);
    s_object *named = num({5});
    named->name = make_name("own", ev)->value.Char;
    set_data(frame, named, nullptr);
    ASSERT_NE(frame_lookup(name("own"), 1, ev), nullptr);
    s_object *anonymous = num({6});
    anonymous->name = nullptr;
    EXPECT_EQ(error_of(ev, [&] { set_data(frame, anonymous, nullptr); }), "Illegal to assign to null name");
    EXPECT_EQ(error_of(ev, [&] { set_data(frame, num({7}), ""); }), "Illegal to assign to null name");
}

}  // namespace
