// Storage frames and their arenas: the frame allocator (set_alloc, S_malloc,
// S_alloc, S_realloc), the release of frames and single blocks, the static
// pools, the registry of arena and bucket addresses, and the mapping between
// frame numbers and frame objects.
//
// Invariant: the chain head of the allocation frame is ev->cur_arena, and
// ev->cur_block / ev->cur_used mirror its block / used words.  A pointer is
// trusted as an arena or bucket only when the allocator knows it: small
// arenas and buckets by their place in slab space (slabs.h), the static pool
// slots by their place in the pool arrays, all others by the registry.
#include "storage/alloc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/evaluator.h"
#include "core/errors.h"
#include "core/streams_hooks.h"
#include "storage/check.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/pool_buckets.h"
#include "storage/quick_blocks.h"
#include "storage/slabs.h"
#include "storage/tables.h"

s_object *cons_frame = nullptr;
int s_zero_new_blocks = -1;
namespace {
char freed_marker_byte;
}  // namespace
char *const s_freed_block = &freed_marker_byte;

namespace pool_slots {
int pools_on = -1;
header_bucket pool_buckets[POOL_SIZE];
bool pool_bucket_busy[POOL_SIZE];
uintptr_t range_lo = UINTPTR_MAX, range_hi = 0;
}  // namespace pool_slots
using namespace pool_slots;

namespace {

// ---- process-wide allocator state ----

// Chain heads and tables of the negative frames, indexed by -frame-1.
struct negative_arrays {
    S_arena **storage;
    header_bucket **buckets;
    void **maps;
    name_table **tables;
    long capacity;
};
negative_arrays neg = {nullptr, nullptr, nullptr, nullptr, 0};
long highest_slot = -1;          // highest database slot in use
int init_state = 0;              // 0 not yet, 1 under way, 2 done
storage_db_services db_services = {};

char *const FREED_BLOCK = &freed_marker_byte;
int &zero_new = s_zero_new_blocks;

// The registry of the arenas and buckets taken from the heap (those outside
// slab space and the pools): an open hash from the start address of every
// live one to its end, and a second one from the 4 KB granules a bucket covers
// to the bucket, so that the owner of a block or a header is found in O(1).
// A bucket is larger than a granule, so a granule meets at most two buckets:
// granule g is entered under the keys 2g and 2g+1.
struct region {
    uintptr_t start;
    uintptr_t end;
    bool bucket;
};

class region_index {
  public:
    ~region_index() { std::free(slots_); }
    region *find(uintptr_t key) const {
        if (!slots_) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            if (slots_[i].start == key) return &slots_[i];
            if (slots_[i].start == 0) return nullptr;
        }
    }
    void insert(const region &r) {
        if ((count_ + 1) * 2 > capacity()) grow();
        size_t i = home(r.start);
        while (slots_[i].start != 0 && slots_[i].start != r.start) i = (i + 1) & mask_;
        if (slots_[i].start == 0) count_++;
        slots_[i] = r;
    }
    // Linear probing with backward shift: no deleted markers are left behind.
    void erase(uintptr_t key) {
        if (!slots_) return;
        size_t i = home(key);
        while (slots_[i].start != key) {
            if (slots_[i].start == 0) return;
            i = (i + 1) & mask_;
        }
        size_t gap = i;
        for (size_t j = (i + 1) & mask_; slots_[j].start != 0; j = (j + 1) & mask_) {
            size_t h = home(slots_[j].start);
            // Move j into the gap when its home does not lie in (gap, j].
            bool stays = gap <= j ? (gap < h && h <= j) : (gap < h || h <= j);
            if (!stays) {
                slots_[gap] = slots_[j];
                gap = j;
            }
        }
        slots_[gap] = region{0, 0, false};
        count_--;
    }
    bool empty() const { return count_ == 0; }
    template <class F>
    const region *find_if(F f) const {
        for (size_t i = 0; slots_ && i < capacity(); i++)
            if (slots_[i].start != 0 && f(slots_[i])) return &slots_[i];
        return nullptr;
    }

  private:
    size_t capacity() const { return slots_ ? mask_ + 1 : 0; }
    size_t home(uintptr_t key) const {
        return static_cast<size_t>(((key >> 4) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void grow() {
        size_t old_capacity = capacity();
        region *old = slots_;
        size_t n = old_capacity ? old_capacity * 2 : 1024;
        slots_ = static_cast<region *>(std::calloc(n, sizeof(region)));
        if (!slots_) s_terminate("Unable to obtain requested dynamic memory");
        mask_ = n - 1;
        shift_ = 64 - __builtin_ctzll(n);
        count_ = 0;
        for (size_t i = 0; i < old_capacity; i++)
            if (old[i].start != 0) insert(old[i]);
        std::free(old);
    }
    region *slots_ = nullptr;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t count_ = 0;
};

constexpr int GRANULE_SHIFT = 12;
static_assert(sizeof(header_bucket) > (size_t{1} << GRANULE_SHIFT),
              "a granule must meet at most two buckets");

region_index *registry = nullptr;  // arenas and buckets by start address
region_index *granules = nullptr;  // buckets by granule (keys 2g, 2g+1)
// The bucket found last: most headers asked about lie in the current one.
region last_bucket = {0, 0, true};

template <class F>
void for_each_granule(uintptr_t lo, uintptr_t hi, F f) {
    for (uintptr_t g = lo >> GRANULE_SHIFT; g <= (hi - 1) >> GRANULE_SHIFT; g++) f(g);
}

// Static pools (the buckets' slots: pool_buckets.h).
struct pool_arena {
    S_arena record;
    char data[STANDARD_ARENA_BYTES];
};
static_assert(offsetof(pool_arena, data) == sizeof(S_arena));
pool_arena pool_arenas[POOL_SIZE];
size_t pool_arena_dirty[POOL_SIZE];  // bytes used the last time
bool pool_arena_busy[POOL_SIZE];

bool is_pool_arena(const S_arena *a) {
    auto p = reinterpret_cast<uintptr_t>(a);
    auto lo = reinterpret_cast<uintptr_t>(&pool_arenas[0]);
    return p >= lo && p < lo + sizeof pool_arenas;
}
bool is_pool_bucket(const header_bucket *b) {
    auto p = reinterpret_cast<uintptr_t>(b);
    auto lo = reinterpret_cast<uintptr_t>(&pool_buckets[0]);
    return p >= lo && p < lo + sizeof pool_buckets;
}

// The static pool slots are found by their place in the pool arrays; an
// idle slot is unknown.
S_arena *busy_pool_arena_at(uintptr_t record) {
    uintptr_t off = record - reinterpret_cast<uintptr_t>(&pool_arenas[0]);
    if (off >= sizeof pool_arenas || off % sizeof(pool_arena) != 0) return nullptr;
    size_t i = off / sizeof(pool_arena);
    return pool_arena_busy[i] ? &pool_arenas[i].record : nullptr;
}
// The busy pool slot containing p: arena (as a region) or bucket.
bool busy_pool_slot_containing(uintptr_t p, region *out) {
    uintptr_t off = p - reinterpret_cast<uintptr_t>(&pool_arenas[0]);
    if (off < sizeof pool_arenas) {
        size_t i = off / sizeof(pool_arena);
        if (!pool_arena_busy[i]) return false;
        auto start = reinterpret_cast<uintptr_t>(&pool_arenas[i]);
        *out = region{start, start + sizeof(pool_arena), false};
        return true;
    }
    off = p - reinterpret_cast<uintptr_t>(&pool_buckets[0]);
    if (off < sizeof pool_buckets) {
        size_t i = off / sizeof(header_bucket);
        if (!pool_bucket_busy[i]) return false;
        auto start = reinterpret_cast<uintptr_t>(&pool_buckets[i]);
        *out = region{start, start + sizeof(header_bucket), true};
        return true;
    }
    return false;
}

inline bool zeroing() {
    if (zero_new < 0) [[unlikely]] zero_new = std::getenv("S_DONT_ZERO_NEW_BLOCK") ? 0 : 1;
    return zero_new != 0;
}

long slot_of(long frame) { return -frame - 1; }

inline name_table **table_slot(long frame, evaluator_record *ev) {
    if (frame >= 0) {
        // f_tables has the capacity of the frame lists + 1 once they exist,
        // else one entry per storage frame + 1 (see set_alloc).
        long n = ev->parents ? ev->parents->nalloc + 1 : ev->n_storage_frames + 1;
        return ev->f_tables && frame < n ? &ev->f_tables[frame] : nullptr;
    }
    long s = slot_of(frame);
    return neg.tables && s < neg.capacity ? &neg.tables[s] : nullptr;
}

template <typename T>
T *grow_array(T *old, long old_n, long new_n, evaluator_record *ev) {
    size_t bytes = static_cast<size_t>(new_n) * sizeof(T);
    T *grown = static_cast<T *>(old ? S_ok_realloc(old, bytes, ev) : S_ok_malloc(bytes, ev));
    std::memset(grown + old_n, 0, static_cast<size_t>(new_n - old_n) * sizeof(T));
    return grown;
}

void grow_negative(long new_cap, evaluator_record *ev) {
    long old = neg.capacity;
    neg.storage = grow_array(neg.storage, old, new_cap, ev);
    neg.buckets = grow_array(neg.buckets, old, new_cap, ev);
    neg.maps = grow_array(neg.maps, old, new_cap, ev);
    neg.tables = grow_array(neg.tables, old, new_cap, ev);
    neg.capacity = new_cap;
}

void set_head(long frame, S_arena *a, evaluator_record *ev) {
    if (S_arena **h = frame_arena_head(frame, ev)) *h = a;
}

// cur_arena of the allocation frame becomes `a` (or null).
void set_current_arena(S_arena *a, evaluator_record *ev) {
    mirror_current_arena(a, ev);
    set_head(ev->alloc_frame, a, ev);
}

void print_error_output(evaluator_record *ev, const char *text) {
    if (ev && ev->stderr_stream)
        s_diagnostic(ev, "%s", text);
    else
        std::fputs(text, stderr);
}

// A new arena of n data bytes from the heap, in the allocation frame.
inline S_arena *make_arena(size_t n, evaluator_record *ev) {
    // A current arena means the allocation frame lies within the arrays.
    if (!ev->cur_arena && !frame_arena_head(ev->alloc_frame, ev))
        s_error(ev, "internal error: trying to store in a frame (%ld) beyond those defined (%ld)",
                ev->alloc_frame, ev->n_storage_frames);
    size_t size = n < 16 ? 16 : n;
    if (size > SIZE_MAX - sizeof(S_arena))
        s_error(ev, "Unable to obtain requested dynamic memory");
    bool zero = zeroing();
    // Small arenas come from slab space, except while the memory-check log
    // records every heap call.
    S_arena *a = nullptr;
    if (size <= SLAB_MAX_DATA && !(s_storage_watch & WATCH_CHECK_LOG)) {
        if ((s_storage_watch & WATCH_FAULTS) && s_heap_request_fails()) no_memory(ev);
        a = slab_take_arena(size, zero);
    }
    if (!a) {
        a = static_cast<S_arena *>(storage_heap_alloc(size + sizeof(S_arena), zero, HEAP_NEW_ARENA, ev));
        if (!zero) std::memset(a, 0, sizeof(S_arena));
        register_storage_region(a, size + sizeof(S_arena), false);
    }
    if (s_storage_watch & WATCH_TALLY) s_tally(true, size);
    init_arena_record(a, size, zero, ev);
    return a;
}

// A new standard arena as the head of the allocation frame's chain.
S_arena *new_standard_arena(evaluator_record *ev) {
    long frame = ev->alloc_frame;
    S_arena *a = nullptr;
    // The frame's pool arena also when a block arena came first (the frame
    // object's values are a call's first block).
    if (pools_on == 1 && frame == ev->cur_frame && frame >= 1 && frame <= POOL_SIZE &&
        !pool_arena_busy[frame - 1]) {
        pool_arena *p = &pool_arenas[frame - 1];
        KELB_UNPOISON(p, sizeof(pool_arena));
        std::memset(p->data, 0, pool_arena_dirty[frame - 1]);
        pool_arena_dirty[frame - 1] = 0;
        pool_arena_busy[frame - 1] = true;
        a = &p->record;
        a->Type = ARENA_TYPE;
        a->block = p->data;
        a->used = 0;
        a->next = a->prev = nullptr;
        a->size = STANDARD_ARENA_BYTES;
        a->frame = frame;
        a->refCount = 0;
        a->why = WHY_UNSET;
        a->self = a;
        a->flags = ARENA_ZEROED | ARENA_POOLED;
    } else {
        a = make_arena(STANDARD_ARENA_BYTES, ev);
    }
    a->flags |= ARENA_CARVED;
    S_arena *old = ev->cur_arena;
    if (old && old->Type != ARENA_TYPE && s_check_level(ev) > 0)
        s_error(ev, "Current arena in frame %ld has bad Type (%ld)", frame,
                static_cast<long>(old->Type));
    a->prev = old;
    if (old) old->next = a;
    a->next = nullptr;
    set_current_arena(a, ev);
    return a;
}

// The piece of storage behind S_malloc; *zeroed says the bytes are known zero.
void *malloc_piece(size_t bytes, bool *zeroed, evaluator_record *ev) {
    s_ensure_frame_arrays(ev);
    if (init_state == 2 && s_check_level(ev) > 0) {
        S_arena **h = frame_arena_head(ev->alloc_frame, ev);
        S_arena *head = h ? *h : nullptr;
        if (head != ev->cur_arena) {
            char text[200];
            std::snprintf(text, sizeof text, "Storage botch: arena=%lx, frame=%ld, storage[frame]=%lx\n",
                          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ev->cur_arena)),
                          ev->alloc_frame,
                          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(head)));
            std::fputs(text, stderr);
            s_terminate(nullptr);
        }
        if (ev->cur_arena && ev->cur_arena->used != ev->cur_used)
            s_terminate("Storage botch: arena->used not tracked");
        if (ev->cur_arena && ev->cur_arena->block != ev->cur_block)
            s_terminate("Storage botch: arena->block not tracked");
    }
    if (!ev->cur_arena) {
        if (init_state != 2 && ev->alloc_frame == CONSTANT_FRAME) {
            *zeroed = false;
            return S_ok_malloc(bytes ? bytes : 1, ev);
        }
        new_standard_arena(ev);
    }
    size_t rounded = bytes > SIZE_MAX - 15 ? SIZE_MAX : (bytes + 15) & ~static_cast<size_t>(15);
    long scrap = s_scrap(ev);
    if (scrap >= 0 && rounded <= static_cast<size_t>(scrap) && rounded <= STANDARD_ARENA_BYTES) {
        // The carve test uses the head's own size, so a block arena at the
        // head is never carved.
        S_arena *a = ev->cur_arena;
        if (!(a->flags & ARENA_CARVED) || ev->cur_used + rounded > a->size)
            a = new_standard_arena(ev);
        char *piece = ev->cur_block + ev->cur_used;
        ev->cur_used += rounded;
        a->used += rounded;
        *zeroed = (a->flags & ARENA_ZEROED) != 0;
        return piece;
    }
    S_arena *a = new_block_arena(rounded, ev);
    *zeroed = (a->flags & ARENA_ZEROED) != 0;
    return a->block;
}

long frame_count(evaluator_record *ev) { return ev->Frames ? ev->Frames->length : 0; }

}  // namespace

// ---- the registry ---------------------------------------------------------

void register_storage_region(const void *start, size_t bytes, bool is_bucket) {
    if (!registry) {
        registry = new region_index();
        granules = new region_index();
    }
    auto lo = reinterpret_cast<uintptr_t>(start);
    if (registry->find(lo)) unregister_storage_region(start);
    registry->insert(region{lo, lo + bytes, is_bucket});
    if (is_bucket)
        for_each_granule(lo, lo + bytes, [&](uintptr_t g) {
            uintptr_t key = granules->find(2 * g) ? 2 * g + 1 : 2 * g;
            granules->insert(region{key, lo, true});
        });
    extend_range(lo, lo + bytes);
}

void unregister_storage_region(const void *start) {
    if (!registry) return;
    auto lo = reinterpret_cast<uintptr_t>(start);
    const region *r = registry->find(lo);
    if (!r) return;
    if (lo == last_bucket.start) last_bucket = region{0, 0, true};
    if (r->bucket)
        for_each_granule(lo, r->end, [&](uintptr_t g) {
            for (uintptr_t key : {2 * g, 2 * g + 1}) {
                const region *e = granules->find(key);
                if (e && e->end == lo) granules->erase(key);
            }
        });
    registry->erase(lo);
}

namespace {
// The heap bucket whose storage holds address a, or null.
const region *bucket_region(uintptr_t a) {
    if (a >= last_bucket.start && a < last_bucket.end) return &last_bucket;
    if (!granules || granules->empty()) return nullptr;
    uintptr_t g = a >> GRANULE_SHIFT;
    for (uintptr_t key : {2 * g, 2 * g + 1}) {
        const region *e = granules->find(key);
        if (!e) continue;
        const region *b = registry->find(e->end);  // e->end holds the bucket's start
        if (b && a >= b->start && a < b->end) {
            last_bucket = *b;
            return b;
        }
    }
    return nullptr;
}

// The arena or bucket containing p.  Slab and pool slots and the start of a
// heap arena or bucket are found at once; an address inside a heap arena
// takes a walk of the registry (address checks only).
const region *region_containing(const void *p) {
    static region found;
    auto a = reinterpret_cast<uintptr_t>(p);
    if (in_slab_space(a)) {
        if (!slab_slot_containing(a, &found.start, &found.end, &found.bucket)) return nullptr;
        return &found;
    }
    if (busy_pool_slot_containing(a, &found)) return &found;
    if (!registry) return nullptr;
    if (const region *r = registry->find(a)) return r;
    if (const region *b = bucket_region(a)) return b;
    if (a < range_lo || a >= range_hi) return nullptr;
    return registry->find_if([a](const region &r) { return !r.bucket && a >= r.start && a < r.end; });
}
}  // namespace

bool is_storage_address(const void *p) { return region_containing(p) != nullptr; }

bool in_storage_address_range(const void *p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    return in_slab_space(a) || (a >= range_lo && a < range_hi);
}

bool KelbIsValidAddress(const void *p, int size) {
    const region *r = region_containing(p);
    if (!r) return false;
    auto a = reinterpret_cast<uintptr_t>(p);
    return size <= 0 || a + static_cast<uintptr_t>(size) <= r->end;
}

S_arena *registered_arena_of(const void *values) {
    auto a = reinterpret_cast<uintptr_t>(values);
    if (!values || a < sizeof(S_arena)) return nullptr;
    if (S_arena *pooled = busy_pool_arena_at(a - sizeof(S_arena))) return pooled;
    if (!registry) return nullptr;
    const region *r = registry->find(a - sizeof(S_arena));
    if (!r || r->bucket) return nullptr;
    return reinterpret_cast<S_arena *>(r->start);
}

header_bucket *registered_bucket_of(const s_object *obj) {
    auto at = reinterpret_cast<uintptr_t>(obj);
    header_bucket *b = nullptr;
    uintptr_t off = at - reinterpret_cast<uintptr_t>(&pool_buckets[0]);
    if (off < sizeof pool_buckets) {
        size_t i = off / sizeof(header_bucket);
        if (!pool_bucket_busy[i]) return nullptr;
        b = &pool_buckets[i];
    } else {
        const region *r = bucket_region(at);
        if (!r) return nullptr;
        b = reinterpret_cast<header_bucket *>(r->start);
    }
    auto first = reinterpret_cast<uintptr_t>(&b->slots[0]);
    if (bucket_slot_number(at - first) >= BUCKET_SLOTS) return nullptr;  // huge before the first slot
    return b;
}

// ---- pools ----------------------------------------------------------------

int s_localHeap_init(int on) {
    if (pools_on < 0) {
        pools_on = on ? 1 : 0;
        if (pools_on) {
            KELB_UNPOISON(pool_arenas, sizeof pool_arenas);
            KELB_UNPOISON(pool_buckets, sizeof pool_buckets);
            std::memset(pool_arenas, 0, sizeof pool_arenas);
            std::memset(pool_arena_dirty, 0, sizeof pool_arena_dirty);
            std::memset(pool_arena_busy, 0, sizeof pool_arena_busy);
            std::memset(pool_buckets, 0, sizeof pool_buckets);
            std::memset(pool_bucket_busy, 0, sizeof pool_bucket_busy);
            // The pools lie in the loose address range from the start, so
            // that taking a slot need not widen it.
            extend_range(reinterpret_cast<uintptr_t>(pool_arenas),
                         reinterpret_cast<uintptr_t>(pool_arenas + POOL_SIZE));
            extend_range(reinterpret_cast<uintptr_t>(pool_buckets),
                         reinterpret_cast<uintptr_t>(pool_buckets + POOL_SIZE));
        }
    }
    return pools_on;
}

header_bucket *take_pool_bucket(long frame) { return take_pool_slot(frame); }

template <bool fill>
s_object *first_frame_header(evaluator_record *ev) {
    if (header_bucket *p = start_frame_pool_bucket(ev)) return take_bucket_header<fill>(p);
    return New_vector_slow(ev);
}
template s_object *first_frame_header<true>(evaluator_record *ev);
template s_object *first_frame_header<false>(evaluator_record *ev);

namespace {
// Gives pool bucket i back (the bucket of frame i + 1).
inline void release_pool_bucket_at(long i) {
    header_bucket *b = &pool_buckets[i];
    if (reinterpret_cast<uintptr_t>(b) == last_bucket.start) last_bucket = region{0, 0, true};
    pool_bucket_busy[i] = false;
    KELB_POISON(b, sizeof(header_bucket));
}
inline void release_pool_bucket(header_bucket *b) { release_pool_bucket_at(b - pool_buckets); }
}  // namespace

void release_bucket(header_bucket *b, int reason, evaluator_record *ev) {
    if (is_pool_bucket(b)) {
        release_pool_bucket(b);
        return;
    }
    s_tally(false, sizeof(header_bucket));
    if (is_slab_bucket(b)) {
        slab_give_bucket(b);
        return;
    }
    unregister_storage_region(b);
    storage_heap_free(b, sizeof(header_bucket), reason, ev);
}

namespace {
inline void release_arena_memory(S_arena *a, int reason, evaluator_record *ev) {
    if (is_pool_arena(a)) {
        long i = reinterpret_cast<pool_arena *>(a) - pool_arenas;
        pool_arena_dirty[i] = a->used > STANDARD_ARENA_BYTES ? STANDARD_ARENA_BYTES : a->used;
        pool_arena_busy[i] = false;
        KELB_POISON(&pool_arenas[i], sizeof(pool_arena));
        return;
    }
    if (s_storage_watch & WATCH_TALLY) s_tally(false, a->size);
    if (in_slab_space(reinterpret_cast<uintptr_t>(a))) {
        slab_give_arena(a);
        return;
    }
    unregister_storage_region(a);
    storage_heap_free(a, a->size, reason, ev);
}
}  // namespace

// ---- frame arrays ---------------------------------------------------------

S_arena **frame_arena_head(long frame, evaluator_record *ev) {
    if (frame >= 0) return ev->storage && frame < ev->n_storage_frames ? &ev->storage[frame] : nullptr;
    long s = slot_of(frame);
    return neg.storage && s < neg.capacity ? &neg.storage[s] : nullptr;
}

header_bucket **frame_bucket_head(long frame, evaluator_record *ev) {
    if (frame >= 0) return ev->buckets && frame < ev->n_storage_frames ? &ev->buckets[frame] : nullptr;
    long s = slot_of(frame);
    return neg.buckets && s < neg.capacity ? &neg.buckets[s] : nullptr;
}

void **frame_map_slot(long frame, evaluator_record *ev) {
    if (frame >= 0)
        return ev->frame_maps && frame < ev->n_storage_frames ? &ev->frame_maps[frame] : nullptr;
    long s = slot_of(frame);
    return neg.maps && s < neg.capacity ? &neg.maps[s] : nullptr;
}

name_table **frame_table_slot(long frame, evaluator_record *ev) { return table_slot(frame, ev); }

long negative_frame_capacity() { return neg.capacity; }
long highest_db_slot() { return highest_slot; }
long current_frame_count(evaluator_record *ev) { return frame_count(ev); }
bool storage_initialised() { return init_state == 2; }

void set_storage_db_services(const storage_db_services *services) {
    db_services = services ? *services : storage_db_services{};
}

const char *s_db_frame_name(long frame, evaluator_record *ev) {
    if (!db_services.count || !db_services.record) return nullptr;
    long n = db_services.count(ev);
    for (long i = -1; i < n - 1; i++) {
        const char *name = nullptr;
        long f = 0;
        if (db_services.record(i, &name, &f, ev) && f == frame) return name ? name : "";
    }
    return nullptr;
}

void s_ensure_frame_arrays(evaluator_record *ev) {
    if (init_state == 1 || ev->storage) return;
    set_alloc(ev->alloc_frame, ev);
}

// ---- set_alloc --------------------------------------------------------------

long set_alloc_slow(long frame, evaluator_record *ev) {
    if (!ev->storage) {
        if (init_state != 2) {
            if (init_state == 1) {
                if (frame == CONSTANT_FRAME) return CONSTANT_FRAME;
                s_error(ev, "Invalid initializaton of storage: looks like a loop");
            }
            init_state = 1;
            ev->alloc_frame = CONSTANT_FRAME;
            ev->cur_arena = nullptr;
            ev->cur_bucket = nullptr;
            ev->cur_block = nullptr;
            ev->cur_used = 0;
            try {
                grow_negative(16, ev);
                s_object *h = New_vector(ev);
                cons_frame = static_cast<s_object *>(S_ok_malloc(sizeof(s_object), ev));
                *cons_frame = *h;
                cons_frame->frame = cons_frame;
            } catch (...) {
                init_state = 0;
                throw;
            }
            init_state = 2;
        }
        ev->storage = static_cast<S_arena **>(S_ok_calloc(16, sizeof(S_arena *), ev));
        ev->buckets = static_cast<header_bucket **>(S_ok_calloc(16, sizeof(header_bucket *), ev));
        ev->frame_maps = static_cast<void **>(S_ok_calloc(16, sizeof(void *), ev));
        ev->n_storage_frames = 16;
        // The frame lists make f_tables with their own capacity; until they
        // exist the allocator keeps one entry per storage frame plus one.
        if (!ev->f_tables && !ev->parents)
            ev->f_tables = static_cast<name_table **>(S_ok_calloc(17, sizeof(name_table *), ev));
    }
    if (s_check_level(ev) > 0) check_all_arenas("starting set_alloc", ev);

    if (frame >= ev->n_storage_frames) {
        long old = ev->n_storage_frames;
        long n = frame - old >= 10 ? frame + 1 : old + 10;
        ev->storage = grow_array(ev->storage, old, n, ev);
        ev->buckets = grow_array(ev->buckets, old, n, ev);
        ev->frame_maps = grow_array(ev->frame_maps, old, n, ev);
        if (ev->f_tables && !ev->parents) ev->f_tables = grow_array(ev->f_tables, old + 1, n + 1, ev);
        ev->n_storage_frames = n;
    }
    if (frame < -neg.capacity) {
        long n = neg.capacity + 10 > -frame ? neg.capacity + 10 : -frame;
        grow_negative(n, ev);
    }

    long previous = ev->alloc_frame;
    if (frame == previous) return frame;
    if (ev->cur_arena) set_head(previous, ev->cur_arena, ev);
    if (ev->cur_bucket)
        if (header_bucket **h = frame_bucket_head(previous, ev)) *h = ev->cur_bucket;
    ev->alloc_frame = frame;
    S_arena **ah = frame_arena_head(frame, ev);
    header_bucket **bh = frame_bucket_head(frame, ev);
    ev->cur_arena = ah ? *ah : nullptr;
    ev->cur_bucket = bh ? *bh : nullptr;
    ev->cur_block = ev->cur_arena ? ev->cur_arena->block : nullptr;
    ev->cur_used = ev->cur_arena ? ev->cur_arena->used : 0;
    if (s_check_level(ev) > 0) check_all_arenas("exiting set_alloc", ev);
    return previous;
}


// ---- S_malloc, S_alloc, S_realloc ----------------------------------------

extern "C" S_EXPORT void *S_malloc(size_t bytes, evaluator_record *ev) {
    bool zeroed = false;
    return malloc_piece(bytes, &zeroed, ev);
}

extern "C" S_EXPORT void *S_alloc(long count, long size, evaluator_record *ev) {
    long bytes = 0;
    bool overflow = __builtin_mul_overflow(count, size, &bytes);
    if (overflow || count < 0 || size < 0)
        s_error(ev, "Cannot allocate %ld bytes: options(\"object.size\") is %ld",
                overflow ? LONG_MAX : bytes, s_object_size(ev));
    bool zeroed = false;
    void *p = malloc_piece(static_cast<size_t>(bytes), &zeroed, ev);
    if (!zeroed && bytes > 0) std::memset(p, 0, static_cast<size_t>(bytes));
    return p;
}

extern "C" S_EXPORT void *S_realloc(void *old, long new_count, long old_count, long element_size,
                                    evaluator_record *ev) {
    if (new_count <= old_count) {
        if (s_check_level(ev) > 0) {
            char text[100];
            std::snprintf(text, sizeof text, "realloc: warning: new (%ld) <= old (%ld)\n", new_count,
                          old_count);
            print_error_output(ev, text);
        }
        return old;
    }
    void *fresh = S_alloc(new_count, element_size, ev);
    long old_bytes = 0;
    if (old && old_count > 0 && !__builtin_mul_overflow(old_count, element_size, &old_bytes)) {
        std::memcpy(fresh, old, static_cast<size_t>(old_bytes));
        // free_block releases only a block arena of its own; pieces of
        // standard arenas stay (a large piece under a raised scrap included).
        free_block(old, ev);
    }
    return fresh;
}

// ---- block arenas and their chain ----------------------------------------

S_arena *new_block_arena(size_t bytes, evaluator_record *ev) {
    long limit = s_object_size(ev);
    if (bytes > static_cast<size_t>(LONG_MAX) || static_cast<long>(bytes) > limit)
        s_error(ev, "Cannot allocate %ld bytes: options(\"object.size\") is %ld",
                bytes > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(bytes), limit);
    S_arena *a = make_arena(bytes, ev);
    a->used = a->size;
    link_arena_behind_current(a, ev);
    return a;
}

void link_arena_behind_current(S_arena *a, evaluator_record *ev) {
    S_arena *cur = ev->cur_arena;
    if (!cur) {
        a->next = a->prev = nullptr;
        set_current_arena(a, ev);
        return;
    }
    link_behind(a, cur);
}

void unlink_arena(S_arena *a, evaluator_record *ev) {
    if (a->next) {
        unlink_inner(a);
        return;
    }
    long frame = a->frame;
    S_arena **head = frame_arena_head(frame, ev);
    if (!head || *head != a) s_error(ev, "Internal inconsistency in freeing from frame %d", static_cast<int>(frame));
    S_arena *older = a->prev;
    if (older) older->next = nullptr;
    if (frame == ev->alloc_frame)
        set_current_arena(older, ev);
    else
        *head = older;
    a->next = a->prev = nullptr;
}

void release_arena(S_arena *a, evaluator_record *ev) {
    unlink_arena(a, ev);
    release_arena_memory(a, HEAP_FREE_BLOCK, ev);
}

long free_block(void *values, evaluator_record *ev) {
    long owner;
    if (quick_free_slab_block(values, true, &owner, ev)) return owner;
    S_arena *a = storage_arena_of(values);
    if (!a || (a->flags & ARENA_CARVED) || a->Type != ARENA_TYPE || a->self != a)
        return ev->alloc_frame;
    if (a->block != values) {
        if (a->block == FREED_BLOCK) return a->frame;
        s_error(ev, "internal error: trying to free an overwritten block of S storage, probably in frame %ld",
                ev->alloc_frame);
    }
    long frame = a->frame;
    if (frame_is_marked(frame) || !frame_arena_head(frame, ev)) return ev->alloc_frame;
    // Check the chain before changing anything.
    if (!a->next && *frame_arena_head(frame, ev) != a)
        s_error(ev, "Internal inconsistency in freeing from frame %d", static_cast<int>(frame));
    long previous = ev->alloc_frame;
    if (frame != previous) set_alloc(frame, ev);
    a->block = FREED_BLOCK;
    unlink_arena(a, ev);
    release_arena_memory(a, HEAP_FREE_BLOCK, ev);
    if (frame != previous) set_alloc(previous, ev);
    return frame;
}

// ---- clearing frames ----------------------------------------------------------

namespace {

// The table lies in one of the frame's own arenas.
[[gnu::noinline]] bool table_in_own_arena(const name_table *table, long frame, evaluator_record *ev) {
    auto t = reinterpret_cast<uintptr_t>(table);
    for (S_arena *a = *frame_arena_head(frame, ev); a && a->Type == ARENA_TYPE; a = a->prev)
        if (a->frame == frame && t >= reinterpret_cast<uintptr_t>(a) &&
            t < reinterpret_cast<uintptr_t>(arena_data(a)) + a->size)
            return true;
    return false;
}

// A frame table kept in the frame's own storage would dangle.
inline void forget_frame_table(long frame, evaluator_record *ev) {
    name_table **table = table_slot(frame, ev);
    if (table && *table && ((*table)->frame == frame || table_in_own_arena(*table, frame, ev)))
        *table = nullptr;
}

// Releases the frame's own arenas from `a` to the oldest.  Arenas of other
// frames (marked by a move under way) are passed over, as on the general road.
inline void release_own_arenas(S_arena *a, long frame, evaluator_record *ev) {
    while (a && a->Type == ARENA_TYPE) {
        S_arena *older = a->prev;
        if (a->frame == frame && a->block) release_arena_memory(a, HEAP_FREE_ARENA, ev);
        a = older;
    }
}

// The clearing of an evaluation frame's chains while nothing watches the
// heap and no check runs, for a frame without maps: its arenas and buckets
// are given back in place.  False, with nothing changed, for any other
// case: clear_alloc's general road decides.
bool clear_call_frame(long frame, evaluator_record *ev) {
    if (frame < 1 || frame >= ev->n_storage_frames || s_storage_watch || s_check_level(ev) > 0 ||
        ev->frame_maps[frame])
        return false;
    forget_frame_table(frame, ev);
    release_own_arenas(ev->storage[frame], frame, ev);
    ev->storage[frame] = nullptr;
    for (header_bucket *b = ev->buckets[frame]; b;) {
        header_bucket *older = b->older;
        if (is_pool_bucket(b))
            release_pool_bucket(b);
        else
            release_bucket(b, HEAP_FREE_BUCKET, ev);
        b = older;
    }
    ev->buckets[frame] = nullptr;
    if (frame == ev->alloc_frame) {
        ev->cur_arena = nullptr;
        ev->cur_bucket = nullptr;
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }
    s_object *flags = ev->full_buckets;
    if (flags && flags->value.Long && frame - 1 < flags->nalloc) flags->value.Long[frame - 1] = 0;
    return true;
}

// The common end of a call, which clear_frame takes without a call of its
// own: as clear_call_frame, for a frame that is not the allocation frame,
// whose headers are its pool bucket alone (*lone, or none: null) and whose
// table, if any, is its own.  A chain of one bucket never had its full flag
// raised (that comes only before a second bucket).
[[gnu::always_inline]] inline bool lone_call_frame(long frame, header_bucket **lone, name_table ***table,
                                                   evaluator_record *ev) {
    if (frame < 1 || frame >= ev->n_storage_frames || s_storage_watch || s_check_level(ev) > 0 ||
        ev->frame_maps[frame] || frame == ev->alloc_frame)
        return false;
    header_bucket *only = ev->buckets[frame];
    if (only && (!is_pool_bucket(only) || only->older)) return false;  // a pool bucket is its frame's
    name_table **slot = table_slot(frame, ev);
    if (slot && *slot) {
        if ((*slot)->frame != frame) return false;
        *table = slot;
    } else {
        *table = nullptr;
    }
    *lone = only;
    return true;
}

// The lone road's end: the chain heads go, the pool bucket is given back.
inline void drop_lone_chains(long frame, header_bucket *lone, evaluator_record *ev) {
    ev->storage[frame] = nullptr;
    if (lone) {
        ev->buckets[frame] = nullptr;
        release_pool_bucket_at(frame - 1);  // lone is the frame's own pool bucket
    }
}

// What clear_frame does after the storage: the frame object fo and the
// frame's special names are reset.
inline void reset_frame_words(long frame, s_object *fo, evaluator_record *ev) {
    if (fo && fo != blt_in_NULL && blt_in_NULL) *fo = *blt_in_NULL;
    if (frame >= 1 && ev->special_names && frame - 1 < ev->special_names->nalloc) {
        s_object *entry = ev->special_names->value.tree[frame - 1];
        if (entry) entry->length = 0;
    }
}
[[gnu::noinline]] void reset_frame_words(long frame, evaluator_record *ev) {
    reset_frame_words(frame, get_frame_pointer(frame, ev), ev);
}

}  // namespace

namespace {
void clear_alloc_general(long frame, evaluator_record *ev);
}  // namespace

void clear_alloc(long frame, evaluator_record *ev) {
    if (!clear_call_frame(frame, ev)) clear_alloc_general(frame, ev);
}

namespace {
// Every frame, every watch and check: the chains walked with the checks,
// database frames and their slots, the memory-check log's frame switch.
[[gnu::noinline]] void clear_alloc_general(long frame, evaluator_record *ev) {
    s_ensure_frame_arrays(ev);
    if (frame == CONSTANT_FRAME) {
        // All evaluation frames; frames beyond the count in use that still
        // hold storage are cleared too.
        for (long f = ev->n_storage_frames - 1; f >= 1; f--) {
            if (f <= frame_count(ev) || ev->storage[f] || ev->buckets[f] || ev->frame_maps[f])
                clear_alloc(f, ev);
        }
        ev->alloc_frame = 1;
        ev->cur_arena = nullptr;
        ev->cur_bucket = nullptr;
        ev->cur_block = nullptr;
        ev->cur_used = 0;
        if (ev->Frames) ev->Frames->length = 0;
        return;
    }
    if (frame == SESSION_META_FRAME) s_error(ev, "System error: trying to clear frame 0 metadata");
    if (frame == SESSION_FRAME) s_error(ev, "System error: trying to clear frame 0");
    if (frame < -neg.capacity || frame >= ev->n_storage_frames)
        s_error(ev, "internal error: invalid frame(%ld) to be de-allocated; should have been between %ld and %ld",
                frame, -neg.capacity, ev->n_storage_frames - 1);

    long previous = ev->alloc_frame;
    bool switched = false;
    if (mem_check_log() && frame != previous) {
        set_alloc(frame, ev);
        switched = true;
    }

    if (frame < 0) {
        long s = slot_of(frame);
        if (s >= highest_slot) {
            if (s > highest_slot)
                s_warning(ev, "internal oddity: database storage (frame %ld) seems to have been generated outside of normal channels",
                          frame);
            highest_slot = s - 1;
            while (highest_slot >= 0 && !neg.storage[highest_slot] && !neg.buckets[highest_slot])
                highest_slot--;
        }
    }

    void **maps = frame_map_slot(frame, ev);
    if (maps && *maps) {
        // Release the maps while the table is still reachable: releasing a
        // map looks it up there.
        free_local_maps(static_cast<index_table *>(*maps), frame, ev);
        *maps = nullptr;
    }

    forget_frame_table(frame, ev);

    S_arena **ahead = frame_arena_head(frame, ev);
    S_arena *a = *ahead;
    while (a && a->Type == ARENA_TYPE) {
        S_arena *older = a->prev;
        if (a->frame == frame) {
            if (a == ev->cur_arena) ev->cur_arena = nullptr;
            if (a->block) release_arena_memory(a, HEAP_FREE_ARENA, ev);
        } else if (s_check_level(ev) > 0 && !frame_is_marked(a->frame)) {
            s_error(ev, "internal error: invalid storage block from frame %d in frame %d",
                    static_cast<int>(a->frame), static_cast<int>(frame));
        }
        a = older;
    }
    *ahead = nullptr;
    if (frame == ev->alloc_frame) {
        ev->cur_arena = nullptr;
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }

    header_bucket **bhead = frame_bucket_head(frame, ev);
    header_bucket *b = *bhead;
    while (b) {
        header_bucket *older = b->older;
        if (b == ev->cur_bucket) ev->cur_bucket = nullptr;
        if (s_check_level(ev) > 0) std::memset(b->slots, 0, sizeof b->slots);
        release_bucket(b, HEAP_FREE_BUCKET, ev);
        b = older;
    }
    *bhead = nullptr;
    if (frame == ev->alloc_frame) ev->cur_bucket = nullptr;
    if (frame >= 1 && ev->full_buckets && ev->full_buckets->value.Long &&
        frame - 1 < ev->full_buckets->nalloc)
        ev->full_buckets->value.Long[frame - 1] = 0;

    if (switched) set_alloc(previous, ev);
    if (s_check_level(ev) > 1 && db_services.check_all) db_services.check_all(ev);
}
}  // namespace

namespace {
[[gnu::noinline]] void clear_frame_general(long frame, evaluator_record *ev) {
    if (!clear_call_frame(frame, ev)) clear_alloc_general(frame, ev);
    reset_frame_words(frame, ev);
}
// The lone road's arenas from one that is no slab slot on.
[[gnu::noinline]] void release_arenas_from(S_arena *a, long frame, evaluator_record *ev) {
    release_own_arenas(a, frame, ev);
}
// The lone road's slab arenas from `a` on (the chain is detached already).
inline void give_back_lone_arenas(S_arena *a, long frame, evaluator_record *ev) {
    while (a && a->Type == ARENA_TYPE) {
        S_arena *older = a->prev;
        if (a->frame == frame && a->block) {
            if (!in_slab_space(reinterpret_cast<uintptr_t>(a))) return release_arenas_from(a, frame, ev);
            slab_give_arena(a);  // nothing watches the tallies
        }
        a = older;
    }
}
// The lone road of a frame outside the frame lists.
[[gnu::noinline]] void clear_lone_unlisted(S_arena *a, long frame, evaluator_record *ev) {
    reset_frame_words(frame, ev);
    give_back_lone_arenas(a, frame, ev);
}
}  // namespace

// The lone road makes no call (only tail calls), so that the common end of
// a call saves no registers: the chains are detached and the frame's words
// reset first, then the arenas go.
void clear_frame(long frame, evaluator_record *ev) {
    header_bucket *lone;
    name_table **table;
    if (!lone_call_frame(frame, &lone, &table, ev)) return clear_frame_general(frame, ev);
    if (table) *table = nullptr;
    S_arena *arenas = ev->storage[frame];
    drop_lone_chains(frame, lone, ev);
    s_object *fo = listed_frame_pointer(frame, ev);
    if (!fo) return clear_lone_unlisted(arenas, frame, ev);
    reset_frame_words(frame, fo, ev);
    give_back_lone_arenas(arenas, frame, ev);
}

long next_db_frame(evaluator_record *ev) {
    s_ensure_frame_arrays(ev);
    long s = 0;
    while (s < neg.capacity && neg.storage[s]) s++;
    long frame = -(s + 1);
    scoped_alloc_frame in_frame(frame, ev);  // grows the arrays when needed
    S_malloc(1, ev);
    if (s > highest_slot) highest_slot = s;
    return frame;
}

s_object *perm_frames_for_dump(long offset, evaluator_record *ev) {
    long cap = neg.capacity;
    long n = offset + cap + 1;
    long highest = 0;
    for (long i = 1; i <= cap; i++)
        if (neg.storage[i - 1]) highest = i;
    if (offset + highest + 1 < n) n = offset + highest + 1;
    s_object *v = alcvec(S_MODE_INT, n, ev);
    for (long i = 1; i <= cap && offset + i < n; i++)
        v->value.Long[offset + i] = neg.storage[i - 1] ? 0 : -1;
    return v;
}

// ---- frame numbers and frame objects ---------------------------------------

s_object *get_frame_pointer_slow(long frame, evaluator_record *ev) {
    if (frame == CONSTANT_FRAME) return cons_frame;
    if (frame == SESSION_FRAME || frame == SESSION_META_FRAME) {
        s_object *fo = db_services.session_frame_object ? db_services.session_frame_object(frame) : nullptr;
        return fo ? fo : blt_in_NULL;
    }
    if (frame < 0) {
        s_object *fo = db_services.frame_object ? db_services.frame_object(frame, ev) : nullptr;
        return fo ? fo : blt_in_NULL;
    }
    if (ev->Frames && ev->Frames->value.tree && frame <= ev->Frames->nalloc)
        return ev->Frames->value.tree[frame - 1];
    return blt_in_NULL;
}

long which_frame(const s_object *fo, long, evaluator_record *ev) {
    if (!fo) return NO_FRAME_OBJECT;
    if (fo == ev->cur_frame_obj) return ev->cur_frame;
    if (fo == cons_frame) return CONSTANT_FRAME;
    long session = db_services.session_frame_number ? db_services.session_frame_number(fo) : 1;
    if (session <= 0) return session;
    if (!ev->Frames) s_terminate("Invalid assignment outside evaluation");
    s_object **frames = ev->Frames->value.tree;
    long n = ev->Frames->nalloc;
    // The parent chain from the current frame first.
    long f = ev->cur_frame;
    for (long steps = 0; f >= 1 && f <= n && steps <= n; steps++) {
        if (frames[f - 1] == fo) return f;
        if (!ev->parents || !ev->parents->value.Long || f > ev->parents->nalloc) break;
        long parent = ev->parents->value.Long[f - 1];
        if (parent >= f) break;  // a chain goes to older frames only
        f = parent;
    }
    if (db_services.frame_of_object) {
        long d = db_services.frame_of_object(fo, ev);
        if (d != UNKNOWN_FRAME_OBJECT) return d;
    }
    for (long i = n; i >= 1; i--)
        if (frames[i - 1] == fo) return i;
    return UNKNOWN_FRAME_OBJECT;
}

// ---- switches and clean-up -------------------------------------------------

extern "C" S_EXPORT void s_set_zero_new_block(int *value) {
    int old = zeroing() ? 1 : 0;
    if (*value >= 0) zero_new = *value ? 1 : 0;
    *value = old;
}

void set_allocCleanup() {
    evaluator_record *ev = S_evaluator;
    auto release_chains = [&](S_arena *a, header_bucket *b) {
        while (a) {
            S_arena *older = a->prev;
            if (a->Type != ARENA_TYPE) break;
            release_arena_memory(a, HEAP_FREE_ARENA, ev);
            a = older;
        }
        while (b) {
            header_bucket *older = b->older;
            release_bucket(b, HEAP_FREE_BUCKET, ev);
            b = older;
        }
    };
    if (ev && ev->storage) {
        if (ev->cur_arena) set_head(ev->alloc_frame, ev->cur_arena, ev);
        if (ev->cur_bucket)
            if (header_bucket **h = frame_bucket_head(ev->alloc_frame, ev)) *h = ev->cur_bucket;
        for (long f = 0; f < ev->n_storage_frames; f++) {
            if (ev->frame_maps[f]) {
                free_local_maps(static_cast<index_table *>(ev->frame_maps[f]), f, ev);
                ev->frame_maps[f] = nullptr;
            }
            release_chains(ev->storage[f], ev->buckets[f]);
        }
        std::free(ev->storage);
        std::free(ev->buckets);
        std::free(ev->frame_maps);
        ev->storage = nullptr;
        ev->buckets = nullptr;
        ev->frame_maps = nullptr;
        ev->n_storage_frames = 0;
        if (ev->f_tables) {
            std::free(ev->f_tables);
            ev->f_tables = nullptr;
        }
        ev->cur_arena = nullptr;
        ev->cur_bucket = nullptr;
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }
    for (long s = 0; s < neg.capacity; s++) {
        if (neg.maps[s]) free_local_maps(static_cast<index_table *>(neg.maps[s]), -(s + 1), ev);
        release_chains(neg.storage[s], neg.buckets[s]);
    }
    std::free(neg.storage);
    std::free(neg.buckets);
    std::free(neg.maps);
    std::free(neg.tables);
    neg = negative_arrays{nullptr, nullptr, nullptr, nullptr, 0};
    std::free(cons_frame);
    cons_frame = nullptr;
    highest_slot = -1;
    init_state = 0;
    pools_on = -1;
    zero_new = -1;
    delete registry;
    registry = nullptr;
    delete granules;
    granules = nullptr;
    last_bucket = region{0, 0, true};
    slab_space_release();
    range_lo = UINTPTR_MAX;
    range_hi = 0;
    s_buckets_reset();
}
