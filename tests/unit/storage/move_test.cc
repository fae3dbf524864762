// Moving values between frames: results of a popped frame, shared blocks,
// forward-pointing storage, names, single arenas, database assignments and
// the pair for frames made from lists, and values nested far deeper than
// the native stack could follow one call per level.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/core.h"
#include "core_support.h"
#include "storage/alloc.h"
#include "storage/copy.h"
#include "storage/move.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/slabs.h"

namespace {

using core_test::CoreTest;
using core_test::error_of;

class MoveTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        for (long f = 1; f <= 4; f++) clear_alloc(f, ev);
    }
    // What pop_frame does with the result of frame `leaving`, parent `to`.
    s_object *pop(s_object *result, long leaving, long to) {
        enter_frame(to);
        s_object *moved = move_value(result, leaving, ev);
        deref_frame(leaving, ev);
        moved = cleanup_value(moved, leaving, frame_obj(leaving), 1, ev);
        clear_alloc(leaving, ev);
        return moved;
    }
    S_arena *arena(s_object *x) { return storage_arena_of(x->value.Ptr); }
    // True when the arena lies in the chain of the frame.
    bool in_chain(S_arena *a, long frame) {
        for (S_arena *x = *frame_arena_head(frame, ev); x; x = x->prev)
            if (x == a) return true;
        return false;
    }
};

TEST_F(MoveTest, FreshResultMovesToTheCaller) {
    enter_frame(2);
    s_object *x = alcvec(S_MODE_DOUBLE, 400, ev);
    for (int i = 0; i < 400; i++) x->value.Double[i] = i;
    S_arena *block = arena(x);
    s_object *r = pop(x, 2, 1);
    EXPECT_NE(r, x);
    EXPECT_EQ(in_bucket(r, 1, ev), 1);
    EXPECT_EQ(arena(r), block);
    EXPECT_EQ(block->frame, 1);
    EXPECT_TRUE(in_chain(block, 1));
    EXPECT_EQ(get_ref_count(r, ev), 0);
    EXPECT_EQ(r->frame, nullptr);
    EXPECT_EQ(r->value.Double[399], 399.0);
}

TEST_F(MoveTest, BoundResultBecomesATemporary) {
    enter_frame(2);
    s_object *fo2 = frame_obj(2);
    s_object *x = alcvec(S_MODE_INT, 3, ev);
    x->value.Long[2] = 42;
    s_object *slots = alcvec(S_MODE_LIST, 1, ev);
    incr_ref_count(x, 1, fo2, ev);
    slots->value.tree[0] = x;
    s_object saved = *fo2;
    fo2->value = slots->value;
    fo2->length = 1;
    s_object *r = pop(x, 2, 1);
    *fo2 = saved;
    EXPECT_EQ(get_storage_frame(r, ev), 1);
    EXPECT_EQ(get_ref_count(r, ev), 0);
    EXPECT_EQ(r->frame, nullptr);
    EXPECT_EQ(r->value.Long[2], 42);
}

TEST_F(MoveTest, ArgumentOfTheCallerStaysAsItIs) {
    enter_frame(1);
    s_object *fo1 = frame_obj(1);
    s_object *arg = alcvec(S_MODE_DOUBLE, 2, ev);
    incr_ref_count(arg, 1, fo1, ev);
    enter_frame(2);
    S_arena *block = arena(arg);
    s_object *r = pop(arg, 2, 1);
    EXPECT_EQ(r, arg);
    EXPECT_EQ(arena(r), block);
    EXPECT_EQ(block->frame, 1);
    EXPECT_EQ(get_ref_count(r, ev), 1);
    EXPECT_EQ(r->frame, fo1);
}

TEST_F(MoveTest, SharedBlockMovesOnce) {
    enter_frame(2);
    s_object *v = alcvec(S_MODE_DOUBLE, 3, ev);
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    s_object *twin = New_vector(ev);
    *twin = *v;
    list->value.tree[0] = v;
    list->value.tree[1] = twin;
    s_object *r = pop(list, 2, 1);
    s_object *a = r->value.tree[0], *b = r->value.tree[1];
    EXPECT_EQ(in_bucket(a, 1, ev), 1);
    EXPECT_EQ(in_bucket(b, 1, ev), 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->value.Ptr, b->value.Ptr);
    EXPECT_EQ(arena(a)->frame, 1);
    EXPECT_EQ(arena(r)->frame, 1);
    EXPECT_TRUE(in_chain(arena(a), 1));
}

TEST_F(MoveTest, ElementsWithoutBlocksGetHeadersInTheTarget) {
    enter_frame(2);
    s_object *call = alcvec(S_MODE_FUN_CALL, 2, ev);
    s_object *leaf = New_vector(ev);  // a missing-mode element
    leaf->mode = S_MODE_MISSING;
    call->value.tree[0] = leaf;
    call->value.tree[1] = alcvec(S_MODE_NULL, 0, ev);
    s_object *r = pop(call, 2, 1);
    EXPECT_EQ(in_bucket(r->value.tree[0], 1, ev), 1);
    EXPECT_EQ(in_bucket(r->value.tree[1], 1, ev), 1);
    EXPECT_EQ(r->value.tree[0]->mode, S_MODE_MISSING);
}

TEST_F(MoveTest, NamesAreInterned) {
    enter_frame(2);
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    s_object *el = alcvec(S_MODE_INT, 1, ev);
    char *text = static_cast<char *>(S_alloc(6, 1, ev));
    std::memcpy(text, "alpha", 6);
    el->name = text;
    list->value.tree[0] = el;
    s_object *r = pop(list, 2, 1);
    EXPECT_EQ(r->value.tree[0]->name, make_name("alpha", ev)->value.Char);
}

TEST_F(MoveTest, ForwardPointingStorageIsRefused) {
    enter_frame(3);
    s_object *young = alcvec(S_MODE_DOUBLE, 1, ev);
    enter_frame(2);
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = young;
    set_alloc(1, ev);
    EXPECT_EQ(error_of(ev, [&] { move_value(list, 2, ev); }),
              "internal error: block to be moved from frame 2 has forward-pointing storage from frame 3");
    // The refused move leaves the frames as they were: clearing them
    // releases both blocks.
    EXPECT_EQ(arena(list)->frame, 2);
    void *list_values = list->value.Ptr, *young_values = young->value.Ptr;
    clear_alloc(2, ev);
    clear_alloc(3, ev);
    EXPECT_EQ(storage_arena_of(list_values), nullptr);
    EXPECT_EQ(storage_arena_of(young_values), nullptr);
}

TEST_F(MoveTest, MissingValuesKeepTheirBits) {
    enter_frame(2);
    s_object *d = alcvec(S_MODE_DOUBLE, 2, ev);
    set_na3(&d->value.Double[0], S_MODE_DOUBLE, NA_CODE_NA, ev);
    set_na3(&d->value.Double[1], S_MODE_DOUBLE, NA_CODE_NAN, ev);
    s_object *i = alcvec(S_MODE_INT, 1, ev);
    i->value.Long[0] = static_cast<int32_t>(na_pattern);
    unsigned char before[16];
    std::memcpy(before, d->value.Double, 16);
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = d;
    list->value.tree[1] = i;
    s_object *r = pop(list, 2, 1);
    EXPECT_EQ(std::memcmp(r->value.tree[0]->value.Double, before, 16), 0);
    EXPECT_EQ(static_cast<uint32_t>(r->value.tree[1]->value.Long[0]), na_pattern);
    EXPECT_EQ(test_na(r->value.tree[0]->value.Double, S_MODE_DOUBLE, ev), NA_CODE_NA);
}

TEST_F(MoveTest, CharacterStringsOutliveTheFrame) {
    enter_frame(2);
    s_object *c = alcvec(S_MODE_CHAR, 2, ev);
    char *text = static_cast<char *>(S_alloc(4, 1, ev));
    std::memcpy(text, "abc", 4);
    c->value.String[1] = text;
    s_object *r = pop(c, 2, 1);
    ASSERT_NE(r->value.String[1], nullptr);
    EXPECT_STREQ(r->value.String[1], "abc");
    S_malloc(4000, ev);  // reuse of the freed frame storage must not touch it
    EXPECT_STREQ(r->value.String[1], "abc");
}

TEST_F(MoveTest, MoveArenaKeepsBothChainsSound) {
    enter_frame(3);
    S_malloc(16, ev);
    s_object *x = alcvec(S_MODE_INT, 300, ev);
    s_object *y = alcvec(S_MODE_INT, 300, ev);
    S_arena *head3 = ev->cur_arena;
    enter_frame(1);
    S_malloc(16, ev);
    S_arena *head1 = ev->cur_arena;
    s_move_block(y->value.Ptr, ev);  // the arena right behind frame 3's head
    EXPECT_EQ(arena(y)->frame, 1);
    EXPECT_EQ(head1->prev, arena(y));
    EXPECT_EQ(arena(y)->next, head1);
    EXPECT_EQ(head3->prev, arena(x));
    EXPECT_EQ(arena(x)->next, head3);
    s_move_block(x->value.Ptr, ev);
    EXPECT_EQ(head3->prev, nullptr);
    EXPECT_EQ(*frame_arena_head(3, ev), head3);
    s_move_block(x->value.Ptr, ev);  // already here: nothing
    EXPECT_EQ(head1->prev, arena(x));
    // The headers stay in frame 3's bucket, which goes with the frame.
    void *xv = x->value.Ptr, *yv = y->value.Ptr;
    clear_alloc(3, ev);
    EXPECT_NE(storage_arena_of(xv), nullptr);
    EXPECT_NE(storage_arena_of(yv), nullptr);

    int local = 0;
    EXPECT_EQ(core_test::warning_of(ev, [&] { move_arena(reinterpret_cast<S_arena *>(&local), ev); }),
              "Pointer to block to be moved (0x" +
                  [&] {
                      char hex[32];
                      std::snprintf(hex, sizeof hex, "%lx",
                                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&local)));
                      return std::string(hex);
                  }() +
                  ") is not a valid address for S data");
}

TEST_F(MoveTest, DatabaseAssignmentCopiesSessionStorage) {
    set_alloc(0, ev);
    s_object *x = alcvec(S_MODE_DOUBLE, 3, ev);
    x->value.Double[1] = 6.5;
    long db = next_db_frame(ev);
    while (db > -3) db = next_db_frame(ev);
    s_object *fo = alcvec(S_MODE_LIST, 0, ev);  // stands for the database's frame object
    set_alloc(db, ev);
    s_object *stored = db_move_value(x, fo, ev);
    EXPECT_NE(stored, x);
    EXPECT_EQ(get_storage_frame(stored, ev), db);
    EXPECT_EQ(get_ref_count(stored, ev), -1);
    EXPECT_EQ(stored->value.Double[1], 6.5);
    EXPECT_EQ(get_storage_frame(x, ev), 0);
    set_alloc(1, ev);
    clear_alloc(db, ev);
}

TEST_F(MoveTest, TopLevelAssignmentMovesNewerStorage) {
    enter_frame(3);
    s_object *v = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = v;
    s_object *fo1 = frame_obj(1);
    set_alloc(1, ev);
    s_object *stored = db_move_value(list, fo1, ev);
    EXPECT_EQ(get_storage_frame(stored, ev), 1);
    EXPECT_EQ(get_storage_frame(stored->value.tree[0], ev), 1);
    EXPECT_EQ(in_bucket(stored, 1, ev), 1);
    EXPECT_EQ(in_bucket(stored->value.tree[0], 1, ev), 1);
    clear_alloc(3, ev);
    EXPECT_NE(storage_arena_of(stored->value.tree[0]->value.Ptr), nullptr);
}

// assign(..., where = 1) of a local list from inside a function: the local
// still counts its elements, one of them read from a database.
TEST_F(MoveTest, TopLevelAssignmentLeavesABoundListItsElements) {
    long db = next_db_frame(ev);
    while (db > -3) db = next_db_frame(ev);
    set_alloc(db, ev);
    s_object *from_db = alcvec(S_MODE_DOUBLE, 1, ev);
    from_db->value.Double[0] = 2.5;
    set_perm_ref(from_db, alcvec(S_MODE_LIST, 0, ev), ev);
    enter_frame(3);
    s_object *fresh = alcvec(S_MODE_DOUBLE, 1, ev);
    s_object *local = alcvec(S_MODE_LIST, 2, ev);
    local->value.tree[0] = fresh;
    local->value.tree[1] = from_db;
    incr_ref_count(local, 1, frame_obj(3), ev);
    s_object *fo1 = frame_obj(1);
    set_alloc(1, ev);
    s_object *stored = db_move_value(s_header_for_object(local, nullptr, ev), fo1, ev);
    incr_ref_count(stored, 1, fo1, ev);  // bound in frame 1
    EXPECT_EQ(local->value.tree[0], fresh);
    EXPECT_EQ(local->value.tree[1], from_db);
    EXPECT_NE(stored->value.Ptr, local->value.Ptr);
    EXPECT_EQ(get_storage_frame(stored, ev), 1);
    EXPECT_EQ(get_storage_frame(stored->value.tree[1], ev), 1);
    // The local goes with its frame; the stored value keeps every part.
    decr_ref_count(local, 1, frame_obj(3), ev);
    clear_alloc(3, ev);
    EXPECT_EQ(get_ref_count(stored, ev), 1);
    EXPECT_EQ(get_ref_count(stored->value.tree[0], ev), 1);
    EXPECT_GE(get_ref_count(stored->value.tree[1], ev), 1);
    EXPECT_EQ(stored->value.tree[1]->value.Double[0], 2.5);
    EXPECT_EQ(get_ref_count(from_db, ev), -1);
    set_alloc(1, ev);
    clear_alloc(db, ev);
}

TEST_F(MoveTest, FramesFromListsPair) {
    enter_frame(3);
    s_object *v = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = v;
    set_alloc(2, ev);
    s_object *m = move_value2(list, 3, 2, ev);
    EXPECT_TRUE(frame_is_marked(arena(m)->frame));
    cleanup_value2(m, ev);
    EXPECT_EQ(get_storage_frame(m, ev), 2);
    EXPECT_EQ(get_storage_frame(m->value.tree[0], ev), 2);
    EXPECT_EQ(in_bucket(m, 2, ev), 1);
}

// A list nested `depth` deep around one double, made in the allocation frame.
s_object *deep_list(long depth, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
    x->value.Double[0] = 2.5;
    for (long i = 0; i < depth; i++) {
        s_object *l = alcvec(S_MODE_LIST, 1, ev);
        l->value.tree[0] = x;
        x = l;
    }
    return x;
}

// Every level down to the double lies in `frame`; the double is intact.
void expect_whole(s_object *x, long depth, long frame, evaluator_record *ev) {
    long seen = 0, misplaced = 0;
    for (; x && x->mode == S_MODE_LIST; x = x->value.tree[0], seen++)
        if (get_storage_frame(x, ev) != frame) misplaced++;
    EXPECT_EQ(seen, depth);
    EXPECT_EQ(misplaced, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(get_storage_frame(x, ev), frame);
    EXPECT_EQ(x->value.Double[0], 2.5);
}

// A long list of scalars takes the buckets that hold nothing live but its
// elements into the caller's frame, headers where they are; the elements of
// a bucket shared with anything else (a header still live, a binding, an
// element of another kind) are copied.  Either way every element ends in the caller's
// frame with its value, the frame left holds nothing, and the caller's
// buckets hand out and take back headers soundly afterwards.
TEST_F(MoveTest, LongListOfScalarsTakesWholeBuckets) {
    long slots_before = slab_slots_in_use();
    enter_frame(2);
    constexpr int N = 900;
    s_object *list = alcvec(S_MODE_LIST, N, ev);
    std::vector<s_object *> made(N);
    s_object *stray = nullptr;
    for (int i = 0; i < N; i++) {
        if (i == 300) stray = alcvec(S_MODE_DOUBLE, 1, ev);  // live, in no list
        if (i == 520) free_header(alcvec(S_MODE_INT, 1, ev), ev);  // a freed header among the elements
        s_object *e = i == 610 ? alcvec(S_MODE_CHAR, 1, ev) : alcvec(S_MODE_INT, 1, ev);
        if (i == 610) e->value.String[0] = const_cast<char *>("text");
        else e->value.Long[0] = i;
        if (i == 701) e->name = const_cast<char *>("named");
        list->value.tree[i] = e;
        made[i] = e;
    }
    // Two headers of one block, and one header twice.
    s_object *twin = New_vector(ev);
    *twin = *made[400];
    list->value.tree[401] = twin;
    list->value.tree[402] = made[400];
    ASSERT_NE(stray, nullptr);
    // Element 200 is also a binding of the frame, which its end reads.
    s_object *fo2 = frame_obj(2);
    s_object *bindings = alcvec(S_MODE_LIST, 1, ev);
    incr_ref_count(made[200], 1, fo2, ev);
    bindings->value.tree[0] = made[200];
    s_object saved = *fo2;
    fo2->mode = S_MODE_LIST;
    fo2->value = bindings->value;
    fo2->length = 1;
    s_object *r = pop(list, 2, 1);
    *fo2 = saved;
    EXPECT_EQ(*frame_bucket_head(2, ev), nullptr);
    int kept = 0;
    for (int i = 0; i < N; i++) {
        s_object *e = r->value.tree[i];
        ASSERT_EQ(in_bucket(e, 1, ev), 1) << i;
        EXPECT_EQ(arena(e)->frame, 1) << i;
        if (i == 610) {
            EXPECT_STREQ(e->value.String[0], "text");
            continue;
        }
        EXPECT_EQ(e->value.Long[0], i == 401 || i == 402 ? 400 : i) << i;
        if (e == made[i]) kept++;
    }
    EXPECT_EQ(r->value.tree[401]->value.Ptr, r->value.tree[400]->value.Ptr);
    EXPECT_TRUE(in_chain(arena(r->value.tree[400]), 1));
    EXPECT_EQ(get_ref_count(r->value.tree[0], ev), 0);
    EXPECT_STREQ(r->value.tree[701]->name, "named");
    EXPECT_TRUE(is_interned_text(r->value.tree[701]->name));
    // The buckets of the binding, the stray header and the text are copied,
    // the others kept.
    EXPECT_NE(r->value.tree[200], made[200]);
    EXPECT_NE(r->value.tree[300], made[300]);
    EXPECT_NE(r->value.tree[609], made[609]);
    EXPECT_GE(kept, N - 5 * BUCKET_SLOTS);
    // Half the elements go back to their buckets; new headers come from the
    // free ones and from fresh slots, never over a live element.
    std::set<s_object *> live;
    for (int i = 0; i < N; i++)
        if (i % 2) free_header(r->value.tree[i], ev);
        else live.insert(r->value.tree[i]);
    for (int i = 0; i < N; i++) {
        s_object *h = New_vector(ev);
        ASSERT_EQ(live.count(h), 0u) << i;
        live.insert(h);
    }
    for (int i = 0; i < N; i += 2) {
        if (i == 610) continue;
        EXPECT_EQ(r->value.tree[i]->value.Long[0], i == 402 ? 400 : i) << i;
    }
    clear_alloc(1, ev);
    EXPECT_EQ(slab_slots_in_use(), slots_before);
}

constexpr long DEEP = 200000;

TEST_F(MoveTest, DeepListSurvivesEveryWalk) {
    enter_frame(3);
    s_object *x = deep_list(DEEP, ev);
    s_object *r = pop(x, 3, 2);
    expect_whole(r, DEEP, 2, ev);
    s_object *copy = copy_data(r, nullptr, ev);
    EXPECT_NE(copy->value.tree[0], r->value.tree[0]);
    expect_whole(copy, DEEP, 2, ev);
    set_alloc(1, ev);
    s_object *stored = db_move_value(r, frame_obj(1), ev);
    expect_whole(stored, DEEP, 1, ev);
    clear_alloc(2, ev);
    enter_frame(3);
    s_object *y = deep_list(DEEP, ev);
    set_alloc(2, ev);
    s_object *m = cleanup_value2(move_value2(y, 3, 2, ev), ev);
    expect_whole(m, DEEP, 2, ev);
}

// A refused move of a deep value puts back every mark it made.
TEST_F(MoveTest, RefusedDeepMoveUnmarksEveryLevel) {
    enter_frame(4);
    s_object *newer = alcvec(S_MODE_DOUBLE, 1, ev);
    enter_frame(3);
    s_object *x = deep_list(DEEP, ev);
    s_object *bottom = x;
    while (bottom->value.tree[0]->mode == S_MODE_LIST) bottom = bottom->value.tree[0];
    bottom->value.tree[0] = newer;
    enter_frame(2);
    EXPECT_EQ(error_of(ev, [&] { move_value(x, 3, ev); }),
              "internal error: block to be moved from frame 3 has forward-pointing storage from frame 4");
    long marked = 0;
    for (s_object *l = x; l->mode == S_MODE_LIST; l = l->value.tree[0])
        if (frame_is_marked(arena(l)->frame)) marked++;
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(get_storage_frame(x, ev), 3);
    clear_alloc(4, ev);
}

TEST_F(MoveTest, HeaderFixSetting) {
    int value = -1;
    S_c_is_env_header_fix(&value);
    EXPECT_EQ(value, 1);
    int off = 0, on = 1;
    S_set_env_header_fix(&off);
    EXPECT_EQ(S_is_env_header_fix(), 0);
    S_set_env_header_fix(&on);
    EXPECT_EQ(S_is_env_header_fix(), 1);
}

}  // namespace
