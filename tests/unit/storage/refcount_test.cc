// Reference counts: counting bindings down a tree, permanence, freeing at
// zero (values and header, or values only), temporaries, the S-level count,
// the dereferencing of an ending frame and the compaction of long loops.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core_support.h"
#include "storage/alloc.h"
#include "storage/headers.h"
#include "storage/refcount.h"

namespace {

using core_test::CoreTest;
using core_test::error_of;

class RefCountTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        enter_frame(2);
        fo = frame_obj(2);
    }
    long count(s_object *x) { return get_ref_count(x, ev); }
    long s_count(s_object *x) {
        s_object *r = s_ref_count(x);
        return r->value.Long[0];
    }
    // A list of two fresh numeric vectors.
    s_object *pair() {
        s_object *list = alcvec(S_MODE_LIST, 2, ev);
        list->value.tree[0] = alcvec(S_MODE_DOUBLE, 3, ev);
        list->value.tree[1] = alcvec(S_MODE_DOUBLE, 1, ev);
        return list;
    }
    // The objects become the slots of frame object f, each bound there the
    // given number of times; returns f as it was, to be put back.
    s_object bind_as_slots(s_object *f, std::initializer_list<std::pair<s_object *, int>> bound) {
        s_object *slots = alcvec(S_MODE_LIST, static_cast<long>(bound.size()), ev);
        long i = 0;
        for (auto [obj, times] : bound) {
            for (int k = 0; k < times; k++) incr_ref_count(obj, 1, f, ev);
            slots->value.tree[i++] = obj;
        }
        s_object saved = *f;
        f->value = slots->value;
        f->length = slots->length;
        f->nalloc = slots->nalloc;
        return saved;
    }
    s_object *fo = nullptr;
};

TEST_F(RefCountTest, BindingATemporary) {
    s_object *x = alcvec(S_MODE_DOUBLE, 2, ev);
    EXPECT_EQ(count(x), 0);
    EXPECT_EQ(x->frame, nullptr);
    incr_ref_count(x, 0, fo, ev);
    EXPECT_EQ(x->frame, fo);
    EXPECT_EQ(count(x), 1);
    EXPECT_EQ(get_storage_frame(x, ev), 2);
}

TEST_F(RefCountTest, SharedListElementsCountTheirHoldingLists) {
    s_object *list = pair();
    s_object *a = list->value.tree[0], *b = list->value.tree[1];
    incr_ref_count(list, 1, fo, ev);
    EXPECT_EQ(count(list), 1);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    // A second binding of the list counts the list alone: its block holds
    // one count of each element however many bindings it has.
    incr_ref_count(list, 1, fo, ev);
    EXPECT_EQ(count(list), 2);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    EXPECT_EQ(multiple_ref_count(list, ev), 1);
    decr_ref_count(list, 1, fo, ev);
    EXPECT_EQ(count(list), 1);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    // An element of two lists is counted by each.
    s_object *other = alcvec(S_MODE_LIST, 1, ev);
    other->value.tree[0] = a;
    incr_ref_count(other, 1, fo, ev);
    EXPECT_EQ(count(a), 2);
    decr_ref_count(other, 1, fo, ev);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(a->Type, S_TYPE_OBJECT);
    EXPECT_EQ(multiple_ref_count(list, ev), 0);
    EXPECT_EQ(list->Type, S_TYPE_OBJECT);
    // Level 0 leaves the elements alone.
    incr_ref_count(list, 0, fo, ev);
    EXPECT_EQ(count(list), 2);
    EXPECT_EQ(count(a), 1);
}

// The increment for a mode known to have a block counts as incr_ref_count
// does, on its inline road (a vector, a first or a repeated binding) and on
// the general road (a list's first level-1 count, which counts its elements).
TEST_F(RefCountTest, IncrementOfABlockModeCountsAsTheGeneralOne) {
    struct kase {
        long mode;
        int level;
    };
    const std::vector<kase> cases = {{S_MODE_DOUBLE, 0}, {S_MODE_INT, 1},  {S_MODE_CHAR, 1},
                                     {S_MODE_LIST, 0},   {S_MODE_LIST, 1}};
    for (const kase &k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " level " << k.level);
        s_object *twins[2];
        for (s_object *&x : twins) x = k.mode == S_MODE_LIST ? pair() : alcvec(k.mode, 2, ev);
        for (int times = 0; times < 2; times++) {
            incr_ref_count(twins[0], k.level, fo, ev);
            incr_ref_count<true>(twins[1], k.level, fo, ev);
        }
        EXPECT_EQ(twins[1]->frame, fo);
        EXPECT_EQ(count(twins[1]), count(twins[0]));
        EXPECT_EQ(count(twins[1]), 2);
        if (k.mode == S_MODE_LIST) {
            EXPECT_EQ(elements_held(twins[1]), elements_held(twins[0]));
            EXPECT_EQ(count(twins[1]->value.tree[0]), count(twins[0]->value.tree[0]));
            EXPECT_EQ(count(twins[1]->value.tree[0]), k.level);
        }
    }
}

// Counts of a list at level 0 and level 1 in any order: the elements are
// held once while the list is counted and given back when it is not.
TEST_F(RefCountTest, MixedLevelsHoldTheElementsOnce) {
    struct step {
        bool up;
        int level;
    };
    const std::vector<std::vector<step>> cases = {
        {{true, 0}, {true, 1}, {false, 0}, {false, 1}},
        {{true, 1}, {true, 0}, {false, 1}, {false, 0}},
        {{true, 0}, {true, 0}, {true, 1}, {false, 1}, {false, 0}, {false, 0}},
        {{true, 1}, {true, 1}, {false, 0}, {true, 0}, {false, 1}, {false, 1}},
    };
    for (size_t c = 0; c < cases.size(); c++) {
        SCOPED_TRACE(c);
        s_object *list = pair();
        s_object *kept = list->value.tree[0];
        incr_ref_count(kept, 0, fo, ev);  // a binding of its own
        long count_of_list = 0;
        bool held = false;
        for (const step &s : cases[c]) {
            if (s.up) {
                incr_ref_count(list, s.level, fo, ev);
                held = held || s.level == 1;
                count_of_list++;
            } else {
                // Released without a frame object: nothing is freed, so
                // the counts can be read at the end.
                decr_ref_count(list, s.level, nullptr, ev);
                if (--count_of_list == 0) held = false;
            }
            EXPECT_EQ(count(list), count_of_list);
            EXPECT_EQ(count(kept), held ? 2 : 1);
            EXPECT_EQ(count(list->value.tree[1]), held ? 1 : 0);
        }
    }
}

// A list that grows into a new block keeps holding its elements, and a
// shared one grown into a block of its own holds them too.
TEST_F(RefCountTest, AGrownListKeepsHoldingItsElements) {
    s_object *list = pair();
    s_object *a = list->value.tree[0];
    incr_ref_count(list, 1, fo, ev);
    list->value.Ptr = S_realloc_values(list->value.Ptr, 64, S_MODE_LIST, 2, ev);
    list->nalloc = 64;
    EXPECT_TRUE(elements_held(list));
    EXPECT_EQ(count(a), 1);
    incr_ref_count(list, 1, fo, ev);  // shared
    s_object *grown = duplicate_header(list, ev);
    grown->value.Ptr = S_realloc_values(list->value.Ptr, 128, S_MODE_LIST, 2, ev);
    EXPECT_EQ(count(list), 1);
    EXPECT_EQ(count(grown), 1);
    EXPECT_TRUE(elements_held(grown));
    EXPECT_EQ(count(a), 2);
    decr_ref_count(list, 1, fo, ev);
    EXPECT_EQ(a->Type, S_TYPE_OBJECT);
    EXPECT_EQ(count(a), 1);
}

TEST_F(RefCountTest, TreesOfAnyDepthAreCountedAndFreed) {
    // Each level a list of two: the next level and a numeric leaf.  Far
    // deeper than the native stack would take one call per level.
    const int depth = 300000;
    std::vector<s_object *> levels, leaves;
    s_object *inner = alcvec(S_MODE_DOUBLE, 1, ev);
    leaves.push_back(inner);
    for (int i = 0; i < depth; i++) {
        s_object *list = alcvec(S_MODE_LIST, 2, ev);
        list->value.tree[0] = inner;
        list->value.tree[1] = alcvec(S_MODE_DOUBLE, 1, ev);
        leaves.push_back(list->value.tree[1]);
        levels.push_back(list);
        inner = list;
    }
    s_object *root = inner;
    incr_ref_count(root, 1, fo, ev);
    incr_ref_count(root, 1, fo, ev);
    EXPECT_EQ(count(root), 2);
    for (s_object *x : {levels[depth / 2], levels.front(), leaves.front(), leaves.back()})
        EXPECT_EQ(count(x), 1);
    decr_ref_count(root, 1, fo, ev);
    EXPECT_EQ(count(root), 1);
    EXPECT_EQ(count(levels.front()), 1);
    EXPECT_EQ(count(leaves.front()), 1);
    // The last binding goes: every level and leaf is freed, the deepest too.
    decr_ref_count(root, 1, fo, ev);
    for (s_object *x : {root, levels.front(), leaves.front(), leaves.back()}) EXPECT_EQ(x->Type, S_TYPE_FREED);

    s_object *kept = alcvec(S_MODE_LIST, 1, ev);
    s_object *walk = kept;
    for (int i = 0; i < depth; i++) {
        walk->value.tree[0] = alcvec(S_MODE_LIST, i + 1 < depth ? 1 : 0, ev);
        walk = walk->value.tree[0];
    }
    set_perm_ref(kept, fo, ev);
    EXPECT_EQ(count(walk), -1);
}

TEST_F(RefCountTest, PermanentObjectsNeverChange) {
    s_object *list = pair();
    set_perm_ref(list, fo, ev);
    for (s_object *x : {list, list->value.tree[0], list->value.tree[1]}) {
        EXPECT_EQ(count(x), -1);
        EXPECT_EQ(x->frame, fo);
    }
    incr_ref_count(list, 1, fo, ev);
    decr_ref_count(list, 1, fo, ev);
    decr_ref_count(list, 1, fo, ev);
    for (s_object *x : {list, list->value.tree[0], list->value.tree[1]}) EXPECT_EQ(count(x), -1);
    EXPECT_EQ(list->Type, S_TYPE_OBJECT);
    EXPECT_EQ(multiple_ref_count(list, ev), 1);
    EXPECT_EQ(s_count(list), -1);
}

TEST_F(RefCountTest, ConstantsAreNotCounted) {
    s_object *x = alcvec(S_MODE_INT, 1, ev);
    x->frame = cons_frame;
    incr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(count(x), 0);
    decr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(x->Type, S_TYPE_OBJECT);
    EXPECT_NE(storage_arena_of(x->value.Ptr), nullptr);
}

TEST_F(RefCountTest, ReachingZero) {
    // Without a frame object: values stay, the object is unbound.
    s_object *x = alcvec(S_MODE_DOUBLE, 4, ev);
    incr_ref_count(x, 1, fo, ev);
    decr_ref_count(x, 1, nullptr, ev);
    EXPECT_EQ(count(x), 0);
    EXPECT_EQ(x->frame, nullptr);
    EXPECT_NE(storage_arena_of(x->value.Ptr), nullptr);

    // A temporary decremented with a frame object is freed: values and header.
    void *values = x->value.Ptr;
    decr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(x->Type, S_TYPE_FREED);
    EXPECT_EQ(storage_arena_of(values), nullptr);

    // decr_in_frame frees the values but keeps the header.
    s_object *y = alcvec(S_MODE_INT, 10, ev);
    incr_ref_count(y, 1, fo, ev);
    void *yv = y->value.Ptr;
    decr_in_frame(y, 1, fo, ev);
    EXPECT_EQ(storage_arena_of(yv), nullptr);
    EXPECT_EQ(y->Type, S_TYPE_OBJECT);

    // A list freed at zero takes its unshared elements along.
    s_object *list = pair();
    s_object *kept = alcvec(S_MODE_DOUBLE, 2, ev);
    list->value.tree[1] = kept;
    incr_ref_count(kept, 0, fo, ev);
    incr_ref_count(list, 1, fo, ev);
    s_object *a = list->value.tree[0];
    decr_ref_count(list, 1, fo, ev);
    EXPECT_EQ(list->Type, S_TYPE_FREED);
    EXPECT_EQ(a->Type, S_TYPE_FREED);
    EXPECT_EQ(kept->Type, S_TYPE_OBJECT);
    EXPECT_EQ(count(kept), 1);
}

TEST_F(RefCountTest, FreeingInAnotherFrame) {
    set_alloc(3, ev);
    s_object *x = alcvec(S_MODE_DOUBLE, 600, ev);  // its own arena in frame 3
    set_alloc(2, ev);
    void *values = x->value.Ptr;
    decr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(storage_arena_of(values), nullptr);
    EXPECT_EQ(x->Type, S_TYPE_FREED);
    EXPECT_EQ(ev->alloc_frame, 2);
}

TEST_F(RefCountTest, CountsOfObjectsWithoutValues) {
    s_object *null = alcvec(S_MODE_NULL, 0, ev);
    EXPECT_EQ(count(null), 0);
    null->frame = fo;
    EXPECT_EQ(count(null), -2);
    EXPECT_EQ(get_storage_frame(null, ev), CONSTANT_FRAME);
    EXPECT_EQ(s_count(blt_in_NULL), static_cast<int32_t>(S_NA_WORD));
    incr_ref_count(null, 1, fo, ev);  // nothing to count
    EXPECT_EQ(count(null), -2);
}

TEST_F(RefCountTest, SLevelCount) {
    s_object *x = alcvec(S_MODE_INT, 1, ev);
    incr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(s_count(x), 0);
    incr_ref_count(x, 1, fo, ev);
    EXPECT_EQ(s_count(x), 1);
    s_object *t = alcvec(S_MODE_INT, 1, ev);
    EXPECT_EQ(s_count(t), 0);
    EXPECT_EQ(quick_ref_count(x->value.Ptr), 2);
    int local = 0;
    EXPECT_EQ(quick_ref_count(&local), 0);
}

TEST_F(RefCountTest, SetRefCountBindsToTheBlocksFrame) {
    s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
    set_ref_count(x, 3, ev);
    EXPECT_EQ(count(x), 3);
    EXPECT_EQ(x->frame, frame_obj(2));
    ev->options->check = 1;
    EXPECT_EQ(error_of(ev, [&] { set_ref_count(blt_in_NULL, 2, ev); }),
              "internal error: invalid request to set ref.count to 2 (check option turned off)");
}

TEST_F(RefCountTest, TryToFree) {
    s_object *bound = alcvec(S_MODE_DOUBLE, 2, ev);
    incr_ref_count(bound, 0, fo, ev);
    try_to_free(bound, 1, 2, ev);
    EXPECT_EQ(bound->Type, S_TYPE_OBJECT);
    EXPECT_EQ(count(bound), 1);

    s_object *t = alcvec(S_MODE_DOUBLE, 2, ev);
    void *tv = t->value.Ptr;
    try_to_free(t, 0, 2, ev);
    EXPECT_EQ(t->Type, S_TYPE_FREED);
    EXPECT_EQ(storage_arena_of(tv), nullptr);

    // Level 1: the temporary list goes with its temporary elements; a bound
    // element stays.
    s_object *list = pair();
    list->value.tree[1] = bound;
    s_object *a = list->value.tree[0];
    try_to_free(list, 1, 2, ev);
    EXPECT_EQ(list->Type, S_TYPE_FREED);
    EXPECT_EQ(a->Type, S_TYPE_FREED);
    EXPECT_EQ(bound->Type, S_TYPE_OBJECT);
    EXPECT_EQ(count(bound), 1);
}

// A discarded temporary of the allocation frame goes with the arena found
// once: its block and header come back, and through the old pointer it is
// refused ever after, also once both are handed out again; a second free
// through that pointer never lists the slot twice.  Character vectors and
// the last binding dropped by a decrement free the same way.
TEST_F(RefCountTest, AFreedTemporaryIsRefusedThroughItsOldPointer) {
    enum how { TRY_TO_FREE, LAST_BINDING };
    for (how h : {TRY_TO_FREE, LAST_BINDING})
        for (long mode : {long{S_MODE_DOUBLE}, long{S_MODE_INT}, long{S_MODE_CHAR}}) {
            SCOPED_TRACE(testing::Message() << "way " << h << ", mode " << mode);
            s_object *x = alcvec(mode, 1, ev);
            void *old = x->value.Ptr;
            if (h == TRY_TO_FREE) {
                try_to_free(x, 1, 2, ev);
            } else {
                incr_ref_count(x, 1, fo, ev);
                decr_ref_count(x, 1, fo, ev);
            }
            EXPECT_EQ(x->Type, S_TYPE_FREED);
            EXPECT_EQ(storage_arena_of(old), nullptr);
            try_to_free(x, 1, 2, ev);  // stale: nothing happens
            s_object *y = alcvec(mode, 1, ev);
            s_object *z = alcvec(mode, 1, ev);
            EXPECT_NE(y->value.Ptr, z->value.Ptr);
            EXPECT_NE(y, z);
            incr_ref_count(y, 1, fo, ev);
            incr_ref_count(z, 1, fo, ev);
            EXPECT_EQ(count(y), 1);
            EXPECT_EQ(count(z), 1);
        }
}

TEST_F(RefCountTest, DerefFrameDropsTheFramesBindings) {
    enter_frame(4);
    s_object *frame4 = frame_obj(4);
    s_object *once = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object *twice = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object *temp = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object saved = bind_as_slots(frame4, {{once, 1}, {twice, 2}, {temp, 0}});
    set_alloc(3, ev);

    deref_frame(4, ev);
    EXPECT_EQ(once->Type, S_TYPE_FREED);
    EXPECT_EQ(count(twice), 1);
    EXPECT_EQ(temp->Type, S_TYPE_OBJECT);  // count 0: left alone
    EXPECT_EQ(frame4->value.tree[2], temp);
    *frame4 = saved;
}

// At a pop, an object of the popped frame's own storage keeps its block
// and header until the frame is cleared, which gives every block back.
TEST_F(RefCountTest, DerefFrameAtAPopLeavesTheFramesOwnObjectsToItsClearing) {
    enter_frame(4);
    long in_use = s_slabs.in_use;
    s_object *frame4 = frame_obj(4);
    s_object *own = alcvec(S_MODE_DOUBLE, 2, ev);
    s_object *twice = alcvec(S_MODE_INT, 1, ev);
    S_arena *block = storage_arena_of(own->value.Ptr);
    s_object saved = bind_as_slots(frame4, {{own, 1}, {twice, 2}});
    set_alloc(3, ev);

    ev->popping_frame = 4;
    deref_frame(4, ev);
    ev->popping_frame = 0;
    EXPECT_EQ(own->Type, S_TYPE_OBJECT);
    EXPECT_EQ(block->refCount, 0);
    EXPECT_EQ(frame4->value.tree[0], unset_variable());
    EXPECT_EQ(count(twice), 1);
    bool linked = false;
    for (S_arena *a = ev->storage[4]; a; a = a->prev) linked = linked || a == block;
    EXPECT_TRUE(linked);
    *frame4 = saved;
    clear_alloc(4, ev);
    EXPECT_EQ(ev->storage[4], nullptr);
    EXPECT_EQ(s_slabs.in_use, in_use);
}

TEST_F(RefCountTest, CompactionFreesOnlyUnreachedGarbage) {
    set_alloc_ptr_enabled(true);
    alloc_ptr_mark mark{nullptr, nullptr};
    alloc_ptr_threshold threshold{1, 0};
    EXPECT_EQ(alloc_ptr(&mark, nullptr, nullptr, &threshold, ev), 0);
    ASSERT_EQ(mark.first, ev->cur_arena);
    ASSERT_NE(mark.second, nullptr);

    s_object *shared = alcvec(S_MODE_DOUBLE, 3, ev);
    s_object *kept = alcvec(S_MODE_LIST, 2, ev);
    kept->value.tree[0] = shared;
    kept->value.tree[1] = shared;
    shared->value.Double[2] = 2.5;
    std::vector<void *> garbage;
    for (int i = 0; i < 5; i++) garbage.push_back(alcvec(S_MODE_INT, 100, ev)->value.Ptr);
    s_object *other = alcvec(S_MODE_CHAR, 2, ev);

    EXPECT_EQ(alloc_ptr(&mark, kept, other, &threshold, ev), 1);
    EXPECT_GT(threshold.found, 5 * 400);
    for (void *g : garbage) EXPECT_EQ(storage_arena_of(g), nullptr);
    EXPECT_NE(storage_arena_of(kept->value.Ptr), nullptr);
    EXPECT_NE(storage_arena_of(shared->value.Ptr), nullptr);
    EXPECT_NE(storage_arena_of(other->value.Ptr), nullptr);
    EXPECT_EQ(get_storage_frame(shared, ev), 2);
    EXPECT_EQ(shared->value.Double[2], 2.5);

    // Below the limit nothing is freed.
    alcvec(S_MODE_INT, 100, ev);
    threshold.limit = 1 << 20;
    EXPECT_EQ(alloc_ptr(&mark, kept, nullptr, &threshold, ev), 0);
    set_alloc_ptr_enabled(false);
    EXPECT_EQ(alloc_ptr(&mark, kept, nullptr, &threshold, ev), 0);
}

// A second mark in the same place takes the marker the first left behind:
// a marker holds no data, so marks do not pile markers up.
TEST_F(RefCountTest, MarksShareTheMarkerBehindThem) {
    set_alloc_ptr_enabled(true);
    alloc_ptr_mark first{nullptr, nullptr}, second{nullptr, nullptr};
    alloc_ptr_threshold threshold{1, 0};
    alloc_ptr(&first, nullptr, nullptr, &threshold, ev);
    alloc_ptr(&second, nullptr, nullptr, &threshold, ev);
    set_alloc_ptr_enabled(false);
    ASSERT_NE(first.second, nullptr);
    EXPECT_EQ(second.second, first.second);
    EXPECT_EQ(arena_used(first.second), 0u);
}

}  // namespace

namespace {

// The last binding of an atomic object made in frame 3 goes while frame 2
// allocates (the quick road of the frees must leave such a block to the
// general one): by each way of dropping it, small (slab) and large (heap)
// blocks alike.  Frame 3's chain forgets the block, so clearing frame 3
// leaves frame 2's new scalar alone, even when it reuses the freed slot.
TEST_F(RefCountTest, LastBindingOfAScalarFromAnotherFrame) {
    enum how { DECR, DECR_IN_FRAME, TRY_TO_FREE };
    for (how h : {DECR, DECR_IN_FRAME, TRY_TO_FREE})
        for (long length : {1L, 600L}) {
            SCOPED_TRACE(testing::Message() << "way " << h << ", length " << length);
            clear_alloc(3, ev);
            set_alloc(3, ev);
            S_malloc(1, ev);  // frame 3's own standard arena heads its chain
            s_object *x = alcvec(S_MODE_DOUBLE, length, ev);
            x->value.Double[0] = 4.5;
            void *old = x->value.Ptr;
            set_alloc(2, ev);
            if (h == TRY_TO_FREE) {
                try_to_free(x, 1, 2, ev);
            } else {
                incr_ref_count(x, 1, fo, ev);
                if (h == DECR)
                    decr_ref_count(x, 1, fo, ev);
                else
                    decr_in_frame(x, 1, fo, ev);
            }
            EXPECT_EQ(storage_arena_of(old), nullptr);
            EXPECT_EQ(ev->alloc_frame, 2);
            // Headers come back only through a decrement that frees them.
            EXPECT_EQ(x->Type, h == DECR_IN_FRAME ? S_TYPE_OBJECT : S_TYPE_FREED);
            for (S_arena *a = *frame_arena_head(3, ev); a; a = a->prev) EXPECT_NE(arena_data(a), old);

            s_object *y = alcvec(S_MODE_DOUBLE, length, ev);
            y->value.Double[0] = 2.5;
            clear_alloc(3, ev);
            S_arena *ya = storage_arena_of(y->value.Ptr);
            ASSERT_NE(ya, nullptr);
            EXPECT_EQ(ya->frame, 2);
            EXPECT_EQ(y->value.Double[0], 2.5);
            free_object_in_frame(y, 2, true, ev);
            EXPECT_EQ(y->Type, S_TYPE_FREED);
        }
}

}  // namespace
