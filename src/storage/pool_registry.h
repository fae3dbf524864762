// The pool registry: the static pools (evaluation frames 1 .. POOL_SIZE own
// one standard arena and one header bucket each), the registry of the arenas
// and buckets taken from the heap, and the loose address range of them all.
// One record in the storage state; pool_registry.cc has its operations.
//
// A pointer is trusted as a pool slot only while the slot is busy, and as a
// heap arena or bucket only while the registry holds it (slab space answers
// for its own slots: slabs.h).
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/pool_registry.h is private to src/storage/: include storage/storage.h"
#endif

#include <cstddef>
#include <cstdint>

#include "storage/object.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KELB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KELB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KELB_POISON(p, n) ((void)(p), (void)(n))
#define KELB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

inline constexpr int POOL_SIZE = 128;

// A pool slot of a standard arena: the record and its data.
struct pool_arena {
    S_arena record;
    char data[STANDARD_ARENA_BYTES];
};
static_assert(offsetof(pool_arena, data) == sizeof(S_arena));

// An arena or bucket of the registry: [start, end).  Entries of the granule
// index keep the bucket's start in `end`.
struct region {
    uintptr_t start;
    uintptr_t end;
    bool bucket;
};

class region_index;

struct pool_registry {
    pool_registry() = default;
    ~pool_registry();
    pool_registry(const pool_registry &) = delete;
    pool_registry &operator=(const pool_registry &) = delete;

    // ---- the static pools
    int pools_on = -1;                       // -1 undecided, 0 off, 1 on
    pool_arena pool_arenas[POOL_SIZE];       // slot i: frame i + 1
    size_t pool_arena_dirty[POOL_SIZE] = {}; // bytes used the last time
    bool pool_arena_busy[POOL_SIZE] = {};
    header_bucket pool_buckets[POOL_SIZE];   // slot i: frame i + 1
    bool pool_bucket_busy[POOL_SIZE] = {};

    // ---- the heap's arenas and buckets
    region_index *registry = nullptr;        // arenas and buckets by start address
    region_index *granules = nullptr;        // buckets by granule (keys 2g, 2g+1)
    region last_bucket = {0, 0, true};       // found last: most headers lie in the current one
    region found = {0, 0, false};            // what region_containing answers for a slot
    // The heap arena registered_arena_of found last: a loop over one large
    // block asks for it again and again.  Forgotten with its region.
    region last_arena = {0, 0, false};

    // ---- the loose address range of the consistency checks: it grows with
    // every region handed out (the pools as a whole when they are made).
    uintptr_t range_lo = UINTPTR_MAX;
    uintptr_t range_hi = 0;

    void extend_range(uintptr_t lo, uintptr_t hi) {
        if (lo < range_lo) range_lo = lo;
        if (hi > range_hi) range_hi = hi;
    }

    bool is_pool_arena(const S_arena *a) const {
        auto p = reinterpret_cast<uintptr_t>(a);
        auto lo = reinterpret_cast<uintptr_t>(&pool_arenas[0]);
        return p >= lo && p < lo + sizeof pool_arenas;
    }
    bool is_pool_bucket(const header_bucket *b) const {
        auto p = reinterpret_cast<uintptr_t>(b);
        auto lo = reinterpret_cast<uintptr_t>(&pool_buckets[0]);
        return p >= lo && p < lo + sizeof pool_buckets;
    }

    // The idle pool slot of `frame`, now busy, or null.
    [[gnu::always_inline]] header_bucket *take_pool_slot(long frame) {
        // One unsigned test keeps frame within 1..POOL_SIZE.
        if (pools_on != 1 || static_cast<unsigned long>(frame - 1) >= POOL_SIZE || pool_bucket_busy[frame - 1])
            return nullptr;
        pool_bucket_busy[frame - 1] = true;
        header_bucket *b = &pool_buckets[frame - 1];
        KELB_UNPOISON(b, sizeof(header_bucket));
        return b;  // in the loose address range since the pools were made
    }
    // Gives pool bucket i back (the bucket of frame i + 1).
    void release_pool_bucket_at(long i) {
        header_bucket *b = &pool_buckets[i];
        if (reinterpret_cast<uintptr_t>(b) == last_bucket.start) last_bucket = region{0, 0, true};
        pool_bucket_busy[i] = false;
        KELB_POISON(b, sizeof(header_bucket));
    }
    void release_pool_bucket(header_bucket *b) { release_pool_bucket_at(b - pool_buckets); }
    // Gives the pool arena `a` back, remembering how much of it to clear.
    void release_pool_arena(S_arena *a) {
        long i = reinterpret_cast<pool_arena *>(a) - pool_arenas;
        pool_arena_dirty[i] = arena_used(a) > STANDARD_ARENA_BYTES ? STANDARD_ARENA_BYTES : arena_used(a);
        pool_arena_busy[i] = false;
        KELB_POISON(&pool_arenas[i], sizeof(pool_arena));
    }

    // The first call decides whether the pools are used; returns pools_on.
    int init(int on);
    // The busy pool arena whose record is at `record`, or null.
    S_arena *busy_pool_arena_at(uintptr_t record);
    // The busy pool slot containing p: arena (as a region) or bucket.
    bool busy_pool_slot_containing(uintptr_t p, region *out);

    void register_region(const void *start, size_t bytes, bool is_bucket);
    void unregister_region(const void *start);
    // The heap bucket whose storage holds address a, or null.
    const region *bucket_region(uintptr_t a);
    // The arena or bucket containing p, or null.
    const region *region_containing(const void *p);
    S_arena *registered_arena_of(const void *values);
    header_bucket *registered_bucket_of(const s_object *obj);

    // Forgets every heap region and the address range; the pools become
    // undecided (shutdown).
    void reset();
};
