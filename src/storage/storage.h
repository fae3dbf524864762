// The face of the storage layer: objects and their memory as the rest of the
// engine uses them: allocation in storage frames, the frames and what storage
// keeps of the databases, copies, moves and reference counts, coercion
// between modes and scalar reads, interned names and tables, the structure
// of objects (components, attributes, dim and dimnames), the class records
// and is-relation tables read without the class system, memory-mapped
// objects, string utilities, handles, the consistency checks and tracing.
// The records callers name (the arena record, the buckets, the mode tables)
// are in storage/storage_types.h; the headers beside it in src/storage/ are
// the layer's own.
#pragma once

#include <S.h>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage_types.h"

// ---- Slab space ------------------------------------------------------------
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

// ---- The storage switches --------------------------------------------------
// The storage switches: what start-up, the options and the test hooks set and
// the allocator's inline roads read.  One record at a fixed address, so those
// roads test a switch without a load; shared, like the heap they steer, by
// every engine of the process.

struct storage_switch_record {
    // ---- heap.cc
    // Nonzero while something watches every heap call (storage_watch_bits of
    // allocation.h); the quick roads of the allocator run only while it is 0.
    int storage_watch = 0;
    int reload_requested = 0;        // a reload was requested by mem_exceeded
    // ---- arenas.cc
    int zero_new_blocks = -1;        // zeroing of new arenas: 1 on, 0 off, -1 not yet decided
    // ---- refcount.cc
    int alloc_ptr_enabled = -1;      // -1: decided on first use from S_USE_ALLOC_PTR
    // ---- mmap.cc (mem_init sets them)
    long map_threshold = 2147483647L;  // bytes from which stored objects are mapped
    int32_t map_protection = 3;      // protection of new maps
    int32_t map_read_type = 2;       // type of maps made when reading (S_MAP_PRIVATE)
};

extern storage_switch_record s_switches;

// ---- Storage allocation ----------------------------------------------------
// Storage allocation: header buckets, arenas and their chains, the frame
// allocator's entries (S_malloc, S_alloc, S_realloc), vector allocation and
// growth, the long-lived heap and the storage reports.
//
// Every S object and most scratch data live in a storage frame (frames.h)
// and go when the frame is cleared.  The long-lived heap (S_ok_*) outlives
// every frame.

// ---- header buckets --------------------------------------------------------

// What new headers are made from (buckets.cc).  Like the buckets it fills,
// shared by every engine of the process; at a fixed address, so the fast
// roads below copy the template without a load.
struct header_making_record {
    // The ten words every new header starts with.
    s_object header_template = {
        {nullptr}, 0, nullptr, 0, nullptr, nullptr, S_TYPE_OBJECT, nullptr, S_MODE_MISSING, 0};
    // How far the bucket module completed the template: 0 nothing done; 1
    // names done, class of "missing" still absent; 2 complete.
    int template_state = 0;
    bool template_completing = false;  // complete_template is under way
    int ignore_no_free_headers = 0;    // s_set_ignore_no_free_headers's switch
    // Buckets behind a head that the frees since the last release of empty
    // buckets left without a live header, in the evaluation frame where
    // that last happened (release_empty_buckets).
    long emptied_buckets = 0;
    long emptied_frame = 0;
    // Stands in for the class of "missing" until the class machinery made it.
    class_record missing_stand_in{};
};
extern header_making_record s_header_making;

// A fresh header (the template: mode missing, empty name) from the buckets of
// the allocation frame.  The common case, a slot or a freed header of the
// current bucket, is taken inline.
s_object *New_vector_slow(evaluator_record *ev);
// The first header of a frame without buckets (a call's new frame): its
// pool bucket when it has one, else New_vector_slow.  Without `fill` a
// pool header's words are left for the caller to write.
template <bool fill = true>
s_object *first_frame_header(evaluator_record *ev);
// Bucket b starts empty as the newest of frame's chain, no neighbours and
// on no list of buckets with room (the caller links it to an older head).
inline void start_empty_bucket(header_bucket *b, long frame) {
    b->Type = BUCKET_TYPE;
    b->free_list = nullptr;
    b->n_freed = 0;
    b->n_used = 0;
    b->frame = frame;
    b->older = b->newer = b->with_room = b->next_with_room = nullptr;
    b->listed = false;
}
// The current bucket b (not null) has a slot or a freed header to hand out.
inline bool bucket_has_room(const header_bucket *b) {
    if (b->Type != BUCKET_TYPE) return false;
    if (b->n_used < BUCKET_SLOTS) return true;
    const s_object *h = b->free_list;
    return b->n_freed > 0 && h && h->Type == S_TYPE_FREED;
}
// A fresh header from b, which bucket_has_room said has room; without
// `fill` its words are left for the caller to write.
template <bool fill = true>
inline s_object *take_bucket_header(header_bucket *b) {
    if (b->n_used < BUCKET_SLOTS) {
        bucket_slot *slot = &b->slots[b->n_used++];
        if constexpr (fill) slot->header = s_header_making.header_template;
        return &slot->header;
    }
    s_object *h = b->free_list;
    b->free_list = static_cast<s_object *>(h->value.Ptr);
    b->n_freed--;
    if constexpr (fill) *h = s_header_making.header_template;
    return h;
}
inline s_object *New_vector(evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (!b) return first_frame_header(ev);
    if (bucket_has_room(b)) return take_bucket_header(b);
    return New_vector_slow(ev);
}
// New_vector for a caller that writes every word of the header before
// anything reads it (a copy of another header): from the current bucket,
// the common case, the template is not copied first.
inline s_object *header_to_overwrite(evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (!b) return first_frame_header<false>(ev);
    if (bucket_has_room(b)) return take_bucket_header<false>(b);
    return New_vector_slow(ev);
}
// Puts a header back on its bucket's free list when the bucket belongs to
// the allocation frame; otherwise does nothing.  Any pointer is safe here.
// A header of the current bucket, the common case, is put back inline.
void free_header_slow(s_object *obj, evaluator_record *ev);
// The header is a slot of b, the current bucket of the allocation frame.
inline bool in_current_bucket(const s_object *obj, const header_bucket *b, long alloc_frame) {
    uintptr_t at = reinterpret_cast<uintptr_t>(obj) - reinterpret_cast<uintptr_t>(b ? b->slots : nullptr);
    return b && bucket_slot_number(at) < BUCKET_SLOTS && b->frame == alloc_frame &&
           b->Type == BUCKET_TYPE;
}
// Chains a live header of the current bucket b on its free list.  The
// frame's full flag stays: it says that no bucket behind the current one
// has room, and New_vector asks the current bucket first.
inline void put_back_current(s_object *obj, header_bucket *b) {
    obj->value.Ptr = b->free_list;
    b->free_list = obj;
    b->n_freed++;
    obj->Type = S_TYPE_FREED;
}
inline void free_header(s_object *obj, evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (in_current_bucket(obj, b, ev->alloc_frame)) {
        if (obj->Type != S_TYPE_FREED) put_back_current(obj, b);
        return;
    }
    free_header_slow(obj, ev);
}
// free_header for a run of headers freed one after another, which mostly
// lie in one bucket: *hint, the bucket of the last one (null at first), is
// tried before the lookup, and set to the bucket found.
void free_header_near(s_object *obj, header_bucket **hint, evaluator_record *ev);
// Gives back the buckets of the allocation frame (an evaluation frame)
// that frees have left without a live header, when there are enough of
// them, except its head.  A frame freeing headers made in other frames'
// buckets (the elements of lists its calls returned, whose buckets joined
// its chain) rarely makes headers enough to use those buckets again, and
// would keep them all until it ends.  Only where no freed header is read
// again: the end of a call.
void release_empty_buckets(evaluator_record *ev);
// free_header as it would run with `frame` (an evaluation frame) the
// allocation frame, without switching to it.
void free_header_in_frame(s_object *obj, long frame, evaluator_record *ev);
// 1 when the header lies in a bucket owned by `frame`; any pointer is safe.
int in_bucket(const s_object *obj, long frame, evaluator_record *ev);
// 1 when the header lies in a bucket of an evaluation frame, the constant
// frame or a database's storage frame.
int is_valid_header(const s_object *obj, evaluator_record *ev);
// Where the header lives, for messages ("evaluation frame 3", ...).
const char *find_bucket(const s_object *obj, evaluator_record *ev);
// The bucket a header lies in, or null when it is no bucket header.
header_bucket *registered_bucket_of(const s_object *obj);  // outside slab space
inline header_bucket *bucket_of(const s_object *obj) {
    auto at = reinterpret_cast<uintptr_t>(obj);
    return in_slab_space(at) ? slab_bucket_of(at) : registered_bucket_of(obj);
}
// The storage frame of a value held in x's own slot: its bucket's (the
// constant frame for a header no bucket holds).
inline long slot_value_frame(const s_object *x) {
    const header_bucket *b = bucket_of(x);
    return b ? b->frame : CONSTANT_FRAME;
}
// A fresh unbound header of the allocation frame holding in its own slot
// a copy of the one element of `value` (a vector of a mode that fits the
// slot, not mapped), with its class; null for any other value.
s_object *slot_scalar_copy(const s_object *value, evaluator_record *ev);
// x, holding its value in its own slot, gets a values block of the
// allocation frame instead, of alcvec's room, its count passed on.
void give_values_block(s_object *x, evaluator_record *ev);

// ---- arenas ----------------------------------------------------------------

// Frees a block that has an arena of its own; returns the frame that owned it.
// Pointers that are not the data of a live block arena are left alone (the
// allocation frame comes back).
long free_block(void *values, evaluator_record *ev);

// The arena whose data starts at `values`, or null when there is none: the
// safe form of arena_of for pointers of unknown origin.
S_arena *registered_arena_of(const void *values);  // outside slab space
[[gnu::always_inline]] inline S_arena *storage_arena_of(const void *values) {
    uintptr_t record = reinterpret_cast<uintptr_t>(values) - sizeof(S_arena);
    return in_slab_space(record) ? slab_arena_at(record) : registered_arena_of(values);
}
// The address lies inside an arena or bucket the allocator made.
bool is_storage_address(const void *p);
// The address lies between the lowest and highest arena or bucket addresses
// made so far (the loose range the consistency checks use).
bool in_storage_address_range(const void *p);
// True for addresses inside live arenas and buckets (the platform check used
// before an arena record is read).
bool KelbIsValidAddress(const void *p, int size);

// Inserts an arena directly behind cur_arena of the allocation frame (or as
// the head when the frame has none); used by the moves.
void link_arena_behind_current(S_arena *a, evaluator_record *ev);
// Unlinks an arena from its frame's chain, keeping the frame's head and the
// allocation state in step; the arena is not released.
void unlink_arena(S_arena *a, evaluator_record *ev);
// Unlinks and releases an arena (pool or heap).
void release_arena(S_arena *a, evaluator_record *ev);
// A new block arena of `bytes` in the allocation frame (object.size checked),
// linked behind the current arena.  Without `cleared` its data is left as
// the heap gave it (ARENA_ZEROED unset), for a caller that writes every
// byte before anything reads one.
S_arena *new_block_arena(size_t bytes, evaluator_record *ev, bool cleared = true);

extern "C" {
// Uncleared storage of `bytes` in the allocation frame.
S_EXPORT void *S_malloc(size_t bytes, evaluator_record *ev);
// count x size zeroed bytes in the allocation frame.
S_EXPORT void *S_alloc(long count, long size, evaluator_record *ev);
// A larger copy of a block; the old block is freed when it had its own arena.
S_EXPORT void *S_realloc(void *old, long new_count, long old_count, long element_size,
                         evaluator_record *ev);
// Switches of the allocator: a nonnegative *value sets, the old setting comes back.
S_EXPORT void s_set_zero_new_block(int *value);
S_EXPORT void s_set_ignore_no_free_headers(int *value);
}

// ---- vector allocation and growth ------------------------------------------

extern "C" {
// New unbound object of the mode and length in the allocation frame.
S_EXPORT s_object *alcvec(long mode, long length, evaluator_record *ev);
// The same without clearing or filling the values.  The caller writes every
// element before anything reads one; a large block of fixed-size atoms
// comes from the heap as it is, texts and lists start as null pointers.
S_EXPORT s_object *alcvec_u(long mode, long length, evaluator_record *ev);
// A vector of any mode its caller fills whole: alcvec_u for fixed-size
// atoms; texts and lists as alcvec makes them, so that a fill an error cuts
// short leaves no null text behind.
S_EXPORT s_object *alcvec_to_fill(long mode, long length, evaluator_record *ev);
// Time-series structure (.Data, .Tsp).
S_EXPORT s_object *alctss(s_object *data, double start, double end, double frequency,
                          evaluator_record *ev);
// .C routines.
S_EXPORT void S_white_strings(char **strings, int *count, int *empty_value, int *result);
S_EXPORT void S_casefold(char **strings, int *count, int *upper);
}

// A values block for `length` elements of `mode` (cleared / not cleared).
void *S_alloc_values(long mode, long length, evaluator_record *ev);
void *S_alloc_values_u(long mode, long length, evaluator_record *ev);
// A larger block with the old elements copied (new ones cleared / not).
void *S_realloc_values(void *values, long new_length, long mode, long old_length,
                       evaluator_record *ev);
void *S_realloc_values_u(void *values, long new_length, long mode, long old_length,
                         evaluator_record *ev);
// Inserts `count` elements after element `where`; null data inserts missing
// values.  Returns the object, changed in place.
s_object *append_data(s_object *obj, long where, long count, const void *data,
                      evaluator_record *ev);
// 1 when the vector would exceed max_length(mode); raises instead with
// `raise` (through S_evaluator).
int check_data_overflow(long mode, long length, long added, long kept, int raise, evaluator_record *ev);

// ---- long-lived heap, memory limits, reports -------------------------------

// Raises the S error "Unable to obtain requested dynamic memory".
[[noreturn]] void no_memory(evaluator_record *ev);

extern "C" {
// Never return null: exhaustion raises "Unable to obtain requested dynamic memory".
S_EXPORT void *S_ok_malloc(size_t bytes, evaluator_record *ev);
S_EXPORT void *S_ok_calloc(size_t count, size_t size, evaluator_record *ev);
S_EXPORT void *S_ok_realloc(void *block, size_t bytes, evaluator_record *ev);
S_EXPORT void S_ok_free(void *block, evaluator_record *ev);

// Heap growth since start-up.
S_EXPORT void mem_size(int *out);
S_EXPORT int S_max_mem_size(int *out);
// Memory tallies of arenas and buckets.
S_EXPORT void S_tle_mem_tally_reset(void);
void stop_tallying();
S_EXPORT void S_tle_mem_tally_report(long *current, long *maximum, int *count);
// Called when memory in use passes the limit; returns the new limit.
S_EXPORT long mem_exceeded(evaluator_record *ev);
// .Internal: list of the arenas and buckets of the evaluation (TRUE) or
// database (FALSE) frames.
S_EXPORT s_object *S_storage(s_object *call, s_object *args, evaluator_record *ev);
// Debugging dumps of one frame's arenas to the error output.
S_EXPORT void DST(long frame, evaluator_record *ev);
S_EXPORT void DST_ALL(long frame, long ignored, evaluator_record *ev);
}

// Writes the text and a new line to the memory-check log when it is open.
void memcat(const char *text);
// The memory-check log ("#~" lines); null when closed.  Start-up opens it.
void set_mem_check_log(std::FILE *log);
std::FILE *mem_check_log();
// Reason codes of the log lines.
enum heap_reason : int {
    HEAP_OTHER = 0,
    HEAP_FREE_BLOCK = 1,   // frees: block arena freed singly
    HEAP_FREE_ARENA = 2,   // frees: arena freed with its frame
    HEAP_FREE_BUCKET = 3,  // frees: bucket freed with its frame
    HEAP_NEW_ARENA = 4,    // allocations
    HEAP_NEW_BUCKET = 5,
};
// Heap calls with a reason for the memory-check log and the tallies.
void *storage_heap_alloc(size_t bytes, bool zero, int reason, evaluator_record *ev);
void storage_heap_free(void *block, size_t tally_bytes, int reason, evaluator_record *ev);
// Nonzero while something watches every heap call: the memory-check log,
// the fault injection or the memory tallies (bits of storage_watch_bits).
// The quick roads of the allocator run only while it is 0.
enum storage_watch_bits : int { WATCH_CHECK_LOG = 1, WATCH_FAULTS = 2, WATCH_TALLY = 4 };
// Fault injection for tests: the Nth heap request from now fails (0 = off).
void s_heap_fail_after(long n);
// Counts one request that does not go to the heap (slab space) for the
// fault injection; true when it is to fail.
bool s_heap_request_fails();
// Address space the storage layer maps itself counts as heap growth.
void s_heap_count_mapped(long bytes);
// Calls mem_exceeded when the heap has grown past the current limit (the
// option "memory" until the first call raised it).  Run at each task's end.
void check_memory_limit(evaluator_record *ev);
// Resets the memory limit and the reload request (session end, tests).
void mem_exceededCleanup();

// ---- storage core internals (for the storage core's own files) -------------

// Registry of the arenas and buckets taken from the heap, for address checks.
void register_storage_region(const void *start, size_t bytes, bool is_bucket);
void unregister_storage_region(const void *start);
// A pool bucket for the first bucket of frame 1..128, or null.
header_bucket *take_pool_bucket(long frame);
// Returns a bucket to its pool or the heap (unregistered, tallied).
void release_bucket(header_bucket *b, int reason, evaluator_record *ev);
// Arena and bucket memory tallies.
void s_tally(bool alloc, size_t bytes);
// The memory-check log lines of an arena moved into the allocation frame.
void s_log_move_block(const S_arena *a, evaluator_record *ev);
// Resets the bucket module's template state (cleanup).
void s_buckets_reset();

// ---- The databases as storage knows them -----------------------------------
// The databases as storage knows them: for every database index its name,
// storage frame, frame object and name table, how many indices are handed
// out, and the lookups from a frame object and from a storage frame back to
// the index.  Storage answers from this table for the database frames (the
// frame object of a frame, the frame of a frame object, the name of a
// frame, the index check) without asking the layer above.
//
// The database layer keeps the table in step with its records: whatever
// places, renames, detaches or releases a record, or replaces its name
// table, notes the record here (db/dbtable.h), and the lookups are entered
// and forgotten only by it.  Indices run from -1 (the session database);
// entry i + 1 is index i.

struct name_table;
struct s_object;

// What storage keeps of one database record.
struct db_frame_entry {
    const char *name = nullptr;          // the database's name; null once detached
    s_object *frame_object = nullptr;    // frame object of its storage frame
    name_table *table = nullptr;         // its name table, walked by the index check; null: none
    long frame = 0;                      // storage frame owning its objects
    bool used = false;                   // the slot holds a database
};

// The index the lookups answer when no database has the key.
inline constexpr long NO_DB_INDEX = -3;

// ---- kept by the database layer --------------------------------------------

// Makes the two lookups (sized for n databases) when they are not yet made.
void db_frames_open(long n, evaluator_record *ev);
// Makes room for the entries of indices -1 .. capacity - 1, so that noting
// a record within them allocates nothing.
void db_frames_reserve(long capacity);
// Entry `index` becomes `entry` (an index below -1 sets none), and the
// indices handed out are -1 .. count - 2.
void db_frames_note(long index, const db_frame_entry &entry, long count);
// Enters the database's frame object (when it has one) and storage frame in
// the lookups, or forgets both.
void db_frames_enter(long index, const s_object *frame_object, long frame, evaluator_record *ev);
void db_frames_forget(const s_object *frame_object, long frame, evaluator_record *ev);
// Forgets every database and frees the lookups (the database table's clean-up).
void db_frames_close(evaluator_record *ev);

// ---- the answers -----------------------------------------------------------

// The index of the database of a frame object, or of a storage frame, or NO_DB_INDEX.
long db_index_of_frame_object(const s_object *frame_object);
long db_index_of_storage_frame(long frame);
// The entry of a database index, or null outside the indices handed out.
const db_frame_entry *db_frame_at(long index);
// Indices handed out: -1 .. db_frames_count() - 2 (0 before the first).
long db_frames_count();
// Frame object of a database's storage frame (the slot in use), or null.
s_object *db_frame_object(long frame);
// Storage frame of a database's frame object, or UNKNOWN_FRAME_OBJECT.
long db_frame_of_object(const s_object *frame_object);
// Name of the first database whose storage frame this is ("" once it is
// detached), or null.
const char *s_db_frame_name(long frame, evaluator_record *ev);
// Checks the name table of every database from index 0 on.
void check_db_tables(evaluator_record *ev);

// ---- Storage frames and the frame allocator's contract ---------------------
// Storage frames and the frame allocator's contract: the allocation frame and
// its guard, the clearing of frames, frame numbers and frame objects, the
// chain heads of every frame, and the option values the allocator reads.
//
// Frames 1 and up are evaluation frames, 0 the session, -1 the session
// meta-data, -2 the constant frame, -3 and below database storage.

struct name_table;

// The frame object of the constant frame -2: a header whose frame is itself.
extern s_object *cons_frame;

// Makes `frame` the allocation frame; returns the previous one.  Staying in
// the allocation frame, most calls, is answered inline (defined below).
long set_alloc_slow(long frame, evaluator_record *ev);
[[gnu::always_inline]] inline long set_alloc(long frame, evaluator_record *ev);
// Switches the allocation frame for a scope and back (also when an error
// unwinds through it).  The one way to switch it around code that can raise.
struct scoped_alloc_frame {
    scoped_alloc_frame(long frame, evaluator_record *ev);
    ~scoped_alloc_frame();
    scoped_alloc_frame(const scoped_alloc_frame &) = delete;
    scoped_alloc_frame &operator=(const scoped_alloc_frame &) = delete;
    long previous;         // allocation frame before the switch
    evaluator_record *ev;  // whose allocation frame
};
// Frees all storage of a frame; -2 stands for all evaluation frames.
void clear_alloc(long frame, evaluator_record *ev);
// clear_alloc, then resets the frame's object and its special names.
void clear_frame(long frame, evaluator_record *ev);
// Reserves a storage frame for a new database.
long next_db_frame(evaluator_record *ev);
// Integer vector: element offset+i is -1 when frame -i holds no storage, else 0.
s_object *perm_frames_for_dump(long offset, evaluator_record *ev);
// Frame object of a frame number (blt_in_NULL when none).  An evaluation
// frame within the frame lists, the common case, is answered inline.
s_object *get_frame_pointer_slow(long frame, evaluator_record *ev);
// The frame object of an evaluation frame within the frame lists, else null.
inline s_object *listed_frame_pointer(long frame, const evaluator_record *ev) {
    s_object *frames = ev->Frames;
    if (frame >= 1 && frames && frames->value.tree && frame <= frames->nalloc)
        return frames->value.tree[frame - 1];
    return nullptr;
}
inline s_object *get_frame_pointer(long frame, evaluator_record *ev) {
    if (s_object *fo = listed_frame_pointer(frame, ev)) return fo;
    return get_frame_pointer_slow(frame, ev);
}
// Frame number of a frame object (NO_FRAME_OBJECT for null,
// UNKNOWN_FRAME_OBJECT when not found).  `ignored` is not read.
long which_frame(const s_object *frame_object, long ignored, evaluator_record *ev);
// The frame objects of the session frame 0 and of its meta-data frame -1,
// which the database layer makes and registers here (null: none, as before
// they are made and after the session's end).
void register_session_frames(s_object *session, s_object *meta);
// The registered frame object of frame 0 or -1; null for any other frame.
s_object *session_frame_object(long frame);
// 0 or -1 when the object is one of the two frame objects, else 1.
long session_frame_number(const s_object *frame_object);
// First call decides whether the static pools of arenas and buckets are used.
int s_localHeap_init(int on);
// Releases all allocator storage (shutdown).
void set_allocCleanup(evaluator_record *ev);
// Releases the storage of one evaluator's own frames (0 and up) and their
// arrays: set_allocCleanup's first part, and the end of a thread's evaluator.
void release_evaluator_frames(evaluator_record *ev);
// True once the first set_alloc has set the allocator up.
bool storage_initialised();

// Chain heads and tables of any storage frame (evaluation or negative); null
// when the frame is outside the arrays.
S_arena **frame_arena_head(long frame, evaluator_record *ev);
header_bucket **frame_bucket_head(long frame, evaluator_record *ev);
void **frame_map_slot(long frame, evaluator_record *ev);
name_table **frame_table_slot(long frame, evaluator_record *ev);
// Capacity of the negative-frame arrays (frames -1 .. -capacity).
long negative_frame_capacity();
// Highest database slot in use (frame -(slot+1)); -1 when none.
long highest_db_slot();
// Number of evaluation frames in use (the length of ev->Frames).
long current_frame_count(evaluator_record *ev);

// Option values with their defaults when the evaluator has no options yet.
inline int s_check_level(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->check : 0;
}
inline long s_scrap(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->scrap : 500;
}
inline long s_object_size(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->object_size : 2147483647L;
}

// cur_arena becomes `a` (or null), cur_block and cur_used mirroring it.
inline void mirror_current_arena(S_arena *a, evaluator_record *ev) {
    ev->cur_arena = a;
    if (a) {
        ev->cur_block = arena_data(a);
        ev->cur_used = arena_used(a);
    } else {
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }
}

// The switch between two evaluation frames the arrays already hold is done
// here (a call makes three); set_alloc_slow does every other case and the
// checks.
[[gnu::always_inline]] inline long set_alloc(long frame, evaluator_record *ev) {
    long previous = ev->alloc_frame;
    if (s_check_level(ev) <= 0) {
        if (frame == previous) {
            if (ev->storage) return frame;
            return set_alloc_slow(frame, ev);
        }
        // Both frames within the arrays, which then exist.
        auto n = static_cast<unsigned long>(ev->n_storage_frames);
        if (static_cast<unsigned long>(frame) < n && static_cast<unsigned long>(previous) < n) {
            S_arena *cur = ev->cur_arena;
            header_bucket *bucket = ev->cur_bucket;
            if (cur) ev->storage[previous] = cur;
            if (bucket) ev->buckets[previous] = bucket;
            ev->alloc_frame = frame;
            ev->cur_bucket = ev->buckets[frame];
            mirror_current_arena(ev->storage[frame], ev);
            return previous;
        }
    }
    return set_alloc_slow(frame, ev);
}
inline scoped_alloc_frame::scoped_alloc_frame(long frame, evaluator_record *e)
    : previous(set_alloc(frame, e)), ev(e) {}
inline scoped_alloc_frame::~scoped_alloc_frame() { set_alloc(previous, ev); }

// Makes the frame arrays exist (runs the first set_alloc when needed).
void s_ensure_frame_arrays(evaluator_record *ev);
// Opens a standard arena when the allocation frame has none; false while
// frame -2 requests still go to the heap (before the allocator is set up).
bool s_ensure_current_arena(evaluator_record *ev);

// ---- Attributes by name, as storage keeps them -----------------------------
// Attributes by name, as storage keeps them: the old names read as the new
// ones, and the rules of the attributes that are more than a component (the
// mode, the length, the time-series parameters, the levels) with their
// checks and messages.  What only the class system or the "string" class
// can do (either may run S code) storage does not ask for: it hands the
// need back to its caller, which sits above it and acts on it.

struct evaluator_record;

// What an attribute rule left to its caller.
enum class attribute_step {
    none,
    // The object (the attribute's name, or a new mode) is not of mode
    // character: the caller converts it (the class system may do so by an
    // S method) and asks again.  Nothing was done.
    character,
    // The object is a "string" object (x, or x's data part), whose levels
    // are the string class's: the caller reads or sets them.  Nothing was
    // done.
    string_levels,
    // "class" of an object with no "class" component: the class system
    // names x's classes (its old-style class vector).
    class_words,
    // The levels of the object, a structure, were removed: the class
    // system checks what is left.
    verify,
    // store_attribute's steps (class_step): x is to be settled, or given the
    // class the object (the stored value) names.
    settle,
    set_class,
    // store_attribute's as_slot_class: the object (the value, prepared) is to
    // be converted to the class of x's slot `name` and stored.  Nothing was
    // done.
    as_slot_class,
};

struct attribute_need {
    attribute_step step = attribute_step::none;
    s_object *object = nullptr;  // what the step is about (see attribute_step)
    const char *name = nullptr;  // as_slot_class: the attribute
};

// The new attribute name for an old one (".Dim" -> "dim" ...), the text
// itself for any other name; null for ".Data" and for a null text.
const char *new_attr_name(const char *text, evaluator_record *ev);
// The attribute `which` names: its one string, an old name read as the new
// one.  chars is which as character when the caller converted it (null
// the first time); a which not of mode character is handed back (step
// character).  The errors name which, as the user gave it.
const char *attribute_name(s_object *which, s_object *chars, attribute_need *need,
                           evaluator_record *ev);

// attr(x, name): the attribute, NULL when x has none; null when the step
// is left to the caller.
s_object *get_attribute(s_object *x, const char *name, attribute_need *need, evaluator_record *ev);
// attr(x, name) <- value: the answer of the replacement (value itself for
// the attributes with rules, else the value stored); null when a step was
// left undone (character, string_levels, as_slot_class).  A NULL value deletes.
s_object *set_attribute(s_object *x, const char *name, s_object *value, attribute_need *need,
                        evaluator_record *ev);

// mode(x) (storage 0) or storage.mode(x) (storage 1) as a one-string vector.
s_object *get_mode_name(s_object *x, int storage, evaluator_record *ev);
// mode(x) <- value, value of mode character (else handed back, step
// character); returns value.
s_object *store_mode(s_object *x, s_object *value, attribute_need *need, evaluator_record *ev);
// Converts x's data to the mode (text names it for messages).
void set_mode2(s_object *x, long mode, const char *text, evaluator_record *ev);

// get_length2 as a one-element integer vector.
s_object *get_length_vector(s_object *x, evaluator_record *ev);
// length(x) <- value; returns value.
s_object *set_length_from_value(s_object *x, s_object *value, evaluator_record *ev);

// tsp(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_tsp(s_object *x, evaluator_record *ev);
// tsp(x) <- value: the stored three-element vector, or the given NULL.
// Deleting the parameters deletes a "class" component too while the
// switch tsp_class_switch() is on (the default).
s_object *set_tsp(s_object *x, s_object *value, evaluator_record *ev);
int *tsp_class_switch();

// levels(x) <- levels, over integer codes that must lie within them: the
// stored levels, or the given NULL; null when a step is left undone
// (string_levels).
s_object *store_levels(s_object *x, s_object *levels, attribute_need *need, evaluator_record *ev);

// ---- The engine's own class records ----------------------------------------
// The engine's own class records (ANY, UNSET ... the mode classes,
// classRepresentation ...): made and numbered once per start-up, in the
// constant frame -2, before any definition is read.

struct evaluator_record;

// Makes the token tables and every built-in class record, numbered in their
// fixed order, and sets the built-in class count.
void classes_init(evaluator_record *ev);
// The class records of the data modes and of expressions, each numbered
// when it was made early without a number.
void number_mode_classes(evaluator_record *ev);

// ---- Consistency checks of the storage layer -------------------------------
// Consistency checks of the storage layer: plausibility of one header, deep
// checks of objects and of the objects bound in a frame, the built-in
// constants, the arena and bucket chains, and the frame census of an object.
//
// Findings are texts (static or in the current storage frame); the raising
// forms and the callers decide whether they become errors.

struct evaluator_record;

// Null when the header looks sound.  With a label a finding is raised as
// "Invalid internal object %s: %s"; without, its text is returned.
const char *Sanity(s_object *obj, const char *label, evaluator_record *ev);
// The three parts of Sanity.
bool bad_header(s_object *obj, const char *label, evaluator_record *ev);
const char *bad_value(s_object *obj, evaluator_record *ev);
const char *bad_ref_count(s_object *obj, const char *label, evaluator_record *ev);

// Null or the first problem found in the structure of the object or its
// elements.  Validity methods are the class system's (check_object).
const char *check_obj(s_object *obj, evaluator_record *ev);
// check_obj after the header: for a caller that has just passed obj
// through Sanity itself.
const char *check_obj_elements(s_object *obj, evaluator_record *ev);
// check_obj, raising "Invalid object (%s): %s" on a finding.
void do_check_obj(s_object *obj, const char *label, evaluator_record *ev);

// Checks every object bound in the evaluation frame.
void check_frame(long frame, const char *label, evaluator_record *ev);
// Ends the session when a built-in constant was overwritten (after start-up),
// showing the object as it became: its header words, then the lines
// deparse_lines gives for it (the deparser is above storage: the evaluator
// hands it down; null shows the header alone).
using object_lines = s_object *(*)(s_object *object, evaluator_record *ev);
void check_globals(object_lines deparse_lines, evaluator_record *ev);
// Checking hook where objects become bound; never changes storage.
void set_precious(s_object *obj, s_object *frame_object, evaluator_record *ev);
// Arena and bucket chains of one storage frame, and of all frames.
void check_this_arena(const char *label, long frame, evaluator_record *ev);
void check_all_arenas(const char *label, evaluator_record *ev);
// Warns when the object occurs in more frame objects than its count says.
void frame_census(s_object *obj, evaluator_record *ev);

extern "C" {
// .Call: an empty character vector for a sound object, else the finding.
S_EXPORT s_object *s_check_obj(s_object *obj);
}

// ---- The session's class records -------------------------------------------
// The session's class records: one record per class name, made on first
// use in the long-lived heap, and the class numbers the method tables and
// is-relations key on.  The definitions are the class system's.

struct evaluator_record;

// The record of a class name, made on first use in the long-lived heap;
// with_number nonzero also numbers it.  Never reads the definition.
class_record *make_s_class(const char *name, int with_number, evaluator_record *ev);
// The record of a class name, or null; never creates one.
class_record *get_s_class(const char *name, evaluator_record *ev);
// The record's permanent one-string name vector (made once, kept on the record).
s_object *make_class_as_char(class_record *cl, evaluator_record *ev);
// The name vector of a class, made when missing.
inline s_object *class_name_vector(class_record *cl, evaluator_record *ev) {
    return cl->name_vector ? cl->name_vector : make_class_as_char(cl, ev);
}

// Class count and records by number (1-based; null outside 1..count).
int32_t class_count();
// The classes numbered by the engine's start-up (1..n) are its own classes;
// records numbered later name classes the engine does not define.  Setting
// the count also marks the records there are as those a reset keeps.
void set_builtin_class_count(int32_t n);
int32_t builtin_class_count();
class_record *class_by_number(int32_t number);
// Old-style inheritance by number: the null-terminated superclass array and
// the class vector; null when none is recorded.
class_record **get_old_inheritance(int32_t number);
s_object *old_inheritance_vector(int32_t number);
void set_old_inheritance(int32_t number, class_record **records, s_object *vector);
// The definitions-changed flag (set when a class is unset; read back by
// s_get_classes_def) and the permanent name vector in number order.
void set_classes_changed(bool changed = true);
bool classes_changed();
s_object *class_names_vector();

// The code (a token or mode) each class stands for, + 1: filled for the
// classes of the token codes when they are made, and on first question for
// the others.
std::unordered_map<const class_record *, long> &class_modes();
// The code a class stands for, or -1: the mode its name names, none for a
// virtual class.
long token_class_mode(class_record *cl, evaluator_record *ev);
// The class record of a token code or mode, made on first use for a code
// that has none yet.  A code outside 0 .. token_code_count()-1 gives null
// during start-up and is an error after it.
class_record *token_code_class(long code, evaluator_record *ev);

// Frees every record and the tables (session end).
void class_tableCleanup(evaluator_record *ev);
// Forgets the records made since the built-in class count was last set
// (the end of start-up): freed, their numbers and old-style inheritance
// given up.  The records kept are left as they are.
void class_tableReset(evaluator_record *ev);

// ---- The class of a mode and a class's definition as storage asks for them ----
// The class of a mode and a class's definition as storage asks for them:
// the class of a mode from the token table (storage/class_table.h), a
// definition through the class system's entries of the upcall table
// (core/upcalls.h).
// The structural operations themselves are storage's (storage/structure.h,
// storage/dimensions.h).

struct evaluator_record;

// The class record of a mode or token code; a data mode whose class is
// made already is answered from the token table.
inline class_record *mode_class(long code, evaluator_record *ev) {
    if (static_cast<unsigned long>(code) < 10 && tok_classes())
        if (class_record *cl = tok_classes()[code]) return cl;
    return token_code_class(code, ev);
}
// Reads the class's definition when it was never looked for.
inline void complete_class_record(class_record *cl, evaluator_record *ev) {
    if (cl && !cl->meta_name) upcalls().find_class_rep(cl, ev);
}

// ---- The is-relations between classes as tables ----------------------------
// The is-relations between classes as tables: one path record per (from,
// to) pair of class numbers, each class's records chained by ascending
// distance (the chain's head is the class record's first_path), and the
// walks that answer "is from a to" from the records alone.  The class
// system builds and changes the records (classes/paths.h); storage reads
// them, so that its structural operations never ask the class system
// whether a class extends a vector, an array or "character".

struct evaluator_record;

struct path_data {
    class_record *target;       // the class extended
    double distance;            // 4 per simple step; negative: explicitly no relation
    s_object *test;             // test method, standard_test_marker(), or null
    s_object *coerce;           // coerce method or null
    s_object *replace;          // replace method or null
    class_record *first_class;  // first class reached from the source
    class_record *last_class;   // class from which the target is reached
    int32_t data_offset;        // 0-based slot of contained data; 0 simple; -1 indirect
    int32_t next;               // next record of the same source, -1 at the end
};

// The records by index, the free list chained through next, and the index
// of (from, to) pairs.  Keys hold both numbers whole, so no two pairs can
// share a key however many classes there are.
struct class_path_table {
    std::vector<path_data> records;
    int32_t free_head = -1;
    std::unordered_map<uint64_t, int32_t> index_of;
};

// The engine's table (kept with the class records in storage's state).
class_path_table &class_paths();

inline uint64_t class_pair_key(int32_t from, int32_t to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}
// The 0-based index of the record from -> to, or -1.
int32_t find_class_path(class_record *from, class_record *to);
// The record at a 0-based index, or null (also for -1).
path_data *class_path_at(int32_t i);

// The class through which an indirect path goes.
inline class_record *path_intermediate(class_record *from, const path_data &p) {
    return p.last_class != from ? p.last_class : p.first_class;
}

// What a visit of one part of a path asks of walk_class_path.
enum class walk_step { stop, leaf, split };

// The parts of the path from -> to, an indirect path split at its
// intermediate class until every part is direct: visit(a, b, record or
// null) is called on each part in order along the path and says whether to
// stop, keep the part whole or split it.  Iterative, so the depth of a
// hierarchy costs no native stack.  False when a visit stopped the walk or
// the parts outnumbered the records (records that loop).
template <typename Visit>
bool walk_class_path(class_record *from, class_record *to, Visit visit) {
    std::vector<std::pair<class_record *, class_record *>> pending{{from, to}};
    // Parts of a path that holds are distinct records: more splits than
    // there are records means the records loop.
    size_t splits = 0;
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        const path_data *p = class_path_at(find_class_path(a, b));
        walk_step step = visit(a, b, p);
        if (step == walk_step::stop) return false;
        if (step == walk_step::leaf || !p || p->data_offset != -1) continue;
        class_record *m = path_intermediate(a, *p);
        if (m == a || m == b) continue;
        if (++splits > class_paths().records.size()) return false;
        pending.push_back({m, b});
        pending.push_back({a, m});
    }
    return true;
}

// A class without a definition (no prototype).
inline bool undefined_class(const class_record *cl) { return cl && !cl->prototype; }
// Old-style inheritance between two undefined classes.
bool old_style_extends(class_record *from, class_record *to);

// 1 when class number `from` is a `to`, 0 when not, `maybe` when the
// relation depends on a test of the object; path_out (when given) gets the
// 1-based index of the record from -> to, 0 when none.
int isClassIndex(int32_t from, int32_t to, int maybe, long *path_out, evaluator_record *ev);
// 1 when class `from` is or extends class `to` unconditionally.
int class_extends(class_record *from, class_record *to, evaluator_record *ev);

// ---- Coercion between modes ------------------------------------------------
// Coercion between modes: the conversion of an object's data to another mode
// (coevec/coedata/coeves), the combination of two modes, and the length
// limits of modes.

struct evaluator_record;

// The converted object (worker of coevec; does not unwrap structures).
s_object *coedata(s_object *object, long mode, int strict, int copy, evaluator_record *ev);

// The mode two operands combine to.
long coerce_to(long mode1, long mode2, evaluator_record *ev);
// Least length of a language object of a mode.
long min_length(long mode);
// Fewest elements the evaluator reads from a language object of the mode:
// min_length (the shapes length<- and mode<- refuse), and the routine of a
// .Call or the wrapped call of a call with ...; 0 for names (they hold text).
// The dump and stored-object readers refuse shorter objects.
long runnable_length(long mode);
// No mode's runnable_length is above this.
inline constexpr long MOST_RUNNABLE_LENGTH = 3;
// Largest length a vector of the mode may have.
long max_length(long mode);
// 1 when *value (of mode) is an exact integer, which is then stored in place
// as a 32-bit integer; else 0.
int coe_exact_to_int(void *value, long mode);
// The same header turned into a one-component structure (in place).
s_object *coestr(s_object *object, evaluator_record *ev);

// Element conversions: a double to integer without undefined behaviour for
// the scalar reads (NA/NaN -> NA word, values saturate at the 32-bit ends;
// the coercions make NAs of values beyond the integers instead) and a
// double to single keeping NA as NA.
int32_t double_to_int32(double x);
float double_to_single(double x);
double single_to_double(float x);

extern "C" {
// The object's data in the target mode (for a structure: its data part).
// copy 63 means: copy only when the object is bound.
S_EXPORT s_object *coevec(s_object *object, long mode, int strict, int copy,
                          evaluator_record *ev);
// coevec, storing the coerced data through out and returning the structure
// with its data part replaced (or the coerced vector).
S_EXPORT s_object *coeves(s_object *object, long mode, int strict, int copy, s_object **out,
                          evaluator_record *ev);
// 1 when text is a logical word (T, TRUE, F, FALSE, NA in any case); *out is
// the value (NA word for NA and on failure).
S_EXPORT int S_char_to_lgl(const char *text, int32_t *out);
}

// ---- Components of recursive objects by name -------------------------------
// Components of recursive objects by name: the slots of a class first, then
// the named elements; name positions, attribute components, removal.

struct evaluator_record;

extern "C" {
// The component (slot or named element) called name, or null.
S_EXPORT s_object *xact_comp(s_object *x, const char *name, evaluator_record *ev);
}

// 1-based position of the slot or element called name; 0 when none.
long x_which_comp(const char *name, s_object *x, evaluator_record *ev);

// Name matching of the reading operators: an equal name first, else (unless
// exact) the single name the text abbreviates; an empty or missing text,
// and missing names, never match.
// 0-based position in a character vector / among the element names of a
// recursive object, or -1.
long name_position(const char *text, s_object *names, int exact);
long element_position(const char *text, s_object *x, int exact);
// The component of a recursive object selected by name (exact, else a
// unique prefix), or null.
s_object *find_comp(s_object *list, const char *name, evaluator_record *ev);

// The component of a structure called name (by_slot: slots first, exact;
// else an equal name or the single name it abbreviates); blt_in_NULL when none.
s_object *get_attr_comp(s_object *x, const char *name, int by_slot, evaluator_record *ev);
// dim(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_dim(s_object *x);
// Removes component i (1-based) of a recursive object; nothing outside 1..length.
void del_comp(s_object *x, long i, evaluator_record *ev);

// ---- The built-in constant objects -----------------------------------------
// The built-in constant objects (NULL, TRUE, FALSE, NA, NaN, Inf, 1, the
// missing argument and the constant texts) and the two classes they need
// first: made once per start-up in the constant frame -2, made permanent.

struct evaluator_record;

// Once per process; a second call raises "System error: first_init_data: recalled".
void first_init_data(evaluator_record *ev);
// Clears the pointers for a new start-up in the same process (tests).
void first_init_dataCleanup();

// ---- Copying and sharing of objects ----------------------------------------
// Copying and sharing of objects: deep and shallow copies, the copy-before-
// write rules of replacement, the copying of character data (with the packed
// removable-character storage) and text copies in frame storage.

struct S_arena;
struct evaluator_record;

// Copy made in the allocation frame.  Level 0 copies the top object and shares
// its elements; level >= 1 copies all the way down.  A nonnull frame_object
// binds the copy and gives it count 1 (-1 when the allocation frame is below 1).
s_object *copy_lev(s_object *object, int level, s_object *frame_object, evaluator_record *ev);

// Shallow unbound copy whose first count elements get headers of their own in
// the allocation frame (sharing the elements' values).
s_object *copy_with_slots(s_object *object, long count, evaluator_record *ev);

// An object safe to change in place (itself, a private reference, or a copy).
s_object *s_protect_object(s_object *object, evaluator_record *ev);

// Gives a bound object a private values block when its block is shared;
// counted says whether the object's binding is counted.  Changes the header
// in place and returns it.
s_object *s_copy_if_needed(s_object *object, int counted, evaluator_record *ev);
// The same, also giving in *arena the arena of the block when the common
// case (an unshared plain block, nothing switched) found it, else null: the
// caller that changes the block next looks it up only when null.
s_object *s_copy_if_needed(s_object *object, int counted, S_arena **arena, evaluator_record *ev);

// Before replacing inside an object: makes it and its leading components
// private.  Returns the object.
s_object *s_copy_check(s_object *object, evaluator_record *ev);
// The same for a replacement that changes the data alone (an element store
// into atomic data): names shared with another object stay shared, each
// holder seeing them as shared, instead of being copied string by string.
s_object *s_copy_check_data(s_object *object, evaluator_record *ev);

// Prepares value for storing as an element of target; returns the header to store.
s_object *s_copy_for_replace(s_object *target, s_object *value, evaluator_record *ev);

// Copies the strings of one character vector into another of the same length.
void S_copy_strings(s_object *to, s_object *from, evaluator_record *ev);
// Copies count strings into new storage of the allocation frame.
void copy_strings(char **to_values, char **from_values, long count, evaluator_record *ev);
// The same into frame storage, never a packed block: for strings stored
// among others, which stay where they are.
void store_strings(char **to_values, char *const *from_values, long count, evaluator_record *ev);
// Frees a packed strings block in removable-character mode; else does nothing.
void S_remove_strings(s_object *strings, evaluator_record *ev);

// Removable-character mode (decided once, on first use; while both
// S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR are set it stays undecided and
// the default, on, serves).
int S_is_env_removable_char();
int S_is_removable_char(s_object *object, evaluator_record *ev);
int S_get_arena_why(s_object *object, evaluator_record *ev);
void S_set_arena_why(s_object *object, int code, evaluator_record *ev);

// Header-release setting of s_copy_if_needed (default on).
int s_free_new_in_copy_if_needed();

// Resets the process-wide state of this module (the mode decision, switches).
void copy_stateCleanup();

// While it lives, copies are not bounded by options("object.depth"): for
// the engine's own copies of definitions it keeps (methods, classes), which
// the option, a bound on copies of the user's objects, must not stop.
class unbounded_copies {
  public:
    explicit unbounded_copies(evaluator_record *ev);
    ~unbounded_copies();
    unbounded_copies(const unbounded_copies &) = delete;
    unbounded_copies &operator=(const unbounded_copies &) = delete;

  private:
    evaluator_record *ev_;
    int32_t saved_;
};

extern "C" {
// Deep copy (copy_lev at level 1), with the options(check) checks.
S_EXPORT s_object *copy_data(s_object *object, s_object *frame_object, evaluator_record *ev);
// A copy of a text in S_alloc storage of the allocation frame (null gives "").
S_EXPORT char *c_s_cpy(const char *text, evaluator_record *ev);
// .C switches: a nonnegative *value sets, the old value comes back in *value.
S_EXPORT void S_free_new_in_copy_if_needed(int *value);
// The mode in *value; raises "Both S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR
// defined" while it is undecided.
S_EXPORT void S_c_is_env_removable_char(int *value);
}

// ---- The data part of an object --------------------------------------------
// The data part of an object (a structure's data, a string object's
// strings): its mode and length, the class tests they need, and the guard
// against self-containing objects.

struct evaluator_record;
struct class_record;

// The object is of the string class or extends it.
bool is_string_object(s_object *object, evaluator_record *ev);
// The object's class is cl or extends it.
bool object_is_class(s_object *object, class_record *cl, evaluator_record *ev);

extern "C" {
// Mode and length of the data part.
S_EXPORT long Data_mode(s_object *object, evaluator_record *ev);
S_EXPORT long Data_length(s_object *object, evaluator_record *ev);
// 1 when the data part is atomic (code 0), recursive (1), numeric-like (2).
S_EXPORT int s_check_data(s_object *object, int code, evaluator_record *ev);
// Occurrences of object (or of its values block) inside container, at any
// depth; with stop_at_first, 1 at the first one.
S_EXPORT long found_in(s_object *container, s_object *object, int stop_at_first, evaluator_record *ev);
// Raises "Bad S object, contains pointer to itself, in %s" for a self-containing object.
S_EXPORT void rec_check(s_object *object, const char *label, evaluator_record *ev);
}

// ---- Names, dim and dimnames -----------------------------------------------
// Names, dim and dimnames: the getters (NULL when absent), the setters that
// check the value against the data and turn plain vectors into structures,
// element names of recursive objects and the dimnames check.

struct evaluator_record;

// These use S_evaluator where no evaluator is passed.
// names(x) as a character vector, or blt_in_NULL.
s_object *get_names(s_object *x);
// 1 when x has names.
int has_names(s_object *x, evaluator_record *ev);
// names(x) <- names; returns the names set (or the given NULL).
s_object *set_names(s_object *x, s_object *names);
// The element names of a recursive object, or blt_in_NULL when all are
// empty; *found_names (when given) is set when one of them is ".Names".
s_object *element_names(s_object *x, int *found_names, evaluator_record *ev);

// The product of integer dims, saturating just above the largest length;
// *bad is the 0-based index of the first NA or negative dim, else -1.
long dims_product(s_object *dims, long *bad);
// dim(x) <- dim returns the stored dim vector (get_dim is in components.h).
s_object *set_dim(s_object *x, s_object *dim);
// dimnames(x), or blt_in_NULL; dimnames(x) <- value returns the stored list.
s_object *get_dimnames(s_object *x);
s_object *set_dimnames(s_object *x, s_object *dimnames);

// ---- Message encoders ------------------------------------------------------
// Message encoders (one or two strings or numbers formatted into a text of
// the current storage frame), the number formats, and enc_data, the values
// of an atomic vector as text.

struct evaluator_record;

// Current formats ("%ld", and the short or full-precision floating forms,
// as set_full_precision chose) and the widths kept beside them.
inline constexpr const char *Integer_format = "%ld";
const char *Single_format();
const char *Double_format();
const char *Complex_format();
inline constexpr int Integer_width = 10, Single_width = 9, Double_width = 17, Complex_width = 36;

// Shared texts of enc_data results (never copied).
extern const char *const enc_NA_text;    // "NA"
extern const char *const enc_NaN_text;   // "NaN"
extern const char *const enc_Inf_text;   // "Inf"
extern const char *const enc_mInf_text;  // "-Inf"
extern const char *const enc_TRUE_text;  // "TRUE"
extern const char *const enc_FALSE_text; // "FALSE"

// Character vector of the object's values as text.
s_object *enc_data(s_object *object, evaluator_record *ev);

extern "C" {
// Each result is a new text in the current storage frame.  The format holds
// one printf conversion per argument ("%s", "%d", "%ld", "%g", "%lg", "%f" ...).
S_EXPORT char *encs1(const char *format, const char *string, evaluator_record *ev);
S_EXPORT char *encs2(const char *format, const char *string1, const char *string2,
                     evaluator_record *ev);
S_EXPORT char *enci1(const char *format, long value, evaluator_record *ev);
S_EXPORT char *enci2(const char *format, long value1, long value2, evaluator_record *ev);
S_EXPORT char *encr1(const char *format, double value, evaluator_record *ev);
S_EXPORT char *encd1(const char *format, double value, evaluator_record *ev);

// Builds the formats (once, at session start-up) and selects the short ones.
S_EXPORT void make_formats(void);
// Nonzero *flag selects the full-precision formats, 0 the short ones; *flag
// receives the previous state (1 full, 0 short).
S_EXPORT void set_full_precision(int *flag);
}

// ---- The engine heap class and allocation recording ------------------------
// The engine heap class and allocation recording: the plain heap entry
// points of the front end, CQvLocalHeap (two fixed pools, 4088-byte blocks
// cut from chunks, memory-mapped temporary files for very large blocks),
// and the recording interface over two address maps.

struct S_newio_stream;

// The record of one block.
class CQvMallocInfo {
  public:
    CQvMallocInfo() = default;
    CQvMallocInfo(uintptr_t a, size_t s, uintptr_t t) : address(a), size(s), tag(t) {}
    CQvMallocInfo(const CQvMallocInfo &) = default;
    CQvMallocInfo &operator=(const CQvMallocInfo &) = default;
    virtual ~CQvMallocInfo() = default;

    uintptr_t address = 0;  // the block's address
    size_t size = 0;        // the size asked for
    uintptr_t tag = 0;      // chunk blocks: the serial; mapped blocks: the temp-file record
};

// An address map of recorded blocks.
class CQvMapPtrToMallocInfo {
  public:
    CQvMapPtrToMallocInfo() { Init(); }
    explicit CQvMapPtrToMallocInfo(const char *name) : name(name ? name : "") { Init(); }
    virtual ~CQvMapPtrToMallocInfo() = default;

    void Init();
    long EraseAll();
    long TraceAllEntries(long limit);
    long TraceNewEntries(long limit);

    std::map<uintptr_t, CQvMallocInfo> entries;  // block address -> record
    int state = 0;                               // 0 off, 1 recording, 2 cleared
    long serial = 0;                             // last serial given out
    std::string name;
};

// The temporary file of a mapped block.
struct qv_temp_file {
    int fd;            // the open file (mkstemp)
    std::string path;  // removed when the block is unmapped
};

class CQvLocalHeap : public CQvMapPtrToMallocInfo {
  public:
    static constexpr size_t chunk_bytes = 523264;  // 128 blocks of 4088
    static constexpr int pool_blocks = 64;

    CQvLocalHeap();
    ~CQvLocalHeap() override;
    CQvLocalHeap(const CQvLocalHeap &) = delete;
    CQvLocalHeap &operator=(const CQvLocalHeap &) = delete;

    void *QvMalloc(size_t size);
    int QvFree(void *address);
    void *QvRealloc(void *address, size_t size);
    void *MallocBucketBlock();
    int FreeBucketBlock(void *address);
    void *MallocStandardBlock();
    int FreeStandardBlock(void *address);
    void *MMap(size_t size);
    int MUnMap(const CQvMallocInfo &info);

    std::deque<uintptr_t> chunks;            // chunks taken from the run-time heap
    std::deque<CQvMallocInfo> free_list;     // free 4088-byte chunk blocks
    size_t large_threshold = 2147483647;     // larger sizes are mapped to a file
    size_t direct_low = 0, direct_high = 0;  // sizes served by QvHeapAlloc(direct_high)
    size_t bucket_size = 3328, standard_size = 4088;

    struct pool {
        char *first = nullptr;          // address of the first block
        char *last = nullptr;           // address of the last block
        unsigned char *inuse = nullptr; // 64 in-use bytes
        char *memory = nullptr;         // 64 blocks
        size_t block = 0;
    } bucket_pool, standard_pool;

  private:
    void *pool_take(pool &p);
    int pool_release(pool &p, void *address);
    static bool in_pool(const pool &p, const void *address);
};

// The two process-wide instances.
CQvLocalHeap &engine_heap();
CQvMapPtrToMallocInfo &runtime_heap_map();

extern "C" {
// ---- the plain heap --------------------------------------------------------
S_EXPORT void *QvMalloc(size_t size);
// Releases a block of QvMalloc/QvRealloc: 1; an address it did not give
// out is reported and left alone: 0.
S_EXPORT int QvFree(void *address);
S_EXPORT void *QvRealloc(void *address, size_t size);
// Bytes of heap in use (the increment is ignored).
S_EXPORT long QvSbrk(long increment);
S_EXPORT long NTHeapUsedSize(void);

// ---- allocation recording (heap nonzero: the engine heap's map) ------------
S_EXPORT int QvStartRecordingMalloc(int heap);
S_EXPORT int QvStopRecordingMalloc(int heap);
S_EXPORT int QvClearRecordedMalloc(int heap);
S_EXPORT int QvIsRecordingMalloc(int heap);
S_EXPORT long QvMallocInfo(int operation, int heap, long limit);
S_EXPORT int QvTraceMalloc(void);
S_EXPORT int QvTraceNewMalloc(void);
S_EXPORT int QvTraceLocalHeapMalloc(void);
S_EXPORT int QvTraceLocalHeapNewMalloc(void);
S_EXPORT int QvShowMemoryLeak(void);
}

// ---- The objects the frames hold for what is not a value -------------------
// The objects the frames hold for what is not a value: the unset variable,
// the missing argument and the empty argument list.  Made
// once per process, permanent, in the allocation frame current at the call
// (the session frame); the evaluator's frame start-up makes them first.

struct evaluator_record;

struct s_object;

// Makes the markers that are not made yet.
void make_frame_markers(evaluator_record *ev);

// The unset-variable marker, made now if it is not made yet.
s_object *unset_marker(evaluator_record *ev);

// ---- The allocation-frame guard taken only when the frame changes ----------
// The allocation-frame guard taken only when the frame changes: code on hot
// paths (headers, copies, moves) mostly stays in the frame it is in, and then
// makes no allocator call at all.

// Switches to `frame` for the life of `guard` when it is not the allocation
// frame already.
inline void switch_alloc_frame(std::optional<scoped_alloc_frame> &guard, long frame,
                               evaluator_record *ev) {
    if (frame != ev->alloc_frame) guard.emplace(frame, ev);
}

// ---- Handles for compiled-code data ----------------------------------------
// Handles for compiled-code data: one process-wide table mapping small
// integers that S code can hold (base + slot) to a data word and a type name.
// Compiled code calls the Shandle_ functions; S code the S_handle_ wrappers.

// One slot of the handle table.
struct Shandle_entry {
    int32_t inuse;  // 1 while allocated, 0 when free
    int32_t type;   // index in the type-name table; -1 after an empty type name
    void *data;     // the user's word; 0 for a new handle
};

extern "C" {
S_EXPORT long Shandle_new(void);
S_EXPORT void Shandle_free(long handle);
S_EXPORT int Shandle_valid(long handle);
S_EXPORT int Shandle_inuse(long handle);
S_EXPORT void *Shandle_getdata(long handle);
S_EXPORT void Shandle_setdata(long handle, void *data);
S_EXPORT const char *Shandle_gettype(long handle);
S_EXPORT long Shandle_settype(long handle, const char *type_name);
S_EXPORT long Shandle_addtype(const char *type_name);
// Data of a handle only when it is allocated and of the given type (null:
// any type); 0 otherwise.  Compiled code should fetch S-supplied handles
// through this so that forged or freed handles never reach a dereference.
S_EXPORT void *Shandle_checked_data(long handle, const char *type_name);

// .C wrappers: every argument is a pointer.  Handles travel as 32-bit S
// integers; data words as pointer-sized words.
S_EXPORT long S_handle_new(int32_t *handle);
S_EXPORT void S_handle_free(int32_t *handle);
S_EXPORT void *S_handle_getdata(int32_t *handle, void **data);
S_EXPORT void S_handle_setdata(int32_t *handle, void **data);
S_EXPORT char *S_handle_gettype(int32_t *handle, char **text);
S_EXPORT long S_handle_settype(int32_t *handle, char **type_name);
S_EXPORT int S_handle_valid(int32_t *handle, int32_t *flag);
S_EXPORT int S_handle_inuse(int32_t *handle, int32_t *flag);
S_EXPORT void S_handle_dump(void);
}

// Capacity of the handle table (for tests and the dump).
long handle_table_capacity();
// Forgets both tables (the process-wide clean-up; handles made before are void).
void handle_tablesCleanup(evaluator_record *ev);

// ---- Missing values in the values of a vector ------------------------------
// Missing values in the values of a vector.

struct evaluator_record;

extern "C" {
// 1 when the values hold NA or NaN.
S_EXPORT int s_has_nas(s_object *object, evaluator_record *ev);
// 0, or raises "Missing values not allowed".
S_EXPORT int no_nas_allowed(s_object *object, evaluator_record *ev);
}

// ---- Header services -------------------------------------------------------
// Header services: the check option and class name of messages, interned
// texts, header copies, the element name dropped and deep identity.

// options(check) is on.
inline bool s_check_on(const evaluator_record *ev) { return ev && ev->options && ev->options->check; }
// The class name of an object for messages ("<unknown>" without a class).
const char *class_name_of(const s_object *object);
// The interned text of a text (the `name` word of a named element).
char *interned_text(const char *text, evaluator_record *ev);
// A new header of the allocation frame with the same ten words.
s_object *duplicate_header(const s_object *object, evaluator_record *ev);
// Copies the header of `from` over x, keeping x's binding, name and Type.
inline void become(s_object *x, const s_object *from) {
    s_object *frame = x->frame;
    char *name = x->name;
    int32_t type = x->Type;
    copy_header(x, from);
    x->frame = frame;
    x->name = name;
    x->Type = type;
}

extern "C" {
// The object without an element name (itself when it has none).
S_EXPORT s_object *NO_NAME(s_object *object, evaluator_record *ev);
// blt_in_TRUE or blt_in_FALSE: deep identity of two objects.
S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b);
}

// ---- Interned names and name tables ----------------------------------------
// Interned names and name tables.
//
// Owns the interned name objects (one per text, so names compare by pointer),
// their chunks, the global name table, the string hash charmash, the prime
// table sizes and every operation on name_table.

// Counts the changes to name tables outside the evaluation frames (frame 1,
// databases, generics): caches of look-ups compare it to stay sound.
inline std::atomic<unsigned long> shared_names_epoch{1};
inline void note_shared_names_change() { shared_names_epoch.fetch_add(1, std::memory_order_relaxed); }

// One slot: an empty slot has a null name; a deleted one holds the unhashed
// marker (get_unhashedMarker()).  The value word is pointer-sized: tables
// hold positions, counts or object pointers, as their owner decides.
struct name_entry {
    s_object *name;  // interned name object, null, or the unhashed marker
    long value;      // nonzero for a live entry (0 reads as "absent")
};

// Open hash on (normally prime) sizes, probing by size/2 steps.
// Invariant: (count + 1) * load <= size after each enter; deleted <= size/4.
struct name_table {
    name_entry *entries;  // size slots
    int32_t size;         // number of slots
    uint64_t size_magic;  // remainder_magic(size), kept with size (name_slot_of)
    int32_t count;        // live entries
    double load;          // load factor (1.5 when given below 1.0)
    long frame;           // storage frame of record and entries; -2 = long-lived heap
    int32_t deleted;      // slots holding the unhashed marker
};

// Evaluation frames from 2 on are local: their changes leave cached
// look-ups of functions alone.
inline void note_table_change(const name_table *table) {
    if (table->frame < 2) note_shared_names_change();
}

// Maps every interned name object to itself; made on first use (300 names,
// load 1.5, long-lived heap).  Freed by name_chunk_bufCleanup.
name_table *global_name_table();

extern "C" {
// (Empty_name, the interned empty text, is S.h's; its own name field is its text.)

// The interned name object of a text (the text itself when already interned).
S_EXPORT s_object *make_name(const char *text, evaluator_record *ev);

// Exported forms of the name-table operations (Name_lookup ignores ev).
S_EXPORT long Name_lookup(s_object *name, name_table *table, int32_t *slot, evaluator_record *ev);
S_EXPORT void Name_enter(s_object *name, name_table *table, int32_t slot, long value,
                         evaluator_record *ev);
S_EXPORT int Name_unhash(s_object *name, name_table *table, evaluator_record *ev);

// .Call: every element rounded up to a prime by nprime (a copy when bound).
S_EXPORT s_object *s_next_prime(s_object *values);
// .Call: the charmash of each string of a character vector.
S_EXPORT s_object *s_c_probes(s_object *texts);
}

// ---- interning -------------------------------------------------------------

// Interns a text; hash is its charmash, or -1 to compute it.
s_object *make_name_p(const char *text, int32_t hash, evaluator_record *ev);
// The interned name object whose text is exactly this pointer, or null.
s_object *as_s_name(const char *text, evaluator_record *ev);
// Called by the storage core when the first header bucket is made: builds the
// name template from the header template, makes Empty_name and sets the
// header template's name to Empty_name's text.  Later calls only complete
// the class and frame of the names (s_name_class, cons_frame may come later).
void init_name_maker(s_object *header_template, evaluator_record *ev);
// True when the text pointer lies in the interned-name chunks.
bool is_interned_text(const char *text);

// The 32-bit string hash (bit-exact; may be INT32_MIN, see name_slot_start).
int32_t charmash(const char *text);
// Rounds *n up to a prime (numbers up to 3 stay).
void nprime(int32_t *n);
// The first probe slot of a hash in a table of size slots (unsigned remainder,
// so the one negative hash, INT32_MIN, still lands inside the table).
inline int32_t name_slot_start(int32_t hash, int32_t size) {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(size));
}
// The remainder by a size without a division: with magic = 2^64 / size
// rounded up, the high word of (magic * hash mod 2^64) * size is exactly
// hash % size for every 32-bit hash and size (size 1 gives magic 0).
inline uint64_t remainder_magic(int32_t size) {
    return size > 0 ? UINT64_MAX / static_cast<uint32_t>(size) + 1 : 0;
}
// name_slot_start for a table, by its size's magic: every lookup takes it.
inline int32_t name_slot_of(int32_t hash, const name_table *table) {
    __extension__ typedef unsigned __int128 wide;
    uint64_t low = table->size_magic * static_cast<uint32_t>(hash);
    return static_cast<int32_t>((static_cast<wide>(low) * static_cast<uint32_t>(table->size)) >> 64);
}

// ---- name tables -----------------------------------------------------------

// A new table for n names (n < 0: exactly -n slots) in storage frame `frame`
// (-2: the long-lived heap).
name_table *name_table_alloc(long n, double load, long frame, evaluator_record *ev);
// Value of a name object (by text pointer), or 0; *slot (when given) gets the
// slot found or the slot to enter into.  A hit in the first slot probed,
// the common case, is answered inline.
long name_lookup_probe(s_object *name, name_table *table, int32_t *slot);
[[gnu::always_inline]] inline long name_lookup(s_object *name, name_table *table, int32_t *slot) {
    if (table && table->entries && table->size > 0 && name->value.Char) {
        int32_t s = name_slot_of(name->nalloc, table);
        const name_entry &e = table->entries[s];
        // The deleted-slot marker has no text, so it never matches.
        if (e.name && e.name->value.Char == name->value.Char) {
            if (slot) *slot = s;
            return e.value;
        }
    }
    return name_lookup_probe(name, table, slot);
}
// The same by text; *hash == -1 is computed and stored back.
long text_lookup(const char *text, int32_t *hash, name_table *table, int32_t *slot,
                 evaluator_record *ev);
// Enters or replaces; slot -1 asks for a lookup.  value must be nonzero.
// A table outside the evaluation frames (frame below 1) outlives the
// headers of parsed code, so it keeps the interned header of a new name,
// never the caller's.
void name_enter(s_object *name, name_table *table, int32_t slot, long value,
                evaluator_record *ev);
// Removes a name: 0 when absent or not rebuilt, 1 when the table rebuilt itself.
int name_unhash(s_object *name, name_table *table, evaluator_record *ev);

// Next live entry from slot max(*pos, 0): returns its name, sets *pos to its
// slot + 1; at the end returns null, *pos = -1, *name = 0, *value = 0.
s_object *name_table_walk(name_table *table, int32_t *pos, s_object **name, long *value,
                          evaluator_record *ev);
// Next live name after slot *pos (from 0 when negative); *pos = its slot; 0 at end.
s_object *name_table_next(name_table *table, int32_t *pos);
int32_t name_table_entries(name_table *table);
// Character vector of the names: slot order, or by_value at position value - 1.
s_object *name_table_strings(name_table *table, int by_value, evaluator_record *ev);
name_table *name_table_copy(name_table *table, evaluator_record *ev);
void name_table_clear(name_table *table);
// Frees the entries (record stays, size 0).
void name_table_free(name_table *table, evaluator_record *ev);
// Heap tables (frame -2) only: frees entries and record.  Null is ignored.
void name_tableDelete(name_table *table, evaluator_record *ev);

// A table size (a prime of the prime table, at most max) with few collisions
// for n fixed names; *collisions gets the count.  Make the table with
// name_table_alloc(-size, ...).
int32_t good_table_length(s_object **names, int32_t n, int32_t max, int32_t *collisions,
                          evaluator_record *ev);
int32_t good_index_table_length(const long *keys, int32_t n, int32_t max, int32_t *collisions,
                                evaluator_record *ev);

// Raises an error on a damaged table; returns 0.
int check_name_table(name_table *table, evaluator_record *ev);
// Debugging dump to the error output.
void DNAME_TABLE(name_table *table);
// The deleted-slot marker.
s_object *get_unhashedMarker();

// The prime table: 150 primes from 17 to 911, then 0.
extern const int32_t name_table_primes[151];

// Shutdown: the collision scratch array; all name chunks, the global name
// table and Empty_name.
void good_table_lengthCleanup(evaluator_record *ev);
void name_chunk_bufCleanup(evaluator_record *ev);

// Storage of name and index tables: cleared storage for count records of
// size bytes in the table's frame (the long-lived heap for frame -2), and
// its release when the block has an arena of its own.
void *table_storage(long frame, size_t count, size_t size, evaluator_record *ev);
bool has_own_arena(size_t bytes, evaluator_record *ev);
void free_table_storage(void *block, long frame, size_t bytes, evaluator_record *ev);

// A name object with its own header; the text is interned.
s_object *alc_name(const char *text, evaluator_record *ev);

extern "C" {
// .C: result[i] = 1-based table position matching names[i] exactly or as the
// only partial match; counts = {number of names, number of table texts}.
S_EXPORT void p_match(char **names, char **table, int32_t *counts, int32_t *result);
}

// ---- Index tables and frame tables -----------------------------------------
// Index tables and frame tables.
//
// Owns index_table (the integer- and pointer-keyed twin of name_table), the
// access to each storage frame's name table and memory-map table.

// One slot.  Keys are pointer-sized so that addresses can be keys.
// Key 0 marks an empty slot, INDEX_DELETED_KEY a deleted one.
struct index_entry {
    long key;    // the key; 0 empty, INDEX_DELETED_KEY deleted
    long value;  // nonzero for a live entry
    long extra;  // kept with the entry (copied on rebuild), never read by the table
};

inline constexpr long INDEX_DELETED_KEY = 2147483647L;  // reserved key

// Same layout and invariants as name_table.
struct index_table {
    index_entry *entries;  // size slots
    int32_t size;          // number of slots
    int32_t count;         // live entries
    double load;           // load factor (1.5 when given below 1.0)
    long frame;            // storage frame of record and entries; -2 = long-lived heap
    int32_t deleted;       // slots holding INDEX_DELETED_KEY
};

// Extra match test of index_lookup_f: nonzero when the entry matches.
typedef int (*index_match_test)(long value, long key, void *argument);

extern "C" {
S_EXPORT void Index_enter(long key, index_table *table, int32_t slot, long value,
                          evaluator_record *ev);
S_EXPORT int Index_unhash(long key, index_table *table, evaluator_record *ev);
// The last argument is not read.
S_EXPORT long Index_lookup(long key, index_table *table, int32_t *slot, void *ignored);
}

// ---- index tables ----------------------------------------------------------

// n = 0: 17 slots; n > 0: nprime(n * load * 1.2); n < 0: exactly -n slots.
index_table *index_table_alloc(long n, double load, long frame, evaluator_record *ev);
// The value, or 0; *slot (when given) the slot found or to enter into
// (-1 for a null table).
long index_lookup(long key, index_table *table, int32_t *slot);
// As index_lookup, but an entry with the key matches only when
// test(value, key, argument) is nonzero.
long index_lookup_f(long key, index_table *table, int32_t *slot, index_match_test test,
                    void *argument);
// Enters or replaces; slot -1 asks for a lookup.
void index_enter(long key, index_table *table, int32_t slot, long value, evaluator_record *ev);
// Same, also storing the extra word of the entry.
void index_enter_extra(long key, index_table *table, int32_t slot, long value, long extra,
                       evaluator_record *ev);
// 0 when absent or not rebuilt, 1 when the table rebuilt itself.
int index_unhash(long key, index_table *table, evaluator_record *ev);
// Next live entry from slot max(*pos, 0): returns 1 and sets *pos to its
// slot + 1; at the end returns 0, *pos = -1, *key = *value = 0.
int index_table_walk(index_table *table, int32_t *pos, long *key, long *value);
// 2 x count integer matrix (key, value per live entry, slot order).
s_object *index_table_summary(index_table *table, evaluator_record *ev);
void index_table_free(index_table *table, evaluator_record *ev);
void index_tableDelete(index_table *table, evaluator_record *ev);
void DINDEX_TABLE(index_table *table);

// ---- frame tables ----------------------------------------------------------

// The name table of a storage frame (evaluator f_tables for frames >= 0, the
// shared negative-frame array otherwise), possibly null.
name_table *frame_table(long frame, evaluator_record *ev);
// Makes and stores an empty table for a database's storage frame.
name_table *make_db_table(long n, double load, long frame, evaluator_record *ev);

// The memory-map table of a storage frame.
index_table *get_frame_map(long frame, evaluator_record *ev);
void set_frame_map(long frame, index_table *table, evaluator_record *ev);

// ---- Memory-mapped and direct objects --------------------------------------
// Memory-mapped and direct objects.
//
// Owns the s_mmap record, the map parameters, the per-frame map tables and
// per-file lists of mapped regions, and the creation, copying, moving and
// release of maps, with the S entries that expose them.

struct S_newio_stream;

// Release hook of a map, called with its serial when the map is dropped.
typedef void (*s_map_hook)(long serial);

// Map types (the low three bits of type) and kinds.
enum {
    S_MAP_SHARED = 1,   // changes reach the file
    S_MAP_PRIVATE = 2,  // copy on write
    S_MAP_KIND_PRIVATE = 0,
    S_MAP_KIND_SHARED = 1,
    S_MAP_KIND_COPY = 2,  // made by copy_mmap
};

// Record operations of record_map.
enum { MAP_ADD = 0, MAP_DROP = 1, MAP_USE = 2, MAP_COPY = 3, MAP_MOVE = 4 };

// The values of a mapped or direct object.  A direct map has a null stream
// and its address is memory owned by compiled code.  The frame is lowered by
// the move offset while a move marks the map (frames below -200002).
struct s_mmap {
    S_newio_stream *stream;  // stream of the mapped file; null for a direct map
    int32_t descriptor;      // the stream's file descriptor; -1 for a direct map
    char *address;           // first byte of the region
    size_t length;           // bytes mapped
    long offset;             // file offset of the region
    int32_t protection;      // protection flags of the mapping
    int32_t type;            // low three bits: S_MAP_SHARED or S_MAP_PRIVATE
    int32_t kind;            // S_MAP_KIND_*
    char *path;              // interned path, "<direct memory map>" or "<unknown path>"
    long pid;                // process that made the map
    int32_t frame;           // storage frame owning the map (32 bits, as an arena's)
    int32_t refCount;        // reference count of the values; -1 permanent
    long serial;             // from a counter increased per map
    s_map_hook notify;       // release hook, or null
};

// Map parameters (mem_init): s_switches.map_threshold, map_protection and
// map_read_type (storage/switches.h).

extern "C" {
// When *flag >= 1 a nonnegative *threshold becomes the map threshold; the
// old threshold comes back through threshold.
S_EXPORT void S_mmap_ctl(int32_t *threshold, int32_t *flag);
// Wraps memory owned by compiled code as a vector of an atomic mode.
S_EXPORT s_object *s_direct_map(void *data, int32_t mode, long length, s_map_hook hook,
                                evaluator_record *ev);
// S entries.
S_EXPORT s_object *s_need_map(s_object *object);
S_EXPORT s_object *unshare_direct_vector(s_object *object);
S_EXPORT s_object *s_c_mmap(s_object *object);
S_EXPORT s_object *s_dump_map(s_object *all);
S_EXPORT void pop_brk(void);
// The allocation granularity of the platform (map offsets are multiples of it).
S_EXPORT long S_page_size(void);
}

void mem_init();

// count elements of element_size bytes in *bytes; false when negative or
// beyond size_t.
bool map_byte_count(long count, int element_size, size_t *bytes);

// Maps length bytes of the stream's file, open on descriptor, at offset.
// For a direct map the stream is null and path carries the memory address.
s_mmap *alloc_mmap(size_t length, int32_t protection, int32_t type, S_newio_stream *stream,
                   int descriptor, long offset, const char *path, evaluator_record *ev);
// The map for a copy of count elements starting at value, or null when the
// copy must take ordinary storage; *new_value gets the copy's value pointer.
s_mmap *copy_mmap(s_mmap *map, void *value, void **new_value, long count, int element_size,
                  evaluator_record *ev);
void record_map(s_mmap *map, int operation, evaluator_record *ev);
void incr_map_ref(s_object *object, s_object *frame_object, evaluator_record *ev);
// 1 when the map was released (object's map cleared), else 0.
int decr_map_ref(s_object *object, int release, int amount, evaluator_record *ev);
void move_mapped_data(s_object *object, evaluator_record *ev);
// Unmaps a map's region and drops its records.  When the last map of a
// file goes, its stream is entered in released_map_streams for the I/O
// layer to close.
void no_longer_need_map(s_mmap *map, evaluator_record *ev);
// The streams whose file lost its last map, oldest first.  Storage does not
// close streams (they are the I/O layer's): it keeps them here, and the I/O
// layer closes them at points of its own (close_released_streams in
// io/connections.h), unless the descriptor is held elsewhere.
std::vector<S_newio_stream *> &released_map_streams();
void close_file_maps(int descriptor, evaluator_record *ev);
void free_local_maps(index_table *table, long frame, evaluator_record *ev);
void removeAllMap(const char *path);
void set_map_notify(s_object *object, s_map_hook hook, evaluator_record *ev);
// 1 when done, 0 for a private map that would have to grow.
int set_length_mapped(s_object *object, long length, evaluator_record *ev);

// The engine's mapping calls over the native ones: the mapped address, or
// null on failure (errno set); s_unmap_region gives 0 or -1 (errno set).
void *s_map_region(void *address, size_t length, int32_t protection, int32_t flags,
                   int descriptor, long offset);
int s_unmap_region(void *address, size_t length);

void need_mapCleanup(evaluator_record *ev);

// ---- Moving values between frames ------------------------------------------
// Moving values between frames: the move of a call's result out of the
// frame being popped (move_value, cleanup_value), of single arenas, into a
// database's storage (db_move_value), and the pair for frames made from lists.
//
// While a move is in progress a visited block is marked by lowering its
// arena's (or map's) frame by the move offset; cleanup restores it.

struct evaluator_record;

// Prepares `obj` (the result of frame `leaving`) to survive that frame;
// returns the header to use.  The target is the allocation frame.
s_object *move_value(s_object *obj, long leaving, evaluator_record *ev);
// The same for a list, also telling in *plain_elements whether the list's
// block is the leaving frame's and every one of its elements is a shared
// empty, a constant, a permanent block or a vector of fixed-size atoms
// whose block is the leaving frame's: the cleanup (with release) then
// leaves every one of those blocks at count 0, whatever counts they had.
s_object *move_value(s_object *obj, long leaving, bool *plain_elements, evaluator_record *ev);
// Completes the move after the leaving frame was dereferenced.
s_object *cleanup_value(s_object *obj, long leaving, s_object *leaving_object, int release,
                        evaluator_record *ev);
// move_value then cleanup_value (release off): brings a value into the
// current frame.
s_object *move_data(s_object *obj, long frame, evaluator_record *ev);
// Moves the arena of one values block to the allocation frame when it
// belongs to a newer frame.
void s_move_block(void *values, evaluator_record *ev);
// Relinks one arena into the allocation frame.
void move_arena(S_arena *arena, evaluator_record *ev);
// move_arena's common case for an arena already known to be live (the
// owner lookup of its data found it); false, with nothing done, for the
// cases move_arena handles itself.
bool move_live_arena(S_arena *arena, evaluator_record *ev);
// Brings an object and all it reaches into the allocation frame for a
// permanent assignment; returns the header to store.
s_object *db_move_value(s_object *obj, s_object *frame_object, evaluator_record *ev);
// The pair used when a frame is made from a list.
s_object *move_value2(s_object *obj, long from, long to, evaluator_record *ev);
s_object *cleanup_value2(s_object *obj, evaluator_record *ev);

// The move offset: 2 x (negative capacity + n_storage_frames) + 400004.
long move_offset(evaluator_record *ev);

extern "C" {
// The header-fix setting (default on; off when S_NO_HEADER_FIX is nonempty).
S_EXPORT void S_set_env_header_fix(int *value);
S_EXPORT void S_c_is_env_header_fix(int *value);
S_EXPORT int S_is_env_header_fix(void);
}

// ---- The quick road of the small values blocks -----------------------------
// The quick road of the small values blocks: a block arena taken from slab
// space and linked behind the current arena of the allocation frame, and
// its release, inline where vectors are made and freed by count.  Whatever
// else (no current arena, a watched heap, a large block, a block of another
// frame or at the head of its chain) takes the general road of
// arenas.cc, which keeps the checks and the log.

// The words of a new arena record of `size` data bytes in the allocation frame.
inline void init_arena_record(S_arena *a, size_t size, bool zero, evaluator_record *ev) {
    a->Type = ARENA_TYPE;
    a->carved = 0;
    a->next = a->prev = nullptr;
    a->size = size;
    a->frame = ev->alloc_frame;
    a->refCount = 0;
    a->why = WHY_UNSET;
    a->self = a;
    a->flags = zero ? static_cast<intptr_t>(ARENA_ZEROED) : 0;
}

// Links `a` into a chain directly behind `cur` (older than it).
inline void link_behind(S_arena *a, S_arena *cur) {
    a->next = cur;
    a->prev = cur->prev;
    if (cur->prev) cur->prev->next = a;
    cur->prev = a;
}
// Takes `a`, which is not the head of its chain, out of the chain.
inline void unlink_inner(S_arena *a) {
    a->next->prev = a->prev;
    if (a->prev) a->prev->next = a->next;
    a->next = a->prev = nullptr;
}

// True when `frame` is a storage frame the arrays hold (0 .. n-1); the
// arrays exist whenever n is positive.
inline bool in_frame_arrays(long frame, const evaluator_record *ev) {
    return static_cast<unsigned long>(frame) < static_cast<unsigned long>(ev->n_storage_frames);
}

// `a` (or null) becomes the head of storage frame `frame`, the allocation
// frame, and the allocation state mirrors it.
inline void set_evaluation_head(S_arena *a, long frame, evaluator_record *ev) {
    ev->storage[frame] = a;
    mirror_current_arena(a, ev);
}

// A block arena of `bytes` (at most 512) behind the current arena, or null.
// The current evaluation frame, when it holds no arena yet (a call's new
// frame: its first block is the frame object's values), takes the block as
// the head of its chain; no standard arena is opened for it.  Other frames
// open one first (the general road), as the pool arenas do.
// The conditions of quick_block_arena, read before anything changes.
[[gnu::always_inline]] inline bool quick_block_allowed(size_t bytes, evaluator_record *ev) {
    if (s_switches.storage_watch || s_switches.zero_new_blocks < 0 || bytes > 512 ||
        static_cast<long>(bytes) > s_object_size(ev))
        return false;
    long frame = ev->alloc_frame;
    return ev->cur_arena || (frame >= 1 && frame == ev->cur_frame && in_frame_arrays(frame, ev));
}
// Makes the slab slot `a` of `size` data bytes a block arena of the
// allocation frame, linked as quick_block_arena links it.
[[gnu::always_inline]] inline S_arena *link_quick_block(S_arena *a, size_t size, bool zero, evaluator_record *ev) {
    S_arena *cur = ev->cur_arena;
    init_arena_record(a, size, zero, ev);
    if (!cur) {
        // A block arena at the head is never carved (see malloc_piece).
        set_evaluation_head(a, ev->alloc_frame, ev);
        return a;
    }
    link_behind(a, cur);
    return a;
}
[[gnu::always_inline]] inline S_arena *quick_block_arena(size_t bytes, evaluator_record *ev) {
    if (!quick_block_allowed(bytes, ev)) return nullptr;
    size_t size = bytes < 16 ? 16 : bytes;
    bool zero = s_switches.zero_new_blocks != 0;
    S_arena *a = slab_take_arena(size, zero);
    if (!a) return nullptr;
    return link_quick_block(a, size, zero, ev);
}

// Frees the live slab block arena `a` whose data starts at `values` when it
// belongs to an evaluation frame (the allocation frame only, unless
// `any_frame`), inside its chain or at its head; *owner is that frame.
// False when the general road (free_block) must decide.
[[gnu::always_inline]] inline bool quick_free_slab_arena(S_arena *a, void *values, bool any_frame, long *owner,
                                                     evaluator_record *ev) {
    if ((a->flags & ARENA_CARVED) || arena_data(a) != values || s_switches.storage_watch) return false;
    long frame = a->frame;
    bool current = frame == ev->alloc_frame;
    if (!current && (!any_frame || !in_frame_arrays(frame, ev))) return false;
    if (a->next) {
        unlink_inner(a);
    } else {
        if (!in_frame_arrays(frame, ev) || a != (current ? ev->cur_arena : ev->storage[frame])) return false;
        S_arena *older = a->prev;
        if (older) older->next = nullptr;
        a->prev = nullptr;
        if (current)
            set_evaluation_head(older, frame, ev);
        else
            ev->storage[frame] = older;
    }
    a->flags |= ARENA_FREED;
    slab_give_arena(a);
    *owner = frame;
    return true;
}
// The same for the block whose data starts at `values`, its arena found first.
[[gnu::always_inline]] inline bool quick_free_slab_block(void *values, bool any_frame, long *owner,
                                                     evaluator_record *ev) {
    uintptr_t record = reinterpret_cast<uintptr_t>(values) - sizeof(S_arena);
    if (!in_slab_space(record)) return false;
    S_arena *a = slab_arena_at(record);
    return a && quick_free_slab_arena(a, values, any_frame, owner, ev);
}
// The same for blocks of the allocation frame.
inline bool quick_free_block(void *values, evaluator_record *ev) {
    long owner;
    return quick_free_slab_block(values, false, &owner, ev);
}

// ---- Reference counts of values blocks, permanence, the freeing of an object ----
// Reference counts of values blocks, permanence, the freeing of an object
// when its count drops to zero, the dereferencing of an ending frame and the
// compaction of garbage in long loops.

struct evaluator_record;

// The arena of an atomic object's own values block (not mapped, not a
// constant), when the consistency checks are off: the case the inline
// count changes below handle; null sends the caller to the general road.
// Modes logical, integer, single, numeric, character, complex and raw.
inline constexpr unsigned QUICK_ATOMIC_MODES = (1u << S_MODE_LGL) | (1u << S_MODE_INT) | (1u << S_MODE_REAL) |
                                               (1u << S_MODE_DOUBLE) | (1u << S_MODE_CHAR) |
                                               (1u << S_MODE_COMPLEX) | (1u << S_MODE_RAW);
inline S_arena *quick_atomic_arena(const s_object *obj, evaluator_record *ev) {
    if (!obj || static_cast<unsigned>(obj->mode) > 9 || !((QUICK_ATOMIC_MODES >> obj->mode) & 1) || obj->map ||
        !obj->value.Ptr || obj->frame == cons_frame || s_check_level(ev) > 0)
        return nullptr;
    S_arena *a = storage_arena_of(obj->value.Ptr);
    return a && a->Type == ARENA_TYPE ? a : nullptr;
}

// Counting a binding: level 0 this object only, level 1 the whole tree.
// A list's block holds one count of each of its elements while its own
// count is above 0 (ARENA_HOLDS): the elements are counted when a level-1
// count finds the block not holding them, and given back when its count
// drops to 0, so counting a bound list again costs nothing.  An element's
// count is thus the number of bindings and holding lists that reach it:
// above 1 whenever it is shared, which is all copy on write asks.

// The arena of an object's own counted values block of any mode (not
// mapped, not a constant), when the consistency checks are off: the case
// of the inline roads below, which handle every change that walks no
// elements.  slab_only: null also for a block outside slab space (found
// without a call).  block_mode: obj (not null) has a mode known to have a
// counted block (mode_has_block), not tested again.
template <bool slab_only = false, bool block_mode = false>
[[gnu::always_inline]] inline S_arena *quick_counted_arena(const s_object *obj, evaluator_record *ev) {
    if (!block_mode && !obj) return nullptr;
    if (obj->map || !obj->value.Ptr || obj->frame == cons_frame || s_check_level(ev) > 0) return nullptr;
    if constexpr (!block_mode) {
        const unsigned mode = static_cast<unsigned>(obj->mode);
        if (!(mode <= 9 && ((QUICK_ATOMIC_MODES >> mode) & 1)) && !mode_has_block(mode)) return nullptr;
    }
    S_arena *a;
    if constexpr (slab_only) {
        uintptr_t record = reinterpret_cast<uintptr_t>(obj->value.Ptr) - sizeof(S_arena);
        a = in_slab_space(record) ? slab_arena_at(record) : nullptr;
    } else {
        a = storage_arena_of(obj->value.Ptr);
    }
    return a && a->Type == ARENA_TYPE ? a : nullptr;
}

void incr_ref_count_slow(s_object *obj, int level, s_object *frame_object, evaluator_record *ev);
// block_mode: obj's mode is known to have a counted block (mode_has_block)
// and is not tested again.
template <bool block_mode = false>
[[gnu::always_inline]] inline void incr_ref_count(s_object *obj, int level, s_object *frame_object, evaluator_record *ev) {
    if (S_arena *a = quick_counted_arena<false, block_mode>(obj, ev)) {
        if (level == 0 || a->refCount < 0 || (a->flags & ARENA_HOLDS) || !mode_is_recursive(obj->mode)) {
            if (!obj->frame) obj->frame = frame_object;
            if (a->refCount >= 0) a->refCount++;
            return;
        }
    }
    incr_ref_count_slow(obj, level, frame_object, ev);
}
// The freeing step of release_atomic under a frame object.
void free_released(s_object *obj, S_arena *a, s_object *frame_object, bool with_header, evaluator_record *ev);
// The last binding of an object without elements (arena a, count 0 or 1)
// goes: the count drops to 0 and the object is freed as decr_ref_count
// frees it (values, and the header when with_header).  The consistency
// checks are off (`a` comes from quick_counted_arena).  Without a frame
// object, the common case, the object is only unbound: no call.
[[gnu::always_inline]] inline void release_atomic(s_object *obj, S_arena *a, s_object *frame_object,
                                                  bool with_header, evaluator_record *ev) {
    if (a->refCount > 0) a->refCount--;
    if (a->refCount != 0) return;
    if (!frame_object || a->frame <= FRAME_MARK_LIMIT) {
        obj->frame = nullptr;
        return;
    }
    free_released(obj, a, frame_object, with_header, ev);
}
// Removes a binding; at count 0 with a frame object the object is freed
// (values and header).
void decr_ref_count_slow(s_object *obj, int level, s_object *frame_object, evaluator_record *ev);
// The inline road of the two decrements below: a count that stays above 0,
// or the last count of an object without elements; false for the general
// road (a list's last count, which gives back its elements).
[[gnu::always_inline]] inline bool quick_decrement(s_object *obj, s_object *frame_object, bool with_header, evaluator_record *ev) {
    S_arena *a = quick_counted_arena(obj, ev);
    if (!a) return false;
    if (a->refCount > 1)
        a->refCount--;
    else if (a->refCount >= 0) {
        if (mode_is_recursive(obj->mode)) return false;
        release_atomic(obj, a, frame_object, with_header, ev);
    }
    return true;
}
[[gnu::always_inline]] inline void decr_ref_count(s_object *obj, int level, s_object *frame_object, evaluator_record *ev) {
    if (!quick_decrement(obj, frame_object, true, ev)) decr_ref_count_slow(obj, level, frame_object, ev);
}
// As decr_ref_count, but at count 0 only the values block is freed.
void decr_in_frame_slow(s_object *obj, int level, s_object *frame_object, evaluator_record *ev);
inline void decr_in_frame(s_object *obj, int level, s_object *frame_object, evaluator_record *ev) {
    if (!quick_decrement(obj, frame_object, false, ev)) decr_in_frame_slow(obj, level, frame_object, ev);
}
// The count: -1 permanent; -2 for a bound object without counted values,
// 0 for such an unbound one.
long get_ref_count_slow(const s_object *obj, evaluator_record *ev);
inline long get_ref_count(const s_object *obj, evaluator_record *ev) {
    if (S_arena *a = quick_atomic_arena(obj, ev)) return a->refCount;
    return get_ref_count_slow(obj, ev);
}
// 2 for the target of the pending replacement, 1 when shared or permanent, else 0.
int multiple_ref_count(const s_object *obj, evaluator_record *ev);
// Count read straight from the arena of a values pointer (no checks).
inline long quick_ref_count(const void *values) {
    S_arena *a = storage_arena_of(values);
    return a ? a->refCount : 0;
}
// A list block that shares its elements with another (a private copy made
// before a change, a block taking over another's binding) counts them now;
// an unbound one holds them until it goes.
void hold_elements(s_object *obj, evaluator_record *ev);
// A deep copy's list whose element copies were counted for it.
inline void mark_elements_held(s_object *obj) {
    if (S_arena *a = storage_arena_of(obj->value.Ptr)) a->flags |= ARENA_HOLDS;
}
// Whether obj's block holds one count of each of its elements.
inline bool elements_held(const s_object *obj) {
    const S_arena *a = obj && !obj->map && obj->value.Ptr ? storage_arena_of(obj->value.Ptr) : nullptr;
    return a && a->Type == ARENA_TYPE && (a->flags & ARENA_HOLDS);
}
// The least count each element of obj must have: 1 while obj's block
// holds its elements, else 0.
inline long elements_least_count(const s_object *obj) {
    const S_arena *a = obj && !obj->map ? storage_arena_of(obj->value.Ptr) : nullptr;
    return a && a->Type == ARENA_TYPE && a->refCount > 0 && (a->flags & ARENA_HOLDS) ? 1 : 0;
}
// Sets the count; an unbound object is bound to its block's frame object.
void set_ref_count(s_object *obj, long count, evaluator_record *ev);
// Frame owning the values; -2 for objects without counted block or values.
long get_storage_frame(const s_object *obj, evaluator_record *ev);
// Makes an object and all its elements permanent (count -1).
void set_perm_ref(s_object *obj, s_object *frame_object, evaluator_record *ev);
// Frees an object's values (and its header when `with_header`) in `frame`;
// the freeing step of a count reaching zero.
void free_object_in_frame(s_object *obj, long frame, bool with_header, evaluator_record *ev);
// free_object_in_frame of an object (not of mode character) whose live
// values arena `a` was just found, while the consistency checks are off:
// a slab block of an evaluation frame goes without a second lookup and
// without switching the allocation frame.  As there, the header is freed
// in `frame` (the allocation frame, or an evaluation frame such as the one
// being left), else in the frame that owned the block: a list handed to a
// call and dropped with its frame has its elements in the caller's frame.
inline void free_known_in_frame(s_object *obj, S_arena *a, long frame, bool with_header, evaluator_record *ev) {
    long owner;
    if ((frame == ev->alloc_frame || frame >= 1) && obj->mode != S_MODE_CHAR &&
        in_slab_space(reinterpret_cast<uintptr_t>(a)) && quick_free_slab_arena(a, obj->value.Ptr, true, &owner, ev)) {
        if (!with_header) return;
        free_header_in_frame(obj, frame, ev);
        if (obj->Type != S_TYPE_FREED && owner != frame) free_header_in_frame(obj, owner, ev);
        return;
    }
    free_object_in_frame(obj, frame, with_header, ev);
}
// Frees an unbound temporary now (level -1: also its elements when the
// block lies in session, constant or database storage).  Bound objects and
// freed headers are left alone at once.
void try_to_free_slow(s_object *obj, int level, long frame, evaluator_record *ev);
// The most common discarded value, an unbound vector of fixed-size atoms
// (not character, no map) whose count-0 slab block of its own and whose
// header belong to the current evaluation frame's current arena chain and
// bucket: both go back at once.  False, with nothing changed, otherwise.
[[gnu::always_inline]] inline bool quick_free_temporary(s_object *obj, evaluator_record *ev) {
    constexpr unsigned modes = QUICK_ATOMIC_MODES & ~(1u << S_MODE_CHAR);
    const unsigned mode = static_cast<unsigned>(obj->mode);
    if (mode > 9 || !((modes >> mode) & 1) || obj->map || s_switches.storage_watch || s_check_level(ev) > 0) return false;
    void *values = obj->value.Ptr;
    uintptr_t record = reinterpret_cast<uintptr_t>(values) - sizeof(S_arena);
    if (!in_slab_space(record)) return false;
    S_arena *a = slab_arena_at(record);
    const long frame = ev->alloc_frame;
    if (!a || a->refCount != 0 || a->frame != frame || frame < 1) return false;
    header_bucket *b = ev->cur_bucket;
    long owner;
    if (!in_current_bucket(obj, b, frame) || !quick_free_slab_arena(a, values, false, &owner, ev)) return false;
    put_back_current(obj, b);
    return true;
}
// try_to_free of an unbound live header.
void free_temporary(s_object *obj, int level, long frame, evaluator_record *ev);
// A bound object or a freed header, often given, is left without a call.
[[gnu::always_inline]] inline void try_to_free(s_object *obj, int level, long frame, evaluator_record *ev) {
    if (!obj || obj->frame || obj->Type == S_TYPE_FREED) return;
    free_temporary(obj, level, frame, ev);
}
// Drops the bindings of every object bound in an ending evaluation frame.
// While the frame is being popped (ev->popping_frame), an object of its own
// storage whose last binding goes is left to the clearing of the frame,
// which ends the pop.
void deref_frame(long frame, evaluator_record *ev);


// Compaction in long loops.
struct alloc_ptr_mark {
    S_arena *first;   // cur_arena when the mark was set
    S_arena *second;  // the arena just behind it
};
struct alloc_ptr_threshold {
    long limit;  // bytes of count-0 value arenas that trigger compaction (read)
    long found;  // bytes found (written)
};
// Returns 1 when it freed storage.  Off (the default) it returns at once,
// inline: a loop asks after every iteration.
int alloc_ptr_slow(alloc_ptr_mark *mark, s_object *keep1, s_object *keep2,
                   alloc_ptr_threshold *threshold, evaluator_record *ev);
inline int alloc_ptr(alloc_ptr_mark *mark, s_object *keep1, s_object *keep2,
                     alloc_ptr_threshold *threshold, evaluator_record *ev) {
    if (s_switches.alloc_ptr_enabled == 0) return 0;
    return alloc_ptr_slow(mark, keep1, keep2, threshold, ev);
}
// Whether alloc_ptr is enabled (S_USE_ALLOC_PTR at start-up).
void set_alloc_ptr_enabled(bool on);

extern "C" {
// .Call: the count less 1 when positive, the count at 0 or -1, NA without block.
S_EXPORT s_object *s_ref_count(s_object *obj);
}

// ---- One scalar read from the first element of an S object -----------------
// One scalar read from the first element of an S object, with the errors for
// no data, missing values and unconvertible modes.  They convert through
// coercion only, so every layer from storage up reads its arguments here.

struct evaluator_record;

extern "C" {
// 0 or 1.
S_EXPORT int logical_value(s_object *object, s_object *call, evaluator_record *ev);
// 32-bit integer; doubles truncated toward zero and saturated.
S_EXPORT int32_t long_value(s_object *object, s_object *call, evaluator_record *ev);
S_EXPORT double double_value(s_object *object, evaluator_record *ev);
S_EXPORT float real_value(s_object *object, evaluator_record *ev);
// The first string (a pointer into the object or into its coerced copy).
S_EXPORT char *string_value(s_object *object, evaluator_record *ev);
}

// The object converted to `mode` as a copy; null when the conversion gives
// nothing (the caller's own failure).
s_object *coerced_scalar_copy(s_object *x, long mode, evaluator_record *ev);

// ---- The lowest part of the start-up of an engine without a session --------
// The lowest part of the start-up of an engine without a session (the unit
// tests, the benchmarks): the evaluator record with the option defaults,
// its error buffers, the storage frames' local heap and the memory maps'
// defaults.  Needs no layer above storage; the session's start-up of such
// an engine begins with it.

struct evaluator_record;
struct options_record;

// Makes ev the evaluator, with the option defaults in options.
void start_storage_alone(evaluator_record *ev, options_record *options);

// ---- String utilities of the engine ----------------------------------------
// String utilities of the engine: case-insensitive comparison, long-lived
// copies, error texts, expandable string buffers, the byte codes of strings
// for S (ichar), the numbered text menu and the debugging print for S.

struct evaluator_record;

// An expandable string buffer in the run-time heap (malloc/free, not the
// engine's frames).  Invariant after every successful operation:
// used + 1 <= capacity, text[used] == 0.  A buffer created with capacity 0
// still holds a terminator but can never grow.
struct S_ebuf {
    char *text;       // zero-terminated text
    size_t used;      // bytes before the terminator
    size_t capacity;  // bytes of the block the text may use
};

// 0 when equal ignoring case, else the difference of the first folded
// bytes that differ (bytes taken as signed; above 127 they are not folded).
int S_stricmp(const char *a, const char *b);
// The same over at most n bytes (0 when n is 0).
int S_strnicmp(const char *a, const char *b, size_t n);
// A copy in the long-lived heap (S_ok_calloc; release with S_ok_free).
char *S_strdup(const char *text, evaluator_record *ev);
// The run time's text of an error number (thread-local storage).
const char *s_strerror(int error_number);

// A new buffer holding the empty text, or NULL (with a warning when the
// text block could not be had).
S_ebuf *S_create_ebuf(size_t capacity);
// 1 after releasing the buffer (1 for NULL); 0, releasing nothing, when its
// capacity is 0 or its text is absent.
int S_destroy_ebuf(S_ebuf *buffer);
// Appends a copy of text, doubling the block as needed: the address of the
// copy inside the buffer, or 0 (buffer unchanged, warning given).
char *S_append_ebuf(S_ebuf *buffer, const char *text);
// The buffer's text, or NULL for a NULL buffer.
char *S_get_string_ebuf(S_ebuf *buffer);
// Empties the buffer.  A capacity of 0 or more replaces the block by a new
// one of that size; a negative one keeps the block.  1 on success; 0 on
// allocation failure, when the buffer record itself is released (the caller
// must not use it again) and a warning given.
int S_reset_ebuf(S_ebuf *buffer, ptrdiff_t capacity);

extern "C" {
// .C routine: the bytes of all *count strings, in order, each widened as a
// signed byte to an integer, into out.
S_EXPORT void ichar(char **strings, int32_t *count, int32_t *out);
}

// Turns every line feed into carriage return plus line feed.  The
// destination (which may be the source itself) needs room for the text, one
// byte per line feed more and the terminator.  Returns destination.
char *S_lf_to_crlf(const char *source, char *destination);

// ---- The structure of objects as storage keeps it --------------------------
// The structure of objects as storage keeps it: the data part of a
// structure, a plain vector wrapped into a structure in place, values made
// fit to be stored inside another object, components set by name, the
// length of the data part, and attributes kept as components or slots.
// None of it asks a folder above storage, except the class system's
// coercions and tests through the upcall table (core/upcalls.h).

struct evaluator_record;
struct class_record;

extern "C" {
// Sets the length of x's data part: truncates, or pads with missing values
// (NA, "", NULL); a "string" object gets that many strings.  Returns x,
// changed in place.
S_EXPORT s_object *set_length2(s_object *x, long n, evaluator_record *ev);
}

// The data part of x (x when not a structure); *position_out (when given)
// gets the 1-based position of a ".Data" component found by name, else 0.
s_object *x_data_slot(s_object *x, int32_t *position_out, evaluator_record *ev);
// A new structure of n NULL components with x's Type and element name, of
// class cl (null: the class of mode structure).  The caller fills it and
// copies its header over x's.
s_object *new_structure(long n, s_object *x, class_record *cl, evaluator_record *ev);
// Turns x into a plain vector of its mode in place.
void make_data_vector(s_object *x, evaluator_record *ev);
// x becomes, in place, a structure of its data (".Data", a vector) and
// value, which comes prepared for x (prepare_replacement) and named.
void wrap_in_structure(s_object *x, s_object *value, evaluator_record *ev);
// The class is x's mode class, "vector", or extends "vector".
bool is_vector_class(s_object *x, evaluator_record *ev);
// The value made fit to be stored inside target.
s_object *prepare_replacement(s_object *value, s_object *target, evaluator_record *ev);
// The count prepare_replacement gave v (its result for target) goes back,
// when v is not stored after all.
void unprepare_replacement(s_object *v, s_object *target, evaluator_record *ev);

// The element name to store: interned while the always-use-set-name-text
// switch is on (the default), else the text itself.
char *set_name_text(const char *name, evaluator_record *ev);
// The switch set_name_text reads (nonzero: names are interned).
int *set_name_text_switch();
// Stores value as the component called name, appending when absent.
void s_set_comp(s_object *x, const char *name, s_object *value, evaluator_record *ev);

// Length of x's data part (strings of a "string" object).
long get_length2(s_object *x, evaluator_record *ev);
// The same as set_length2.
s_object *set_length_data(s_object *x, long n, evaluator_record *ev);
// The offsets slot of a "string" object, the vector whose length is its
// number of strings.
s_object *string_offsets_slot(s_object *object, evaluator_record *ev);

// A named vector knows its data and names by place; before it gets another
// class or attribute they are tagged ".Data" and ".Names".
void tag_named_components(s_object *object, evaluator_record *ev);
// Element names from the class's slot names (on the object, in place).
void insert_slot_names(s_object *object, class_record *cl, evaluator_record *ev);

// The object loses its class: it gets the class of its mode ("structure"
// for a structure), a slotted object's elements keeping the slot names.
void remove_class(s_object *object, evaluator_record *ev);

// What storing an attribute leaves to the class system, which storage does
// not call: the caller, which may use it, does it next.
enum class class_step {
    none,
    // x is left an old-style structure whose class follows from its
    // components (a matrix by its ".Dim", a factor by its ".Label" ...):
    // settle it (s_modernize_class).
    settle,
    // "class" was stored: give x the class the stored value names (set_class).
    set_class,
    // The value (returned, prepared for storing) is of a class other than
    // that of the slot it is for: nothing was stored.  The caller converts
    // it to the slot's class (attribute_slot_class; the class system may run
    // an S method) and stores the conversion with store_converted_slot.
    as_slot_class,
};

// Sets, or with a NULL/absent/missing value deletes, attribute `name` as a
// component of a structure (or a slot of a class with slots), x becoming a
// structure when it needs one; returns the stored value.  Deleting "class"
// removes x's class.  *step tells what the caller must do next, as set_attr
// does; step may be null (what is left is then not wanted) except when a
// class is stored or a slot's value is to be converted.
s_object *store_attribute(s_object *x, const char *name, s_object *value, class_step *step,
                          evaluator_record *ev);
// store_attribute of the conversion the caller made after as_slot_class.
s_object *store_converted_slot(s_object *x, const char *name, s_object *converted, class_step *step,
                               evaluator_record *ev);
// The class of x's slot `name`, or null when x has no such slot.
class_record *attribute_slot_class(s_object *x, const char *name, evaluator_record *ev);

// ---- Texts compared and joined, and a text block resized to hold a text ----
// Texts compared and joined, and a text block resized to hold a text.

struct evaluator_record;

extern "C" {
// 1 when the texts are equal (the same pointer included), 0 when either is null.
S_EXPORT int name_eq(const char *a, const char *b, evaluator_record *ev);
// The strings joined with newlines, in the current frame ("" for no strings).
S_EXPORT char *ch_collapse(s_object *object, evaluator_record *ev);
// The strings joined with line feeds (CR LF with crlf set); 0 for an empty
// vector; a single string without separators comes back itself.
S_EXPORT char *collapse_char(s_object *object, int crlf);
// Makes *slot a block of exactly length bytes (length < 0: strlen(text) + 1)
// and copies the text into it.
S_EXPORT void realloc_char(char **slot, const char *text, long length, evaluator_record *ev);
}

// ---- Storage tracing and object-tree dumps ---------------------------------
// Storage tracing and object-tree dumps: dumps of an object and all it
// contains, and one watched arena (the trace arena) whose reference count
// can be followed, all written to the trace output.  The traces of an
// object's deparsed text are the deparser's (language/deparse.h).

// A view of an arena record.  A view of no arena (the placeholder) reads
// -9999 in its number fields.
class CQvArena {
  public:
    CQvArena() = default;
    explicit CQvArena(const S_arena *arena) : arena_(arena) {}
    virtual ~CQvArena() = default;
    long GetRefCount() const { return arena_ ? arena_->refCount : -9999; }
    long GetStorageFrame() const { return arena_ ? arena_->frame : -9999; }
    long GetType() const { return arena_ ? arena_->Type : -9999; }
    long GetUsed() const { return arena_ ? static_cast<long>(arena_used(arena_)) : -9999; }
    long GetSize() const { return arena_ ? static_cast<long>(arena_->size) : -9999; }
    void Trace() const;

  private:
    const S_arena *arena_ = nullptr;
};

// A view of an object header (a separate object: the header itself is
// never reinterpreted as a class with a virtual table).
class CQvObject {
  public:
    explicit CQvObject(s_object *header) : header_(header) {}
    virtual ~CQvObject() = default;
    int IsParentOf(const s_object *) const { return 1; }
    int IsParentOf(const CQvObject &) const { return 1; }
    int IsParentOf(const char *text) const;
    char *GetCharacterValue() const;
    long GetRefCount() const;
    long GetStorageFrame() const;
    s_object *header() const { return header_; }

  private:
    s_object *header_;
};

extern "C" {
S_EXPORT s_object *S_TraceTree(s_object *object);
S_EXPORT s_object *QvTraceTree(s_object *object);
S_EXPORT s_object *S_DebugTrace(s_object *object);
S_EXPORT s_object *S_DebugBreak(void);
S_EXPORT s_object *S_GetRefCount(s_object *object);
S_EXPORT s_object *S_GetStorageFrame(s_object *object);
S_EXPORT s_object *S_SetTraceArena(s_object *object);
S_EXPORT s_object *S_UnsetTraceArena(void);
S_EXPORT s_object *S_GetTraceArena(void);
S_EXPORT s_object *S_GetTraceArenaRefCount(void);
S_EXPORT s_object *S_TraceArena(void);
S_EXPORT int QvIsTracingRefCount(void);
S_EXPORT int QvTraceQvObjectTree(s_object *object, int depth);
S_EXPORT int IsValidAddress(const void *address, long size);
S_EXPORT int IsQvParentOf(s_object *a, s_object *b);
S_EXPORT int IsQvParentOfChar(const char *address, s_object *object);
}

// ---- The work list of the storage walks down an object tree ----------------
// The work list of the storage walks down an object tree (reference counts,
// moves): the first entries live on the native stack, more spill to the
// heap, so no walk recurses once per level and a tree of any depth is walked
// without exhausting the stack.

template <class T>
class walk_list {
  public:
    void push(const T &item) {
        if (n_ < LOCAL)
            local_[n_] = item;
        else
            more_.push_back(item);
        n_++;
    }
    bool pop(T &item) {
        if (n_ == 0) return false;
        n_--;
        if (n_ >= LOCAL) {
            item = more_.back();
            more_.pop_back();
        } else {
            item = local_[n_];
        }
        return true;
    }

  private:
    static constexpr size_t LOCAL = 32;
    T local_[LOCAL];
    std::vector<T> more_;
    size_t n_ = 0;
};

// ---- The layer's engine record ---------------------------------------------
struct engine_record;
// Frees the engine's record of this folder (null leaves it alone).
void drop_storage_state(engine_record &engine);
