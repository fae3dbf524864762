// The arena chain's helpers shared by the frame allocator (arenas.cc) and the
// clearing of frames (frames.cc): the head of a frame's chain set, the
// allocation frame's current arena set, and an arena given back to its pool,
// slab space or the heap.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/arenas.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/alloc.h"
#include "storage/storage_state.h"
#include "storage/switches.h"

inline void set_head(long frame, S_arena *a, evaluator_record *ev) {
    if (S_arena **h = frame_arena_head(frame, ev)) *h = a;
}

// cur_arena of the allocation frame becomes `a` (or null).
inline void set_current_arena(S_arena *a, evaluator_record *ev) {
    mirror_current_arena(a, ev);
    set_head(ev->alloc_frame, a, ev);
}

[[gnu::always_inline]] inline void release_arena_memory(S_arena *a, int reason, evaluator_record *ev) {
    pool_registry *pools = pools_if_made();
    if (pools && pools->is_pool_arena(a)) {
        pools->release_pool_arena(a);
        return;
    }
    if (s_switches.storage_watch & WATCH_TALLY) s_tally(false, a->size);
    if (in_slab_space(reinterpret_cast<uintptr_t>(a))) {
        slab_give_arena(a);
        return;
    }
    unregister_storage_region(a);
    storage_heap_free(a, a->size, reason, ev);
}
