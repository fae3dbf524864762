// The database state: the mutable state of src/db/ that belongs to
// one engine, reached through db_st().  Every field carries its initial value;
// drop_db_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_DB
#error "db/db_state.h is private to src/db/: include db/db.h"
#endif

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "db/db.h"
#include "db/filenames.h"
#include "platform/platform.h"

#include <S.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct index_table;
struct name_table;

// ---- the special-names tables of filenames.cc ----
// What identifies one version of the special-names file: every write
// replaces it by a rename, so a new version is a new file.
struct special_file_signature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long seconds = 0, nanoseconds = 0;
    bool operator==(const special_file_signature &) const = default;
};

using special_name_pairs = std::vector<std::pair<std::string, std::string>>;

// The special-names table of one directory.
struct special_table {
    special_name_pairs pairs;                       // file order; a removed pair has an empty file name
    std::unordered_map<std::string, size_t> index;  // live name -> its pair
    size_t removed = 0;                             // removed pairs still in `pairs`
    long high = 0;                                  // highest file number this process saw listed
    special_file_signature signature;               // the version read or last written
    bool loaded = false;                            // pairs hold the file's
    bool dirty = false;                             // removals of an open batch not yet written
};

// The open batch of special-name removals: written when it ends.
struct special_names_open_batch {
    std::string path;          // special-names file; empty when no batch is open
    std::string directory;     // its directory
    int fs_type = FS_UNKNOWN;  // the directory's file-system kind
    long db_index = -1;        // the database's index
};

struct image_writer;
struct objects_map;

// ---- the removals from __Objects indexes of objects_index.cc ----
// A removal's entry: its offset and the word it held (the object's offset).
struct removed_entry {
    long offset;
    int32_t word;
};

// The file writes of removals waiting for the open batch: entries by index.
struct pending_removals {
    objects_map *index;
    std::vector<removed_entry> entries;
};
struct object_reader;

// The mapping settings saved while the stream modes are switched.
struct db_saved_settings {
    bool present;          // something is saved
    int32_t protection;    // the map protection
    int32_t type;          // the map read type
    const char *read_mode;   // the stream modes
    const char *write_mode;
    bool threshold_saved;  // threshold holds the map threshold
    long threshold;
};

// The heap blocks of the table are the engine allocator's: dbtable.cc's
// clean-up frees them (it needs an evaluator), not this record.
struct db_state {
    // ---- commit.cc
    int commit_before_detach = 1;         // s_set_commit_assignments_before_detaching_working_db
    int remove_after_commit = 1;          // s_set_remove_from_frame1_after_commital
    std::vector<std::string> pending_meta;  // meta objects waiting for the task's commit
    long pending_meta_db = DB_NONE;       // their database
    std::string unwritable_working_data;  // the project's .Data that could not be written, or ""

    // ---- dbread.cc
    int use_asgn_table = 1;  // s_set_read_data_use_asgn_table
    int fix_bug27527 = 1;    // s_set_fix_bug27527
    int cache_switch = -1;   // -1 until S_DISABLE_CACHE is read
    int cache_enabled = -1;  // -1 until s_cached_objects_init

    int searching = 0;                   // read_data is searching (nothing is cached meanwhile)
    const char *object_name = nullptr;   // the object looked up, read or written (messages)
    const char *header_error = nullptr;  // the header message of the last object read, or null
    // ---- chapter_libraries.cc ----
    // The chapters' compiled libraries opened and closed so far: the load
    // table compares them with the counts it last saw, and drops what it
    // cached from them when they change.
    std::atomic<long> chapter_library_opens{0};
    std::atomic<long> chapter_library_closes{0};
    // ---- attach.cc ----
    s_object *groups_call = nullptr;  // setGroupsList(), built once
    int db22_debug_sleep = 1;         // detaching a required database with DEBUG_DB22 set waits
    std::vector<long> temp_dbs;        // temporary databases to detach at the task's end
    std::vector<std::string> repairs;  // the meta-list repairs made (tests read them)
    // ---- dbtable.cc ----
    db_record *records = nullptr;    // capacity + 1 records
    db_record **pointers = nullptr;  // capacity + 1 pointers; pointer i at [i + 1]
    long capacity = -1;              // records in the table (-1: none made)
    long slot_count = -1;            // slots handed out
    long serial_counter = 0;         // the last serial number given
    long main_pid = 0;               // the process that made the table
    bool session_made = false;       // the session's databases are in
    name_table *db_name_table = nullptr;         // name -> index + 2
    index_table *identity_table = nullptr;       // identity word 1 -> index + 2
    long thread_number = 0;                      // the last thread database's number
    // ---- filenames.cc ----
    int fix_bug_26084 = 1;           // the repair switch of the special names
    special_names_work work_counts;  // work of the special-name tables (tests)
    std::unordered_map<std::string, special_table> special_tables;  // by path of the special-names file
    special_names_open_batch batch;  // the one open batch (empty path: none)
    // ---- frame_names.cc ----
    s_object *options_name = nullptr;  // the interned ".Options" (null before init_C_specials)
    // ---- get_exists.cc ----
    int sync_unhashed = 0;  // s_set_sync_call_s_unhashed_removeAll
    // ---- objects_index.cc ----
    s_object *(*objects_source)(char **name, evaluator_record *ev) = nullptr;  // images of a new index (tests)
    std::string failed_map;                          // the index being mapped, cleared when it is done
    bool batch_open = false;                         // an objects_index_batch is open
    std::vector<pending_removals> waiting_removals;  // its removals not yet written
    // ---- search.cc ----
    int booting_flag_db = -1;          // -1 until decided from BOOTING_S
    db_reload_info reload_info = {nullptr, nullptr, nullptr, nullptr, nullptr, 0};  // a saved session's
    bool have_reload_info = false;       // reload_info is set
    // ---- store_format.cc ----
    const char *read_mode = "rb";   // fopen mode of reading a stored object
    const char *write_mode = "wb";  // ... of writing one
    long default_long_size = 0;     // 0 until the first call decides it
    object_reader *reader = nullptr;  // the innermost open reader
    // ---- store_write.cc ----
    image_writer *writer = nullptr;          // the innermost writer of an image
    std::vector<unsigned char> spare_buffer;  // the outermost writer's buffer, kept between images
    bool spare_in_use = false;                // a writer has the buffer
    db_saved_settings saved = {false, 0, 0, nullptr, nullptr, false, 0};  // the settings to restore
    // ---- store_read.cc ----
    int internal_symbol_cached = -1;  // -1 until S_DONT_CACHE_INTERNAL_SYMBOL is read
    // ---- userdb.cc ----
    s_object *calls[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};  // the permanent calls
};

KELB_STATE_ACCESSOR(db_state, db, db_st)

