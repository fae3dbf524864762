// Storage allocation: header buckets, storage frames and their arenas, the
// frame allocator, vector allocation and growth, the long-lived heap and the
// storage reports.
//
// Every S object and most scratch data live in a storage frame and go when
// the frame is cleared.  Frames 1 and up are evaluation frames, 0 the
// session, -1 the session meta-data, -2 the constant frame, -3 and below
// database storage.  The long-lived heap (S_ok_*) outlives every frame.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/evaluator.h"
#include "storage/object.h"
#include "storage/slabs.h"

struct name_table;

// ---- header buckets ------------------------------------------------------

// The ten words every new header starts with.
extern s_object s_header_template;
// How far the bucket module completed the template: 0 nothing done; 1 names
// done, class of "missing" still absent; 2 complete.
extern int s_template_state;

// A fresh header (the template: mode missing, empty name) from the buckets of
// the allocation frame.  The common case, a slot or a freed header of the
// current bucket, is taken inline.
s_object *New_vector_slow(evaluator_record *ev);
// The first header of a frame without buckets (a call's new frame): its
// pool bucket when it has one, else New_vector_slow.  Without `fill` a
// pool header's words are left for the caller to write.
template <bool fill = true>
s_object *first_frame_header(evaluator_record *ev);
// Bucket b starts empty as the newest of frame's chain, no neighbours and
// on no list of buckets with room (the caller links it to an older head).
inline void start_empty_bucket(header_bucket *b, long frame) {
    b->Type = BUCKET_TYPE;
    b->free_list = nullptr;
    b->n_freed = 0;
    b->n_used = 0;
    b->frame = frame;
    b->older = b->newer = b->with_room = b->next_with_room = nullptr;
    b->listed = false;
}
// The current bucket b (not null) has a slot or a freed header to hand out.
inline bool bucket_has_room(const header_bucket *b) {
    if (b->Type != BUCKET_TYPE) return false;
    if (b->n_used < BUCKET_SLOTS) return true;
    const s_object *h = b->free_list;
    return b->n_freed > 0 && h && h->Type == S_TYPE_FREED;
}
// A fresh header from b, which bucket_has_room said has room; without
// `fill` its words are left for the caller to write.
template <bool fill = true>
inline s_object *take_bucket_header(header_bucket *b) {
    if (b->n_used < BUCKET_SLOTS) {
        bucket_slot *slot = &b->slots[b->n_used++];
        if constexpr (fill) slot->header = s_header_template;
        slot->bucket = b;
        return &slot->header;
    }
    s_object *h = b->free_list;
    b->free_list = static_cast<s_object *>(h->value.Ptr);
    b->n_freed--;
    if constexpr (fill) *h = s_header_template;  // the back pointer after the header stays
    return h;
}
inline s_object *New_vector(evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (!b) return first_frame_header(ev);
    if (bucket_has_room(b)) return take_bucket_header(b);
    return New_vector_slow(ev);
}
// New_vector for a caller that writes every word of the header before
// anything reads it (a copy of another header): from the current bucket,
// the common case, the template is not copied first.
inline s_object *header_to_overwrite(evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (!b) return first_frame_header<false>(ev);
    if (bucket_has_room(b)) return take_bucket_header<false>(b);
    return New_vector_slow(ev);
}
// Puts a header back on its bucket's free list when the bucket belongs to
// the allocation frame; otherwise does nothing.  Any pointer is safe here.
// A header of the current bucket, the common case, is put back inline.
void free_header_slow(s_object *obj, evaluator_record *ev);
// The header is a slot of b, the current bucket of the allocation frame.
inline bool in_current_bucket(const s_object *obj, const header_bucket *b, long alloc_frame) {
    uintptr_t at = reinterpret_cast<uintptr_t>(obj) - reinterpret_cast<uintptr_t>(b ? b->slots : nullptr);
    return b && bucket_slot_number(at) < BUCKET_SLOTS && b->frame == alloc_frame &&
           b->Type == BUCKET_TYPE;
}
// Chains a live header of the current bucket b on its free list.  The
// frame's full flag stays: it says that no bucket behind the current one
// has room, and New_vector asks the current bucket first.
inline void put_back_current(s_object *obj, header_bucket *b) {
    obj->value.Ptr = b->free_list;
    b->free_list = obj;
    b->n_freed++;
    obj->Type = S_TYPE_FREED;
}
inline void free_header(s_object *obj, evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (in_current_bucket(obj, b, ev->alloc_frame)) {
        if (obj->Type != S_TYPE_FREED) put_back_current(obj, b);
        return;
    }
    free_header_slow(obj, ev);
}
// free_header as it would run with `frame` (an evaluation frame) the
// allocation frame, without switching to it.
void free_header_in_frame(s_object *obj, long frame, evaluator_record *ev);
// 1 when the header lies in a bucket owned by `frame`; any pointer is safe.
int in_bucket(const s_object *obj, long frame, evaluator_record *ev);
// 1 when the header lies in a bucket of an evaluation frame, the constant
// frame or a database's storage frame.
int is_valid_header(const s_object *obj, evaluator_record *ev);
// Where the header lives, for messages ("evaluation frame 3", ...).
const char *find_bucket(const s_object *obj, evaluator_record *ev);
// The bucket a header lies in, or null when it is no bucket header.
header_bucket *registered_bucket_of(const s_object *obj);  // outside slab space
inline header_bucket *bucket_of(const s_object *obj) {
    auto at = reinterpret_cast<uintptr_t>(obj);
    return in_slab_space(at) ? slab_bucket_of(at) : registered_bucket_of(obj);
}

// ---- storage frames and the frame allocator ------------------------------

// The frame object of the constant frame -2: a header whose frame is itself.
extern s_object *cons_frame;

// Makes `frame` the allocation frame; returns the previous one.  Staying in
// the allocation frame, most calls, is answered inline (defined below).
long set_alloc_slow(long frame, evaluator_record *ev);
inline long set_alloc(long frame, evaluator_record *ev);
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
// First call decides whether the static pools of arenas and buckets are used.
int s_localHeap_init(int on);
// Releases all allocator storage (shutdown).
void set_allocCleanup();
// True once the first set_alloc has set the allocator up.
bool storage_initialised();

// Frees a block that has an arena of its own; returns the frame that owned it.
// Pointers that are not the data of a live block arena are left alone (the
// allocation frame comes back).
long free_block(void *values, evaluator_record *ev);

// The arena whose data starts at `values`, or null when there is none: the
// safe form of arena_of for pointers of unknown origin.
S_arena *registered_arena_of(const void *values);  // outside slab space
inline S_arena *storage_arena_of(const void *values) {
    uintptr_t record = reinterpret_cast<uintptr_t>(values) - sizeof(S_arena);
    return in_slab_space(record) ? slab_arena_at(record) : registered_arena_of(values);
}
// The address lies inside an arena or bucket the allocator made.
bool is_storage_address(const void *p);
// The address lies between the lowest and highest arena or bucket addresses
// made so far (the loose range the consistency checks use).
bool in_storage_address_range(const void *p);
// True for addresses inside live arenas and buckets (the platform check used
// before an arena record is read).
bool KelbIsValidAddress(const void *p, int size);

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

// Inserts an arena directly behind cur_arena of the allocation frame (or as
// the head when the frame has none); used by the moves.
void link_arena_behind_current(S_arena *a, evaluator_record *ev);
// Unlinks an arena from its frame's chain, keeping the frame's head and the
// allocation state in step; the arena is not released.
void unlink_arena(S_arena *a, evaluator_record *ev);
// Unlinks and releases an arena (pool or heap).
void release_arena(S_arena *a, evaluator_record *ev);
// A new block arena of `bytes` in the allocation frame (object.size checked),
// linked behind the current arena.
S_arena *new_block_arena(size_t bytes, evaluator_record *ev);

// What the storage layer asks of the database layer.  Unset entries mean
// "no databases"; wire_engine installs the database layer's first.
struct storage_db_services {
    // ---- db ----
    // Frame object of a database storage frame (-3 and below), or null.
    s_object *(*frame_object)(long frame, evaluator_record *ev);
    // Storage frame of a database frame object, or UNKNOWN_FRAME_OBJECT.
    long (*frame_of_object)(const s_object *frame_object, evaluator_record *ev);
    // Records in the database table (indices -1 .. count-2).
    long (*count)(evaluator_record *ev);
    // Name and storage frame of record `index`; false for an empty slot.
    bool (*record)(long index, const char **name, long *frame, evaluator_record *ev);
    // Frame object of the session frame 0 or its meta-data frame -1, or null.
    s_object *(*session_frame_object)(long frame);
    // 0 or -1 for the session's two frame objects, else 1.
    long (*session_frame_number)(const s_object *frame_object);
    // The index check of every database (under options(check) > 1).
    void (*check_all)(evaluator_record *ev);
};
void set_storage_db_services(const storage_db_services *services);

extern "C" {
// Uncleared storage of `bytes` in the allocation frame.
S_EXPORT void *S_malloc(size_t bytes, evaluator_record *ev);
// count x size zeroed bytes in the allocation frame.
S_EXPORT void *S_alloc(long count, long size, evaluator_record *ev);
// A larger copy of a block; the old block is freed when it had its own arena.
S_EXPORT void *S_realloc(void *old, long new_count, long old_count, long element_size,
                         evaluator_record *ev);
// Switches of the allocator: a nonnegative *value sets, the old setting comes back.
S_EXPORT void s_set_zero_new_block(int *value);
S_EXPORT void s_set_ignore_no_free_headers(int *value);
}

// ---- vector allocation and growth -----------------------------------------

extern "C" {
// New unbound object of the mode and length in the allocation frame.
S_EXPORT s_object *alcvec(long mode, long length, evaluator_record *ev);
// The same without clearing or filling the values.
S_EXPORT s_object *alcvec_u(long mode, long length, evaluator_record *ev);
// Time-series structure (.Data, .Tsp).
S_EXPORT s_object *alctss(s_object *data, double start, double end, double frequency,
                          evaluator_record *ev);
// .C routines.
S_EXPORT void S_white_strings(char **strings, int *count, int *empty_value, int *result);
S_EXPORT void S_casefold(char **strings, int *count, int *upper);
S_EXPORT void S_get_std_filenos(int *descriptors);
}

// A values block for `length` elements of `mode` (cleared / not cleared).
void *S_alloc_values(long mode, long length, evaluator_record *ev);
void *S_alloc_values_u(long mode, long length, evaluator_record *ev);
// A larger block with the old elements copied (new ones cleared / not).
void *S_realloc_values(void *values, long new_length, long mode, long old_length,
                       evaluator_record *ev);
void *S_realloc_values_u(void *values, long new_length, long mode, long old_length,
                         evaluator_record *ev);
// Inserts `count` elements after element `where`; null data inserts missing
// values.  Returns the object, changed in place.
s_object *append_data(s_object *obj, long where, long count, const void *data,
                      evaluator_record *ev);
// 1 when the vector would exceed max_length(mode); raises instead with
// `raise` (through S_evaluator).
int check_data_overflow(long mode, long length, long added, long kept, int raise);

// ---- long-lived heap, memory limits, reports --------------------------------

// Raises the S error "Unable to obtain requested dynamic memory".
[[noreturn]] void no_memory(evaluator_record *ev);

extern "C" {
// Never return null: exhaustion raises "Unable to obtain requested dynamic memory".
S_EXPORT void *S_ok_malloc(size_t bytes, evaluator_record *ev);
S_EXPORT void *S_ok_calloc(size_t count, size_t size, evaluator_record *ev);
S_EXPORT void *S_ok_realloc(void *block, size_t bytes, evaluator_record *ev);
S_EXPORT void S_ok_free(void *block, evaluator_record *ev);

// Heap growth since start-up.
S_EXPORT void mem_size(int *out);
S_EXPORT int S_max_mem_size(int *out);
// Memory tallies of arenas and buckets.
S_EXPORT void S_tle_mem_tally_reset(void);
void stop_tallying();
S_EXPORT void S_tle_mem_tally_report(long *current, long *maximum, int *count);
// Called when memory in use passes the limit; returns the new limit.
S_EXPORT long mem_exceeded(evaluator_record *ev);
// .Internal: list of the arenas and buckets of the evaluation (TRUE) or
// database (FALSE) frames.
S_EXPORT s_object *S_storage(s_object *call, s_object *args, evaluator_record *ev);
// Debugging dumps of one frame's arenas to the error output.
S_EXPORT void DST(long frame, evaluator_record *ev);
S_EXPORT void DST_ALL(long frame, long ignored, evaluator_record *ev);
}

// Writes the text and a new line to the memory-check log when it is open.
void memcat(const char *text);
// The memory-check log ("#~" lines); null when closed.  Start-up opens it.
void set_mem_check_log(std::FILE *log);
std::FILE *mem_check_log();
// Reason codes of the log lines.
enum heap_reason : int {
    HEAP_OTHER = 0,
    HEAP_FREE_BLOCK = 1,   // frees: block arena freed singly
    HEAP_FREE_ARENA = 2,   // frees: arena freed with its frame
    HEAP_FREE_BUCKET = 3,  // frees: bucket freed with its frame
    HEAP_NEW_ARENA = 4,    // allocations
    HEAP_NEW_BUCKET = 5,
};
// Heap calls with a reason for the memory-check log and the tallies.
void *storage_heap_alloc(size_t bytes, bool zero, int reason, evaluator_record *ev);
void storage_heap_free(void *block, size_t tally_bytes, int reason, evaluator_record *ev);
// Nonzero while something watches every heap call: the memory-check log,
// the fault injection or the memory tallies (bits of storage_watch_bits).
// The quick roads of the allocator run only while it is 0.
enum storage_watch_bits : int { WATCH_CHECK_LOG = 1, WATCH_FAULTS = 2, WATCH_TALLY = 4 };
extern int s_storage_watch;
// Fault injection for tests: the Nth heap request from now fails (0 = off).
void s_heap_fail_after(long n);
// Counts one request that does not go to the heap (slab space) for the
// fault injection; true when it is to fail.
bool s_heap_request_fails();
// Address space the storage layer maps itself counts as heap growth.
void s_heap_count_mapped(long bytes);
// Calls mem_exceeded when the heap has grown past the current limit (the
// option "memory" until the first call raised it).  Run at each task's end.
void check_memory_limit(evaluator_record *ev);
// Session flag: a reload was requested by mem_exceeded.
extern int s_reload_requested;
// Resets the memory limit and the reload request (session end, tests).
void mem_exceededCleanup();

// ---- storage core internals (for the storage core's own files) ------------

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
        ev->cur_block = a->block;
        ev->cur_used = a->used;
    } else {
        ev->cur_block = nullptr;
        ev->cur_used = 0;
    }
}

// The switch between two evaluation frames the arrays already hold is done
// here (a call makes three); set_alloc_slow does every other case and the
// checks.
inline long set_alloc(long frame, evaluator_record *ev) {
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

// Registry of the arenas and buckets taken from the heap, for address checks.
void register_storage_region(const void *start, size_t bytes, bool is_bucket);
void unregister_storage_region(const void *start);
// A pool bucket for the first bucket of frame 1..128, or null.
header_bucket *take_pool_bucket(long frame);
// Returns a bucket to its pool or the heap (unregistered, tallied).
void release_bucket(header_bucket *b, int reason, evaluator_record *ev);
// Arena and bucket memory tallies.
void s_tally(bool alloc, size_t bytes);
// Makes the frame arrays exist (runs the first set_alloc when needed).
void s_ensure_frame_arrays(evaluator_record *ev);
// Opens a standard arena when the allocation frame has none; false while
// frame -2 requests still go to the heap (before the allocator is set up).
bool s_ensure_current_arena(evaluator_record *ev);
// Name of the database whose storage frame this is, or null.
const char *s_db_frame_name(long frame, evaluator_record *ev);
// The memory-check log lines of an arena moved into the allocation frame.
void s_log_move_block(const S_arena *a, evaluator_record *ev);
// Resets the bucket module's template state (cleanup).
void s_buckets_reset();
