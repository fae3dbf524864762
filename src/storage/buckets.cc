// Header buckets: where every object header comes from.  New_vector hands
// out slots of the allocation frame's buckets, free_header chains freed
// headers for reuse; buckets go with their frame, or at the end of a call
// when frees have left them empty.  Also the element sizes.
#include "storage/alloc.h"

#include <cstdio>
#include <cstring>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/names.h"
#include "storage/pool_registry.h"
#include "storage/storage_state.h"
#include "storage/switches.h"

// Hands out object headers from buckets of BUCKET_SLOTS slots, chained per storage frame, and
// takes them back. A request tries the current bucket, then the older buckets on the head's list
// of those with room, then a new bucket, and the header starts as a copy of a shared template.
// Freed headers go through put_back, which links them into their bucket, lists the bucket for
// reuse and counts the buckets that became empty, so that release_empty_buckets can give them up.
// The template, the switch and the counters are shared here; the chains belong to the evaluator
// record.
constinit header_making_record s_header_making;

namespace {

bool &template_completing = s_header_making.template_completing;
int &ignore_no_free_headers = s_header_making.ignore_no_free_headers;
// Counts the times an older bucket of emptied_frame became wholly free. It is not lowered when
// such a bucket is used again, so it tells whether a walk is worthwhile, not how many buckets will
// go.
long &emptied_buckets = s_header_making.emptied_buckets;
long &emptied_frame = s_header_making.emptied_frame;
class_record &missing_stand_in = s_header_making.missing_stand_in;

// template_state is 0 before the first completion, 1 while the name or the real class is still
// lacking, and 2 when final. The template_completing flag makes a call that comes back here
// through init_name_maker return at once.
void complete_template(evaluator_record *ev) {
    if (s_header_making.template_state == 2 || template_completing) return;
    template_completing = true;
    if (!Empty_name) init_name_maker(&s_header_making.header_template, ev);
    if (Empty_name) s_header_making.header_template.name = Empty_name->value.Char;
    // Until the class of "missing" exists a static record stands in, and the
    // template is completed again with the next bucket.
    missing_stand_in.name = const_cast<char *>("missing");
    s_header_making.header_template.Class = s_missing_class() ? s_missing_class() : &missing_stand_in;
    s_header_making.template_state = (Empty_name && s_missing_class()) ? 2 : 1;
    template_completing = false;
}

// The full flag of evaluation frame f is element f-1 of the per-frame list.
int32_t *full_flag(long frame, evaluator_record *ev) {
    s_object *flags = ev->full_buckets;
    // Frames below 1 have no flag, nor do frames past the list's allocation: with nalloc 3, frame
    // 3 reads element 2 and frame 4 gives null. On null, New_vector_slow searches and put_back
    // clears nothing.
    if (frame < 1 || !flags || !flags->value.Long || frame - 1 >= flags->nalloc) return nullptr;
    return &flags->value.Long[frame - 1];
}

void check_bucket_type(const header_bucket *b, bool current, evaluator_record *ev) {
    if (b->Type == BUCKET_TYPE || s_check_level(ev) <= 0) return;
    if (current)
        s_error(ev, "Current vector bucket in frame %ld has bad Type (%ld)", ev->alloc_frame,
                static_cast<long>(b->Type));
    s_error(ev, "Vector bucket in frame %ld has bad Type (%ld)", ev->alloc_frame,
            static_cast<long>(b->Type));
}

// The caller must know that n_used is below BUCKET_SLOTS; it is not tested here. Freed slots do
// not lower n_used, they come back through free_list.
s_object *hand_out(header_bucket *b) {
    bucket_slot *slot = &b->slots[b->n_used++];
    slot->header = s_header_making.header_template;
    return &slot->header;
}

// A header from the bucket's free slots or free list, or null when full.
s_object *take_from(header_bucket *b, evaluator_record *ev) {
    if (b->n_used < BUCKET_SLOTS) return hand_out(b);
    if (b->n_freed > 0) {
        s_object *h = b->free_list;
        // n_freed and free_list must agree: while the count is above zero, the list's head has to
        // be a header marked as freed.
        if (!h || h->Type != S_TYPE_FREED) s_error(ev, "Internal error in allocating new vector");
        // The link to the next freed header sits in this one's value word, so it is read before
        // the template overwrites the header.
        b->free_list = static_cast<s_object *>(h->value.Ptr);
        b->n_freed--;
        *h = s_header_making.header_template;
        return h;
    }
    return nullptr;
}

void start_bucket(header_bucket *b, long frame, header_bucket **head, evaluator_record *ev);

// Tries three sources in turn: the frame's pool bucket (just for the first bucket of an evaluation
// frame), slab space, then the heap.
header_bucket *new_bucket(evaluator_record *ev) {
    long frame = ev->alloc_frame;
    header_bucket **head = frame_bucket_head(frame, ev);
    if (!head)
        s_error(ev, "internal error: trying to store in a frame (%ld) beyond those defined (%ld)",
                frame, ev->n_storage_frames);
    header_bucket *b = nullptr;
    if (frame >= 1 && !ev->cur_bucket) b = take_pool_bucket(frame);
    // Then slab space, except while the memory-check log records every heap call.
    if (!b && !mem_check_log()) {
        // Asked before the slab as well, so a refused request ends in no_memory even if the slab
        // still has space.
        if (s_heap_request_fails()) no_memory(ev);
        if ((b = slab_take_bucket())) s_tally(true, sizeof(header_bucket));
    }
    if (!b) {
        b = static_cast<header_bucket *>(
            storage_heap_alloc(sizeof(header_bucket), false, HEAP_NEW_BUCKET, ev));
        s_tally(true, sizeof(header_bucket));
        register_storage_region(b, sizeof(header_bucket), true);
    }
    // hand_out copies the template, so it is completed as far as possible before the first slot of
    // the new bucket goes out.
    if (s_header_making.template_state != 2) complete_template(ev);
    if (ev->cur_bucket) check_bucket_type(ev->cur_bucket, true, ev);
    start_bucket(b, frame, head, ev);
    return b;
}

// Makes b the new head of the allocation frame's chain (head: its slot).
void start_bucket(header_bucket *b, long frame, header_bucket **head, evaluator_record *ev) {
    start_empty_bucket(b, frame);
    // The list of buckets with room hangs on the head of the chain, so it moves to b and the old
    // head lets go of it.
    if (ev->cur_bucket) {
        b->older = ev->cur_bucket;
        b->with_room = ev->cur_bucket->with_room;
        ev->cur_bucket->newer = b;
        ev->cur_bucket->with_room = nullptr;
    }
    ev->cur_bucket = b;
    *head = b;
}

bool has_room(const header_bucket *b) { return b->n_used < BUCKET_SLOTS || b->n_freed > 0; }

// Moves bucket b (older than the head) to the head of the chain; the list of
// buckets with room moves to the new head.
void make_head(header_bucket *b, evaluator_record *ev) {
    // b must already be off the list of buckets with room, as New_vector_slow leaves it, because
    // its with_room is overwritten with the rest of that list.
    header_bucket *head = ev->cur_bucket;
    if (b == head) return;
    if (head) {
        b->with_room = head->with_room;
        head->with_room = nullptr;
    }
    // The neighbours are joined first; b's own links, which lead to them, are overwritten just
    // after.
    if (b->newer) b->newer->older = b->older;
    if (b->older) b->older->newer = b->newer;
    b->older = head;
    b->newer = nullptr;
    if (head) head->newer = b;
    ev->cur_bucket = b;
    *frame_bucket_head(ev->alloc_frame, ev) = b;
}

}  // namespace

s_object *New_vector_slow(evaluator_record *ev) {
    header_bucket *b = ev->cur_bucket;
    if (!b) {
        // A frame without buckets whose pool bucket is taken: a new bucket.
        s_ensure_frame_arrays(ev);
        return hand_out(new_bucket(ev));
    }
    s_ensure_frame_arrays(ev);
    if (b) {
        check_bucket_type(b, false, ev);
        if (s_object *h = take_from(b, ev)) return h;
        // Every older bucket with room is on the head's list (free_header
        // puts it there), so the search is a pop.
        int32_t *flag = full_flag(ev->alloc_frame, ev);
        // A flag of 1 says that an earlier search found no room in the older buckets and no header
        // has come back since. A nonzero ignore_no_free_headers searches regardless.
        if (ignore_no_free_headers || !flag || *flag != 1) {
            while (header_bucket *o = b->with_room) {
                // The bucket leaves the list before it is tested. Its listed mark must go too, or
                // put_back would not list it again after a later free.
                b->with_room = o->next_with_room;
                o->next_with_room = nullptr;
                o->listed = false;
                check_bucket_type(o, false, ev);
                if (has_room(o)) {
                    make_head(o, ev);
                    return take_from(o, ev);
                }
            }
            if (flag) *flag = 1;
        }
    }
    return hand_out(new_bucket(ev));
}

namespace {
// Puts obj back into bucket b of frame b->frame, whose chain starts at head.
void put_back(s_object *obj, header_bucket *b, header_bucket *head, evaluator_record *ev) {
    // A header is coming back, so the frame no longer counts as full.
    if (int32_t *flag = full_flag(b->frame, ev)) *flag = 0;
    // Tested before n_freed rises, so the bucket is listed as it goes from full to having one free
    // header; a second free finds room and adds nothing. The head is left out because
    // New_vector_slow tries it directly.
    if (!has_room(b) && b != head && !b->listed && head) {
        b->listed = true;
        b->next_with_room = head->with_room;
        head->with_room = b;
    }
    // The freed header's value word becomes the link, so its old value pointer is lost from here
    // on.
    obj->value.Ptr = b->free_list;
    b->free_list = obj;
    b->n_freed++;
    obj->Type = S_TYPE_FREED;
    if (b->n_freed == b->n_used && b != head && b->frame >= 1) {
        // The count covers one frame at a time: after ten in frame 2, one in frame 3 restarts it
        // at 1.
        if (b->frame != emptied_frame) {
            emptied_frame = b->frame;
            emptied_buckets = 0;
        }
        emptied_buckets++;
    }
}
}  // namespace

// Must run with the counted frame as the allocation frame. A count of 15 is kept for later; at 16
// it is reset and the list walked.
void release_empty_buckets(evaluator_record *ev) {
    constexpr long FEW = 16;  // fewer: not worth the walk of the list
    if (emptied_buckets < FEW || ev->alloc_frame != emptied_frame) return;
    emptied_buckets = 0;
    header_bucket *head = ev->cur_bucket;
    if (!head || head->frame != ev->alloc_frame || s_switches.storage_watch) return;
    pool_registry *pools = pools_if_made();
    // at is the address of the link that leads to b, so taking b out is the same store at the
    // front of the list and in its middle.
    header_bucket **at = &head->with_room;
    while (header_bucket *b = *at) {
        if (b->n_freed != b->n_used || b == head || !b->newer || (pools && pools->is_pool_bucket(b))) {
            at = &b->next_with_room;
            continue;
        }
        *at = b->next_with_room;
        // The chain must stop leading to b before its memory is released.
        b->newer->older = b->older;
        if (b->older) b->older->newer = b->newer;
        release_bucket(b, HEAP_FREE_BUCKET, ev);
    }
}

// A header outside the buckets, of another frame or already freed is left as it is, so a second
// free does not link it twice.
void free_header_slow(s_object *obj, evaluator_record *ev) {
    header_bucket *b = bucket_of(obj);
    if (!b || b->frame != ev->alloc_frame || obj->Type == S_TYPE_FREED) return;
    put_back(obj, b, ev->cur_bucket, ev);
}

// The caller keeps hint between calls, so a run of headers from one bucket needs a single
// bucket_of lookup.
void free_header_near(s_object *obj, header_bucket **hint, evaluator_record *ev) {
    header_bucket *b = *hint;
    uintptr_t at = reinterpret_cast<uintptr_t>(obj) - reinterpret_cast<uintptr_t>(b ? b->slots : nullptr);
    if (!b || bucket_slot_number(at) >= BUCKET_SLOTS) *hint = b = bucket_of(obj);
    if (!b || b->frame != ev->alloc_frame || obj->Type == S_TYPE_FREED) return;
    put_back(obj, b, ev->cur_bucket, ev);
}

void free_header_in_frame(s_object *obj, long frame, evaluator_record *ev) {
    if (frame == ev->alloc_frame) {
        free_header(obj, ev);
        return;
    }
    header_bucket *b = bucket_of(obj);
    // The unsigned comparison also turns away negative frames: -1 becomes the largest unsigned
    // long.
    if (!b || b->frame != frame || obj->Type == S_TYPE_FREED || !ev->buckets ||
        static_cast<unsigned long>(frame) >= static_cast<unsigned long>(ev->n_storage_frames))
        return;
    put_back(obj, b, ev->buckets[frame], ev);
}

int in_bucket(const s_object *obj, long frame, evaluator_record *) {
    header_bucket *b = bucket_of(obj);
    return b && b->frame == frame ? 1 : 0;
}

int is_valid_header(const s_object *obj, evaluator_record *ev) {
    header_bucket *b = bucket_of(obj);
    if (!b) return 0;
    long f = b->frame;
    if ((f >= 0 && f <= current_frame_count(ev)) || f == CONSTANT_FRAME) return 1;
    return s_db_frame_name(f, ev) ? 1 : 0;
}

// text is local, so the answer is a copy from S_malloc. The database name is cut at 200 characters
// to fit the buffer.
const char *find_bucket(const s_object *obj, evaluator_record *ev) {
    char text[300];
    header_bucket *b = bucket_of(obj);
    long f = b ? b->frame : UNKNOWN_FRAME_OBJECT;
    const char *db_name = nullptr;
    if (b && f >= 0 && f <= current_frame_count(ev))
        std::snprintf(text, sizeof text, "evaluation frame %ld", f);
    else if (b && f == CONSTANT_FRAME)
        std::snprintf(text, sizeof text, "constant frame");
    else if (b && (db_name = s_db_frame_name(f, ev)))
        std::snprintf(text, sizeof text, "Database storage \"%.200s\" (%ld)", db_name, f);
    else
        std::snprintf(text, sizeof text, "<can't find frame for header>");
    size_t n = std::strlen(text) + 1;
    char *out = static_cast<char *>(S_malloc(n, ev));
    std::memcpy(out, text, n);
    return out;
}

int mode_size(long mode) {
    switch (mode) {
    case S_MODE_NULL: return 0;
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL: return static_cast<int>(sizeof(int32_t));
    case S_MODE_CHAR: return static_cast<int>(sizeof(char *));
    case S_MODE_DOUBLE: return static_cast<int>(sizeof(double));
    case S_MODE_COMPLEX: return static_cast<int>(sizeof(s_complex));
    case S_MODE_RAW: return 1;
    default: break;
    }
    if (mode_is_recursive(mode) || mode > TOK_LAST) return static_cast<int>(sizeof(s_object *));
    return 0;
}

// State 0 makes the next new bucket complete the template again, and the cleared name and class
// keep it from pointing at records of the earlier run.
void s_buckets_reset() {
    s_header_making.template_state = 0;
    template_completing = false;
    s_header_making.header_template.Class = nullptr;
    s_header_making.header_template.name = nullptr;
    emptied_buckets = 0;
    emptied_frame = 0;
}

// Exchanges the setting through value: with the switch at 0, passing 1 sets it and gives back 0. A
// negative value changes nothing and just reads it.
extern "C" S_EXPORT void s_set_ignore_no_free_headers(int *value) {
    int old = ignore_no_free_headers;
    if (*value >= 0) ignore_no_free_headers = *value;
    *value = old;
}
