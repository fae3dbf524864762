// The pool buckets on the scalar road of make_vector: the allocation frame's
// pool slot (pool_registry.h) started as its first bucket, inline here; the
// registry owns the pool and gives its slots back.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/pool_buckets.h is private to src/storage/: include storage/storage.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/storage_state.h"

// The allocation frame's pool slot started as its only bucket and made its
// current bucket, or null (checks on, no slot, frame arrays not made).
[[gnu::always_inline]] inline header_bucket *start_frame_pool_bucket(evaluator_record *ev) {
    long frame = ev->alloc_frame;
    // The frame arrays exist whenever the frame lies within them; frames
    // below 1 have no pool slot (take_pool_slot refuses them).
    if (s_header_making.template_state != 2 ||
        static_cast<unsigned long>(frame) >= static_cast<unsigned long>(ev->n_storage_frames) ||
        s_check_level(ev) > 0)
        return nullptr;
    pool_registry *pools = pools_if_made();
    header_bucket *p = pools ? pools->take_pool_slot(frame) : nullptr;
    if (!p) return nullptr;
    start_empty_bucket(p, frame);  // the frame has no bucket yet
    ev->cur_bucket = p;
    ev->buckets[frame] = p;
    return p;
}
