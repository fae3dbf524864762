// The compiled-code interface state: the mutable state of src/ffi/ that belongs to
// one engine, reached through ffi_st().  Every field carries its initial value;
// drop_ffi_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/ffi_state.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "core/evaluator.h"
#include "ffi/arg_signatures.h"
#include "ffi/dll_declarations.h"
#include "ffi/encoders.h"
#include "ffi/entry_points.h"
#include "ffi/input_line.h"
#include "ffi/load_table.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// ---- load table records
struct symbol_text_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using symbol_map = std::unordered_map<std::string, void *, symbol_text_hash, std::equal_to<>>;

// One per opened library; the list is kept newest first.
struct listed_library {
    void *handle;                              // from QvDlOpen, never null
    std::string path;                          // as given when opened
    std::unordered_set<std::string> symbols;   // cache entries that came from here
};

// ---- error package records
constexpr int error_summary_entries = 10;
struct error_summary_entry {
    char start[40];  // first 40 characters of the message, blank-padded
    int32_t nerr, level;
    int32_t count;   // 0 for a free entry
};

// ---- index memory records
// Storage-frame liveness tag: an 8-byte nonce in S_alloc storage of the
// frame.  The frame has been cleared once the address is no longer storage
// or holds another value.
struct index_frame_tag {
    long frame;
    uint64_t *where;  // null: a frame that is never cleared
    uint64_t nonce;
};
struct index_allocation {
    size_t begin, end;    // offsets in the mapping
    index_frame_tag tag;
    bool released;        // its record was released
};
struct index_record_info {
    int32_t item;        // item index of the record
    size_t alloc_begin;  // offsets of its allocations
    size_t chars_begin;  // mode 5: the characters' allocation, else npos
};

struct ffi_state {
    ffi_state() = default;
    ffi_state(const ffi_state &) = delete;
    ffi_state &operator=(const ffi_state &) = delete;
    ~ffi_state();

    // ---- dll_declarations.cc
    std::map<std::string, dll_library> dll_libraries;    // by lower-case name
    std::map<std::string, dll_function> dll_functions;   // by S name, case kept
    long library_cursor = -1;   // walk cursors: the last record given, -1 before the first
    long function_cursor = -1;

    // ---- encoders.cc
    line_buffer_record output_line = {{' '}, 0};  // the line compiled code composes
    bool line_ready = false;  // the output line has been blanked once

    // ---- entry_points.cc
    std::mutex records_lock;  // guards entry_records
    std::map<std::pair<std::string, long>, std::unique_ptr<entry_point>> entry_records;  // by name, language

    // ---- error_package.cc
    int32_t xerror_params[10] = {0, 0, 2, 0, 10, 1, 0, 0, 0, 0};  // 0 mark, 1 error number, 2 control
                               // flag, 3 first unit, 4 print limit, 5 unit count, 6-9 further units
    error_summary_entry summary[error_summary_entries] = {};  // messages seen, for the summary table
    int32_t overflow_count = 0;                               // messages the summary had no room for

    // ---- fp_guard.cc
    std::atomic<int> fp_check_level{0};  // 0 off, 1 restore, 2 restore and warn

    // ---- index_memory.cc
    char *index_mapping = nullptr;   // the reservation, made on first use
    char *index_origin = nullptr;    // B, inside the mapping
    size_t index_bump = 0;           // next free offset (set when the mapping is made)
    std::vector<index_allocation> index_allocations;  // in address order
    std::vector<index_record_info> index_records;     // oldest first, as the chain links them
    std::vector<index_frame_tag> index_tags_in_use;   // tags of live allocations, one per frame
    bool index_initialised = false;                   // the control words are set
    std::mt19937_64 index_nonce_source{0x5eed};       // the tags' nonces

    // ---- input_line.cc
    input_line_record input_line = {{0}, 1, -1, 1, 0, -1, 0};  // the line compiled code decodes
    int32_t held_unit = -1;  // a byte read past a full buffer: its descriptor, -1 none
    char held_byte = 0;      // and the byte
    char string_quote = '"'; // the quote pslstrtok_ ends a string at

    // ---- load_table.cc
    std::mutex table_lock;                      // guards the load table, libraries and registered
    symbol_map load_table;                      // symbol text -> address cache
    std::vector<listed_library> libraries;      // index 0 is the newest
    std::map<std::string, void *, std::less<>> registered;  // routines registered by name
    library_search database_search = nullptr;   // the attached chapters' libraries
    std::unordered_set<std::string> chapter_symbols;  // cached symbols found in them
    // The database layer's counts of the chapters' libraries opened and
    // closed when the cache last followed them (follow_chapter_libraries).
    std::atomic<long> seen_chapter_opens{0};
    std::atomic<long> seen_chapter_closes{0};
    std::once_flag built_in_loaded;             // init_load has run

    // ---- old_s_args.cc
    int32_t search_table[31] = {};  // the keyed table search_ scans (ends at the first 0)
    int32_t search_keys[31] = {};   // and its keys, beside it
    char search_work[600] = {};     // the work area handed to its routine

    // ---- old_s_interface.cc
    bool *cleanup_registered = nullptr;  // the innermost old-S call's clean-up flag
    std::string command_error;  // serrpr_'s line, held until its command returns
    bool in_command = false;    // an old-S command runs: serrpr_ holds its line

    // ---- stack_files.cc
    int stack_file_depth = 0;  // nesting of the record being read

    // ---- arg_signatures.cc
    // Each declared routine name and its first declaration (made at the
    // first lookup).
    std::unordered_map<std::string_view, const routine_signature *> signature_index;
    // Each signature taken apart, at its routine's first call.
    std::unordered_map<const routine_signature *, std::shared_ptr<const parsed_signature>> parsed_signatures;
};

KELB_STATE_ACCESSOR(ffi_state, ffi, ffi_st)
