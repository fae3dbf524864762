// Storage allocation: header buckets, arenas and their chains, the frame
// allocator's entries (S_malloc, S_alloc, S_realloc), vector allocation and
// growth, the long-lived heap and the storage reports.
//
// Every S object and most scratch data live in a storage frame (frames.h)
// and go when the frame is cleared.  The long-lived heap (S_ok_*) outlives
// every frame.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/evaluator.h"
#include "storage/object.h"
#include "storage/slabs.h"
#include "storage/switches.h"

// ---- header buckets ------------------------------------------------------

// What new headers are made from (buckets.cc).  Like the buckets it fills,
// shared by every engine of the process; at a fixed address, so the fast
// roads below copy the template without a load.
struct header_making_record {
    // The ten words every new header starts with.
    s_object header_template = {
        {nullptr}, 0, nullptr, 0, nullptr, nullptr, S_TYPE_OBJECT, nullptr, S_MODE_MISSING, 0};
    // How far the bucket module completed the template: 0 nothing done; 1
    // names done, class of "missing" still absent; 2 complete.
    int template_state = 0;
    bool template_completing = false;  // complete_template is under way
    int ignore_no_free_headers = 0;    // s_set_ignore_no_free_headers's switch
    // Buckets behind a head that the frees since the last release of empty
    // buckets left without a live header, in the evaluation frame where
    // that last happened (release_empty_buckets).
    long emptied_buckets = 0;
    long emptied_frame = 0;
    // Stands in for the class of "missing" until the class machinery made it.
    class_record missing_stand_in{};
};
extern header_making_record s_header_making;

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
        if constexpr (fill) slot->header = s_header_making.header_template;
        return &slot->header;
    }
    s_object *h = b->free_list;
    b->free_list = static_cast<s_object *>(h->value.Ptr);
    b->n_freed--;
    if constexpr (fill) *h = s_header_making.header_template;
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
// free_header for a run of headers freed one after another, which mostly
// lie in one bucket: *hint, the bucket of the last one (null at first), is
// tried before the lookup, and set to the bucket found.
void free_header_near(s_object *obj, header_bucket **hint, evaluator_record *ev);
// Gives back the buckets of the allocation frame (an evaluation frame)
// that frees have left without a live header, when there are enough of
// them, except its head.  A frame freeing headers made in other frames'
// buckets (the elements of lists its calls returned, whose buckets joined
// its chain) rarely makes headers enough to use those buckets again, and
// would keep them all until it ends.  Only where no freed header is read
// again: the end of a call.
void release_empty_buckets(evaluator_record *ev);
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
// The storage frame of a value held in x's own slot: its bucket's (the
// constant frame for a header no bucket holds).
inline long slot_value_frame(const s_object *x) {
    const header_bucket *b = bucket_of(x);
    return b ? b->frame : CONSTANT_FRAME;
}
// A fresh unbound header of the allocation frame holding in its own slot
// a copy of the one element of `value` (a vector of a mode that fits the
// slot, not mapped), with its class; null for any other value.
s_object *slot_scalar_copy(const s_object *value, evaluator_record *ev);
// x, holding its value in its own slot, gets a values block of the
// allocation frame instead, of alcvec's room, its count passed on.
void give_values_block(s_object *x, evaluator_record *ev);

// ---- arenas -----------------------------------------------------------------

// Frees a block that has an arena of its own; returns the frame that owned it.
// Pointers that are not the data of a live block arena are left alone (the
// allocation frame comes back).
long free_block(void *values, evaluator_record *ev);

// The arena whose data starts at `values`, or null when there is none: the
// safe form of arena_of for pointers of unknown origin.
S_arena *registered_arena_of(const void *values);  // outside slab space
[[gnu::always_inline]] inline S_arena *storage_arena_of(const void *values) {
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

// Inserts an arena directly behind cur_arena of the allocation frame (or as
// the head when the frame has none); used by the moves.
void link_arena_behind_current(S_arena *a, evaluator_record *ev);
// Unlinks an arena from its frame's chain, keeping the frame's head and the
// allocation state in step; the arena is not released.
void unlink_arena(S_arena *a, evaluator_record *ev);
// Unlinks and releases an arena (pool or heap).
void release_arena(S_arena *a, evaluator_record *ev);
// A new block arena of `bytes` in the allocation frame (object.size checked),
// linked behind the current arena.  Without `cleared` its data is left as
// the heap gave it (ARENA_ZEROED unset), for a caller that writes every
// byte before anything reads one.
S_arena *new_block_arena(size_t bytes, evaluator_record *ev, bool cleared = true);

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
// The same without clearing or filling the values.  The caller writes every
// element before anything reads one; a large block of fixed-size atoms
// comes from the heap as it is, texts and lists start as null pointers.
S_EXPORT s_object *alcvec_u(long mode, long length, evaluator_record *ev);
// A vector of any mode its caller fills whole: alcvec_u for fixed-size
// atoms; texts and lists as alcvec makes them, so that a fill an error cuts
// short leaves no null text behind.
S_EXPORT s_object *alcvec_to_fill(long mode, long length, evaluator_record *ev);
// Time-series structure (.Data, .Tsp).
S_EXPORT s_object *alctss(s_object *data, double start, double end, double frequency,
                          evaluator_record *ev);
// .C routines.
S_EXPORT void S_white_strings(char **strings, int *count, int *empty_value, int *result);
S_EXPORT void S_casefold(char **strings, int *count, int *upper);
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
int check_data_overflow(long mode, long length, long added, long kept, int raise, evaluator_record *ev);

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
// Resets the memory limit and the reload request (session end, tests).
void mem_exceededCleanup();

// ---- storage core internals (for the storage core's own files) ------------

// Registry of the arenas and buckets taken from the heap, for address checks.
void register_storage_region(const void *start, size_t bytes, bool is_bucket);
void unregister_storage_region(const void *start);
// A pool bucket for the first bucket of frame 1..128, or null.
header_bucket *take_pool_bucket(long frame);
// Returns a bucket to its pool or the heap (unregistered, tallied).
void release_bucket(header_bucket *b, int reason, evaluator_record *ev);
// Arena and bucket memory tallies.
void s_tally(bool alloc, size_t bytes);
// The memory-check log lines of an arena moved into the allocation frame.
void s_log_move_block(const S_arena *a, evaluator_record *ev);
// Resets the bucket module's template state (cleanup).
void s_buckets_reset();
