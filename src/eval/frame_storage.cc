// The per-frame lists of the evaluator record and their growth, the frame
// pool, the frame accessors, opening (new_frame, open_call_frame),
// switching, exiting and popping frames.
//
// Invariants: Frames->length is the number of frames in use; every S list
// has the same capacity (nalloc) as Frames, and the plain arrays (fun_names,
// restart_points, f_tables, parents_view) hold capacity + 1 entries indexed
// by frame number.  A frame is active while its frame object is a list with
// a values block and its parent word is not 0.

#include "eval/eval_frames.h"
#include "eval/errors.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "db/db.h"
#include "eval/eval_internal.h"
#include "eval/exprnames.h"
#include "eval/matching.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

constexpr long FIRST_GROWTH = 32;       // capacity after the first growth
constexpr long SMALL_CAPACITY = 22;     // below this the lists grow to FIRST_GROWTH
constexpr long GROWTH_STEP = 10;

// ---- the S lists --------------------------------------------------------

// Every S list of the record, in one place so that growth and lengths
// never miss one.
std::array<s_object *, 14> frame_lists(evaluator_record *ev) {
    return {ev->Frames,       ev->calls,        ev->return_values, ev->on_exit,
            ev->fun_stack,    ev->f_args,       ev->matched_names, ev->internal_exit_actions,
            ev->special_names, ev->parents,     ev->break_flags,   ev->next_flags,
            ev->arg_slots,    ev->full_buckets};
}

// Whether every S list is there, as frames_init makes them (for asserts).
[[maybe_unused]] bool lists_made(evaluator_record *ev) {
    for (s_object *list : frame_lists(ev))
        if (!list) return false;
    return true;
}

// Written out rather than as a loop over frame_lists: it runs twice per call.
void set_list_lengths(long n, evaluator_record *ev) {
    auto len = static_cast<int32_t>(n);
    auto set = [len](s_object *list) {
        if (list) list->length = len;
    };
    set(ev->Frames);
    set(ev->calls);
    set(ev->return_values);
    set(ev->on_exit);
    set(ev->fun_stack);
    set(ev->f_args);
    set(ev->matched_names);
    set(ev->internal_exit_actions);
    set(ev->special_names);
    set(ev->parents);
    set(ev->break_flags);
    set(ev->next_flags);
    set(ev->arg_slots);
    set(ev->full_buckets);
    static_assert(std::tuple_size_v<decltype(frame_lists(nullptr))> == 14, "a list is missing here");
}

// The frames in use become n.  Only Frames->length counts frames; of the
// other lists the engine reads the lengths of calls, special_names and
// arg_slots, which must cover every frame in use.  A frame left keeps them
// where they are (its entries are reset when the number is opened again),
// so that a call sets them once per new depth instead of twice per call;
// with checks on, every list follows, as the checks of the lists expect.
// checks: the check option is on.  The lists are there (frames_init made
// them with Frames).
[[gnu::always_inline]] inline void set_frames_in_use(long n, bool checks, evaluator_record *ev) {
    assert(lists_made(ev));
    auto covers = [n](const s_object *list) { return list->length >= n; };
    if (checks || !covers(ev->calls) || !covers(ev->special_names) || !covers(ev->arg_slots))
        set_list_lengths(n, ev);
    else
        ev->Frames->length = static_cast<int32_t>(n);
}

// Grows one S list to the capacity, keeping its elements; the old block is
// released when it had an arena of its own.
void grow_list(s_object *list, long capacity, evaluator_record *ev) {
    long old = list->nalloc;
    if (capacity <= old) return;
    void *values = S_alloc_values(list->mode, capacity, ev);
    size_t size = static_cast<size_t>(mode_size(list->mode));
    if (old > 0 && list->value.Ptr) std::memcpy(values, list->value.Ptr, size * static_cast<size_t>(old));
    void *previous = list->value.Ptr;
    list->value.Ptr = values;
    list->nalloc = static_cast<int32_t>(capacity);
    set_ref_count(list, -1, ev);
    if (previous) free_block(previous, ev);
}

// Makes room for frame f in every list.
void grow_frame_lists(long f, evaluator_record *ev) {
    long old = ev->Frames->nalloc;
    if (f <= old) return;
    long capacity = old < SMALL_CAPACITY ? FIRST_GROWTH : old + GROWTH_STEP;
    if (capacity < f) capacity = f + GROWTH_STEP;
    int32_t saved_check = ev->options ? ev->options->check : 0;
    if (ev->options) ev->options->check = 0;
    {
        scoped_alloc_frame in_session(ev->session_frame, ev);
        for (s_object *list : frame_lists(ev))
            if (list) grow_list(list, capacity, ev);
        for (long i = old; i < capacity; i++) ev->Frames->value.tree[i] = empty_frame_object(ev);
    }
    ev->fun_names = grow_array(ev->fun_names, old + 1, capacity + 1);
    ev->restart_points = grow_array(ev->restart_points, old + 1, capacity + 1);
    ev->f_tables = grow_array(ev->f_tables, old + 1, capacity + 1);
    ev->parents_view = grow_array(ev->parents_view, old + 1, capacity + 1);
    for (long i = old + 1; i <= capacity; i++) ev->fun_names[i] = const_cast<char *>(frame_empty_text);
    if (ev->options) ev->options->check = saved_check;
}
}  // namespace

// A permanent vector of the constant storage with the capacity, length 0.
s_object *new_frame_list(long mode, long capacity, evaluator_record *ev) {
    s_object *v = alcvec(mode, capacity, ev);
    set_ref_count(v, -1, ev);
    v->frame = cons_frame;
    v->length = 0;
    return v;
}

// An empty frame object (a NULL header of its own).
s_object *empty_frame_object(evaluator_record *ev) {
    s_object *h = New_vector(ev);
    if (blt_in_NULL) {
        *h = *blt_in_NULL;
    } else {
        h->mode = S_MODE_NULL;
        h->Class = token_class(S_MODE_NULL, ev);
        h->length = 0;
        h->nalloc = 0;
        h->value.Ptr = nullptr;
    }
    h->Type = S_TYPE_OBJECT;
    h->frame = cons_frame;
    return h;
}

// ---- the frame pool ------------------------------------------------------------------
//
// Records a frame needs on every call are kept per frame number and reused
// by the next frame of that number instead of being made in the frame's
// storage and released with it:
// - the f_args list of a function frame: a permanent list of the session's
//   storage with room for the formals and the "..." arguments the frames of
//   its number have needed; it is seen only through the f_args entry of its
//   frame, and it is emptied when the frame is left;
// - the name table of a function frame, copied from the function's formals
//   table into process memory.  The table belongs to the frame (its frame
//   word is the frame's number): a table that grows with the frame's locals
//   takes its new entries from the frame's storage and the allocator leaves
//   the pooled entries alone (they are no block of its own); the next frame
//   of the number starts again from the pooled entries;
// - the values block of a function frame's object: a permanent block of the
//   session's storage (its count word says so, so nothing frees it or
//   writes into it where it is shared).  The frame object is the only
//   holder while the frame is open; sys.frame and the other views copy it.
//   Locals are added in place within its room (lengthen_frame); a frame
//   that outgrows it gets a block of its own storage from append_data.

namespace {
struct formals_cache;  // the formals tables of functions (below)
}  // namespace

struct frame_pool {
    // What one frame number keeps: found with one look-up per call.
    struct frame_record {
        s_object *f_args = nullptr;        // the f_args list; null until used
        s_object *slots = nullptr;         // the frame object's values block
        name_table table{};                // the name table; entries: below
        std::vector<name_entry> entries;
        // The function whose formals table `table` was copied from the
        // caches (null: none), its formal names, and the table's words as
        // copied: while they hold, the next frame of the number for that
        // function takes the table as it is.
        const void *copied_for = nullptr;
        std::vector<const char *> formal_names;
        long plain_formals = 0;  // how many of formal_names lead without a ".." start
        int32_t copied_count = 0, copied_deleted = 0, copied_size = 0;
        // The call whose count the open frame of this number took inline
        // (null: none, or the general road took it), and its block's arena
        // (null: the block is permanent, no count was taken).  The count
        // keeps the block and its arena alive until the frame gives it back.
        s_object *counted_call = nullptr;
        S_arena *call_arena = nullptr;
        // The most slots a frame of this number has had when it was left
        // (at most LEARNED_SLOTS): the room the next one's block starts
        // with, so that its locals are added in place.
        long peak_slots = 0;
    };
    std::vector<std::unique_ptr<frame_record>> frames;  // by frame number (records never move)
    formals_cache *formals = nullptr;                   // made on first use
};

namespace {

frame_pool *pool_of(evaluator_record *ev) {
    if (!ev->frame_pool) ev->frame_pool = new frame_pool;
    return ev->frame_pool;
}

// Empties the pooled lists of frames f and above: their frames are gone.
void release_pooled(long f, evaluator_record *ev) {
    frame_pool *pool = ev->frame_pool;
    if (!pool) return;
    for (size_t k = static_cast<size_t>(f < 0 ? 0 : f); k < pool->frames.size(); k++)
        if (pool->frames[k] && pool->frames[k]->f_args) pool->frames[k]->f_args->length = 0;
}

// The record pooled for frame number f.
[[gnu::always_inline]] inline frame_pool::frame_record &pooled_record(long f, evaluator_record *ev) {
    auto k = static_cast<size_t>(f);
    frame_pool *pool = ev->frame_pool;
    if (pool && k < pool->frames.size() && pool->frames[k]) [[likely]]
        return *pool->frames[k];
    pool = pool_of(ev);
    if (pool->frames.size() <= k) pool->frames.resize(k + 1);
    auto &record = pool->frames[k];
    if (!record) record = std::make_unique<frame_pool::frame_record>();
    return *record;
}

// A list of a frame record, with room for at least need elements (first:
// the room of a new one).  A list outgrown stays in the session's storage:
// nothing can reach it once its frame is gone, and growth at least doubles
// the room.
[[gnu::noinline]] s_object *new_pooled_list(s_object *&list, long need, long first,
                                            evaluator_record *ev) {
    long capacity = list ? 2 * static_cast<long>(list->nalloc) : first;
    if (capacity < need) capacity = need;
    scoped_alloc_frame in_session(ev->session_frame, ev);
    list = new_frame_list(S_MODE_LIST, capacity, ev);
    return list;
}
[[gnu::always_inline]] inline s_object *pooled_list(s_object *&list, long need, long first,
                                                   evaluator_record *ev) {
    if (list && list->nalloc >= need) [[likely]]
        return list;
    return new_pooled_list(list, need, first, ev);
}

}  // namespace

namespace {

// Frame f's pooled table (in its record), a copy of the formals table `from`.
name_table *pooled_table_copy(frame_pool::frame_record &record, long f, const name_table *from) {
    size_t n = static_cast<size_t>(from->size);
    if (record.entries.size() < n) record.entries.resize(n);
    std::memcpy(record.entries.data(), from->entries, n * sizeof(name_entry));
    record.table = *from;
    record.table.entries = record.entries.data();
    record.table.frame = f;
    return &record.table;
}

}  // namespace

bool is_pooled_f_args(long f, const s_object *list, evaluator_record *ev) {
    frame_pool *pool = ev->frame_pool;
    return list && pool && f >= 0 && static_cast<size_t>(f) < pool->frames.size() &&
           pool->frames[static_cast<size_t>(f)] && pool->frames[static_cast<size_t>(f)]->f_args == list;
}

s_object *lengthen_pooled_f_args(long f, long n, evaluator_record *ev) {
    frame_pool::frame_record &record = pooled_record(f, ev);
    s_object *list = record.f_args;
    long old = list->length;
    if (list->nalloc < n) {
        s_object *outgrown = list;
        list = new_pooled_list(record.f_args, n, 4, ev);
        if (old > 0)
            std::memcpy(list->value.tree, outgrown->value.tree, static_cast<size_t>(old) * sizeof(s_object *));
        outgrown->length = 0;
        ev->f_args->value.tree[f - 1] = list;
    }
    s_object *missing = missing_arg();
    for (long j = old; j < n; j++) list->value.tree[j] = missing;
    list->length = static_cast<int32_t>(n);
    return list;
}

// ---- accessors -----------------------------------------------------------------------

namespace {

// 1 <= f <= the capacity of Frames (see frame_entry_within).
[[gnu::always_inline]] inline bool within_lists(long f, const evaluator_record *ev) {
    return f >= 1 && f <= ev->Frames->nalloc;
}

// The bodies of the exported routines below, inline for the call road
// within this file (the exported symbols are not inlined into it).
[[gnu::always_inline]] inline void put_parent(long f, long parent, evaluator_record *ev) {
    set_frame_int_entry(ev->parents, f, static_cast<int32_t>(parent));
    if (ev->parents_view && f >= 1 && f <= ev->parents->nalloc)
        ev->parents_view[f] = static_cast<int32_t>(parent);
}

// The record pooled for frame number f, when there is one.
[[gnu::always_inline]] inline frame_pool::frame_record *pooled_record_if(long f, evaluator_record *ev) {
    frame_pool *pool = ev->frame_pool;
    auto k = static_cast<size_t>(f);  // a negative f is past the size
    return pool && k < pool->frames.size() ? pool->frames[k].get() : nullptr;
}

// (left: frame_exit has run, which reset the name and the parent already.
// record: the frame's pooled record, or null when it has none.  within: f
// is known to lie within the lists.)
template <bool within>
[[gnu::always_inline]] inline void forget_entries(long f, bool left, frame_pool::frame_record *record,
                                                  evaluator_record *ev) {
    clear_frame(f, ev);
    if (record) {
        if (record->f_args) record->f_args->length = 0;
        record->counted_call = nullptr;
    }
    // Within the lists the arrays are there: the frame's opening wrote both.
    bool in_arrays = within || f <= ev->Frames->nalloc;
    if ((within || ev->f_tables) && in_arrays) ev->f_tables[f] = nullptr;
    if ((within || ev->restart_points) && in_arrays) ev->restart_points[f] = nullptr;
    if (left) return;
    if (ev->fun_names && f <= ev->Frames->nalloc) ev->fun_names[f] = const_cast<char *>(frame_empty_text);
    put_parent(f, 0, ev);
}

}  // namespace

void set_frame_parent(long f, long parent, evaluator_record *ev) { put_parent(f, parent, ev); }

long frame_arg_slots(long f, evaluator_record *ev) { return frame_int_entry(ev->arg_slots, f); }

void set_frame_arg_slots(long f, long n, evaluator_record *ev) {
    set_frame_int_entry(ev->arg_slots, f, static_cast<int32_t>(n));
}

s_object *frame_f_args(long f, evaluator_record *ev) { return frame_list_entry(ev->f_args, f); }
void set_frame_f_args(long f, s_object *v, evaluator_record *ev) {
    set_frame_list_entry(ev->f_args, f, v);
}
s_object *frame_function(long f, evaluator_record *ev) { return frame_list_entry(ev->fun_stack, f); }
void set_frame_function(long f, s_object *v, evaluator_record *ev) {
    set_frame_list_entry(ev->fun_stack, f, v);
}
s_object *frame_call_entry(long f, evaluator_record *ev) { return frame_list_entry(ev->calls, f); }

void clear_frame_entries(long f, evaluator_record *ev) {
    if (f >= 1) forget_entries<false>(f, false, pooled_record_if(f, ev), ev);
}

// ---- opening a frame -------------------------------------------------------------------

namespace {

// The frame's count of its call (incr_ref_count at level 0).  Taken
// inline, the arena found is kept in the frame's record, so that
// give_back_call needs no second look-up of the block.
[[gnu::always_inline]] inline void count_call(s_object *call, frame_pool::frame_record &record, s_object *fo,
                                              evaluator_record *ev) {
    // A call, the common case, is of a mode with a counted block.
    S_arena *a = call->mode == TOK_CALL ? quick_counted_arena<false, true>(call, ev)
                                        : quick_counted_arena(call, ev);
    if (!a) {
        record.counted_call = nullptr;
        incr_ref_count(call, 0, fo, ev);
        return;
    }
    if (!call->frame) call->frame = fo;
    if (a->refCount >= 0) a->refCount++;
    record.counted_call = call;
    record.call_arena = a->refCount >= 0 ? a : nullptr;
}

// Notes that a frame of the record's number was left with n slots.
constexpr long LEARNED_SLOTS = 256;
[[gnu::noinline]] void learn_slots(frame_pool::frame_record &record, long n) {
    record.peak_slots = n < LEARNED_SLOTS ? n : LEARNED_SLOTS;
}

// Gives back the count a frame took of its call (record: the frame's pooled
// record, or null; checks: the check option is on): with the arena kept by
// count_call while the call is the one it counted and the count stays above
// 0 (nothing to free, no checks), else by decr_ref_count.
[[gnu::always_inline]] inline void give_back_call(s_object *call, frame_pool::frame_record *record, bool checks,
                                                  evaluator_record *ev) {
    if (record && record->counted_call == call && !checks) {
        S_arena *a = record->call_arena;
        if (!a) return;  // permanent: no count was taken
        if (a->refCount > 1) {
            a->refCount--;
            return;
        }
    }
    decr_ref_count(call, 0, nullptr, ev);
}

// Steps common to every new frame: the lists, the words and the frame
// object of n slots (all unset).  Returns the frame number; the caller
// counts the call (count_call) with the frame's record.  A function frame
// (function_frame) has its f_args entry and its name table set by the
// caller, right after.  checks: the check option is on.  function: the
// frame's fun_stack entry (S_void: the opener sets it, if at all).  named:
// the function name of the call, when the opener knows it, else null.
template <bool function_frame>
[[gnu::always_inline]] inline long open_frame_steps(s_object *call, long arg_count, bool checks,
                                                    s_object *function, const char *named,
                                                    evaluator_record *ev) {
    long f, parent;
    long count = ev->Frames->length;  // the lists are there (frames_init)
    if (ev->cur_frame >= 1 && count >= 1) {
        f = count + 1;
        parent = ev->cur_frame;
    } else {
        f = 1;
        parent = 1;
    }
    if (f > ev->Frames->nalloc) [[unlikely]]
        grow_frame_lists(f, ev);
    if (f == 1) release_pooled(1, ev);  // a new task: no frame is left
    set_frames_in_use(f, checks, ev);
    // Every list is there (frames_init made them with Frames) and has room
    // for f now: the entries are written directly.
    assert(lists_made(ev));
    long k = f - 1;
    auto put = [k](s_object *list, s_object *v) { list->value.tree[k] = v; };
    auto put_int = [k](s_object *list, long v) { list->value.Long[k] = static_cast<int32_t>(v); };
    s_object *const none = S_void;  // read once: to the compiler, any store below might change it
    put(ev->calls, call);
    put(ev->matched_names, none);
    if (!function_frame) put(ev->f_args, none);
    put(ev->fun_stack, function);
    put(ev->on_exit, none);
    put(ev->special_names, none);
    put(ev->internal_exit_actions, none);
    put(ev->return_values, none);
    put_int(ev->arg_slots, arg_count);
    put_int(ev->parents, parent);
    if (ev->parents_view) ev->parents_view[f] = static_cast<int32_t>(parent);
    put_int(ev->break_flags, 0);
    put_int(ev->next_flags, 0);
    put_int(ev->full_buckets, 0);
    ev->restart_points[f] = nullptr;
    set_alloc(f, ev);
    if (!function_frame) ev->f_tables[f] = nullptr;
    s_object *fo = ev->Frames->value.tree[k];
    const char *fname = named ? named : frame_empty_text;
    if (!named && call && call->mode == TOK_CALL && call->length > 0 && is_name_object(call->value.tree[0]))
        fname = call->value.tree[0]->value.Char;
    ev->fun_names[f] = const_cast<char *>(fname);
    if (ev->pending_matched_names) {
        set_frame_list_entry(ev->matched_names, f, ev->pending_matched_names);
        ev->pending_matched_names = nullptr;
    }
    trace_frame(f, 1, fname);
    ev->cur_frame = f;
    ev->cur_frame_obj = fo;
    return f;
}

long open_frame(s_object *call, long arg_count, evaluator_record *ev) {
    return open_frame_steps<false>(call, arg_count, s_check_on(ev), S_void, nullptr, ev);
}

// Gives the frame object n slots, all unset_variable.  A function frame
// (above the task's) takes, with checks off, the block pooled for its number
// in its record (null: the record is looked up).
[[gnu::always_inline]] inline void fill_frame_object(s_object *fo, long f, long n,
                                                  frame_pool::frame_record *record, bool checks,
                                                  evaluator_record *ev) {
    long nalloc = n < 5 ? 4 : n;
    void *values = nullptr;
    if (f >= 2 && !checks) {
        if (!record) record = &pooled_record(f, ev);
        long room = nalloc < record->peak_slots ? record->peak_slots : nalloc;
        s_object *list = pooled_list(record->slots, room, 8, ev);
        values = list->value.Ptr;
        nalloc = list->nalloc;
    } else {
        values = S_alloc_values(S_MODE_LIST, nalloc, ev);
    }
    fo->value.Ptr = values;
    fo->nalloc = static_cast<int32_t>(nalloc);
    fo->length = static_cast<int32_t>(n);
    fo->mode = S_MODE_LIST;
    class_record *list_class = s_list_class();
    fo->Class = list_class ? list_class : token_class(S_MODE_LIST, ev);
    fo->Type = S_TYPE_OBJECT;
    fo->map = nullptr;
    fo->name = Empty_name ? Empty_name->value.Char : nullptr;
    fo->frame = cons_frame;
    // Slots beyond the length are never read: a frame lengthened sets them.
    auto **slots = static_cast<s_object **>(values);
    s_object *unset = unset_variable();
    for (long i = 0; i < n; i++) slots[i] = unset;
}

// A copy of a name table in the storage of the frame.
name_table *table_copy(name_table *table, long frame, evaluator_record *ev) {
    name_table *copy = name_table_alloc(-static_cast<long>(table->size), table->load, frame, ev);
    if (table->entries && table->size > 0)
        std::memcpy(copy->entries, table->entries, static_cast<size_t>(table->size) * sizeof(name_entry));
    copy->count = table->count;
    copy->deleted = table->deleted;
    return copy;
}

// ---- the formals cache ----
//
// The function cache holds the formals tables of functions found on
// databases; a function of the task's own frames would have its table
// rebuilt on every call.  This cache keeps such tables, one slot per hash of
// the function's values block.  A table depends only on the formal names,
// so a slot is used only while the function's formal names are still those
// it was built from: a function freed, changed in place, or made again at
// the same address with other formals never meets stale formals.

constexpr size_t FORMALS_SLOTS = 64;

// The kept table is plain process memory, outside the engine's storage:
// frames get copies of it, and it never adds to the storage registry.
struct formals_entry {
    const void *key = nullptr;         // the function's values block
    std::vector<const char *> names;   // interned formal names, in order
    std::vector<name_entry> entries;   // the table's slots
    name_table table{};                // entries: the vector above
    bool filled = false;               // false: the slot is empty
};

struct formals_cache {
    formals_entry slots[FORMALS_SLOTS];
};

// One cache per evaluator record, kept in its frame pool.
formals_cache *cache_of(evaluator_record *ev) {
    frame_pool *pool = pool_of(ev);
    if (!pool->formals) pool->formals = new formals_cache;
    return pool->formals;
}

formals_entry &formals_slot(const void *key, evaluator_record *ev) {
    formals_cache *cache = cache_of(ev);
    auto k = reinterpret_cast<uintptr_t>(key);
    return cache->slots[((k >> 4) ^ (k >> 12)) % FORMALS_SLOTS];
}

bool cacheable(const s_object *function) {
    return function && function->mode == TOK_FUNCTION && function->value.Ptr && function->length > 0;
}

// Whether the function's formal names are the interned names kept, from
// the i-th on, compared as texts.
[[gnu::noinline]] bool formal_texts_match(const std::vector<const char *> &kept, const s_object *function,
                                          long i) {
    for (long nf = formal_count(function); i < nf; i++) {
        const s_object *formal = function->value.tree[i];
        const char *text = formal ? formal->name : nullptr;
        const char *name = kept[static_cast<size_t>(i)];
        if (!text || (text != name && std::strcmp(text, name) != 0)) return false;
    }
    return true;
}

// Whether the function's nf formal names are the interned names kept: the
// names of a parsed function are interned, so the pointers match on the
// common road and the texts are compared only from a first difference.
[[gnu::always_inline]] inline bool formal_names_match(const std::vector<const char *> &kept,
                                                      const s_object *function, long nf) {
    if (static_cast<long>(kept.size()) != nf) return false;
    const char *const *names = kept.data();
    s_object *const *formals = function->value.tree;
    for (long i = 0; i < nf; i++) {
        const s_object *formal = formals[i];
        if (!formal || formal->name != names[i]) return formal_texts_match(kept, function, i);
    }
    return true;
}

// The cached formals table of the function, or null.
name_table *cached_formals(s_object *function, evaluator_record *ev) {
    if (!cacheable(function)) return nullptr;
    const formals_entry &e = formals_slot(function->value.Ptr, ev);
    if (!e.filled || e.key != function->value.Ptr) return nullptr;
    if (!formal_names_match(e.names, function, formal_count(function))) return nullptr;
    return const_cast<name_table *>(&e.table);
}

// Keeps the table just built for the function; a table that left out a
// formal (no name, a duplicate: the build warned) is not kept, so that the
// warning comes again with each call.
void remember_formals(s_object *function, name_table *table, evaluator_record *ev) {
    long nf = formal_count(function);
    if (!cacheable(function) || !table || table->count != nf) return;
    formals_entry &e = formals_slot(function->value.Ptr, ev);
    std::vector<const char *> names;
    names.reserve(static_cast<size_t>(nf));
    for (long i = 0; i < nf; i++) {
        const s_object *formal = function->value.tree[i];
        if (!formal || !formal->name) return;
        names.push_back(make_name(formal->name, ev)->value.Char);
    }
    e.key = function->value.Ptr;
    e.names = std::move(names);
    e.entries.assign(table->entries, table->entries + (table->entries ? table->size : 0));
    e.table = *table;
    e.table.entries = e.entries.empty() ? nullptr : e.entries.data();
    e.table.frame = CONSTANT_FRAME;
    e.filled = true;
}

}  // namespace

long new_frame(s_object *arglist, s_object *call, name_table *table, evaluator_record *ev) {
    if (arglist && arglist->mode != S_MODE_LIST) {
        arglist = ASlist(arglist);
    }
    long n_args = arglist ? arglist->length : 0;
    long f = open_frame(call, n_args, ev);
    s_object *fo = ev->cur_frame_obj;
    if (call) count_call(call, pooled_record(f, ev), fo, ev);
    set_frame_names(f, table, ev);
    fill_frame_object(fo, f, table ? table->count : n_args, nullptr, s_check_on(ev), ev);
    if (!table) {
        set_frame_names(f, list_name_table(arglist, ev), ev);
        for (long i = 0; i < n_args; i++) {
            s_object *el = arglist->value.tree[i];
            set_in_frame(f, el, make_name(el->name, ev), ev);
        }
    }
    return f;
}

namespace {

// Whether the record's table is a copy of the function's formals table that
// the frames of its number left as copied (no local entered or removed: a
// name entered moves the count, a removal leaves a deleted entry, growth
// moves the entries), for a function of the same formal names.  A table
// depends on the formal names only.  nf: the function's formal count.
[[gnu::always_inline]] inline bool kept_formals_table(const frame_pool::frame_record &record, s_object *function, long nf) {
    // The record notes only cacheable functions: a match of the values block
    // leaves the mode to test.
    if (!record.copied_for || record.copied_for != function->value.Ptr || function->mode != TOK_FUNCTION)
        return false;
    const name_table &t = record.table;
    if (t.entries != record.entries.data() || t.count != record.copied_count ||
        t.deleted != record.copied_deleted || t.size != record.copied_size)
        return false;
    return formal_names_match(record.formal_names, function, nf);
}

// Notes what the record's table was just copied from (null function: not
// from the caches).  The names kept are interned: they outlive the function.
void note_copy(frame_pool::frame_record &record, s_object *function, evaluator_record *ev) {
    record.copied_for = nullptr;
    if (!function || !cacheable(function)) return;
    long nf = formal_count(function);
    // The names kept from the last copy serve again when they are the
    // function's own interned names (the common case: the same function at
    // the same depth, whose locals made its frames copy the table again).
    bool same = static_cast<long>(record.formal_names.size()) == nf;
    for (long i = 0; i < nf && same; i++) {
        const s_object *formal = function->value.tree[i];
        same = formal && formal->name == record.formal_names[static_cast<size_t>(i)];
    }
    if (!same) {
        record.formal_names.resize(static_cast<size_t>(nf));
        for (long i = 0; i < nf; i++) {
            const s_object *formal = function->value.tree[i];
            if (!formal || !formal->name) {
                record.formal_names.clear();
                record.plain_formals = 0;
                return;
            }
            record.formal_names[static_cast<size_t>(i)] = make_name(formal->name, ev)->value.Char;
        }
        long plain = 0;
        while (plain < nf && !begins_with_dots(record.formal_names[static_cast<size_t>(plain)])) plain++;
        record.plain_formals = plain;
    }
    record.copied_for = function->value.Ptr;
    record.copied_count = record.table.count;
    record.copied_deleted = record.table.deleted;
    record.copied_size = record.table.size;
}

// The name table and frame object of function frame f when the table left
// in its record does not serve: a copy of a cached formals table (cached:
// the function cache's, null: asked here), or one built for the function.
[[gnu::noinline]] void open_formals_table(s_object *function, name_table *cached, long f, s_object *fo,
                                          frame_pool::frame_record &record, evaluator_record *ev) {
    ev->f_tables[f] = nullptr;
    // The function cache's own table is never handed to a frame: frames add
    // their locals to theirs.  Both caches hold the same table of the
    // formals; the formals cache, which answers the task's own functions,
    // is asked first.
    bool from_caches = !cached;
    if (!cached) cached = cached_formals(function, ev);
    if (!cached) cached = get_f_def_table(function, ev);
    name_table *table;
    if (cached && cached->entries && cached->size > 0) {
        table = pooled_table_copy(record, f, cached);
        note_copy(record, from_caches ? function : nullptr, ev);
    } else if (cached) {
        table = table_copy(cached, ev->alloc_frame, ev);
    } else {
        table = function_name_table(function, 0, ev);
        remember_formals(function, table, ev);
    }
    ev->f_tables[f] = table;
    fill_frame_object(fo, f, table->count, &record, s_check_on(ev), ev);
}

// Opens a frame for calling function of nf formals: its formals table (a
// copy of the cached one, or built), one unset slot per name, and its f_args
// list (fargs) of nf entries, all missing_arg: one list per frame number,
// reused by every frame of that number.  plain: how many leading formals
// are known not to begin with ".." (0: none known).  stacked and named: the
// frame's fun_stack entry and name, as open_frame_steps takes them.  Returns
// the frame.
[[gnu::always_inline]] inline long open_function_frame(s_object *function, s_object *call, name_table *cached,
                                                       long nf, s_object *&fargs, long &plain,
                                                       s_object *stacked, const char *named,
                                                       evaluator_record *ev) {
    bool checks = check_option_on(ev);
    long f = open_frame_steps<true>(call, nf, checks, stacked, named, ev);
    frame_pool::frame_record &record = pooled_record(f, ev);
    s_object *fo = ev->cur_frame_obj;
    if (call) count_call(call, record, fo, ev);
    s_object *list = pooled_list(record.f_args, nf, 4, ev);
    list->length = static_cast<int32_t>(nf);
    s_object **slots = list->value.tree;
    s_object *missing = missing_arg();
    for (long i = 0; i < nf; i++) slots[i] = missing;
    ev->f_args->value.tree[f - 1] = list;
    fargs = list;
    plain = 0;
    if (!cached && kept_formals_table(record, function, nf)) {
        // The previous frame of this number ran the same function and left
        // its copy of the formals table as it was; its formal names are the
        // record's.
        ev->f_tables[f] = &record.table;
        plain = record.plain_formals;
        fill_frame_object(fo, f, record.table.count, &record, checks, ev);
        return f;
    }
    open_formals_table(function, cached, f, fo, record, ev);
    return f;
}

// match_call_args; stacked and named as open_frame_steps takes them.
[[gnu::always_inline]] inline long match_steps(s_object *function, s_object *call, int keep_names,
                                               name_table *table, s_object *stacked, const char *named,
                                               evaluator_record *ev) {
    long nf = formal_count(function);
    s_object *fargs;
    long plain;
    long f = open_function_frame(function, call, table, nf, fargs, plain, stacked, named, ev);  // a frame in use
    s_object *fo = ev->cur_frame_obj;
    if (fo->length < nf) lengthen_frame(f, fo, nf, ev);
    if (!keep_names && !ev->no_positional_shortcut) {
        long na = call && call->length > 0 ? call->length - 1 : 0;
        s_object **args = call && call->value.tree ? call->value.tree + 1 : nullptr;
        if (positional_arguments(function, args, na, nf, plain)) {
            // The frame object has its nf slots (lengthened above).
            for (long i = 0; i < na; i++) store_present_argument(i, args[i], fargs, fo, ev);
            return f;
        }
    }
    match_by_names(function, call, keep_names, f, fo, fargs, ev);
    return f;
}

}  // namespace

long match_call_args(s_object *function, s_object *call, int keep_names, name_table *table,
                     evaluator_record *ev) {
    return match_steps(function, call, keep_names, table, S_void, nullptr, ev);
}

long open_call_frame(s_object *function, s_object *call, const char *name, evaluator_record *ev) {
    assert(call && call->mode == TOK_CALL);
    // A call of no function name has the empty name, as open_frame_steps
    // would find.
    const char *named = name && call->length > 0 ? name : frame_empty_text;
    return match_steps(function, call, 0, nullptr, function, named, ev);
}

// ---- switching and leaving ----------------------------------------------------------

namespace {

[[gnu::always_inline]] inline void switch_frame(long n, evaluator_record *ev) {
    if (n == ev->cur_frame && ev->cur_frame_obj == frame_object_of(n, ev)) return;
    long count = ev->Frames->length;  // the lists are there: Frames is read below
    if (n < 1 || n > count) s_error(ev, "Invalid frame number (%ld) in set_frame", n);
    s_object *fo = ev->Frames->value.tree[n - 1];  // the frames in use lie within its capacity
    if (!fo || fo->mode != S_MODE_LIST || !fo->value.Ptr)
        s_error(ev, "%ld is not an active evaluation frame", n);
    ev->cur_frame = n;
    ev->cur_frame_obj = fo;
    set_alloc(n, ev);
}

// frame_exit of an active frame.  *value (value may be null) is the value
// the frame hands back: while an on.exit expression runs it is a header of
// its own, not a binding's, and its block is counted, so that assignments
// and removals there leave it as the body made it.
[[gnu::always_inline]] inline int leave_frame(long f, s_object **value, evaluator_record *ev) {
    // An active frame: within the lists, which are there (only frames_init
    // makes the lists that hold active frames).
    assert(lists_made(ev));
    int ran = 0;
    s_object *action = ev->on_exit->value.tree[f - 1];
    if (action != S_void && is_real_value(action) && action != blt_in_NULL &&
        action->mode != S_MODE_NULL) {
        ev->on_exit->value.tree[f - 1] = blt_in_NULL;
        // The expression is counted while it runs, so that releasing the
        // values of its statements never frees its own constants.
        s_object *fo = frame_object_of(f, ev);
        incr_ref_count(action, 1, fo, ev);
        s_object *v = value ? *value : nullptr;
        s_object *held = nullptr;
        if (v) {
            // A binding's header gives way to a header of the frame's own.
            bool bound = v->Type == S_TYPE_REFERENCE || (v->frame && v->frame != cons_frame);
            if (bound && v->Type != S_TYPE_FREED) v = s_header_for_object(v, nullptr, ev);
            held = v->frame;
            incr_ref_count(v, 1, fo, ev);
        }
        int visible = ev->visible;  // the frame's value is shown as its body left it
        Eval(action, f, ev);
        ev->visible = visible;
        if (v) {
            decr_ref_count(v, 1, nullptr, ev);
            v->frame = held;
            *value = v;
        }
        decr_ref_count(action, 1, nullptr, ev);
        ran = 1;
    }
    if (ev->exit_actions) do_C_stop(f, ev);
    // The internal_exit_actions entry stays S_void, as the frame's opening
    // wrote it: nothing stores another value there.
    S_newio_stream *trace = trace_stream();
    const char *current = trace ? cur_fun_name(ev->cur_frame, 0, ev) : nullptr;
    ev->fun_names[f] = const_cast<char *>(frame_empty_text);
    ev->parents->value.Long[f - 1] = 0;
    if (ev->parents_view) ev->parents_view[f] = 0;
    ev->calls->value.tree[f - 1] = blt_in_NULL;
    if (trace) trace_frame(f, 0, current ? current : "");
    return ran;
}

}  // namespace

void set_frame(long n, evaluator_record *ev) { switch_frame(n, ev); }

int frame_exit(long f, evaluator_record *ev) { return frame_active(f, ev) ? leave_frame(f, nullptr, ev) : 0; }

namespace {

// Whether arena a of a block of the frame being left can join the
// parent's storage as it is: an arena of its own, not carved into blocks.
bool joins_whole(const S_arena *a, long leaving, evaluator_record *ev) {
    return a->Type == ARENA_TYPE && a->self == a && !(a->flags & ARENA_CARVED) &&
           a->frame == leaving && leaving > ev->alloc_frame;
}

// The block of a value leaving its frame joins the allocation frame (the
// parent's) and a header made there hands it back, as the general move
// does with such a value.
s_object *join_parent(s_object *value, S_arena *a, evaluator_record *ev) {
    if (!move_live_arena(a, ev)) move_arena(a, ev);
    // The header is made in the allocation frame (the parent's) and is
    // unbound: a plain copy, no frame word to translate.
    s_object *moved = header_to_overwrite(ev);
    copy_header(moved, value);
    moved->Type = S_TYPE_OBJECT;
    moved->frame = nullptr;
    return moved;
}

// A plain vector of atoms: no map, no strings to copy, no name to intern.
[[gnu::always_inline]] inline bool plain_atoms(const s_object *value) {
    if (value->map || !value->value.Ptr || !mode_is_atomic(value->mode) || value->mode == S_MODE_CHAR)
        return false;
    return !value->name || (Empty_name && value->name == Empty_name->value.Char);
}

// The value of a call that is a fresh plain vector of atoms made in the
// frame being left (unbound, its block counted by nothing): its block joins
// the parent's storage.  Null for any other value.
s_object *move_fresh_atoms(s_object *value, long leaving, evaluator_record *ev) {
    if (!value || value->frame || value->Type == S_TYPE_REFERENCE || !plain_atoms(value)) return nullptr;
    S_arena *a = storage_arena_of(value->value.Ptr);
    if (!a || a->refCount != 0 || !joins_whole(a, leaving, ev)) return nullptr;
    return join_parent(value, a, ev);
}

// The slot among the first few of the leaving frame's frame object fo that
// binds value, else -1 (also for a replacement's frame, whose first slot is
// the target).
long binding_slot(const s_object *value, s_object *fo) {
    constexpr long FEW_SLOTS = 8;  // more slots: the general road
    if (!value || fo->Class == s_replace_class()) return -1;
    long n = fo->length < FEW_SLOTS ? fo->length : FEW_SLOTS;
    for (long i = 0; i < n; i++)
        if (fo->value.tree[i] == value) return i;
    return -1;
}

// The value of a call that is one of the leaving frame's own bindings (an
// argument or local returned as it is) whose block only that binding
// counts: the binding's count goes, and the block, of the leaving frame or
// of an older one, is handed back unbound, as the general move and clean-up
// leave it.  The allocation frame is the parent's.  Null, with nothing
// done, for any other value.
s_object *hand_back_binding(s_object *value, long leaving, s_object *fo, evaluator_record *ev) {
    if (!value || !plain_atoms(value)) return nullptr;
    long slot = binding_slot(value, fo);
    if (slot < 0) return nullptr;
    S_arena *a = quick_counted_arena(value, ev);
    if (!a || a->refCount != 1) return nullptr;
    bool joins = joins_whole(a, leaving, ev);
    if (!joins && (a->frame < 1 || a->frame > ev->alloc_frame)) return nullptr;
    // The binding's count goes, as decr_ref_count would take it: to 0, with
    // no frame object nothing is freed and the header is left unbound.
    release_atomic(value, a, nullptr, true, ev);
    fo->value.tree[slot] = unset_variable();
    if (joins) return join_parent(value, a, ev);
    return s_header_for_object(value, nullptr, ev);
}

// The value of a call that is a list bound in the leaving frame (a local
// returned as it is) whose block, the frame's own, only that binding counts,
// holding its elements: the slot of the binding, else -1.
long held_list_slot(s_object *value, long leaving, s_object *fo, evaluator_record *ev) {
    if (!value || value->mode != S_MODE_LIST) return -1;
    long slot = binding_slot(value, fo);
    if (slot < 0) return -1;
    S_arena *a = quick_counted_arena(value, ev);
    if (!a || a->refCount != 1 || !(a->flags & ARENA_HOLDS) || a->frame != leaving) return -1;
    return slot;
}

// The move of a list held_list_slot found.  When its elements are all
// plain blocks of the leaving frame, the cleanup after the frame's end
// leaves the list and each of them at count 0, as a temporary of the
// parent: the binding then goes without giving back its elements' counts
// one by one, which would only lower the counts the cleanup clears.
s_object *move_held_list(s_object *value, long leaving, long slot, s_object *fo, evaluator_record *ev) {
    bool plain = false;
    s_object *moved = move_value(value, leaving, &plain, ev);
    if (plain) fo->value.tree[slot] = unset_variable();
    return moved;
}

}  // namespace

s_object *pop_frame(s_object *value, evaluator_record *ev) {
    give_warnings_waiting(ev);
    long f = ev->cur_frame;
    // The current frame is open: within the lists.
    if (!within_lists(f, ev)) s_error(ev, "Invalid frame number (%ld) in pop_frame", f);
    long p = frame_parent_within(f, ev);
    // Read once: only an on.exit expression run here can change it.
    bool checks = check_option_on(ev);
    if (checks) {
        if (p == f) eval_warning(ev, "Pop_frame from %ld to itself", f);
        if (p > f) s_error(ev, "Invalid return to later frame");
        check_this_arena("old arena before pop_frame", f, ev);
        check_this_arena("new arena before pop_frame", p, ev);
        check_frame(f, "old frame, before pop_frame", ev);
    }
    ev->popping_frame = f;
    if (ev->restart_frame >= f) {
        ev->restart_frame = 0;
        restart_clear = 0;
    }
    s_object *call = frame_entry_within(ev->calls, f);
    s_object *fo = ev->Frames->value.tree[f - 1];  // never null within the lists
    long in_use = ev->Frames->length;
    bool left = f <= in_use && fo->mode == S_MODE_LIST && fo->value.Ptr && p != 0;
    if (left && leave_frame(f, &value, ev)) checks = check_option_on(ev);
    switch_frame(p, ev);
    s_object *fresh = nullptr;
    long held = -1;
    if (!checks) {
        fresh = move_fresh_atoms(value, f, ev);
        if (!fresh) fresh = hand_back_binding(value, f, fo, ev);
        if (!fresh) held = held_list_slot(value, f, fo, ev);
    }
    s_object *v = fresh ? fresh
                  : held >= 0 ? move_held_list(value, f, held, fo, ev)
                  : value ? move_value(value, f, ev) : nullptr;
    long slots_used = fo->length;
    deref_frame(f, ev);
    frame_pool::frame_record *record = pooled_record_if(f, ev);
    if (record && slots_used > record->peak_slots && record->peak_slots < LEARNED_SLOTS)
        learn_slots(*record, slots_used);
    if (call) give_back_call(call, record, checks, ev);
    if (v && !fresh) v = cleanup_value(v, f, fo, fo->Class != s_replace_class(), ev);

    // Frames made by this frame (from lists, or given away) are gone with it
    // unless they were handed to an older parent.
    long count = ev->Frames->length;
    long highest = f - 1;
    for (long k = f + 1; k <= count; k++) {
        long parent = frame_parent(k, ev);
        bool descendant = parent == f || (parent > f && !frame_active(parent, ev));
        if (descendant && frame_active(k, ev)) {
            long here = ev->cur_frame;
            if (frame_exit(k, ev)) checks = check_option_on(ev);
            clear_frame_entries(k, ev);
            ev->cur_frame = here;
        } else if (frame_active(k, ev)) {
            highest = k;
        }
    }
    forget_entries<true>(f, left, record, ev);  // f >= 1: within the lists
    if (checks && v) {
        if (const char *problem = check_object(v, ev))
            s_error(ev, "value of frame %ld , function \"%s\" (after exiting): %s", f,
                    cur_fun_name(f, 0, ev), problem);
    }
    ev->popping_frame = 0;
    // No more frames than before: the lists whose lengths the engine reads
    // cover them already (set_frames_in_use).
    if (checks || highest > in_use) set_frames_in_use(highest, checks, ev);
    else ev->Frames->length = static_cast<int32_t>(highest);
    if (checks) {
        check_this_arena("After pop_frame from", f, ev);
        check_this_arena("After pop_frame to", p, ev);
        if (v) Sanity(v, "value returned from pop_frame", ev);
    }
    release_empty_buckets(ev);
    return v;
}

void frame_poolCleanup(evaluator_record *ev) {
    if (!ev->frame_pool) return;
    delete ev->frame_pool->formals;
    delete ev->frame_pool;  // the lists go with the session's storage
    ev->frame_pool = nullptr;
}
