// Storage frames and the frame allocator: the carving of standard arenas,
// block arenas and the scrap limit, frame growth, clearing of frames, single
// blocks, database frames and the mapping of frame numbers to frame objects.
#include <gtest/gtest.h>

#include <vector>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core_support.h"
#include "storage/alloc.h"
#include "storage/move.h"
#include "storage/names.h"

namespace {

using core_test::CoreTest;
using core_test::error_of;

// Cases begin with empty_frame where they look at offsets or chain links, so that the first
// request of the case is also the first one in the frame.
class FrameTest : public CoreTest {
  protected:
    // A frame without storage, made the allocation frame.
    long empty_frame(long f) {
        // Clearing comes first: clear_alloc leaves the cleared frame usable even when it is the
        // allocation frame, and set_alloc then loads the state of an empty chain.
        clear_alloc(f, ev);
        set_alloc(f, ev);
        return f;
    }
};

// One-byte requests are rounded up to 16 and placed side by side. The first is the start of the
// arena's data and piece i lies at first + 16 * i, so 16 requests use 256 bytes.
TEST_F(FrameTest, SmallRequestsAreCarvedInSixteens) {
    empty_frame(4);
    char *first = static_cast<char *>(S_malloc(1, ev));
    S_arena *a = ev->cur_arena;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, STANDARD_ARENA_BYTES);
    EXPECT_EQ(first, arena_data(a));
    for (int i = 1; i < 16; i++) {
        char *p = static_cast<char *>(S_malloc(1, ev));
        EXPECT_EQ(p, first + 16 * i);
    }
    // The use count is readable in two ways, from the allocation state in ev and from the arena
    // through arena_used; both have to give the same number for the current arena.
    EXPECT_EQ(ev->cur_used, 256u);
    EXPECT_EQ(arena_used(a), 256u);
    EXPECT_EQ(ev->cur_block, arena_data(a));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
}

TEST_F(FrameTest, ScrapLimitDecidesBetweenArenaPieceAndBlockArena) {
    // Sizes are compared after rounding up to 16.
    struct {
        // The rounded size decides. Under a limit of 500, a request of 496 stays 496 and is
        // carved, while 497 and 500 both become 512 and get their own arena. Under 8000 the room
        // in a standard arena is the bound instead: 4032 is still carved, but 4033 becomes 4048
        // and gets its own.
        int32_t scrap;
        size_t bytes;
        bool own_arena;
    } cases[] = {
        {512, 512, false}, {512, 513, true}, {500, 496, false}, {500, 497, true},
        {500, 500, true},  {8000, 4032, false}, {8000, 4033, true}, {8000, 5000, true},
    };
    for (auto &c : cases) {
        empty_frame(4);
        ev->options->scrap = c.scrap;
        S_malloc(16, ev);  // opens the standard arena
        S_arena *standard = ev->cur_arena;
        void *p = S_malloc(c.bytes, ev);
        // A piece at the start of a (new) standard arena also finds that arena.
        S_arena *own = storage_arena_of(p);
        // The flag tells the two kinds apart. In the {8000, 4032} case the 16 bytes taken above
        // leave too little room, so the piece opens a fresh standard arena and storage_arena_of(p)
        // returns that arena although p is a carved piece.
        if (own && (own->flags & ARENA_CARVED)) own = nullptr;
        EXPECT_EQ(own != nullptr, c.own_arena) << c.scrap << " " << c.bytes;
        if (c.own_arena) {
            ASSERT_NE(own, nullptr);
            // The size kept is the rounded one, 528 for a request of 513, and a block arena counts
            // as fully used from the start, so nothing more can be carved from it.
            EXPECT_EQ(own->size, (c.bytes + 15) / 16 * 16);
            EXPECT_EQ(arena_used(own), own->size);
            EXPECT_EQ(own->why, WHY_UNSET);
            EXPECT_EQ(own->frame, 4);
            // Behind the current arena, which stays the head.
            EXPECT_EQ(ev->cur_arena, standard);
            EXPECT_EQ(standard->prev, own);
            EXPECT_EQ(own->next, standard);
            // The 16 bytes ahead of a block's data begin with a pointer back to its arena.
            EXPECT_EQ(*reinterpret_cast<S_arena **>(static_cast<char *>(p) - 16), own);
        } else {
            EXPECT_LE(ev->cur_used, STANDARD_ARENA_BYTES);
        }
    }
}

TEST_F(FrameTest, RequestThatDoesNotFitOpensANewStandardArena) {
    empty_frame(4);
    // 496 is a multiple of 16 already, so eight requests take exactly 8 * 496 = 3968 bytes. The 80
    // bytes that follow would bring the arena to 4048, more than it holds.
    for (int i = 0; i < 8; i++) S_malloc(496, ev);  // 3968 bytes
    S_arena *old = ev->cur_arena;
    EXPECT_EQ(arena_used(old), 3968u);
    char *p = static_cast<char *>(S_malloc(80, ev));
    EXPECT_NE(ev->cur_arena, old);
    EXPECT_EQ(ev->cur_arena->prev, old);
    EXPECT_EQ(old->next, ev->cur_arena);
    EXPECT_EQ(p, arena_data(ev->cur_arena));
    EXPECT_EQ(arena_used(old), 3968u);  // the tail is not used again
    // Carving goes on in the new arena right behind the first piece: 80 + 16 = 96.
    S_malloc(16, ev);
    EXPECT_EQ(arena_used(ev->cur_arena), 96u);
}

TEST_F(FrameTest, AllocIsClearedAndReallocCopies) {
    empty_frame(5);
    auto *junk = static_cast<unsigned char *>(S_malloc(200, ev));
    // The bytes are dirtied before the frame is given back, so that zeros found after S_alloc come
    // from its clearing, even if the same memory is handed out again.
    std::memset(junk, 0xff, 200);
    clear_alloc(5, ev);
    set_alloc(5, ev);
    auto *z = static_cast<unsigned char *>(S_alloc(50, 4, ev));
    for (int i = 0; i < 200; i++) ASSERT_EQ(z[i], 0) << i;

    auto *big = static_cast<int32_t *>(S_alloc(200, 4, ev));  // 800 bytes: own arena
    for (int i = 0; i < 200; i++) big[i] = i;
    // The counts are passed as new, then old. Going from 200 elements to 150 needs no new memory,
    // and the same pointer comes back.
    EXPECT_EQ(S_realloc(big, 150, 200, 4, ev), big);
    // Growing from 200 to 400 elements moves the values: the first 800 bytes are copied, the next
    // 800 are zero, and the old block's arena is released, so the old pointer finds no owner any
    // more.
    auto *grown = static_cast<int32_t *>(S_realloc(big, 400, 200, 4, ev));
    ASSERT_NE(grown, big);
    for (int i = 0; i < 200; i++) ASSERT_EQ(grown[i], i);
    for (int i = 200; i < 400; i++) ASSERT_EQ(grown[i], 0);
    EXPECT_EQ(storage_arena_of(big), nullptr);  // the old block went

    // A carved piece can be reallocated too. Its 16 bytes grow to 32 and the contents come along;
    // free_block would do nothing for such a piece, so its old place waits for the frame to be
    // cleared.
    auto *small = static_cast<int32_t *>(S_alloc(4, 4, ev));
    small[0] = 7;
    auto *moved = static_cast<int32_t *>(S_realloc(small, 8, 4, 4, ev));
    EXPECT_EQ(moved[0], 7);
}

TEST_F(FrameTest, SizeLimitsAndOverflow) {
    empty_frame(4);
    ev->options->object_size = 2000;
    // The message names the rounded size, 3008 for a request of 3000.
    EXPECT_EQ(error_of(ev, [&] { S_malloc(3000, ev); }),
              "Cannot allocate 3008 bytes: options(\"object.size\") is 2000");
    // The product of count and size does not fit in a long, so the largest long is reported in its
    // place and the limit refuses the request; a wrapped product could have looked small enough to
    // pass.
    EXPECT_EQ(error_of(ev, [&] { S_alloc(LONG_MAX / 2, 4, ev); }),
              "Cannot allocate 9223372036854775807 bytes: options(\"object.size\") is 2000");
    // A negative count is refused with its plain product, -3 * 8 = -24, under the same message.
    EXPECT_EQ(error_of(ev, [&] { S_alloc(-3, 8, ev); }),
              "Cannot allocate -24 bytes: options(\"object.size\") is 2000");
}

TEST_F(FrameTest, SetAllocGrowsTheFrameArrays) {
    long n = ev->n_storage_frames;
    // The arrays grow by at least 10 entries, and further if the frame asked for needs it. Frame n
    // + 4 fits in n + 10; frame n + 24 does not fit in n + 20, so the count becomes n + 25, just
    // enough for that index.
    set_alloc(n + 4, ev);
    EXPECT_EQ(ev->n_storage_frames, n + 10);
    set_alloc(n + 24, ev);
    EXPECT_EQ(ev->n_storage_frames, n + 25);
    // A grown entry exists but is empty: the slot has an address, the chain head in it is null.
    EXPECT_NE(frame_arena_head(n + 24, ev), nullptr);
    EXPECT_EQ(*frame_arena_head(n + 24, ev), nullptr);
    // set_alloc returns the frame that was the allocation frame until then, which lets a caller
    // switch back later.
    EXPECT_EQ(set_alloc(1, ev), n + 24);

    // Frames with negative numbers have a capacity of their own, which grows by the same step of
    // 10.
    long cap = negative_frame_capacity();
    set_alloc(-(cap + 3), ev);
    EXPECT_EQ(negative_frame_capacity(), cap + 10);
    set_alloc(1, ev);
}

TEST_F(FrameTest, ClearingFrames) {
    // Frames 0 and -1 can't be cleared through clear_alloc, and each has its own message.
    EXPECT_EQ(error_of(ev, [&] { clear_alloc(0, ev); }), "System error: trying to clear frame 0");
    EXPECT_EQ(error_of(ev, [&] { clear_alloc(-1, ev); }),
              "System error: trying to clear frame 0 metadata");
    // Frame numbers run from -cap to n - 1, so n is the first one out of range.
    long n = ev->n_storage_frames, cap = negative_frame_capacity();
    EXPECT_EQ(error_of(ev, [&] { clear_alloc(n, ev); }),
              "internal error: invalid frame(" + std::to_string(n) +
                  ") to be de-allocated; should have been between " + std::to_string(-cap) +
                  " and " + std::to_string(n - 1));

    set_alloc(0, ev);
    S_malloc(10, ev);
    New_vector(ev);
    S_arena *session = *frame_arena_head(0, ev);
    set_alloc(CONSTANT_FRAME, ev);
    S_malloc(10, ev);
    S_arena *constants = *frame_arena_head(CONSTANT_FRAME, ev);
    // Each of these frames gets a carved piece, a larger block and a header, so that both its
    // arena chain and its bucket chain have something to lose.
    for (long f : {2L, 3L, 5L}) {
        set_alloc(f, ev);
        S_malloc(10, ev);
        S_malloc(1000, ev);
        New_vector(ev);
    }
    // Given CONSTANT_FRAME, clear_alloc empties the evaluation frames filled above instead of the
    // constant frame. The chains of frame 0 and of CONSTANT_FRAME stay as they are, frame 1
    // becomes the allocation frame, and the list of frames is cut to length 0.
    clear_alloc(CONSTANT_FRAME, ev);
    for (long f : {2L, 3L, 5L}) {
        EXPECT_EQ(*frame_arena_head(f, ev), nullptr) << f;
        EXPECT_EQ(*frame_bucket_head(f, ev), nullptr) << f;
    }
    EXPECT_EQ(*frame_arena_head(0, ev), session);
    EXPECT_EQ(*frame_arena_head(CONSTANT_FRAME, ev), constants);
    EXPECT_EQ(ev->alloc_frame, 1);
    EXPECT_EQ(ev->cur_arena, nullptr);
    EXPECT_EQ(ev->cur_bucket, nullptr);
    EXPECT_EQ(ev->Frames->length, 0);
    // The list of frames was emptied above, so it is filled again before the work goes on.
    ensure_frames(6);

    // Clearing the allocation frame itself leaves it usable.
    set_alloc(3, ev);
    void *block = S_malloc(1000, ev);
    clear_alloc(3, ev);
    EXPECT_EQ(ev->cur_arena, nullptr);
    EXPECT_EQ(storage_arena_of(block), nullptr);
    EXPECT_NE(S_malloc(10, ev), nullptr);
}

TEST_F(FrameTest, FreeingSingleBlocks) {
    empty_frame(6);
    S_malloc(16, ev);
    S_arena *standard = ev->cur_arena;
    void *a = S_malloc(1000, ev);
    void *b = S_malloc(2000, ev);
    // Another frame allocates while the blocks are freed, so that the owner returned by
    // free_block, 6, differs from the allocation frame, 1, which has to stay in place.
    set_alloc(1, ev);
    EXPECT_EQ(free_block(a, ev), 6);
    EXPECT_EQ(ev->alloc_frame, 1);
    // Each new block is linked directly behind the head, so the chain was standard, b, a. Taking
    // out a leaves b as the neighbour of the standard arena, linked both ways.
    EXPECT_EQ(standard->prev, storage_arena_of(b));
    EXPECT_EQ(storage_arena_of(b)->next, standard);
    // Freed already, a piece of a standard arena, memory of no arena:
    // nothing happens and the allocation frame comes back.
    EXPECT_EQ(free_block(a, ev), 1);
    EXPECT_EQ(free_block(arena_data(standard), ev), 1);
    int local = 0;
    EXPECT_EQ(free_block(&local, ev), 1);
    EXPECT_EQ(free_block(nullptr, ev), 1);
    EXPECT_EQ(*frame_arena_head(6, ev), standard);

    // The last arena of a chain.
    empty_frame(7);
    // S_malloc opens a standard arena first even when the first request is large, so the block is
    // not the head here and the chain is not empty once it is freed.
    void *only = S_malloc(1000, ev);  // behind the standard arena
    S_arena *head = ev->cur_arena;
    EXPECT_EQ(head->prev, storage_arena_of(only));
    EXPECT_EQ(free_block(only, ev), 7);
    EXPECT_EQ(head->prev, nullptr);
    EXPECT_EQ(ev->cur_arena, head);
}

// The first small values block of the current evaluation frame heads its
// chain (no standard arena is opened for it).  Freed, moved away or cleared from there, it leaves the
// chain and the allocation state in step, and stale pointers are refused.
TEST_F(FrameTest, FirstBlockAtTheHeadOfItsChain) {
    int zero = -1;
    s_set_zero_new_block(&zero);  // decided, so that the quick road runs
    // Every ending has to leave frame 5 in the same state, which the common part after the
    // branches checks.
    enum ending { FREED, FREED_ELSEWHERE, MOVED, CLEARED };
    for (ending how : {FREED, FREED_ELSEWHERE, MOVED, CLEARED}) {
        SCOPED_TRACE(how);
        empty_frame(3);
        S_malloc(16, ev);  // frame 3, the receiver of moves, has a standard arena
        empty_frame(5);
        enter_frame(5);
        s_object *x = alcvec(S_MODE_DOUBLE, 2, ev);
        S_arena *a = storage_arena_of(x->value.Ptr);
        ASSERT_NE(a, nullptr);
        // The head is held twice, in ev->cur_arena for the allocation frame and in the frame's own
        // slot. Both must change together, or a later set_alloc would bring back an arena that is
        // gone.
        EXPECT_EQ(ev->cur_arena, a);
        EXPECT_EQ(*frame_arena_head(5, ev), a);
        void *old = x->value.Ptr;
        if (how == FREED) {
            EXPECT_EQ(free_block(old, ev), 5);
            EXPECT_EQ(storage_arena_of(old), nullptr);
        } else if (how == FREED_ELSEWHERE) {
            // Freed while another frame allocates: frame 5's head goes, the
            // allocation frame's state stays.
            set_alloc(3, ev);
            S_arena *receiver = ev->cur_arena;
            EXPECT_EQ(free_block(old, ev), 5);
            EXPECT_EQ(storage_arena_of(old), nullptr);
            EXPECT_EQ(ev->cur_arena, receiver);
            EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
            set_alloc(5, ev);
        } else if (how == MOVED) {
            set_alloc(3, ev);
            S_arena *receiver = ev->cur_arena;
            // move_arena hands the arena to the allocation frame, hence the set_alloc(3) before
            // it. The arena goes behind the receiver's head, so frame 3 continues to carve from
            // its standard arena.
            move_arena(a, ev);
            EXPECT_EQ(a->frame, 3);
            EXPECT_EQ(a->next, receiver);
            EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
            set_alloc(5, ev);
        } else {
            clear_alloc(5, ev);
            EXPECT_EQ(storage_arena_of(old), nullptr);
            set_alloc(5, ev);
        }
        // With the chain empty, the carving position must be empty as well; a leftover cur_block
        // would let the next request be carved from memory the frame no longer owns.
        EXPECT_EQ(ev->cur_arena, nullptr);
        EXPECT_EQ(ev->cur_block, nullptr);
        // The frame goes on: a piece carved, then another block.
        char *piece = static_cast<char *>(S_malloc(8, ev));
        S_arena *standard = ev->cur_arena;
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(piece, arena_data(standard));
        s_object *y = alcvec(S_MODE_INT, 3, ev);
        EXPECT_EQ(storage_arena_of(y->value.Ptr)->next, standard);
        s_object *z = alcvec(S_MODE_INT, 3, ev);  // inside the chain, freed from frame 3
        set_alloc(3, ev);
        EXPECT_EQ(free_block(z->value.Ptr, ev), 5);
        set_alloc(5, ev);
        EXPECT_EQ(standard->prev, storage_arena_of(y->value.Ptr));
        EXPECT_EQ(ev->cur_arena, standard);
        void *y_values = y->value.Ptr;  // the header goes with the frame
        clear_alloc(5, ev);
        EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
        EXPECT_EQ(storage_arena_of(y_values), nullptr);
        // A moved block belongs to the receiver: clearing frame 5 leaves it alone, and it goes
        // when frame 3 is cleared.
        if (how == MOVED) {
            EXPECT_EQ(storage_arena_of(old), a);  // alive in frame 3
            clear_alloc(3, ev);
            EXPECT_EQ(storage_arena_of(old), nullptr);
        }
    }
}

TEST_F(FrameTest, DatabaseFramesAreReused) {
    // Database frames have negative numbers and are handed out downwards. Frames are taken until f
    // is -3 or lower, and the next one is then f - 1.
    long f = next_db_frame(ev);
    while (f > -3) f = next_db_frame(ev);
    long g = next_db_frame(ev);
    EXPECT_EQ(g, f - 1);
    EXPECT_NE(*frame_arena_head(f, ev), nullptr);
    // Slots count from the positive side: frame g has slot -g - 1, so frame -4 has slot 3.
    EXPECT_GE(highest_db_slot(), -g - 1);
    // Clearing gives the number back, and the next request takes f again although g, further down,
    // is still in use.
    clear_alloc(f, ev);
    EXPECT_EQ(next_db_frame(ev), f);
    clear_alloc(g, ev);
    clear_alloc(f, ev);

    s_object *dump = perm_frames_for_dump(2, ev);
    ASSERT_EQ(dump->mode, S_MODE_INT);
    ASSERT_GE(dump->length, 3);
    // The entry for frame -k is at index 2 + k. It is 0 for a frame with storage and -1 for an
    // empty one; the length is checked before the entry for frame -3 is read.
    EXPECT_EQ(dump->value.Long[2 + 2], 0);  // frame -2 holds storage
    if (dump->length > 2 + 3 && *frame_arena_head(-3, ev) == nullptr) {
        EXPECT_EQ(dump->value.Long[2 + 3], -1);
    }
}

TEST_F(FrameTest, FrameNumbersAndFrameObjects) {
    ASSERT_NE(cons_frame, nullptr);
    EXPECT_EQ(cons_frame->frame, cons_frame);
    EXPECT_EQ(get_frame_pointer(CONSTANT_FRAME, ev), cons_frame);
    EXPECT_EQ(which_frame(cons_frame, 0, ev), CONSTANT_FRAME);
    // A null pointer and an object that is no frame give different codes, NO_FRAME_OBJECT and
    // UNKNOWN_FRAME_OBJECT. In the other direction, a number without a frame gives blt_in_NULL and
    // not a null pointer.
    EXPECT_EQ(which_frame(nullptr, 0, ev), NO_FRAME_OBJECT);
    EXPECT_EQ(get_frame_pointer(ev->Frames->nalloc + 1, ev), blt_in_NULL);
    EXPECT_EQ(get_frame_pointer(-40, ev), blt_in_NULL);

    enter_frame(3);
    EXPECT_EQ(which_frame(frame_obj(3), 0, ev), 3);
    EXPECT_EQ(which_frame(frame_obj(2), 0, ev), 2);
    // Frame objects are known by address: a copy with the same contents as blt_in_NULL is still a
    // stranger.
    s_object stranger = *blt_in_NULL;
    EXPECT_EQ(which_frame(&stranger, 0, ev), UNKNOWN_FRAME_OBJECT);

    // The session's two frame objects are the ones registered with storage.
    s_object *session = session_frame_object(SESSION_FRAME);
    s_object *meta = session_frame_object(SESSION_META_FRAME);
    s_object session_fo = *blt_in_NULL, meta_fo = *blt_in_NULL;
    register_session_frames(&session_fo, &meta_fo);
    EXPECT_EQ(get_frame_pointer(SESSION_FRAME, ev), &session_fo);
    EXPECT_EQ(get_frame_pointer(SESSION_META_FRAME, ev), &meta_fo);
    EXPECT_EQ(which_frame(&session_fo, 0, ev), SESSION_FRAME);
    EXPECT_EQ(which_frame(&meta_fo, 0, ev), SESSION_META_FRAME);
    EXPECT_EQ(session_frame_object(-2), nullptr);
    register_session_frames(nullptr, nullptr);
    EXPECT_EQ(get_frame_pointer(SESSION_FRAME, ev), blt_in_NULL);
    EXPECT_EQ(which_frame(&session_fo, 0, ev), UNKNOWN_FRAME_OBJECT);
    register_session_frames(session, meta);
}

TEST_F(FrameTest, AddressChecksTrustOnlyKnownArenas) {
    empty_frame(4);
    void *p = S_malloc(1000, ev);
    char *q = static_cast<char *>(S_malloc(32, ev));
    EXPECT_TRUE(KelbIsValidAddress(p, 1000));
    // The block's arena holds 1008 bytes, 1000 rounded up, so a range of 5000 from its start runs
    // past the end.
    EXPECT_FALSE(KelbIsValidAddress(p, 5000));
    EXPECT_TRUE(is_storage_address(q + 31));
    int local = 0;
    EXPECT_FALSE(KelbIsValidAddress(&local, 1));
    EXPECT_FALSE(is_storage_address(&local));
    EXPECT_NE(storage_arena_of(p), nullptr);
    // is_storage_address accepts an address inside a piece, but storage_arena_of wants the start
    // of an arena's data, and q + 16 lies behind it.
    EXPECT_EQ(storage_arena_of(q + 16), nullptr);

    // The call exchanges values: it takes the new setting from the variable and leaves the former
    // one there. The first call switches to 0 and returns 1, the second switches back to 1 and
    // returns 0.
    int value = 0;
    s_set_zero_new_block(&value);
    EXPECT_EQ(value, 1);
    int on = 1;
    s_set_zero_new_block(&on);
    EXPECT_EQ(on, 0);
}

// Thousands of blocks and headers, half of the blocks freed again: every
// live block and header still finds its owner, freed and foreign ones none.
TEST_F(FrameTest, OwnersAreFoundAmongManyBlocksAndHeaders) {
    empty_frame(4);
    std::vector<void *> blocks;
    std::vector<s_object *> headers;
    for (int i = 0; i < 3000; i++) {
        // Seven sizes take turns, 600 to 696 bytes, which round to 608 to 704, so neighbouring
        // blocks differ in length.
        blocks.push_back(S_malloc(600 + 16 * (i % 7), ev));
        headers.push_back(New_vector(ev));
    }
    for (size_t i = 0; i < blocks.size(); i += 2) free_block(blocks[i], ev);
    for (size_t i = 0; i < blocks.size(); i++) {
        S_arena *a = storage_arena_of(blocks[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(a, nullptr) << i;
            EXPECT_FALSE(is_storage_address(blocks[i])) << i;
        } else {
            ASSERT_NE(a, nullptr) << i;
            EXPECT_EQ(arena_data(a), blocks[i]);
            EXPECT_TRUE(KelbIsValidAddress(static_cast<char *>(blocks[i]) + 100, 16)) << i;
        }
    }
    for (s_object *h : headers) {
        header_bucket *b = bucket_of(h);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->frame, 4);
        // An address 8 bytes into a header is refused: it lies in the bucket, but no header starts
        // there.
        EXPECT_EQ(bucket_of(reinterpret_cast<s_object *>(reinterpret_cast<char *>(h) + 8)), nullptr);
    }
    s_object stranger = *blt_in_NULL;
    EXPECT_EQ(bucket_of(&stranger), nullptr);
    // Clearing the frame drops the odd blocks, still alive until now, and all headers at once;
    // none of the old pointers may find an owner afterwards.
    clear_alloc(4, ev);
    for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_EQ(storage_arena_of(blocks[i]), nullptr);
    for (s_object *h : headers) EXPECT_EQ(bucket_of(h), nullptr);
}

// A frame's static pool arena and bucket are known by their place in the
// pools, but while idle their addresses are refused like freed ones.
TEST_F(FrameTest, IdlePoolSlotsAreRefusedUntilTakenAgain) {
    if (s_localHeap_init(1) != 1) GTEST_SKIP() << "static pools are off";
    long saved = ev->cur_frame;
    // The evaluation frame is set to 3 by hand for this case and put back at the end.
    ev->cur_frame = 3;
    empty_frame(3);
    char *block = static_cast<char *>(S_malloc(32, ev));
    s_object *h = New_vector(ev);
    S_arena *arena = ev->cur_arena;
    header_bucket *bucket = bucket_of(h);
    ASSERT_NE(bucket, nullptr);
    EXPECT_TRUE(is_storage_address(block + 8));
    clear_alloc(3, ev);
    EXPECT_FALSE(is_storage_address(block + 8));
    EXPECT_FALSE(KelbIsValidAddress(block, 1));
    EXPECT_EQ(bucket_of(h), nullptr);
    set_alloc(3, ev);
    char *again = static_cast<char *>(S_malloc(32, ev));
    s_object *h2 = New_vector(ev);
    // The frame gets the very same arena and bucket again, so the addresses refused a moment ago
    // are accepted once more. What counts is whether the slot is in use, not where it lies.
    EXPECT_EQ(ev->cur_arena, arena);
    EXPECT_EQ(bucket_of(h2), bucket);
    EXPECT_TRUE(is_storage_address(again));
    clear_alloc(3, ev);
    ev->cur_frame = saved;
}

}  // namespace

namespace {

using core_test::CoreTest;

class FrameLifecycleTest : public CoreTest {};

// clear_frame does more than release the storage: it also resets the frame object to mode NULL and
// length 0. The object is copied first and restored at the end, as it belongs to the shared list
// of frames.
TEST_F(FrameLifecycleTest, ClearFrameResetsTheFrameObject) {
    s_object *fo = frame_obj(5);
    s_object saved = *fo;
    set_alloc(5, ev);
    S_malloc(100, ev);
    set_alloc(1, ev);
    clear_frame(5, ev);
    EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
    EXPECT_EQ(fo->mode, S_MODE_NULL);
    EXPECT_EQ(fo->length, 0);
    *fo = saved;
}

// A finished call's frame (not the allocation frame) gives back blocks of
// every kind, its headers and its own table, and is used again from scratch.
TEST_F(FrameLifecycleTest, ClearFrameGivesBackEveryKindOfBlock) {
    struct chain {
        const char *what;
        std::vector<size_t> sizes;  // S_malloc requests, oldest first
        bool own_table;
    };
    const std::vector<chain> chains = {
        {"headers only", {}, false},
        {"block arenas", {600, 1000}, true},
        {"a heap block behind block arenas", {600, 5000, 1000}, false},
        {"a heap block at the head", {5000, 600}, true},
        {"pieces of a standard arena", {8, 24, 600}, true},
    };
    s_object *fo = frame_obj(5);
    s_object saved = *fo;
    for (const chain &c : chains) {
        SCOPED_TRACE(c.what);
        // Taken before the frame allocates anything, this count must come back after clear_frame;
        // a higher one would mean that a block, header or table kept its slab slot.
        long in_use = slab_slots_in_use();
        enter_frame(5);
        std::vector<void *> blocks;
        for (size_t n : c.sizes) blocks.push_back(S_malloc(n, ev));
        s_object *h = New_vector(ev);
        // The table is allocated in frame 5 itself, so it has to disappear together with the
        // frame's other storage and its slot must become null.
        if (c.own_table) *frame_table_slot(5, ev) = name_table_alloc(5, 1.5, 5, ev);
        ASSERT_NE(bucket_of(h), nullptr);
        *fo = saved;
        set_alloc(1, ev);
        clear_frame(5, ev);
        EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
        EXPECT_EQ(*frame_bucket_head(5, ev), nullptr);
        EXPECT_EQ(*frame_table_slot(5, ev), nullptr);
        EXPECT_EQ(bucket_of(h), nullptr);
        for (void *b : blocks) EXPECT_FALSE(is_storage_address(b));
        EXPECT_EQ(slab_slots_in_use(), in_use);
        EXPECT_EQ(fo->mode, S_MODE_NULL);
        // Used again: a header and a block of the frame's own.
        enter_frame(5);
        s_object *again = alcvec(S_MODE_DOUBLE, 1, ev);
        EXPECT_EQ(storage_arena_of(again->value.Ptr)->frame, 5);
        EXPECT_TRUE(in_bucket(again, 5, ev));
        set_alloc(1, ev);
        // Frame 5 is emptied again so that the next chain starts from nothing and its slot count
        // is taken without leftovers.
        clear_frame(5, ev);
    }
    *fo = saved;
}

TEST_F(FrameLifecycleTest, ChainChecksAgreeWithTheAllocator) {
    // Every set_alloc runs the chain checks under options(check).
    ev->options->check = 1;
    std::string error = core_test::error_of(ev, [&] {
        for (long f : {2L, 3L}) {
            set_alloc(f, ev);
            S_malloc(10, ev);
            void *block = S_malloc(2000, ev);
            alcvec(S_MODE_LIST, 3, ev);
            free_block(block, ev);
            for (int i = 0; i < 80; i++) New_vector(ev);
        }
        // Frame 2 is cleared while frame 3 allocates. The checks run inside set_alloc, so the
        // switch to frame 1 afterwards is what examines the chains left by the clearing.
        set_alloc(3, ev);
        clear_alloc(2, ev);
        set_alloc(1, ev);
    });
    EXPECT_EQ(error, "(no error)");
    ev->options->check = 0;
}

TEST_F(FrameLifecycleTest, CleanupReleasesEverythingAndAllowsANewStart) {
    // The body runs in a child process, because set_allocCleanup tears down storage that the other
    // cases still need. Exit code 0 requires a complete release and a working restart; the 3
    // doubles take 24 bytes, rounded to 32, hence nalloc 4.
    EXPECT_EXIT(
        {
            set_alloc(4, ev);
            S_malloc(5000, ev);
            set_allocCleanup(ev);
            bool clean = !storage_initialised() && !cons_frame && !ev->storage;
            set_alloc(CONSTANT_FRAME, ev);
            s_object *x = alcvec(S_MODE_DOUBLE, 3, ev);
            std::exit(clean && cons_frame && x->nalloc == 4 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

class FrameTableTest : public core_test::CoreTest {};

TEST_F(FrameTableTest, ClearingDropsAFrameTableKeptInTheFrame) {
    set_alloc(3, ev);
    // The two tables differ in the frame that owns their memory: frame 3 for the first,
    // CONSTANT_FRAME for the second, which is merely hung into the slot of frame 4.
    name_table *local = name_table_alloc(5, 1.5, 3, ev);
    name_table *heap = name_table_alloc(5, 1.5, CONSTANT_FRAME, ev);
    *frame_table_slot(3, ev) = local;
    *frame_table_slot(4, ev) = heap;
    set_alloc(1, ev);
    clear_alloc(3, ev);
    clear_alloc(4, ev);
    EXPECT_EQ(*frame_table_slot(3, ev), nullptr);
    // Clearing frame 4 leaves this table in its slot, since its memory belongs to another frame.
    EXPECT_EQ(*frame_table_slot(4, ev), heap);
    *frame_table_slot(4, ev) = nullptr;
    // The table outlived its frame, so it is deleted by hand, after the slot has been emptied so
    // that it doesn't point to a deleted table.
    name_tableDelete(heap, ev);
}

}  // namespace
