// The quick road of the small values blocks: a block arena taken from slab
// space and linked behind the current arena of the allocation frame, and
// its release, inline where vectors are made and freed by count.  Whatever
// else (no current arena, a watched heap, a large block, a block of another
// frame or at the head of its chain) takes the general road of
// arenas.cc, which keeps the checks and the log.
#pragma once

#include "storage/alloc.h"
#include "storage/switches.h"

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
