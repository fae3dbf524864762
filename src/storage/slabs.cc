// Slab space: the reservation, its slabs and size classes, the free slots of
// each class, and the lookups that find a slot's owner by arithmetic (see
// slabs.h for the layout and what makes a slot live).
#include "storage/slabs.h"

#include <cstring>

#include "platform/platform.h"
#include "storage/alloc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// Live blocks are followed by poisoned bytes, so that running past the end
// of a block is caught as it is for a block of its own.
constexpr size_t REDZONE_BYTES = 32;
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr size_t REDZONE_BYTES = 0;
#endif

constinit slab_space_record s_slabs;

namespace {

// Address space only: pages are committed two megabytes at a time as slabs
// are made, on two-megabyte boundaries, so that each commit can be one huge
// page where the system gives them on request.  When it is used up the heap
// takes over.
constexpr uintptr_t RESERVE_BYTES = uintptr_t{8} << 30;
constexpr uintptr_t COMMIT_BYTES = uintptr_t{2} << 20;

constexpr int FINE_CLASSES = SLAB_FINE_CLASSES;
constexpr int ARENA_CLASSES = SLAB_ARENA_CLASSES;
static_assert(512 + 512 * (ARENA_CLASSES - FINE_CLASSES) == SLAB_MAX_DATA);

int class_of(size_t n) {
    if (n <= 512) return n == 0 ? 0 : static_cast<int>((n + 15) / 16) - 1;
    return FINE_CLASSES + static_cast<int>((n - 512 + 511) / 512) - 1;
}
size_t class_capacity(int c) {
    return c < FINE_CLASSES ? 16 * static_cast<size_t>(c + 1)
                            : 512 + 512 * static_cast<size_t>(c - FINE_CLASSES + 1);
}

using size_class = slab_class;
size_class (&classes)[ARENA_CLASSES + 1] = s_slabs.classes;
constexpr int BUCKET_CLASS = ARENA_CLASSES;

uintptr_t &protected_end = s_slabs.protected_end;
uintptr_t &reserved = s_slabs.reserved;
long &in_use = s_slabs.in_use;
bool &enabled = s_slabs.enabled;
bool &reserve_failed = s_slabs.reserve_failed;

bool reserve() {
    if (s_slabs.space.base) return true;
    if (reserve_failed || !enabled) return false;
    void *p = QvReservePages(RESERVE_BYTES);
    if (!p) {
        reserve_failed = true;
        return false;
    }
    // The reservation has page alignment; slabs want their own.
    auto start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + COMMIT_BYTES - 1) & ~(COMMIT_BYTES - 1);
    uintptr_t end = start + RESERVE_BYTES;
    reserved = (end - aligned) & ~(COMMIT_BYTES - 1);
    if (aligned != start) QvUnmapPages(p, aligned - start);
    if (aligned + reserved != end) QvUnmapPages(reinterpret_cast<void *>(aligned + reserved), end - aligned - reserved);
    s_slabs.space.base = aligned;
    s_slabs.space.committed = 0;
    protected_end = 0;
#if defined(__SANITIZE_ADDRESS__)
    // Block records in slab space point at heap storage (the chain of a
    // frame, the elements of a list): the leak check must see them.
    __lsan_register_root_region(reinterpret_cast<void *>(aligned), reserved);
#endif
    return true;
}

// The link of a freed bucket: the word after its type, which stays readable.
void *&bucket_link(void *b) { return *reinterpret_cast<void **>(static_cast<char *>(b) + 8); }
static_assert(offsetof(header_bucket, Type) == 0 && offsetof(header_bucket, slots) == 8);

// A new slab for class c, or 0 when the reservation is used up.
uintptr_t new_slab(int c, uint32_t kind) {
    if (!reserve() || s_slabs.space.committed + SLAB_BYTES > reserved) return 0;
    uintptr_t at = s_slabs.space.base + s_slabs.space.committed;
    if (s_slabs.space.committed + SLAB_BYTES > protected_end) {
        if (QvProtectPages(reinterpret_cast<void *>(s_slabs.space.base + protected_end), COMMIT_BYTES,
                           QV_PAGES_READ | QV_PAGES_WRITE) != 0)
            return 0;
        QvAdviseHugePages(reinterpret_cast<void *>(s_slabs.space.base + protected_end), COMMIT_BYTES);
        protected_end += COMMIT_BYTES;
        s_heap_count_mapped(static_cast<long>(COMMIT_BYTES));
    }
    size_class &k = classes[c];
    auto *s = reinterpret_cast<slab_record *>(at);
    s->kind = kind;
    s->slot_bytes = k.slot_bytes;
    s->slots = static_cast<uint32_t>((SLAB_BYTES - SLAB_RECORD_BYTES) / k.slot_bytes);
    s->size_class = static_cast<uint32_t>(c);
    s->magic = ((uint64_t{1} << 48) / k.slot_bytes) + 1;
    s->shift = static_cast<uint32_t>(std::countr_zero(k.slot_bytes));
    s->inverse = odd_inverse(k.slot_bytes >> s->shift);
    s->arena_slots = kind == SLAB_ARENAS ? s->slots : 0;
    s->bucket_slots = kind == SLAB_BUCKETS ? s->slots : 0;
    k.bump = at + SLAB_RECORD_BYTES;
    k.bump_end = k.bump + static_cast<uintptr_t>(s->slots) * k.slot_bytes;
    // The slab record is written before the slab counts as committed, so a
    // lookup never reads a slab that is not set up.
    s_slabs.space.committed += SLAB_BYTES;
    // Only the type words of untouched slots are read (by lookups).
    for (uintptr_t slot = k.bump; slot < k.bump_end; slot += k.slot_bytes) {
        size_t kept = kind == SLAB_ARENAS ? sizeof(S_arena) : 16;
        SLAB_POISON(reinterpret_cast<void *>(slot + kept), k.slot_bytes - kept);
    }
    return at;
}

// A slot of class c: a freed one, else an untouched one (zero-filled).
void *take_slot(int c, uint32_t kind, bool *fresh) {
    size_class &k = classes[c];
    if (void *p = k.free_list) {
        *fresh = false;
        if (kind == SLAB_ARENAS)
            k.free_list = static_cast<S_arena *>(p)->next;
        else
            k.free_list = bucket_link(p);
        in_use++;
        return p;
    }
    if (k.bump == 0 || k.bump >= k.bump_end) {
        if (!new_slab(c, kind)) return nullptr;
    }
    *fresh = true;
    void *p = reinterpret_cast<void *>(k.bump);
    k.bump += k.slot_bytes;
    in_use++;
    return p;
}

}  // namespace

S_arena *slab_take_arena_slow(size_t data_bytes, bool zero) {
    if (data_bytes > SLAB_MAX_DATA || !enabled) return nullptr;
    int c = class_of(data_bytes);
    size_class &k = classes[c];
    if (!k.slot_bytes) k.slot_bytes = static_cast<uint32_t>(sizeof(S_arena) + class_capacity(c) + REDZONE_BYTES);
    bool fresh = false;
    auto *a = static_cast<S_arena *>(take_slot(c, SLAB_ARENAS, &fresh));
    if (!a) return nullptr;
    char *data = arena_data(a);
    SLAB_UNPOISON(data, data_bytes);
    if (!fresh && zero) std::memset(data, 0, data_bytes);
    return a;
}

void slab_give_arena_slow(S_arena *a) {
    size_class &k = slab_push_free(a);
    SLAB_POISON(arena_data(a), k.slot_bytes - sizeof(S_arena));
}

header_bucket *slab_take_bucket() {
    if (!enabled) return nullptr;
    size_class &k = classes[BUCKET_CLASS];
    if (!k.slot_bytes) k.slot_bytes = static_cast<uint32_t>(BUCKET_SLOT_BYTES);
    bool fresh = false;
    auto *b = static_cast<header_bucket *>(take_slot(BUCKET_CLASS, SLAB_BUCKETS, &fresh));
    if (!b) return nullptr;
    SLAB_UNPOISON(b, sizeof(header_bucket));
    if (!fresh) std::memset(b, 0, sizeof(header_bucket));
    return b;
}

void slab_give_bucket(header_bucket *b) {
    size_class &k = classes[BUCKET_CLASS];
    b->Type = 0;
    bucket_link(b) = k.free_list;
    k.free_list = b;
    in_use--;
    // The type word and the link stay readable.
    SLAB_POISON(reinterpret_cast<char *>(b) + 16, k.slot_bytes - 16);
}

bool slab_slot_containing(uintptr_t p, uintptr_t *start, uintptr_t *end, bool *bucket) {
    uintptr_t off = p - s_slabs.space.base;
    if (off >= s_slabs.space.committed) return false;
    uintptr_t slab = s_slabs.space.base + (off & ~(SLAB_BYTES - 1));
    auto *s = reinterpret_cast<const slab_record *>(slab);
    uint64_t in = (off & (SLAB_BYTES - 1)) - SLAB_RECORD_BYTES;
    if (s->kind == SLAB_UNUSED || in >= SLAB_BYTES) return false;
    uint64_t q = (in * s->magic) >> 48;
    if (q >= s->slots) return false;
    uintptr_t slot = slab + SLAB_RECORD_BYTES + q * s->slot_bytes;
    if (s->kind == SLAB_BUCKETS) {
        if (reinterpret_cast<const header_bucket *>(slot)->Type != BUCKET_TYPE) return false;
        *end = slot + sizeof(header_bucket);
        *bucket = true;
    } else {
        auto *a = reinterpret_cast<const S_arena *>(slot);
        if (a->self != a) return false;
        *end = slot + sizeof(S_arena) + a->size;
        *bucket = false;
    }
    if (p >= *end) return false;
    *start = slot;
    return true;
}

long slab_slots_in_use() { return in_use; }

void slab_space_release() {
    if (!s_slabs.space.base || in_use != 0) return;
    void *p = reinterpret_cast<void *>(s_slabs.space.base);
    SLAB_UNPOISON(p, s_slabs.space.committed);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(p, reserved);
#endif
    QvUnmapPages(p, reserved);
    s_heap_count_mapped(-static_cast<long>(protected_end));
    s_slabs.space = slab_space_bounds{0, 0};
    protected_end = 0;
    reserved = 0;
    for (size_class &k : classes) k = size_class{};
}

void slab_space_enable(bool on) { enabled = on; }
