// The pool registry's operations: the static pools made and their slots
// found, the registry of the heap's arenas and buckets (an open hash by
// start address and one by granule), the address checks over all of them,
// and the release of header buckets to their pool, slab space or the heap.
#include "storage/pool_registry.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "storage/alloc.h"
#include "storage/pool_buckets.h"
#include "storage/slabs.h"
#include "storage/storage_state.h"

// The registry of the arenas and buckets taken from the heap (those outside
// slab space and the pools): an open hash from the start address of every
// live one to its end, and a second one from the 4 KB granules a bucket covers
// to the bucket, so that the owner of a block or a header is found in O(1).
// A bucket is larger than a granule, so a granule meets at most two buckets:
// granule g is entered under the keys 2g and 2g+1.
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

namespace {

constexpr int GRANULE_SHIFT = 12;
static_assert(sizeof(header_bucket) > (size_t{1} << GRANULE_SHIFT),
              "a granule must meet at most two buckets");

template <class F>
void for_each_granule(uintptr_t lo, uintptr_t hi, F f) {
    for (uintptr_t g = lo >> GRANULE_SHIFT; g <= (hi - 1) >> GRANULE_SHIFT; g++) f(g);
}

}  // namespace

pool_registry::~pool_registry() {
    delete registry;
    delete granules;
}

void pool_registry::reset() {
    pools_on = -1;
    delete registry;
    registry = nullptr;
    delete granules;
    granules = nullptr;
    last_bucket = region{0, 0, true};
    last_arena = region{0, 0, false};
    range_lo = UINTPTR_MAX;
    range_hi = 0;
}

// The static pool slots are found by their place in the pool arrays; an
// idle slot is unknown.
S_arena *pool_registry::busy_pool_arena_at(uintptr_t record) {
    uintptr_t off = record - reinterpret_cast<uintptr_t>(&pool_arenas[0]);
    if (off >= sizeof pool_arenas || off % sizeof(pool_arena) != 0) return nullptr;
    size_t i = off / sizeof(pool_arena);
    return pool_arena_busy[i] ? &pool_arenas[i].record : nullptr;
}
// The busy pool slot containing p: arena (as a region) or bucket.
bool pool_registry::busy_pool_slot_containing(uintptr_t p, region *out) {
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

// ---- the registry ---------------------------------------------------------

void pool_registry::register_region(const void *start, size_t bytes, bool is_bucket) {
    if (!registry) {
        registry = new region_index();
        granules = new region_index();
    }
    auto lo = reinterpret_cast<uintptr_t>(start);
    if (registry->find(lo)) unregister_region(start);
    registry->insert(region{lo, lo + bytes, is_bucket});
    if (is_bucket)
        for_each_granule(lo, lo + bytes, [&](uintptr_t g) {
            uintptr_t key = granules->find(2 * g) ? 2 * g + 1 : 2 * g;
            granules->insert(region{key, lo, true});
        });
    extend_range(lo, lo + bytes);
}

void pool_registry::unregister_region(const void *start) {
    if (!registry) return;
    auto lo = reinterpret_cast<uintptr_t>(start);
    const region *r = registry->find(lo);
    if (!r) return;
    if (lo == last_bucket.start) last_bucket = region{0, 0, true};
    if (lo == last_arena.start) last_arena = region{0, 0, false};
    if (r->bucket)
        for_each_granule(lo, r->end, [&](uintptr_t g) {
            for (uintptr_t key : {2 * g, 2 * g + 1}) {
                const region *e = granules->find(key);
                if (e && e->end == lo) granules->erase(key);
            }
        });
    registry->erase(lo);
}

// The heap bucket whose storage holds address a, or null.
const region *pool_registry::bucket_region(uintptr_t a) {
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
const region *pool_registry::region_containing(const void *p) {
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

S_arena *pool_registry::registered_arena_of(const void *values) {
    auto a = reinterpret_cast<uintptr_t>(values);
    if (!values || a < sizeof(S_arena)) return nullptr;
    if (S_arena *pooled = busy_pool_arena_at(a - sizeof(S_arena))) return pooled;
    // No pool slot lies in a heap region: the memo answers after the pools.
    if (a - sizeof(S_arena) == last_arena.start) return reinterpret_cast<S_arena *>(last_arena.start);
    if (!registry) return nullptr;
    const region *r = registry->find(a - sizeof(S_arena));
    if (!r || r->bucket) return nullptr;
    last_arena = *r;
    return reinterpret_cast<S_arena *>(r->start);
}

header_bucket *pool_registry::registered_bucket_of(const s_object *obj) {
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

// ---- the pools ----------------------------------------------------------------

int pool_registry::init(int on) {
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

// ---- the public face ----------------------------------------------------------

void register_storage_region(const void *start, size_t bytes, bool is_bucket) {
    storage_st().pools.register_region(start, bytes, is_bucket);
}
void unregister_storage_region(const void *start) { storage_st().pools.unregister_region(start); }

bool is_storage_address(const void *p) { return storage_st().pools.region_containing(p) != nullptr; }

bool in_storage_address_range(const void *p) {
    auto &pools = storage_st().pools;
    auto a = reinterpret_cast<uintptr_t>(p);
    return in_slab_space(a) || (a >= pools.range_lo && a < pools.range_hi);
}

bool KelbIsValidAddress(const void *p, int size) {
    const region *r = storage_st().pools.region_containing(p);
    if (!r) return false;
    auto a = reinterpret_cast<uintptr_t>(p);
    return size <= 0 || a + static_cast<uintptr_t>(size) <= r->end;
}

S_arena *registered_arena_of(const void *values) {
    pool_registry *pools = pools_if_made();
    return pools ? pools->registered_arena_of(values) : nullptr;
}
header_bucket *registered_bucket_of(const s_object *obj) {
    pool_registry *pools = pools_if_made();
    return pools ? pools->registered_bucket_of(obj) : nullptr;
}

int s_localHeap_init(int on) { return storage_st().pools.init(on); }

header_bucket *take_pool_bucket(long frame) { return storage_st().pools.take_pool_slot(frame); }

// A frame's first header: its pool bucket when it has one.
template <bool fill>
s_object *first_frame_header(evaluator_record *ev) {
    if (header_bucket *p = start_frame_pool_bucket(ev)) return take_bucket_header<fill>(p);
    return New_vector_slow(ev);
}
template s_object *first_frame_header<true>(evaluator_record *ev);
template s_object *first_frame_header<false>(evaluator_record *ev);

void release_bucket(header_bucket *b, int reason, evaluator_record *ev) {
    pool_registry *pools = pools_if_made();
    if (pools && pools->is_pool_bucket(b)) {
        pools->release_pool_bucket(b);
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
