// Reference counts of values blocks, permanence, the freeing of an object
// when its count drops to zero, the dereferencing of an ending frame and the
// compaction of garbage in long loops.
#pragma once

#include <S.h>

#include "storage/alloc.h"
#include "storage/object.h"
#include "storage/quick_blocks.h"
#include "storage/switches.h"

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
