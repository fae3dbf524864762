// The static pool of header buckets: evaluation frames 1 .. POOL_SIZE own
// one slot each, which the frame's first header takes when the frame has no
// bucket yet (a call's first result).  Inline here for the scalar road of
// make_vector; alloc_frames.cc owns the pool and gives its slots back.
#pragma once

#include <cstdint>

#include "core/evaluator.h"
#include "storage/alloc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KELB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KELB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KELB_POISON(p, n) ((void)(p), (void)(n))
#define KELB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace pool_slots {

inline constexpr int POOL_SIZE = 128;
extern int pools_on;                               // -1 undecided, 0 off, 1 on
extern header_bucket pool_buckets[POOL_SIZE];      // slot i: frame i + 1
extern bool pool_bucket_busy[POOL_SIZE];
// The loose address range of the consistency checks: it grows with every
// region the allocator hands out (the pools as a whole when they are made).
extern uintptr_t range_lo, range_hi;

inline void extend_range(uintptr_t lo, uintptr_t hi) {
    if (lo < range_lo) range_lo = lo;
    if (hi > range_hi) range_hi = hi;
}

// The idle pool slot of `frame`, now busy, or null.
[[gnu::always_inline]] inline header_bucket *take_pool_slot(long frame) {
    // One unsigned test keeps frame within 1..POOL_SIZE.
    if (pools_on != 1 || static_cast<unsigned long>(frame - 1) >= POOL_SIZE || pool_bucket_busy[frame - 1])
        return nullptr;
    pool_bucket_busy[frame - 1] = true;
    header_bucket *b = &pool_buckets[frame - 1];
    KELB_UNPOISON(b, sizeof(header_bucket));
    return b;  // in the loose address range since the pools were made
}

// The allocation frame's pool slot started as its only bucket and made its
// current bucket, or null (checks on, no slot, frame arrays not made).
[[gnu::always_inline]] inline header_bucket *start_frame_pool_bucket(evaluator_record *ev) {
    long frame = ev->alloc_frame;
    // The frame arrays exist whenever the frame lies within them; frames
    // below 1 have no pool slot (take_pool_slot refuses them).
    if (s_template_state != 2 ||
        static_cast<unsigned long>(frame) >= static_cast<unsigned long>(ev->n_storage_frames) ||
        s_check_level(ev) > 0)
        return nullptr;
    header_bucket *p = take_pool_slot(frame);
    if (!p) return nullptr;
    start_empty_bucket(p, frame);  // the frame has no bucket yet
    ev->cur_bucket = p;
    ev->buckets[frame] = p;
    return p;
}

}  // namespace pool_slots
