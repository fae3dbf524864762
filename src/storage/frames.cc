// Storage frames: the frame arrays of the evaluators and of the negative
// frames, set_alloc, the clearing of frames (the lone road of a call's end
// and the general road with its checks), database frames, the mapping
// between frame numbers and frame objects, and the allocator's shutdown.
//
// Invariant: the chain head of the allocation frame is ev->cur_arena, and
// ev->cur_block / ev->cur_used mirror its block / used words.
#include "storage/arenas.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/evaluator.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/check.h"
#include "storage/db_frames.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/quick_blocks.h"
#include "storage/slabs.h"
#include "storage/storage_state.h"
#include "storage/tables.h"

s_object *cons_frame = nullptr;

namespace {

// The allocator's set-up state goes back to "not yet" unless the set-up
// got through (an error unwinds through it).
struct undone_unless_made {
    int &state;
    bool made = false;
    ~undone_unless_made() {
        if (!made) state = 0;
    }
};

long slot_of(long frame) { return -frame - 1; }

inline name_table **table_slot(long frame, evaluator_record *ev) {
    if (frame >= 0) {
        // f_tables has the capacity of the frame lists + 1 once they exist,
        // else one entry per storage frame + 1 (see set_alloc).
        long n = ev->parents ? ev->parents->nalloc + 1 : ev->n_storage_frames + 1;
        return ev->f_tables && frame < n ? &ev->f_tables[frame] : nullptr;
    }
    long s = slot_of(frame);
    auto &st = storage_st();
    return st.neg.tables && s < st.neg.capacity ? &st.neg.tables[s] : nullptr;
}

template <typename T>
T *grow_array(T *old, long old_n, long new_n, evaluator_record *ev) {
    size_t bytes = static_cast<size_t>(new_n) * sizeof(T);
    T *grown = static_cast<T *>(old ? S_ok_realloc(old, bytes, ev) : S_ok_malloc(bytes, ev));
    std::memset(grown + old_n, 0, static_cast<size_t>(new_n - old_n) * sizeof(T));
    return grown;
}

void grow_negative(long new_cap, evaluator_record *ev) {
    auto &st = storage_st();
    long old = st.neg.capacity;
    st.neg.storage = grow_array(st.neg.storage, old, new_cap, ev);
    st.neg.buckets = grow_array(st.neg.buckets, old, new_cap, ev);
    st.neg.maps = grow_array(st.neg.maps, old, new_cap, ev);
    st.neg.tables = grow_array(st.neg.tables, old, new_cap, ev);
    st.neg.capacity = new_cap;
}

long frame_count(evaluator_record *ev) { return ev->Frames ? ev->Frames->length : 0; }

}  // namespace

// ---- frame arrays ---------------------------------------------------------

S_arena **frame_arena_head(long frame, evaluator_record *ev) {
    if (frame >= 0) return ev->storage && frame < ev->n_storage_frames ? &ev->storage[frame] : nullptr;
    long s = slot_of(frame);
    auto &st = storage_st();
    return st.neg.storage && s < st.neg.capacity ? &st.neg.storage[s] : nullptr;
}

header_bucket **frame_bucket_head(long frame, evaluator_record *ev) {
    if (frame >= 0) return ev->buckets && frame < ev->n_storage_frames ? &ev->buckets[frame] : nullptr;
    long s = slot_of(frame);
    auto &st = storage_st();
    return st.neg.buckets && s < st.neg.capacity ? &st.neg.buckets[s] : nullptr;
}

void **frame_map_slot(long frame, evaluator_record *ev) {
    if (frame >= 0)
        return ev->frame_maps && frame < ev->n_storage_frames ? &ev->frame_maps[frame] : nullptr;
    long s = slot_of(frame);
    auto &st = storage_st();
    return st.neg.maps && s < st.neg.capacity ? &st.neg.maps[s] : nullptr;
}

name_table **frame_table_slot(long frame, evaluator_record *ev) { return table_slot(frame, ev); }

long negative_frame_capacity() { auto &st = storage_st(); return st.neg.capacity; }
long highest_db_slot() { auto &st = storage_st(); return st.highest_slot; }
long current_frame_count(evaluator_record *ev) { return frame_count(ev); }
bool storage_initialised() { auto &st = storage_st(); return st.init_state == 2; }

void s_ensure_frame_arrays(evaluator_record *ev) {
    auto &st = storage_st();
    if (st.init_state == 1 || ev->storage) return;
    set_alloc(ev->alloc_frame, ev);
}

// ---- set_alloc --------------------------------------------------------------

long set_alloc_slow(long frame, evaluator_record *ev) {
    auto &st = storage_st();
    if (!ev->storage) {
        if (st.init_state != 2) {
            if (st.init_state == 1) {
                if (frame == CONSTANT_FRAME) return CONSTANT_FRAME;
                s_error(ev, "Invalid initializaton of storage: looks like a loop");
            }
            st.init_state = 1;
            // Vectors of a few million elements come and go with every
            // call that makes one; their blocks are reused, not re-faulted.
            // Larger ones are mapped on their own and given back whole, so
            // that a block kept for reuse never adds to the peak beside a
            // larger one that could not reuse it.
            QvKeepFreedHeapBlocks(32L << 20, 256L << 20);
            ev->alloc_frame = CONSTANT_FRAME;
            ev->cur_arena = nullptr;
            ev->cur_bucket = nullptr;
            ev->cur_block = nullptr;
            ev->cur_used = 0;
            {
                undone_unless_made undo{st.init_state};
                grow_negative(16, ev);
                s_object *h = New_vector(ev);
                cons_frame = static_cast<s_object *>(S_ok_malloc(sizeof(s_object), ev));
                *cons_frame = *h;
                cons_frame->frame = cons_frame;
                undo.made = true;
            }
            st.init_state = 2;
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
    if (frame < -st.neg.capacity) {
        long n = st.neg.capacity + 10 > -frame ? st.neg.capacity + 10 : -frame;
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
    ev->cur_block = ev->cur_arena ? arena_data(ev->cur_arena) : nullptr;
    ev->cur_used = ev->cur_arena ? arena_used(ev->cur_arena) : 0;
    if (s_check_level(ev) > 0) check_all_arenas("exiting set_alloc", ev);
    return previous;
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
        if (a->frame == frame) release_arena_memory(a, HEAP_FREE_ARENA, ev);
        a = older;
    }
}

// The clearing of an evaluation frame's chains while nothing watches the
// heap and no check runs, for a frame without maps: its arenas and buckets
// are given back in place.  False, with nothing changed, for any other
// case: clear_alloc's general road decides.
bool clear_call_frame(long frame, evaluator_record *ev) {
    if (frame < 1 || frame >= ev->n_storage_frames || s_switches.storage_watch || s_check_level(ev) > 0 ||
        ev->frame_maps[frame])
        return false;
    forget_frame_table(frame, ev);
    release_own_arenas(ev->storage[frame], frame, ev);
    ev->storage[frame] = nullptr;
    pool_registry *pools = pools_if_made();
    for (header_bucket *b = ev->buckets[frame]; b;) {
        header_bucket *older = b->older;
        if (pools && pools->is_pool_bucket(b))
            pools->release_pool_bucket(b);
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
    if (frame < 1 || frame >= ev->n_storage_frames || s_switches.storage_watch || s_check_level(ev) > 0 ||
        ev->frame_maps[frame] || frame == ev->alloc_frame)
        return false;
    header_bucket *only = ev->buckets[frame];
    pool_registry *pools = pools_if_made();
    if (only && (!(pools && pools->is_pool_bucket(only)) || only->older)) return false;  // a pool bucket is its frame's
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
        pools_if_made()->release_pool_bucket_at(frame - 1);  // lone is the frame's own pool bucket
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
    auto &st = storage_st();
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
    if (frame < -st.neg.capacity || frame >= ev->n_storage_frames)
        s_error(ev, "internal error: invalid frame(%ld) to be de-allocated; should have been between %ld and %ld",
                frame, -st.neg.capacity, ev->n_storage_frames - 1);

    long previous = ev->alloc_frame;
    bool switched = false;
    if (mem_check_log() && frame != previous) {
        set_alloc(frame, ev);
        switched = true;
    }

    if (frame < 0) {
        long s = slot_of(frame);
        if (s >= st.highest_slot) {
            if (s > st.highest_slot)
                s_warning(ev, "internal oddity: database storage (frame %ld) seems to have been generated outside of normal channels",
                          frame);
            st.highest_slot = s - 1;
            while (st.highest_slot >= 0 && !st.neg.storage[st.highest_slot] && !st.neg.buckets[st.highest_slot])
                st.highest_slot--;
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
            release_arena_memory(a, HEAP_FREE_ARENA, ev);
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
    if (s_check_level(ev) > 1) check_db_tables(ev);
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
        if (a->frame == frame) {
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
    auto &st = storage_st();
    s_ensure_frame_arrays(ev);
    long s = 0;
    while (s < st.neg.capacity && st.neg.storage[s]) s++;
    long frame = -(s + 1);
    scoped_alloc_frame in_frame(frame, ev);  // grows the arrays when needed
    S_malloc(1, ev);
    if (s > st.highest_slot) st.highest_slot = s;
    return frame;
}

s_object *perm_frames_for_dump(long offset, evaluator_record *ev) {
    auto &st = storage_st();
    long cap = st.neg.capacity;
    long n = offset + cap + 1;
    long highest = 0;
    for (long i = 1; i <= cap; i++)
        if (st.neg.storage[i - 1]) highest = i;
    if (offset + highest + 1 < n) n = offset + highest + 1;
    s_object *v = alcvec(S_MODE_INT, n, ev);
    for (long i = 1; i <= cap && offset + i < n; i++)
        v->value.Long[offset + i] = st.neg.storage[i - 1] ? 0 : -1;
    return v;
}

// ---- frame numbers and frame objects ---------------------------------------

void register_session_frames(s_object *session, s_object *meta) {
    auto &st = storage_st();
    st.session_frames[0] = session;
    st.session_frames[1] = meta;
}

s_object *session_frame_object(long frame) {
    auto &st = storage_st();
    if (frame == SESSION_FRAME) return st.session_frames[0];
    if (frame == SESSION_META_FRAME) return st.session_frames[1];
    return nullptr;
}

long session_frame_number(const s_object *frame_object) {
    auto &st = storage_st();
    if (frame_object && frame_object == st.session_frames[0]) return SESSION_FRAME;
    if (frame_object && frame_object == st.session_frames[1]) return SESSION_META_FRAME;
    return 1;
}

s_object *get_frame_pointer_slow(long frame, evaluator_record *ev) {
    if (frame == CONSTANT_FRAME) return cons_frame;
    if (frame == SESSION_FRAME || frame == SESSION_META_FRAME) {
        s_object *fo = session_frame_object(frame);
        return fo ? fo : blt_in_NULL;
    }
    if (frame < 0) {
        s_object *fo = db_frame_object(frame);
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
    long session = session_frame_number(fo);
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
    long d = db_frame_of_object(fo);
    if (d != UNKNOWN_FRAME_OBJECT) return d;
    for (long i = n; i >= 1; i--)
        if (frames[i - 1] == fo) return i;
    return UNKNOWN_FRAME_OBJECT;
}

// ---- clean-up -----------------------------------------------------------------

namespace {

void release_chains(S_arena *a, header_bucket *b, evaluator_record *ev) {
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
}

}  // namespace

void release_evaluator_frames(evaluator_record *ev) {
    if (!ev || !ev->storage) return;
    if (ev->cur_arena) set_head(ev->alloc_frame, ev->cur_arena, ev);
    if (ev->cur_bucket)
        if (header_bucket **h = frame_bucket_head(ev->alloc_frame, ev)) *h = ev->cur_bucket;
    for (long f = 0; f < ev->n_storage_frames; f++) {
        if (ev->frame_maps[f]) {
            free_local_maps(static_cast<index_table *>(ev->frame_maps[f]), f, ev);
            ev->frame_maps[f] = nullptr;
        }
        release_chains(ev->storage[f], ev->buckets[f], ev);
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

void set_allocCleanup(evaluator_record *ev) {
    auto &st = storage_st();
    release_evaluator_frames(ev);
    for (long s = 0; s < st.neg.capacity; s++) {
        if (st.neg.maps[s]) free_local_maps(static_cast<index_table *>(st.neg.maps[s]), -(s + 1), ev);
        release_chains(st.neg.storage[s], st.neg.buckets[s], ev);
    }
    std::free(st.neg.storage);
    std::free(st.neg.buckets);
    std::free(st.neg.maps);
    std::free(st.neg.tables);
    st.neg = negative_arrays{nullptr, nullptr, nullptr, nullptr, 0};
    std::free(cons_frame);
    cons_frame = nullptr;
    st.highest_slot = -1;
    st.init_state = 0;
    st.pools.reset();
    s_switches.zero_new_blocks = -1;
    slab_space_release();
    s_buckets_reset();
}
