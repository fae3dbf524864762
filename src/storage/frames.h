// Storage frames and the frame allocator's contract: the allocation frame and
// its guard, the clearing of frames, frame numbers and frame objects, the
// chain heads of every frame, and the option values the allocator reads.
//
// Frames 1 and up are evaluation frames, 0 the session, -1 the session
// meta-data, -2 the constant frame, -3 and below database storage.
#pragma once

#include <cstddef>

#include "core/evaluator.h"
#include "storage/object.h"

struct name_table;

// The frame object of the constant frame -2: a header whose frame is itself.
extern s_object *cons_frame;

// Makes `frame` the allocation frame; returns the previous one.  Staying in
// the allocation frame, most calls, is answered inline (defined below).
long set_alloc_slow(long frame, evaluator_record *ev);
[[gnu::always_inline]] inline long set_alloc(long frame, evaluator_record *ev);
// Switches the allocation frame for a scope and back (also when an error
// unwinds through it).  The one way to switch it around code that can raise.
struct scoped_alloc_frame {
    scoped_alloc_frame(long frame, evaluator_record *ev);
    ~scoped_alloc_frame();
    scoped_alloc_frame(const scoped_alloc_frame &) = delete;
    scoped_alloc_frame &operator=(const scoped_alloc_frame &) = delete;
    long previous;         // allocation frame before the switch
    evaluator_record *ev;  // whose allocation frame
};
// Frees all storage of a frame; -2 stands for all evaluation frames.
void clear_alloc(long frame, evaluator_record *ev);
// clear_alloc, then resets the frame's object and its special names.
void clear_frame(long frame, evaluator_record *ev);
// Reserves a storage frame for a new database.
long next_db_frame(evaluator_record *ev);
// Integer vector: element offset+i is -1 when frame -i holds no storage, else 0.
s_object *perm_frames_for_dump(long offset, evaluator_record *ev);
// Frame object of a frame number (blt_in_NULL when none).  An evaluation
// frame within the frame lists, the common case, is answered inline.
s_object *get_frame_pointer_slow(long frame, evaluator_record *ev);
// The frame object of an evaluation frame within the frame lists, else null.
inline s_object *listed_frame_pointer(long frame, const evaluator_record *ev) {
    s_object *frames = ev->Frames;
    if (frame >= 1 && frames && frames->value.tree && frame <= frames->nalloc)
        return frames->value.tree[frame - 1];
    return nullptr;
}
inline s_object *get_frame_pointer(long frame, evaluator_record *ev) {
    if (s_object *fo = listed_frame_pointer(frame, ev)) return fo;
    return get_frame_pointer_slow(frame, ev);
}
// Frame number of a frame object (NO_FRAME_OBJECT for null,
// UNKNOWN_FRAME_OBJECT when not found).  `ignored` is not read.
long which_frame(const s_object *frame_object, long ignored, evaluator_record *ev);
// The frame objects of the session frame 0 and of its meta-data frame -1,
// which the database layer makes and registers here (null: none, as before
// they are made and after the session's end).
void register_session_frames(s_object *session, s_object *meta);
// The registered frame object of frame 0 or -1; null for any other frame.
s_object *session_frame_object(long frame);
// 0 or -1 when the object is one of the two frame objects, else 1.
long session_frame_number(const s_object *frame_object);
// First call decides whether the static pools of arenas and buckets are used.
int s_localHeap_init(int on);
// Releases all allocator storage (shutdown).
void set_allocCleanup(evaluator_record *ev);
// Releases the storage of one evaluator's own frames (0 and up) and their
// arrays: set_allocCleanup's first part, and the end of a thread's evaluator.
void release_evaluator_frames(evaluator_record *ev);
// True once the first set_alloc has set the allocator up.
bool storage_initialised();

// Chain heads and tables of any storage frame (evaluation or negative); null
// when the frame is outside the arrays.
S_arena **frame_arena_head(long frame, evaluator_record *ev);
header_bucket **frame_bucket_head(long frame, evaluator_record *ev);
void **frame_map_slot(long frame, evaluator_record *ev);
name_table **frame_table_slot(long frame, evaluator_record *ev);
// Capacity of the negative-frame arrays (frames -1 .. -capacity).
long negative_frame_capacity();
// Highest database slot in use (frame -(slot+1)); -1 when none.
long highest_db_slot();
// Number of evaluation frames in use (the length of ev->Frames).
long current_frame_count(evaluator_record *ev);

// Option values with their defaults when the evaluator has no options yet.
inline int s_check_level(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->check : 0;
}
inline long s_scrap(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->scrap : 500;
}
inline long s_object_size(const evaluator_record *ev) {
    return ev && ev->options ? ev->options->object_size : 2147483647L;
}

// cur_arena becomes `a` (or null), cur_block and cur_used mirroring it.
inline void mirror_current_arena(S_arena *a, evaluator_record *ev) {
    ev->cur_arena = a;
    if (a) {
        ev->cur_block = arena_data(a);
        ev->cur_used = arena_used(a);
    } else {
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }
}

// The switch between two evaluation frames the arrays already hold is done
// here (a call makes three); set_alloc_slow does every other case and the
// checks.
[[gnu::always_inline]] inline long set_alloc(long frame, evaluator_record *ev) {
    long previous = ev->alloc_frame;
    if (s_check_level(ev) <= 0) {
        if (frame == previous) {
            if (ev->storage) return frame;
            return set_alloc_slow(frame, ev);
        }
        // Both frames within the arrays, which then exist.
        auto n = static_cast<unsigned long>(ev->n_storage_frames);
        if (static_cast<unsigned long>(frame) < n && static_cast<unsigned long>(previous) < n) {
            S_arena *cur = ev->cur_arena;
            header_bucket *bucket = ev->cur_bucket;
            if (cur) ev->storage[previous] = cur;
            if (bucket) ev->buckets[previous] = bucket;
            ev->alloc_frame = frame;
            ev->cur_bucket = ev->buckets[frame];
            mirror_current_arena(ev->storage[frame], ev);
            return previous;
        }
    }
    return set_alloc_slow(frame, ev);
}
inline scoped_alloc_frame::scoped_alloc_frame(long frame, evaluator_record *e)
    : previous(set_alloc(frame, e)), ev(e) {}
inline scoped_alloc_frame::~scoped_alloc_frame() { set_alloc(previous, ev); }

// Makes the frame arrays exist (runs the first set_alloc when needed).
void s_ensure_frame_arrays(evaluator_record *ev);
// Opens a standard arena when the allocation frame has none; false while
// frame -2 requests still go to the heap (before the allocator is set up).
bool s_ensure_current_arena(evaluator_record *ev);
