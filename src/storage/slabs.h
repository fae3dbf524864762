// Slab space: small arenas and header buckets carved from one reservation of
// address space, so that the owner of a values block or a header is found by
// arithmetic instead of a table, and freed slots are kept per size class and
// handed out again before the heap is asked.
//
// The reservation is cut into 64 KB slabs, committed in order from its start;
// each slab holds slots of one size (its class) behind a small slab record.
// A slot is live while its arena record (or bucket) carries its type word:
// freed slots have Type 0 (and a null self pointer), so a stale pointer to a
// freed block is refused as a pointer the allocator never made.  A slot
// belongs to no frame while it is free; frames take slots from the shared
// class lists and give them back when a block is freed or the frame cleared.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "storage/object.h"

// Largest arena data size kept in slab space (a standard arena fits).
inline constexpr size_t SLAB_MAX_DATA = 4096;
inline constexpr int SLAB_SHIFT = 16;
inline constexpr uintptr_t SLAB_BYTES = uintptr_t{1} << SLAB_SHIFT;
// The slab record in front of the slots (keeps the slots 16-byte aligned).
inline constexpr uintptr_t SLAB_RECORD_BYTES = 64;

enum slab_kind : uint32_t { SLAB_UNUSED = 0, SLAB_ARENAS = 1, SLAB_BUCKETS = 2 };

struct slab_record {
    uint32_t kind;        // slab_kind
    uint32_t slot_bytes;  // bytes from one slot to the next
    uint32_t slots;       // slots in this slab
    uint32_t size_class;  // class index of arena slabs
    uint64_t magic;       // ceil(2^48 / slot_bytes): offset / slot_bytes as a product
    // slot_bytes is odd * 2^shift; inverse * odd == 1 (mod 2^64).  An offset
    // times inverse, rotated right by shift, is the slot number exactly when
    // the offset is a slot's start, and a number beyond the slots otherwise.
    uint64_t inverse;
    uint32_t shift;
    // slots for the lookups of the slab's kind, 0 for the other kind: a
    // lookup of the wrong kind finds no slot without reading `kind`.
    uint32_t arena_slots, bucket_slots;
};
static_assert(sizeof(slab_record) <= SLAB_RECORD_BYTES);

// Where the reservation lies and how much of it is committed (in use by slabs).
struct slab_space_bounds {
    uintptr_t base;       // first byte; 0 before the reservation is made
    uintptr_t committed;  // bytes from base that hold slabs
};

// Where a class's next slot comes from: its free list first, then the
// untouched slots of its newest slab.
struct slab_class {
    void *free_list;      // freed slots, chained through the arena's next / the bucket's older
    uintptr_t bump;       // next untouched slot, or 0
    uintptr_t bump_end;   // end of the newest slab's slots
    uint32_t slot_bytes;  // 0 until the class is first used
};
// Data sizes: 16-byte steps up to 512, then 512-byte steps up to 4096; the
// last class holds buckets.
inline constexpr int SLAB_FINE_CLASSES = 32;
inline constexpr int SLAB_ARENA_CLASSES = SLAB_FINE_CLASSES + 7;

// The slab space is a reservation of the PROCESS's address space, shared by
// every engine in it like the storage heap it serves; its record sits at a
// fixed address, so the allocator's fast roads reach it without a load.
struct slab_space_record {
    slab_space_bounds space = {0, 0};
    slab_class classes[SLAB_ARENA_CLASSES + 1] = {};
    long in_use = 0;               // slots handed out and not given back
    bool enabled = true;           // slab space may be used
    uintptr_t protected_end = 0;   // bytes from base with read and write access
    uintptr_t reserved = 0;        // bytes from base that are reserved (whole commit steps)
    bool reserve_failed = false;   // the reservation was refused: never asked again
};
extern slab_space_record s_slabs;

// The slot of p, as an index into its slab, or -1 when p is not the start of
// a slot of the given kind in committed slab space.
inline long slab_slot_index(uintptr_t p, uint32_t kind, const slab_record **slab) {
    uintptr_t off = p - s_slabs.space.base;
    if (off >= s_slabs.space.committed) return -1;
    auto *s = reinterpret_cast<const slab_record *>(s_slabs.space.base + (off & ~(SLAB_BYTES - 1)));
    uint64_t in = (off & (SLAB_BYTES - 1)) - SLAB_RECORD_BYTES;  // huge inside the record
    uint64_t q = std::rotr(in * s->inverse, static_cast<int>(s->shift));
    if (q >= (kind == SLAB_ARENAS ? s->arena_slots : kind == SLAB_BUCKETS ? s->bucket_slots : 0)) return -1;
    *slab = s;
    return static_cast<long>(q);
}

// The live slab arena whose record starts at `record`, else null.  The slot
// index is exact, so the type word alone tells a live slot from a free one
// (a live slot's self pointer is itself, a free one's null).
inline S_arena *slab_arena_at(uintptr_t record) {
    const slab_record *s;
    if (slab_slot_index(record, SLAB_ARENAS, &s) < 0) return nullptr;
    auto *a = reinterpret_cast<S_arena *>(record);
    return a->Type == ARENA_TYPE ? a : nullptr;
}

// True when p lies in committed slab space.
inline bool in_slab_space(uintptr_t p) { return p - s_slabs.space.base < s_slabs.space.committed; }

inline constexpr size_t BUCKET_SLOT_BYTES = (sizeof(header_bucket) + 15) & ~size_t{15};

// The live bucket in slab space whose header slot is h, else null.
inline header_bucket *slab_bucket_of(uintptr_t h) {
    uintptr_t off = h - s_slabs.space.base;
    if (off >= s_slabs.space.committed) return nullptr;
    uintptr_t slab = s_slabs.space.base + (off & ~(SLAB_BYTES - 1));
    if (reinterpret_cast<const slab_record *>(slab)->kind != SLAB_BUCKETS) return nullptr;
    uint64_t in = (off & (SLAB_BYTES - 1)) - SLAB_RECORD_BYTES;
    uint64_t q = in / BUCKET_SLOT_BYTES;
    if (q >= (SLAB_BYTES - SLAB_RECORD_BYTES) / BUCKET_SLOT_BYTES) return nullptr;
    auto *b = reinterpret_cast<header_bucket *>(slab + SLAB_RECORD_BYTES + q * BUCKET_SLOT_BYTES);
    if (b->Type != BUCKET_TYPE) return nullptr;
    uint64_t at = h - reinterpret_cast<uintptr_t>(&b->slots[0]);  // huge before the first slot
    if (bucket_slot_number(at) >= BUCKET_SLOTS) return nullptr;
    return b;
}
// The live slot containing p (its first and one-past-last byte), or false.
bool slab_slot_containing(uintptr_t p, uintptr_t *start, uintptr_t *end, bool *bucket);


// A slot for an arena with `data_bytes` of data (at most SLAB_MAX_DATA), or
// null when slab space cannot give one.  The data is cleared when `zero`;
// the caller writes every word of the record (the slot is live from then on).
S_arena *slab_take_arena_slow(size_t data_bytes, bool zero);
// Gives the slot of a live slab arena back to its class.
void slab_give_arena_slow(S_arena *a);

// The common case inline: a fine class (at most 512 bytes) whose free list
// or newest slab has a slot, else null.  The sanitizer build keeps the
// poisoning road (always null here).
[[gnu::always_inline]] inline S_arena *slab_take_arena_quick(size_t data_bytes, bool zero) {
#if !defined(__SANITIZE_ADDRESS__)
    if (data_bytes - 1 < 512 && s_slabs.enabled) {
        slab_class &k = s_slabs.classes[(data_bytes + 15) / 16 - 1];
        if (auto *a = static_cast<S_arena *>(k.free_list)) {
            k.free_list = a->next;
            s_slabs.in_use++;
            if (zero) {
                // Small blocks in 16-byte stores (the slot holds the rounded size).
                char *d = reinterpret_cast<char *>(a) + sizeof(S_arena);
                size_t n = (data_bytes + 15) & ~size_t{15};
                if (n <= 64) {
                    __builtin_memset(d, 0, 16);
                    if (n > 16) __builtin_memset(d + 16, 0, 16);
                    if (n > 32) __builtin_memset(d + 32, 0, 16);
                    if (n > 48) __builtin_memset(d + 48, 0, 16);
                } else {
                    __builtin_memset(d, 0, data_bytes);
                }
            }
            return a;
        }
        if (k.bump < k.bump_end) {
            auto *a = reinterpret_cast<S_arena *>(k.bump);  // untouched: still zero
            k.bump += k.slot_bytes;
            s_slabs.in_use++;
            return a;
        }
    }
#else
    (void)data_bytes;
    (void)zero;
#endif
    return nullptr;
}
[[gnu::always_inline]] inline S_arena *slab_take_arena(size_t data_bytes, bool zero) {
    if (S_arena *a = slab_take_arena_quick(data_bytes, zero)) return a;
    return slab_take_arena_slow(data_bytes, zero);
}
// Puts a slab arena on its class's free list; gives the class.
inline slab_class &slab_push_free(S_arena *a) {
    auto *s = reinterpret_cast<const slab_record *>(reinterpret_cast<uintptr_t>(a) & ~(SLAB_BYTES - 1));
    slab_class &k = s_slabs.classes[s->size_class];
    a->Type = 0;
    a->self = nullptr;
    a->flags = 0;
    a->next = static_cast<S_arena *>(k.free_list);
    k.free_list = a;
    s_slabs.in_use--;
    return k;
}
inline void slab_give_arena(S_arena *a) {
#if !defined(__SANITIZE_ADDRESS__)
    slab_push_free(a);
#else
    slab_give_arena_slow(a);
#endif
}
// A cleared slot for a header bucket, or null.
header_bucket *slab_take_bucket();
void slab_give_bucket(header_bucket *b);
// The arena was made in slab space.
inline bool is_slab_arena(const S_arena *a) {
    const slab_record *s;
    return slab_slot_index(reinterpret_cast<uintptr_t>(a), SLAB_ARENAS, &s) >= 0;
}
inline bool is_slab_bucket(const header_bucket *b) {
    const slab_record *s;
    return slab_slot_index(reinterpret_cast<uintptr_t>(b), SLAB_BUCKETS, &s) >= 0;
}
// Slots handed out and not given back.
long slab_slots_in_use();
// Gives the reservation back when no slot is in use (clean-up).
void slab_space_release();
// Turns slab space off (every request then goes to the heap) or on again.
void slab_space_enable(bool on);
