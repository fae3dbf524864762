// The storage state: the mutable state of src/storage/ that belongs to
// one engine, reached through storage_st().  Every field carries its initial value;
// drop_storage_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/storage_state.h is private to src/storage/: include storage/storage.h"
#endif

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/evaluator.h"
#include "storage/class_paths.h"
#include "storage/db_frames.h"
#include "storage/pool_registry.h"

struct index_table;
struct name_table;
struct name_chunk;
struct Shandle_entry;
struct file_map;

// Chain heads and tables of the negative frames, indexed by -frame-1.
struct negative_arrays {
    S_arena **storage;
    header_bucket **buckets;
    void **maps;
    name_table **tables;
    long capacity;
};

// The built-in constants the consistency check compares with their first copies.
inline constexpr int CHECKED_CONSTANTS = 6;

// The class records by name and number (class_table.cc).  Invariants:
// records[i]->number == i + 1 for i < count; names_vector (once made) has
// length count and element i the name of records[i]; capacity >= count.
struct class_table_state {
    name_table *class_names = nullptr;       // interned class name -> record
    class_record **records = nullptr;        // by number - 1
    class_record ***old_records = nullptr;   // old-style superclasses by number - 1
    s_object **old_vectors = nullptr;        // old-style class vectors by number - 1
    s_object *names_vector = nullptr;        // permanent character vector of names
    int32_t count = 0;                       // highest number given
    int32_t capacity = 0;                    // entries of the three arrays
    int32_t builtin_count = 0;               // classes numbered by start-up
    bool classes_changed_flag = false;       // set when a class was unset
    std::vector<class_record *> kept;        // the records a reset keeps (made by start-up)
    std::unordered_map<const class_record *, long> modes;  // code each class stands for, + 1
    class_path_table paths;                  // the is-relations (class_paths.cc)
};

// The interned names and the fixed-key tables' scratch (names.cc).
struct names_state {
    name_table *global_table = nullptr;      // interned text -> name object
    name_chunk *current_chunk = nullptr;     // newest chunk of name slots
    uintptr_t chunk_low = 0, chunk_high = 0; // bounds of all chunks seen
    s_object name_template = {};             // what every new name starts as
    bool name_maker_ready = false;           // name_template is made
    unsigned char *collision_scratch = nullptr;  // one flag per slot, shared by the fixed-key tables
    int32_t collision_capacity = 0;          // its length
};

// The databases' entries and lookups (db_frames.cc).  Invariants: entries
// holds at least count entries; the lookups hold only indices below
// count - 1, each under the key of its entry's frame object or frame.
struct db_frames_state {
    std::vector<db_frame_entry> entries;     // by index + 1
    long count = 0;                          // indices -1 .. count - 2 handed out
    index_table *by_object = nullptr;        // frame object -> index + 2
    index_table *by_frame = nullptr;         // 1 - storage frame -> index + 2
};

struct storage_state {
    // Made without clearing: the pools' megabyte and more is cleared when
    // they are switched on (pool_registry::init), every other field has its
    // initialiser.
    storage_state() {}
    ~storage_state() = default;
    storage_state(const storage_state &) = delete;
    storage_state &operator=(const storage_state &) = delete;

    // ---- frames.cc
    negative_arrays neg = {nullptr, nullptr, nullptr, nullptr, 0};  // in the long-lived heap
    long highest_slot = -1;                  // highest database slot in use
    int init_state = 0;                      // 0 not yet, 1 under way, 2 done
    s_object *session_frames[2] = {};        // frame objects of frames 0 and -1, as registered

    // ---- db_frames.cc
    db_frames_state dbs;

    // ---- check.cc
    s_object constant_copies[CHECKED_CONSTANTS] = {};  // the constants' headers when first checked
    bool constants_saved = false;            // constant_copies are taken
    int32_t saved_true = 0;                  // the values of TRUE and FALSE then
    int32_t saved_false = 0;

    // ---- coerce.cc
    long generated_na = 0;                   // NAs made by unreadable texts and by numbers
                                             // beyond the integers in the current coedata call
    struct class_conversion {
        s_object *object = nullptr;          // null when none
        class_record *from = nullptr;
        class_record *to = nullptr;
        bool operator==(const class_conversion &) const = default;
    };
    class_conversion converting;             // the conversion coedata has the class system make

    // ---- encode.cc
    bool full_precision = false;             // the full-precision number formats are current

    // ---- handles.cc
    Shandle_entry *handles = nullptr;        // the slots; nhandles entries
    long nhandles = 0;                       // capacity of the handle table
    char **handle_types = nullptr;           // type names; empty slots null
    long nhandle_types = 0;                  // capacity of the type table
    long handle_base = 0;                    // calendar seconds of the first handle
    bool base_set = false;                   // handle_base is set

    // ---- heap.cc
    std::FILE *check_log = nullptr;          // the memory-check log, null when closed
    long heap_base = -1;                     // heap in use at the first report
    long fail_countdown = 0;                 // fault injection: 0 = off
    bool tallying = false;                   // arena and bucket tallies on
    long tally_current = 0;                  // bytes tallied now
    long tally_max = 0;                      // and at most
    std::FILE *tally_log = nullptr;          // tally lines, when asked for
    long memory_limit = 0;                   // 0 until the first mem_exceeded
    char limit_message[100] = {};            // the text that ends the session
    bool limit_message_made = false;         // limit_message is written

    // ---- mmap.cc
    long map_granularity = 0;                // 0 until mem_init
    long map_serial = 0;                     // last serial handed out
    file_map **file_maps = nullptr;          // chains of mapped regions by descriptor
    int file_map_count = 0;                  // entries of file_maps
    std::vector<S_newio_stream *> released_streams;  // streams whose last map went

    // ---- tracing.cc
    const void *trace_values = nullptr;      // values block of the watched object
    const S_arena *trace_arena = nullptr;    // its arena while it lives

    // ---- names.cc
    names_state names;

    // ---- class_table.cc
    class_table_state classes;

    // ---- structure.cc
    int always_use_set_name_text = 1;        // element names stored interned

    // ---- attributes.cc
    int tsp_deletes_class = 1;               // deleting tsp deletes a "class" component too

    // ---- pool_registry.cc
    pool_registry pools;                     // static pools, heap regions, address range
};

// The record, made on first use.  The making is out of line, so that the
// allocator's hot roads, which take the record, save no registers for it.
[[gnu::cold, gnu::noinline]] storage_state &make_storage_state();
inline storage_state &storage_st() {
    storage_state *st = S_engine->storage;
    if (!st) [[unlikely]] return make_storage_state();
    return *st;
}
// The pools when the record exists, else null: for the hot roads, where a
// record not yet made has the answer of a fresh one (no slot busy, nothing
// registered) and no call is made to make it.
inline pool_registry *pools_if_made() {
    storage_state *st = S_engine->storage;
    return st ? &st->pools : nullptr;
}

