// Slab space: small arenas and header buckets recycled per size class must be
// refused through stale pointers while free, come back cleared and owned by
// the frame that takes them, and be told apart from foreign and interior
// pointers as the registry tells heap arenas apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "core_support.h"
#include "storage/alloc.h"
#include "storage/slabs.h"

namespace {

using core_test::CoreTest;

class SlabTest : public CoreTest {
  protected:
    void TearDown() override {
        slab_space_enable(true);
        CoreTest::TearDown();
    }
    long empty_frame(long f) {
        clear_alloc(f, ev);
        set_alloc(f, ev);
        return f;
    }
};

// A values block freed in one frame is refused while it is free, and when
// its size class hands it out again in another frame it starts cleared,
// uncounted and owned by that frame.
TEST_F(SlabTest, FreedBlockIsRefusedThenComesBackClearedInTheNewFrame) {
    empty_frame(6);
    s_object *x = alcvec(S_MODE_DOUBLE, 6, ev);
    for (int i = 0; i < 6; i++) x->value.Double[i] = 7.5;
    storage_arena_of(x->value.Ptr)->refCount = 3;
    void *old = x->value.Ptr;
    ASSERT_TRUE(in_slab_space(reinterpret_cast<uintptr_t>(old)));
    EXPECT_EQ(free_block(old, ev), 6);
    EXPECT_EQ(storage_arena_of(old), nullptr);
    EXPECT_FALSE(is_storage_address(old));
    EXPECT_FALSE(KelbIsValidAddress(old, 1));
    EXPECT_EQ(free_block(old, ev), 6);  // freed already: nothing happens
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(old));
#endif
    empty_frame(7);
    s_object *y = alcvec(S_MODE_DOUBLE, 6, ev);
    ASSERT_EQ(y->value.Ptr, old);  // the freed slot of the class comes first
    S_arena *a = storage_arena_of(y->value.Ptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frame, 7);
    EXPECT_EQ(a->refCount, 0);
    EXPECT_EQ(a->why, WHY_ATOMIC);
    bool in_chain = false;  // linked into frame 7's chain (as its head on the quick road)
    for (S_arena *c = ev->cur_arena; c && !in_chain; c = c->prev) in_chain = c == a;
    EXPECT_TRUE(in_chain);
    for (int i = 0; i < 6; i++) EXPECT_EQ(y->value.Double[i], 0.0);
    clear_alloc(7, ev);
    EXPECT_EQ(storage_arena_of(old), nullptr);
}

// Every size class and the heap beyond them: a block is found from its
// data, its bytes and no more are valid addresses, and pointers inside it
// or into its record are no arena.  The same with slab space off.
TEST_F(SlabTest, OwnersOfEverySizeAreFoundAndInteriorPointersRefused) {
    const size_t sizes[] = {1, 16, 17, 100, 512, 513, 1500, 4032, 4096, 4097, 20000};
    for (bool slabs : {true, false}) {
        slab_space_enable(slabs);
        empty_frame(5);
        for (size_t n : sizes) {
            S_arena *a = new_block_arena(n, ev);
            char *p = arena_data(a);
            size_t size = a->size;
            EXPECT_GE(size, n);
            EXPECT_EQ(in_slab_space(reinterpret_cast<uintptr_t>(p)), slabs && n <= SLAB_MAX_DATA) << n;
            EXPECT_EQ(storage_arena_of(p), a) << n;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
            EXPECT_TRUE(KelbIsValidAddress(p, static_cast<int>(size))) << n;
            EXPECT_FALSE(KelbIsValidAddress(p, static_cast<int>(size) + 1)) << n;
            EXPECT_TRUE(is_storage_address(p + size - 1)) << n;
            EXPECT_TRUE(is_storage_address(a)) << n;
            for (size_t off : {size_t{16}, size_t{8}, size - 1})
                if (off < size) {
                    EXPECT_EQ(storage_arena_of(p + off), nullptr) << n << " " << off;
                }
            EXPECT_EQ(storage_arena_of(reinterpret_cast<char *>(a) + 16), nullptr) << n;
            std::memset(p, 0xab, size);  // the whole block is writable
            EXPECT_EQ(free_block(p, ev), 5);
            EXPECT_EQ(storage_arena_of(p), nullptr) << n;
        }
    }
    int local = 0;
    EXPECT_EQ(storage_arena_of(&local), nullptr);
    EXPECT_FALSE(is_storage_address(&local));
}

// A one-element vector of fixed-size atoms costs its header and one slab
// slot: a 48-byte record and its four allocated elements rounded up to 16
// bytes (the sanitizer build adds its red zone), and the next header of its
// bucket follows right after its own.  A list of a million integers is that
// many of them.
TEST_F(SlabTest, AOneElementVectorCostsItsHeaderAndOneSmallSlot) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr uint32_t redzone = 32;
#else
    constexpr uint32_t redzone = 0;
#endif
    const struct {
        long mode;
        uint32_t slot;
    } cases[] = {
        {S_MODE_LGL, 64}, {S_MODE_INT, 64}, {S_MODE_REAL, 64}, {S_MODE_DOUBLE, 80}, {S_MODE_COMPLEX, 112},
    };
    empty_frame(5);
    for (const auto &c : cases) {
        s_object *x = alcvec(c.mode, 1, ev);
        s_object *next = alcvec(c.mode, 1, ev);
        auto at = reinterpret_cast<uintptr_t>(x->value.Ptr) - sizeof(S_arena);
        ASSERT_TRUE(in_slab_space(at)) << c.mode;
        auto *slab = reinterpret_cast<const slab_record *>(at & ~(SLAB_BYTES - 1));
        EXPECT_EQ(slab->slot_bytes, c.slot + redzone) << c.mode;
        if (bucket_of(x) == bucket_of(next)) {
            EXPECT_EQ(reinterpret_cast<char *>(next) - reinterpret_cast<char *>(x),
                      static_cast<long>(sizeof(s_object)))
                << c.mode;
        }
    }
    clear_alloc(5, ev);
}

// Header buckets recycled through slab space: the headers of a cleared
// frame are no headers any more, and a bucket taken again by another frame
// hands out clean template headers of that frame.
TEST_F(SlabTest, RecycledBucketsForgetTheirOldHeaders) {
    empty_frame(6);
    empty_frame(5);
    New_vector(ev);  // the frame's first bucket may come from the static pool
    std::vector<s_object *> old;
    for (int i = 0; i < 3 * BUCKET_SLOTS; i++) old.push_back(New_vector(ev));
    header_bucket *b = bucket_of(old.back());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(is_slab_bucket(b));
    for (s_object *h : {old[0], old.back()}) {
        h->mode = S_MODE_INT;
        h->length = 9;
    }
    clear_alloc(5, ev);
    for (s_object *h : old) ASSERT_EQ(bucket_of(h), nullptr);
    EXPECT_FALSE(is_storage_address(old.back()));
    set_alloc(6, ev);
    New_vector(ev);
    std::vector<s_object *> fresh;
    for (int i = 0; i < 3 * BUCKET_SLOTS; i++) fresh.push_back(New_vector(ev));
    bool reused = false;
    for (s_object *h : fresh) {
        header_bucket *hb = bucket_of(h);
        ASSERT_NE(hb, nullptr);
        EXPECT_EQ(hb->frame, 6);
        EXPECT_EQ(h->mode, S_MODE_MISSING);
        EXPECT_EQ(h->length, 0);
        reused = reused || h == old.back();
    }
    EXPECT_TRUE(reused);
    s_object *h = fresh[BUCKET_SLOTS + 3];
    free_header(h, ev);
    EXPECT_EQ(bucket_of(h)->n_freed, 1);
}

// Many frames freeing and taking blocks of mixed sizes keep every class
// list consistent: no slot is handed out twice while live.
TEST_F(SlabTest, ClassListsNeverHandOutALiveSlot) {
    long before = slab_slots_in_use();
    std::vector<std::vector<void *>> live(4);
    for (int round = 0; round < 40; round++) {
        long f = 2 + round % 4;
        set_alloc(f, ev);
        auto &mine = live[f - 2];
        for (int i = 0; i < 50; i++) mine.push_back(arena_data(new_block_arena(16 + 48 * ((round + i) % 11), ev)));
        for (size_t i = round % 3; i < mine.size(); i += 3) free_block(mine[i], ev);
        std::vector<void *> kept;
        for (size_t i = 0; i < mine.size(); i++)
            if (storage_arena_of(mine[i])) kept.push_back(mine[i]);
        mine = kept;
    }
    std::vector<void *> all;
    for (int f = 0; f < 4; f++) {
        for (void *p : live[f]) {
            S_arena *a = storage_arena_of(p);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->frame, 2 + f);
            all.push_back(p);
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    for (long f = 2; f <= 5; f++) clear_alloc(f, ev);
    EXPECT_LE(slab_slots_in_use(), before);
}

// Every class: across three neighbouring slots, in 8-byte steps from the
// first record to the end of the third block, only the three slot starts
// are arenas; a freed slot's start is refused until the class hands it out
// again.  Records forged inside the data are refused too: only the slot
// arithmetic tells them apart.
TEST_F(SlabTest, OnlySlotStartsAreArenasInEveryClass) {
    std::vector<size_t> sizes;
    for (size_t n = 16; n <= 512; n += 16) sizes.push_back(n);
    for (size_t n = 1024; n <= SLAB_MAX_DATA; n += 512) sizes.push_back(n);
    for (size_t n : sizes) {
        SCOPED_TRACE(testing::Message() << "size " << n);
        empty_frame(5);
        // Enough blocks that some three are neighbours in one slab (the
        // class's free list is drained first, then slots come in order).
        std::vector<S_arena *> made;
        S_arena *a[3] = {nullptr, nullptr, nullptr};
        while (!a[0] && made.size() < 4000) {
            for (int i = 0; i < 40; i++) made.push_back(new_block_arena(n, ev));
            std::sort(made.begin(), made.end());
            for (size_t i = 0; i + 2 < made.size() && !a[0]; i++) {
                const slab_record *s0 = nullptr, *s2 = nullptr;
                long q0 = slab_slot_index(reinterpret_cast<uintptr_t>(made[i]), SLAB_ARENAS, &s0);
                long q2 = slab_slot_index(reinterpret_cast<uintptr_t>(made[i + 2]), SLAB_ARENAS, &s2);
                ASSERT_GE(q0, 0);
                ASSERT_GE(q2, 0);
                if (s0 == s2 && q2 - q0 == 2) a[0] = made[i], a[1] = made[i + 1], a[2] = made[i + 2];
            }
        }
        ASSERT_NE(a[0], nullptr);
        auto lo = reinterpret_cast<uintptr_t>(a[0]);
        auto hi = reinterpret_cast<uintptr_t>(arena_data(a[2])) + a[2]->size;
        for (uintptr_t p = lo; p < hi; p += 8) {
            bool start = p == reinterpret_cast<uintptr_t>(a[0]) || p == reinterpret_cast<uintptr_t>(a[1]) ||
                         p == reinterpret_cast<uintptr_t>(a[2]);
            // Inside a block's data, the words of a live record written
            // there (values can hold any bits) do not make an arena.
            bool inside = false;  // (records are 16-byte aligned)
            for (S_arena *x : a) {
                auto d = reinterpret_cast<uintptr_t>(arena_data(x));
                inside = inside || (p % 16 == 0 && p >= d && p + sizeof(S_arena) <= d + x->size);
            }
            S_arena saved;
            auto *fake = reinterpret_cast<S_arena *>(p);
            if (inside) {
                std::memcpy(&saved, fake, sizeof saved);
                fake->Type = ARENA_TYPE;
                fake->self = fake;
            }
            S_arena *found = storage_arena_of(reinterpret_cast<void *>(p + sizeof(S_arena)));
            if (inside) std::memcpy(fake, &saved, sizeof saved);
            ASSERT_EQ(found, start ? reinterpret_cast<S_arena *>(p) : nullptr) << "offset " << p - lo;
        }
        void *middle = arena_data(a[1]);
        free_block(middle, ev);
        EXPECT_EQ(storage_arena_of(middle), nullptr);
        EXPECT_EQ(free_block(middle, ev), 5);  // a stale pointer frees nothing
        S_arena *again = new_block_arena(n, ev);
        EXPECT_EQ(arena_data(again), middle);
        S_arena *next = new_block_arena(n, ev);
        EXPECT_NE(arena_data(next), middle);  // the slot was listed once
        clear_alloc(5, ev);
    }
}

}  // namespace
