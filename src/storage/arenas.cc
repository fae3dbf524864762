// The frame allocator's arenas: new standard and block arenas (from the
// pools, slab space or the heap), the carving of S_malloc, S_alloc and
// S_realloc, the arena chain of the allocation frame, the release of single
// blocks, and the switch of zeroing new arenas.
//
// Invariant: the chain head of the allocation frame is ev->cur_arena, and
// ev->cur_block / ev->cur_used mirror its data start and bytes handed out.
#include "storage/arenas.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/check.h"
#include "storage/pool_buckets.h"
#include "storage/quick_blocks.h"
#include "storage/slabs.h"
#include "storage/storage_state.h"

namespace {

int &zero_new = s_switches.zero_new_blocks;

inline bool zeroing() {
    if (zero_new < 0) [[unlikely]] zero_new = std::getenv("S_DONT_ZERO_NEW_BLOCK") ? 0 : 1;
    return zero_new != 0;
}

void print_error_output(evaluator_record *ev, const char *text) {
    if (ev && ev->stderr_stream)
        s_diagnostic(ev, "%s", text);
    else
        std::fputs(text, stderr);
}

// A new arena of n data bytes from the heap, in the allocation frame;
// cleared when zeroing is on, unless the caller writes every byte first
// (`cleared` false).
inline S_arena *make_arena(size_t n, evaluator_record *ev, bool cleared = true) {
    // A current arena means the allocation frame lies within the arrays.
    if (!ev->cur_arena && !frame_arena_head(ev->alloc_frame, ev))
        s_error(ev, "internal error: trying to store in a frame (%ld) beyond those defined (%ld)",
                ev->alloc_frame, ev->n_storage_frames);
    size_t size = n < 16 ? 16 : n;
    if (size > SIZE_MAX - sizeof(S_arena))
        s_error(ev, "Unable to obtain requested dynamic memory");
    bool zero = zeroing() && cleared;
    // Small arenas come from slab space, except while the memory-check log
    // records every heap call.
    S_arena *a = nullptr;
    if (size <= SLAB_MAX_DATA && !(s_switches.storage_watch & WATCH_CHECK_LOG)) {
        if ((s_switches.storage_watch & WATCH_FAULTS) && s_heap_request_fails()) no_memory(ev);
        a = slab_take_arena(size, zero);
    }
    if (!a) {
        a = static_cast<S_arena *>(storage_heap_alloc(size + sizeof(S_arena), zero, HEAP_NEW_ARENA, ev));
        if (!zero) std::memset(a, 0, sizeof(S_arena));
        register_storage_region(a, size + sizeof(S_arena), false);
    }
    if (s_switches.storage_watch & WATCH_TALLY) s_tally(true, size);
    init_arena_record(a, size, zero, ev);
    return a;
}

// A new standard arena as the head of the allocation frame's chain.
S_arena *new_standard_arena(evaluator_record *ev) {
    auto &st = storage_st();
    long frame = ev->alloc_frame;
    S_arena *a = nullptr;
    // The frame's pool arena also when a block arena came first (the frame
    // object's values are a call's first block).
    if (st.pools.pools_on == 1 && frame == ev->cur_frame && frame >= 1 && frame <= POOL_SIZE &&
        !st.pools.pool_arena_busy[frame - 1]) {
        pool_arena *p = &st.pools.pool_arenas[frame - 1];
        KELB_UNPOISON(p, sizeof(pool_arena));
        std::memset(p->data, 0, st.pools.pool_arena_dirty[frame - 1]);
        st.pools.pool_arena_dirty[frame - 1] = 0;
        st.pools.pool_arena_busy[frame - 1] = true;
        a = &p->record;
        init_arena_record(a, STANDARD_ARENA_BYTES, true, ev);
        a->flags |= ARENA_POOLED;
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
    auto &st = storage_st();
    s_ensure_frame_arrays(ev);
    if (st.init_state == 2 && s_check_level(ev) > 0) {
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
        if (ev->cur_arena && arena_used(ev->cur_arena) != ev->cur_used)
            s_terminate("Storage botch: arena->used not tracked");
        if (ev->cur_arena && arena_data(ev->cur_arena) != ev->cur_block)
            s_terminate("Storage botch: arena->block not tracked");
    }
    if (!ev->cur_arena) {
        if (st.init_state != 2 && ev->alloc_frame == CONSTANT_FRAME) {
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
        a->carved = static_cast<uint16_t>(a->carved + rounded);
        *zeroed = (a->flags & ARENA_ZEROED) != 0;
        return piece;
    }
    S_arena *a = new_block_arena(rounded, ev);
    *zeroed = (a->flags & ARENA_ZEROED) != 0;
    return arena_data(a);
}


}  // namespace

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

S_arena *new_block_arena(size_t bytes, evaluator_record *ev, bool cleared) {
    long limit = s_object_size(ev);
    if (bytes > static_cast<size_t>(LONG_MAX) || static_cast<long>(bytes) > limit)
        s_error(ev, "Cannot allocate %ld bytes: options(\"object.size\") is %ld",
                bytes > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(bytes), limit);
    S_arena *a = make_arena(bytes, ev, cleared);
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
    if (a->flags & ARENA_FREED) return a->frame;
    if (arena_data(a) != values) {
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
    a->flags |= ARENA_FREED;
    unlink_arena(a, ev);
    release_arena_memory(a, HEAP_FREE_BLOCK, ev);
    if (frame != previous) set_alloc(previous, ev);
    return frame;
}

extern "C" S_EXPORT void s_set_zero_new_block(int *value) {
    int old = zeroing() ? 1 : 0;
    if (*value >= 0) zero_new = *value ? 1 : 0;
    *value = old;
}
