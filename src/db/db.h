// The face of the database layer: the database table and its records, the
// search list, name lookup and assignment in frames, the function cache,
// attaching, reading, committing, listing, dumping and restoring databases,
// the stored-object format, the __Objects index and the durable file
// replacement, as the rest of the engine uses them.  The headers beside it in
// src/db/ are the layer's own.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"

struct engine_record;

// ---- Database records and the process-wide database table (db/dbtable.h)

// Database records and the process-wide database table: one record per
// attached database (session databases, chapter directories, lists,
// user-defined database objects, tables), the lookups from names and
// identities back to indices, what storage keeps of the records (the
// lookups from frame objects and storage frames are storage's,
// storage/db_frames.h), the thread databases and globals, and the
// database-list lock word.
//
// A database index is a slot of the table, from -1 (the session database).
// Records move when the table grows: hold indices, never record pointers,
// across anything that can attach.

struct evaluator_record;
struct name_table;
struct objects_map;
struct opened_library;
struct s_upcalls;

// Kinds (db_type_names).
enum : int32_t {
    DB_UNUSED = 0,
    DB_DIRECTORY = 1,
    DB_OBJECT = 2,
    DB_USER = 3,
    DB_TABLE = 4,
    DB_THREAD_LOCK = 5
};
// Status codes (db_status_names).
enum : int32_t {
    DB_UNMODIFIED = 0,
    DB_READ = 1,
    DB_READWRITE = 2,
    DB_MODIFIED = 3,
    DB_DETACHED = 4
};
// Purposes (db_purpose_names); 7 is accepted and has no name.
enum : int32_t {
    DB_REGULAR = 0,
    DB_META = 1,
    DB_HELP = 2,
    DB_SEARCH = 3,
    DB_DATA_ONLY = 4,
    DB_RELOAD_SPECIAL = 5,
    DB_TEMPORARY = 6
};

// Index results of the lookups: index + 1, or this for none.
inline constexpr long DB_NONE = -3;

struct db_record {
    char *name;                // interned; "#<serial>" when unnamed; null once detached
    int32_t kind;              // DB_UNUSED .. DB_THREAD_LOCK
    s_object *attached;        // the attached object (kind decides its form)
    char *path;                // directory path; Empty_name's text otherwise
    name_table *table;         // name -> object header in memory, or db_placeholder()
    long frame;                // storage frame owning the database's objects
    int32_t status;            // DB_UNMODIFIED .. DB_DETACHED
    int32_t in_use;            // nonzero: skipped by searches, stores do nothing
    s_object *non_files;       // special names and their file names, or null
    int32_t fs_type;           // FS_UNKNOWN, FS_UNIX or FS_DOS
    int32_t dictionary;        // 1 when the name table is consulted
    char *regular_name;        // meta database: name of its regular database
    int32_t purpose;           // DB_REGULAR .. DB_TEMPORARY (or 7)
    opened_library *library;   // compiled library of the chapter, or null
    int32_t synchronize;       // re-attach at the end of the task
    name_table *generics;      // meta database: generics whose methods were found here
    int32_t identity[2];       // directory: from its file status; others: serial, pid
    objects_map *objects;      // mapped __Objects index, or null
    int32_t search_refs;       // search positions and attachments holding the database
    int32_t temporary;         // attached on the fly, detached at the frame's exit
    s_object *frame_object;    // frame object of the storage frame
    long *aux[6];              // auxiliary cells of records made with tables
    int32_t required;          // standard library database: cannot be detached
};

// The texts of the codes.
extern const char *const db_type_names[6];
extern const char *const db_status_names[5];
extern const char *const db_purpose_names[7];
extern const char *const db_permission_names[8];
// The name of a purpose code, "" for codes without one.
const char *db_purpose_name(long purpose);

// The marker a name table holds for an object stored on disk and not read.
s_object *db_placeholder();
inline bool is_placeholder(const void *p) { return p == static_cast<const void *>(db_placeholder()); }

// ---- the table ------------------------------------------------------------------

// The record of a database index, or null outside -1 .. count - 1.
db_record *db_at(long index);
// The lowest index not yet handed out (-1 before the session databases).
long db_slot_count();
long db_table_capacity();
// Makes room for at least n + 1 slots.
void alloc_db_table(long n, evaluator_record *ev);
// Fills the database layer's section of the upcall table (wire_engine):
// what the classes layer reads of the meta databases.
void db_install_upcalls(s_upcalls &up);
// The meta-database entries of that section (db/class_meta.cc).
void class_meta_install_upcalls(s_upcalls &up);
// A new zeroed record in the current storage frame.
db_record *new_d_b(int with_tables, evaluator_record *ev);
void delete_d_b(db_record *record, evaluator_record *ev);
// Enters a new database (copied into its slot); returns its index.
long set_new_db(s_object *attached, const char *name, long purpose, long hint,
                db_record *record, long table_size, evaluator_record *ev);
void register_db_names(db_record *record, long index, int directories_only,
                       evaluator_record *ev);
// The session databases "Session_DB" (slot -1) and "Session_MetaData" (0).
void init_session_dbs(evaluator_record *ev);
void init_thread_db(evaluator_record *thread_ev, evaluator_record *ev);
// Makes sure the table and the session databases exist (engines started
// without the database layer, such as test programs, get them on first use).
void ensure_db_table(evaluator_record *ev);
// The table's growth and slot choice, for the attach code.
long place_db_record(db_record *record, long hint, evaluator_record *ev);

// Lookups; each gives the database index or DB_NONE.
long db_index_of_name(const char *name, evaluator_record *ev);
long db_index_of_identity(int32_t word);
// Forgets a database in the name and identity tables.
void unregister_db_names(db_record *record, long index, evaluator_record *ev);
// Forgets a database's frame object and storage frame.
void unregister_db_frames(db_record *record, evaluator_record *ev);

// The next serial number and the process id recorded at start-up.
long db_next_serial();

// ---- what storage keeps of the records ---------------------------------------------

// Tells storage what record `index` now holds (name, kind, storage frame,
// frame object, name table) and how many slots are handed out.  Whatever
// changes one of those in a record handed out notes it, through this or
// through a noted_db_record around the change.
void note_db_record(long index);
// Notes record `index` when the scope ends, also when an error unwinds
// through it, so that storage stays in step with a change an error cut short.
struct noted_db_record {
    long index;
    ~noted_db_record();
};
// True when storage's entry of every slot handed out says what the record
// says, and its count is theirs (for asserts and tests).
bool db_frames_in_step();

// ---- threads, globals and the lock word --------------------------------------------

// The value of a thread global, or null.
s_object *thread_global(s_object *name, evaluator_record *ev);
void lock_db_list(evaluator_record *ev);
void unlock_db_list(evaluator_record *ev);
// Holds the lock word for a scope (released also when an error unwinds).
struct db_list_lock {
    explicit db_list_lock(evaluator_record *ev);
    ~db_list_lock();
    evaluator_record *ev;
    bool taken;  // this scope set the word
    db_list_lock(const db_list_lock &) = delete;
    db_list_lock &operator=(const db_list_lock &) = delete;
};

// Compiled symbols of the libraries attached chapters bring (none are
// opened while the compiled-code layer is out: always 0).
void *do_dl_get(const char *symbol, long position, evaluator_record *ev);
void *do_dl_search(const char *symbol, evaluator_record *ev);
s_object *remote_thread_searchPath(evaluator_record *ev, evaluator_record *other, long purpose);

extern "C" {
S_EXPORT s_object *s_get_mainpid(void);
}

// Shutdown: forgets the table (its storage goes with the frames).
void alloc_db_tableCleanup(evaluator_record *ev);

// ---- The search list and database positions (db/search.h)

// The search list and database positions: the initial list (working
// database, standard libraries or SV4_SEARCH_PATH), insertion and removal
// of positions, the position index, and the naming of a database by an S
// value (position, name, chapter path, "attached" object, list).
//
// Search position p counts from 1 (the working database); 0 is the session
// database.  Routines that name a database return its index + 1 (0 for the
// session database in slot -1) and -3 for none.

struct evaluator_record;
struct db_record;

// ---- start-up -----------------------------------------------------------------

// What a reload file left for the database layer: the codes (five words of
// state, then one code per storage frame), the identity pairs, the names
// (the home directory first), the objects per frame, the search pairs and
// their count.  The reload reader sets it before init_search runs.
struct db_reload_info {
    s_object *codes;
    s_object *identities;
    s_object *names;
    s_object *objects;
    s_object *pairs;
    long n_positions;
};
void set_db_reload_info(const db_reload_info *info);

// Start-up of the search list in two halves: init_search attaches the
// session's databases; after the evaluator has its message stream and the
// built-in classes, finish_search_init makes the special names and the
// structure table and returns the default .Options read from the search
// list (null while booting or when there is none), in the constant frame.
void init_search(evaluator_record *ev);
s_object *finish_search_init(evaluator_record *ev);
void reload_search(evaluator_record *ev);
void set_search(evaluator_record *ev);
// The standard library names, in the order of positions 2 to 6.
extern const char *const standard_library_names[5];
// The working database attached at start-up when not booting.
inline constexpr const char TEMPORARY_WORKING_DATA[] = "<Temporary Working Data>";

// ---- the list ----------------------------------------------------------------------

// The session pair (position -1), installed at any time (start-up, threads).
void install_session_pair(const long pair[2], evaluator_record *ev);
// Inserts (regular, meta) at a 0-based position; -1 installs the session pair
// (refused once start-up is complete).
void insert_search_index(long position, const long pair[2], evaluator_record *ev);
void delete_search_index(long position, evaluator_record *ev);
// 0-based position of a database index, or -3 (the session pair is -1).
long search_pos_lookup(long db_index, evaluator_record *ev);
// Regular (meta) database index at 0-based position, -3 when none; -1
// gives the session pair.
long search_regular_db(long position, evaluator_record *ev);
long search_meta_db(long position, evaluator_record *ev);
// The working database (search position 1), or -3.
long working_db(evaluator_record *ev);

// ---- naming databases ----------------------------------------------------------------

long search_position(s_object *what, int purpose, evaluator_record *ev);
long chapter_name_position(const char *path, evaluator_record *ev);
long database_position(s_object *what, int quiet, int purpose, evaluator_record *ev);
long database_type(s_object *what, s_object *names, db_record *record, const char **reason,
                   evaluator_record *ev);
long meta_db_of(long db_plus_1, evaluator_record *ev);
int compact_frame0(long frame, evaluator_record *ev);

extern "C" {
S_EXPORT int S_do_search(const char *name, long where);
}

// Environment variables and booting.
bool db_booting();
void SetBootingFlag(int on);

// Shutdown.
void insert_search_indexCleanup(evaluator_record *ev);
void init_searchCleanup();

// ---- Name lookup and assignment in frames (db/frame_names.h)

// Name lookup and assignment in frames: finding the object a name refers to
// (frames, session database, search list), binding values into a frame's
// slots, the reserved names, the special names .Random.seed and .Options,
// removal of names, object sizes, and the hooks of the database layer.

struct name_table;

// ---- lookup ----------------------------------------------------------------

// find_data(name, 1, 1): the object an interned name refers to, or null.
s_object *get_data(s_object *name, evaluator_record *ev);
// The current frame (search_local), then while a task runs frame 1 and the
// session database, then the search list.  what: 1 whole object, 0 header
// only, < 0 summary.  Null when not found (never raises).
s_object *find_data(s_object *name, long what, int search_local, evaluator_record *ev);
// The object from one database: 0-based search position, -1 the session database.
s_object *find_in_search_db(const char *name, long position, evaluator_record *ev);

// ---- assignment and removal ------------------------------------------------

// Binds value under the interned name in the frame; returns the slot header.
s_object *set_in_frame(long frame, s_object *value, s_object *name, evaluator_record *ev);
// Lengthens the object fo of frame `frame` to n slots, the new ones unset.
void lengthen_frame(long frame, s_object *fo, long n, evaluator_record *ev);
// The count a binding in frame object fo takes of value.
[[gnu::always_inline]] inline void count_binding(s_object *fo, s_object *value, evaluator_record *ev) {
    if (mode_has_block(value->mode))
        incr_ref_count<true>(value, 1, fo, ev);
    else if (!value->frame)
        value->frame = fo;
}
// The marks of a slot header of fo.
[[gnu::always_inline]] inline s_object *mark_slot(s_object *slot, s_object *fo) {
    slot->name = Empty_name->value.Char;
    slot->Type = S_TYPE_REFERENCE;
    if (!slot->frame) slot->frame = fo;
    return slot;
}
// The last step of set_in_frame: value bound in the slot at the 1-based
// position of frame object fo, reusing the slot header old (null: a new
// header made in the allocation frame); the value's count is kept.
// Returns the slot header.
s_object *bind_slot(s_object *fo, long position, s_object *value, s_object *old,
                    evaluator_record *ev);
// bind_slot of a value whose header is new and held by nothing else (a
// fresh result of the allocation frame, unbound and uncounted): the header
// itself becomes the slot header.
// Inline: it sits on the road of every scalar argument a call binds.
[[gnu::always_inline]] inline s_object *bind_fresh_slot(s_object *fo, long position, s_object *value,
                                                        evaluator_record *ev) {
    count_binding(fo, value, ev);
    fo->value.tree[position - 1] = value;
    return mark_slot(value, fo);
}
// Whether a value for the 1-based slot `position` of frame object fo can be
// bound there with bind_slot, doing what set_in_frame would: fo is the
// current frame's, a function frame allocating in itself, the slot is
// still unset and is not the object of a replacement frame, and no checks
// are on.  (Names beginning with '.' may be special: callers test those.)
inline bool binds_in_place(long frame, const s_object *fo, long position, const evaluator_record *ev) {
    return frame >= 2 && frame == ev->cur_frame && fo == ev->cur_frame_obj && frame == ev->alloc_frame &&
           position >= 1 && position <= fo->length && unset_variable() &&
           fo->value.tree[position - 1] == unset_variable() &&
           !(position == 1 && fo->Class == s_replace_class()) && !check_option_on(ev);
}

extern "C" {
// Unbinds a name in an evaluation frame: 1 when removed, 0 otherwise.
S_EXPORT int S_remove_from_frame(long frame, s_object *name, evaluator_record *ev);
// For compiled code: assigns value into the frame frame_object stands for,
// under name (null: the value's own element name).
S_EXPORT s_object *set_data(s_object *frame_object, s_object *value, const char *name);
// .Internal: obj_size of the first argument as a one-element integer vector.
S_EXPORT s_object *S_obj_size(s_object *call, s_object *args, evaluator_record *ev);
// By name, with the arguments (name, quiet): the object of a system chapter.
S_EXPORT s_object *S_get_system_object(s_object *call, s_object *args);
}

// ---- special names -----------------------------------------------------------

// The interned ".Random.seed" (null before init_C_specials).
extern s_object *Random_seed_name;
// Interns the special names (start-up).
void init_C_specials(evaluator_record *ev);
// Index of a special name in the table, or -1.
int find_sp_index(s_object *name);
// 1 when the special may be assigned temporarily inside a function frame.
int temp_C_assign(s_object *name);
// The assignment hook of the specials; always 0.
int check_assign(long frame, s_object *name, s_object *value, evaluator_record *ev);
// Adds a name to the frame's list of special names (at most 2).
void note_special_assign(long frame, const char *name_text, evaluator_record *ev);

// The generator hook .Random.seed takes effect through: the seed words.
// Null: assignments of .Random.seed are only noted.
using random_seed_hook = void (*)(const int32_t *words, long n, evaluator_record *ev);
extern random_seed_hook s_random_seed_hook;

// ---- sizes and the end of a task ----------------------------------------------

// Bytes taken by an object (header 40, name text, values, elements).
long obj_size(const s_object *object);
// Commits, or with discard nonzero drops, the task's pending assignments.
void flush_data(long discard, evaluator_record *ev);

// The marker held by a slot without value.
s_object *frame_unset_marker();

// ---- frames as tables and objects ----

// Builds and stores the name table of a storage frame from its frame object.
name_table *make_frame_table(long frame, evaluator_record *ev);
// The object bound to a name in a frame, or 0.
s_object *frame_lookup(s_object *name, long frame, evaluator_record *ev);
// 1 when an object owned by another storage frame may be stored in frame f:
// its frame is below 2, or f's parents reach it, or a parent between them
// holds ".Class" (a method's frame).  For f < 0, when the object is permanent.
int ok_frame(s_object *object, long f, evaluator_record *ev);
// The frame's objects as a named list, or (names_only) their names.
s_object *frame_object(long frame, int names_only, evaluator_record *ev);
s_object *s_table_to_object(name_table *table, int names_only, s_object *frame_obj,
                            evaluator_record *ev);
extern "C" {
// .Call: names of a frame (frame 0: code 0 session database, 1 its meta data).
S_EXPORT s_object *s_c_frame_names(s_object *frame, s_object *code);
}
// 1 for the names no assignment may bind anew: T TRUE F FALSE NA NULL NaN Inf.
int is_reserved_name(const char *text);

// ---- hooks of the database layer ------------------------------------------------
// The database layer's entries that the lookups and the end of a task use
// (defined in db/frame_names.cc, db/commit.cc).

// The named object of a database (-2: along the search list), or null.
s_object *read_data(const char *name, int keep, long what, long frame, long db_index,
                    int meta, long *where, evaluator_record *ev, int lock);
// The object of a name in a database kept in memory (the session databases), or 0.
s_object *db_table_lookup(s_object *name, long db_index, evaluator_record *ev);
// Stores an object under a name in a database by the database's kind.
s_object *db_put_data(const char *name, long db_index, s_object *object, evaluator_record *ev);
// Stores the pending top-level assignments (discard: drops them) and empties the table.
void commit_assigns(long discard, evaluator_record *ev);
// Refuses, when it is made, a top-level assignment that the commit could
// not store into the working database.
void check_pending_assign(const char *name, s_object *value, evaluator_record *ev);

// ---- The function cache of an evaluator (db/fcache.h)

// The function cache of an evaluator: the function definitions found on
// databases with the parts every call needs (body, method object, formals
// table), indexed by name and by definition, and read_fun, the lookup of
// functions by name along the search list with the conflict warning.
//
// Entries are never removed, only invalidated (function 0) when a database
// store or removal replaces a function; an invalidated name keeps its entry
// number and is filled again by the next entry.  The evaluator's
// f_def_generation changes with every entry made, refilled or invalidated
// by name, so that what was concluded from the entries can be kept.

struct evaluator_record;
struct name_table;

struct f_def_entry {
    s_object *function;     // the function; 0 when invalidated
    s_object *body;         // its body
    s_object *method;       // the method object it came from, or 0
    name_table *formals;    // the name table of its formal arguments
    long position;          // search position it was found at
    long db_index;          // database index; -2 for the constant frame
};

// The first function of the name on the session database and the search
// list (the first `positions` search positions only when that is not
// negative), cached in the function table.
s_object *read_fun(s_object *name, s_object **body, s_object **method, name_table **formals,
                   evaluator_record *ev, int lock, long positions = -1);
s_object *get_f_from_table(s_object *name, s_object **body, s_object **method,
                           name_table **formals, evaluator_record *ev);
void put_f_in_table(s_object *name, s_object *function, s_object *body, s_object *method,
                    name_table *formals, long db_index, long position, evaluator_record *ev);
void put_f_def_in_table(s_object *function, s_object *body, s_object *method, name_table *formals,
                        long storage_frame, evaluator_record *ev);
name_table *get_f_def_table(s_object *function, evaluator_record *ev);
// The function definition of a function-like object (a function, or a
// method object of class "semanticMethod" holding one), with its body,
// method object and formals table (outputs may be null), or null.  The
// formals table is the cached one, else made (formals_name_table) and the
// evaluator's def_analysed set.
s_object *function_and_body(s_object *object, s_object **body, s_object **method,
                            name_table **formals, evaluator_record *ev);
// A new name table of the formal arguments of the function definition, in
// the allocation frame; a formal without a name, or one named twice, is
// left out with a warning (the first only).
name_table *formals_name_table(s_object *def, evaluator_record *ev);
void check_f_table(evaluator_record *ev);
// Invalidates the cached function of a name (all entries when db_index is
// -2, else only one that came from that database).
void invalidate_f_entry(s_object *name, long db_index, evaluator_record *ev);
// The cache entry of a name, or null.
f_def_entry *f_entry_of(s_object *name, evaluator_record *ev);
// Invalidates every entry that came from a database (attach and detach).
void adjust_function_cache(long db_index, int attaching, evaluator_record *ev);
// Frees the cache's heap storage (the evaluator's end).
void expand_f_tableCleanup(evaluator_record *ev);

// ---- Attaching and detaching databases (db/attach.h)

// Attaching and detaching databases: the .Internal S_database, the making
// of a record from an S value (chapter path, named list, "database" object,
// table), its meta-data database, the objects of class "attached", the
// databases attached on the fly for one frame, and the method-table upkeep
// that attaching and detaching require.

struct evaluator_record;
struct db_record;
struct S_newio_stream;

// The storage-trace stream (S_MEM_CHECK), null while closed: the session
// opens and closes it; the frame lines of attached databases and the
// evaluator's per-step checks write to it.
extern S_newio_stream *storage_trace;

// The library initialiser that keeps a chapter's library closed.
inline constexpr const char NO_LIBRARY_INITIALISER[] = "*";

// Attaches what and, for a chapter with __Meta, its meta data: pair_out
// gets (regular, meta or -3); (-3, -3) on a quiet failure.
void attach_with_meta(s_object *what, const char *name, long hint, const char *initialiser,
                      int quiet, s_object *names, long *pair_out, evaluator_record *ev);
// One database; 1 on success (index in *index_out), 0 on a quiet failure.
int attach_database(s_object *what, const char *name, long hint, int quiet,
                    const char *regular_name, const char *initialiser, long purpose,
                    s_object *names, long *index_out, evaluator_record *ev);
long attach_db(s_object *what, const char *name, int quiet, long hint, s_object *names,
               long *index_out, long purpose, evaluator_record *ev);
s_object *read_directory_db(const char *name, db_record *record, s_object *names,
                            long *index_out, evaluator_record *ev);
void after_attach(db_record *record, long db, const char *initialiser, evaluator_record *ev);
void detach_db(long db, evaluator_record *ev);
void release_db_slot(long db, evaluator_record *ev);
void db_detach_actions(db_record *record, long db, evaluator_record *ev);
long attached_db_position(s_object *object, int quiet, evaluator_record *ev);
s_object *make_attached_object(long db, evaluator_record *ev);
void add_temp_db(long db, evaluator_record *ev);
void detach_temp_dbs(evaluator_record *ev);
// A database detach_data_frame took off the search list, as it was before:
// enough to put the same record back in the same place.
struct detached_data_frame {
    long position;              // its search position before any went
    long pair[2];               // the regular and the meta database there
    char *name;                 // the record's name, status and counts then
    int32_t status;
    int32_t search_refs[2];
    bool named, identified;     // found by its name, by its identity
    bool off_list = false;      // taken off the list (else its detach stopped midway)
};
// Detaches every database whose attached object is a data frame.  Each is
// noted in *taken before it goes, so that when a detach fails midway the
// list holds all that reattach_data_frames must put back.
void detach_data_frame(evaluator_record *ev, std::vector<detached_data_frame> *taken = nullptr);
// Puts the databases of a detach_data_frame back as they were, in the same
// positions, with the same records and objects.
void reattach_data_frames(const std::vector<detached_data_frame> &taken, evaluator_record *ev);
// 1 when db was attached on the fly and is still listed.
int S_is_temp_db(long db, evaluator_record *ev);

// Method tables after attach and detach.
void db_adjust_methods(long meta_db, int attaching, evaluator_record *ev);
// The warnings of the last attach of meta data that found a damaged list
// of generics or classes (each also given as a warning of that task).
const std::vector<std::string> &meta_list_repairs();
void set_groups_list(evaluator_record *ev);
void reset_generic(s_object *names, evaluator_record *ev);
void detach_generics(s_object *names, long meta_db, evaluator_record *ev);
void set_genericsCleanup();

// The text with $NAME and ${NAME} replaced by environment values.
const char *name_from_shell(const char *text, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_database(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_module(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_unset_generics(s_object *names, s_object *where);
S_EXPORT s_object *S_message_box(s_object *text, s_object *title, s_object *type,
                                 s_object *severity);
}

// ---- Assignment into databases, removal, and the end-of-task commit (db/commit.h)

// Assignment into databases, removal, and the end-of-task commit: storing
// one object by the database's kind, removing one, committing the pending
// top-level assignments to the working database, the end-of-task
// maintenance of databases, re-reading a directory and saving modified
// list and user-defined databases.
//
// A top-level assignment or removal reaches the disk only at the commit,
// so a task that fails leaves the databases as they were.

struct evaluator_record;
struct db_record;

// db_put_data and commit_assigns are declared with the frame hooks
// (db/frames.h).
int do_rm(s_object *name, long db, int quiet, evaluator_record *ev);
long data_clear(long error_code, evaluator_record *ev);
void dir_synchronize(long db, evaluator_record *ev);
void data_wrap(evaluator_record *ev);
void save_database(long db, const char *name, evaluator_record *ev);
void set_db_status(db_record *record, long status, evaluator_record *ev);
int db_remove_named(long *db_out, s_object *object, const char *name, evaluator_record *ev);
void log_data_frame(s_object *object, const char *name, const char *action, db_record *record,
                    evaluator_record *ev);
// The warnings of the generic-function guard; invalidates the cache entry.
void check_generic_assign(const char *name, long db, int mode, evaluator_record *ev);
// Set at start-up when the project's working data (the path) could not be
// opened for writing: while the working database is not a chapter, each
// committed assignment warns that it is not kept.
void set_unwritable_working_data(const char *path);
// 1 when the object is kept in the database's name table when stored.
int keep_in_memory(const char *name, s_object *object, long db, int store,
                   evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_remove(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_commit_assignments_before_detaching_working_db(int32_t *value);
S_EXPORT int s_set_remove_from_frame1_after_commital(int32_t *value);
}
// The switch values for the code that reads them.
bool commit_before_detaching_working_db();
// Whether the meta object `name` of db was stored by the running task and
// waits in db's table for the task's commit.  Readers get a copy of such a
// value, as a read of its file would give them: the table's value is the
// one the commit writes, and what a reader does with its copy (the class
// system completes definitions in place) must not reach it.
bool meta_waits_for_commit(long db, const char *name);

// ---- Reading objects from databases (db/dbread.h)

// Reading objects from databases: read_data along the search list or in one
// database (pending assignments first, then the name table, the __Objects
// index, the object file, or the S functions of a user-defined database),
// the removable cache of objects read during a task and the list of
// objects dropped from name tables, both emptied at the end of the task.

struct evaluator_record;

// Where codes: 3 * (index + 1) + how; 0 = among the pending assignments.
inline constexpr long HOW_FILE = 0;
inline constexpr long HOW_MEMORY = 1;
inline constexpr long HOW_INDEX = 2;

// Database arguments of read_data_ex.
inline constexpr long DB_SEARCH_LIST = -2;
inline constexpr long DB_SEARCH_INDEXED = -4;

s_object *read_data_ex(const char *name, int keep, long what, long frame, long db, int meta,
                       long *where_out, evaluator_record *ev, int lock, int use_pending);
// Reads one object file of a database into header (what 0: header only);
// 1 when read, 0 when not found quietly.
int read_object_file(const char *name, s_object *header, long db, long what,
                     evaluator_record *ev);
int db_find_named(long *db_out, s_object *object, const char *name, evaluator_record *ev);
long db_uncached_objs(long position, evaluator_record *ev);
// 1 when the database is a directory with an __Objects file.
int has_objects_file(long db, evaluator_record *ev);
// The pending value of a name: for a pending removal the unset marker,
// else the name's object in frame 1 when it is pending; null otherwise.
s_object *pending_assignment(s_object *name, evaluator_record *ev);
// The removal marker of the pending table.
s_object *removal_marker();

// Forgets the cached and dropped objects of a database whose storage goes.
void forget_db_objects(long db, long frame, evaluator_record *ev);

// The cache switch (S_DISABLE_CACHE) and the fix switch.
bool db_cache_on();

extern "C" {
S_EXPORT s_object *db_read_default(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_read_data_use_asgn_table(int32_t *value);
S_EXPORT int s_set_fix_bug27527(int32_t *value);
S_EXPORT int s_cached_objects_init(void);
S_EXPORT long s_cached_objects_add(long db, s_object *name, s_object *object);
S_EXPORT int s_cached_objects_removeAll(void);
S_EXPORT int s_unhashed_init(void);
S_EXPORT long s_unhashed_add(s_object *object);
S_EXPORT long s_unhashed_removeAll(void);
}

// ---- get, exists and synchronisation (db/get_exists.h)

// get, exists and synchronisation: the .Internal routines that fetch or test
// an object by name with explicit control over where to look, the classes
// of stored objects read without their values, synchronize, and the
// consistency checks of database indices.

struct evaluator_record;

void db_check(long db_index, evaluator_record *ev);
void check_all_db(evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_get(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_get_object_class(s_object *names, s_object *where, s_object *meta);
S_EXPORT s_object *S_sync(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_sync_call_s_unhashed_removeAll(int32_t *value);
}

// ---- Listing databases and their contents (db/listing.h)

// Listing databases and their contents: S_dictionary and its codes, the
// object names of a database, masked names, counts and purposes for the
// front end, the object files of a directory, and moves on the search list.

struct evaluator_record;

s_object *db_names(long db, evaluator_record *ev);
s_object *s_c_dirnames(const char *directory, int fs_type, evaluator_record *ev);
void move_search_position(long from, long to, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_dictionary(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_db_names(long db);
S_EXPORT s_object *db_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT long S_db_purpose(long db);
S_EXPORT long S_db_count(long position, long purpose);
S_EXPORT s_object *S_masked(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_names_in_dir(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_dbobjects_directory(s_object *directory);
}

// ---- Name tables of named lists (db/namelists.h)

// Name tables of named lists.
//
// Owns list_name_table: a name table of a list's component names.

// A name table in the allocation frame (load 2.5) mapping each component
// name of a named list to its 1-based position.
name_table *list_name_table(s_object *list, evaluator_record *ev);

// ---- Path comparison and canonical paths (db/paths.h)

// Path comparison and canonical paths for the database layer and the
// routines that match file names (library look-up, path tables).

// With check set: 1 when both paths name the same existing file-system
// entry, or when neither exists and the texts are equal; 0 when only one
// exists.  With check clear: plain text equality.  Null paths are unequal.
int path_strings_eq(const char *path1, const char *path2, int check);

// The canonical absolute path of an existing file (symbolic links, "." and
// ".." resolved), in a buffer of the calling thread that the next call
// overwrites; NULL when the path cannot be resolved.
const char *S_internal_realpath(const char *path);

// ---- The frame objects of the session frames 0 and -1 (db/session.h)

// The frame objects of the session storage frame 0 and of the session
// meta-data frame -1, which get_frame_pointer and which_frame report
// (storage/frames.h holds them).  The database layer builds the rest of the
// session databases on these.

struct evaluator_record;

// Makes the two frame objects (empty lists, each in its own storage frame);
// a second call keeps the existing ones.
void session_frames_init(evaluator_record *ev);
void session_frames_initCleanup();

// ---- Stored-object images (db/store_format.h)

// Stored-object images: the byte layout shared by object files and the
// __Objects index, and the reader (object_reader.h) and writer of one
// object image.
//
// Layout: an 8-byte header (0, "S V", "4-M", version), the class name, the
// mode and length, then the values part by mode.  Padding is counted from the
// start of the file (of __Objects for packed images).  Words are 4 bytes; a
// "long" is 4 or 8 bytes as bit 0x40 of the version byte says.  The engine
// writes version 3, little-endian, 4-byte longs; it reads both byte orders,
// both long widths and versions 0 to 3.

struct evaluator_record;
struct s_mmap;
struct S_newio_stream;
struct db_record;

// A character vector's values part: the total, then each text with its
// NUL.  A missing string is written as the empty text, and the positions of
// the missing strings follow the texts inside the same total: this marker
// text, then one text of the 1-based positions in decimal, separated by
// blanks.  Older files never hold bytes behind their n texts, and older
// readers take the n texts and leave the rest, reading missing strings as
// empty ones.
inline constexpr const char DB_MISSING_STRINGS_MARK[] = "\377<NA>";
// Path naming the innermost reader's file, already open (packed images).
inline constexpr const char DB_DUMMY_PATH[] = "<dummy path for current db_file>";
// Deepest nesting of recursive components a reader accepts.
inline constexpr int DB_MAX_READ_DEPTH = 5000;

struct object_reader;

// The object being looked up, read or written, for messages: set by the
// search, the commit and the writers around their work.
const char *&db_object_name();

// ---- the innermost reader, for callers outside this folder ----------------

// Opens path ("rb", "wb", "r+", "w+") in a new innermost reader at offset
// 0; null when the open fails (no reader made).
S_newio_stream *open_db_file(const char *path, const char *mode, evaluator_record *ev);
// Closes the reader open_db_file made (its map too, unless kept); the
// reader it nested in is the innermost again.
void close_db_file(evaluator_record *ev);

// ---- low-level reading ---------------------------------------------------------

// Reads count items of size bytes from the map or the stream; byte-reverses
// each item when the file is swapped.  Returns the items read.
long QvFRead(object_reader &in, void *buffer, size_t size, size_t count);
// Byte-order detection on a word known to be small (a class-name length).
uint32_t QvSetCurrFileSwapFlag(object_reader &in, uint32_t word);
// Reads count longs of the file into 32-bit words; the count read.
long read_longs(object_reader &in, long count, int32_t *words, S_newio_stream *stream, int swap,
                int long_size, evaluator_record *ev);
// The same on the innermost reader (a plain read of the stream without one).
long QvFRead(void *buffer, size_t size, size_t count, S_newio_stream *stream);
uint32_t QvSetCurrFileSwapFlag(uint32_t word);
long read_longs(long count, int32_t *words, S_newio_stream *stream, int swap, int long_size,
                evaluator_record *ev);

// ---- reading one image -----------------------------------------------------------

// Reads header, class, mode and length into a fresh header: null on success,
// else "Not an S object" or "apparently deleted S object".
const char *read_header(object_reader &in, s_object *object, evaluator_record *ev);
// The values part after read_header: what >= 1 all, 0 nothing (the
// component headers of "COMMON" objects), < 0 a summary -what levels deep.
void read_values(object_reader &in, s_object *object, long what, evaluator_record *ev);
// A new header read whole from the reader (images inside __Objects); the
// second form reads from the innermost reader.
s_object *read_from_file(object_reader &in, evaluator_record *ev);
s_object *read_from_file(evaluator_record *ev);
// Whether the file holds a whole image the reader takes, found by reading
// it with the reader's own checks but without raising an error; the
// reader's message is left in problem when it does not.
bool db_file_readable(const char *path, std::string *problem, evaluator_record *ev);
// 1-based position of the component selected by name (exact, else a unique
// proper prefix), or 0.
long which_comp(const char *name, s_object *list);
// Maps count items of size bytes from the stream's position; their address,
// or null when the position is unaligned in a version 0 or 1 image.
void *db_open_mmap(object_reader &in, long count, long size, S_newio_stream *stream, evaluator_record *ev);
// count items of size bytes of the reader's map used in place, or null.
void *map_values(object_reader &in, long count, long size, evaluator_record *ev);
// Raises the reader's error for a short or impossible read of item.
[[noreturn]] void db_read_error(object_reader &in, const char *item, evaluator_record *ev);
// The header message of the last object the search read, or null (get
// reports it).
const char *&db_header_error();

extern "C" {
// A new atomic vector whose values are mapped onto the open file.
S_EXPORT s_object *s_map_data(S_newio_stream *stream, long mode, long length, const char *path,
                              evaluator_record *ev);
// Default width of longs in files (4 or 8); see the setting rules.
S_EXPORT long s_default_sizeofLongInFile(int32_t *size);
}

// ---- writing ---------------------------------------------------------------------------

// Writes object as name into the directory of database db_index.
void put_in_dir(const char *name, const char *directory, s_object *object, long db_index,
                evaluator_record *ev);
// Writes one complete image to path (DB_DUMMY_PATH: the innermost reader's
// stream); a file already at path gives way only to a whole image on the
// disk.
void put_object_header(s_object *object, const char *path, evaluator_record *ev);
// Writes the values part at the current file position; the offset it begins at.
long put_values(s_object *object, evaluator_record *ev);
// Refuses an object whose components are nested deeper than a stored
// object can hold (DB_MAX_READ_DEPTH levels, the object itself being the
// first), so that nothing is written that could not be read back.
void check_storable_depth(const char *name, const s_object *object, evaluator_record *ev);
// Backs path up into the directory __init or __prev; 1 when backed up.  The
// backup is a link made under a temporary name and renamed into place, so
// path itself stays until its caller replaces or removes it.
int S_backup_datafile(const char *operation, const char *name, db_record *record,
                      const char *directory, const char *path, evaluator_record *ev);
// Modification time of an object's file (0 for non-directories and
// .Random.seed, -1 without file).
long file_mod_time(const char *name, long db_index, evaluator_record *ev);
// Assigns into the database at a search position (0 the session database).
void put_data(const char *name, long position, s_object *object, evaluator_record *ev);
// Reads an object with its atomic parts mapped shared onto its file.
s_object *get_direct(const char *name, s_object *where, evaluator_record *ev);
// The name of this process's temporary object file ("___" + pid in hex + '0').
const char *db_temp_name();

extern "C" {
S_EXPORT s_object *db_write_default(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_put(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT long S_file_mod_time(const char *name, long where, long meta, long *result);
}

// The mapping settings saved while direct objects are written or read; the
// restore step puts them back (registered as an error clean-up meanwhile).
void db_save_map_settings(int32_t protection, int32_t type, const char *read_mode,
                          const char *write_mode, int set_threshold, long threshold);
void db_restore_map_settings(evaluator_record *ev);
// Stream modes the database files are opened with ("rb" and "wb" at start).
const char *db_read_mode();

// Session start-up of the format layer (the default long width); cleanup.
void store_format_init();
void store_formatCleanup();

// ---- The __Objects index of a directory database (db/objects_index.h)

// The __Objects index of a directory database: a hashed table of object
// names followed by the object images, mapped into memory once at attach
// time; its lookup, the marking of removed entries, and its creation from a
// boot dump.
//
// File layout (offsets from the start of the file): an integer vector of
// length N + 1 (element 0 the live entry count, elements 1..N the slots, 0
// or an entry offset); each entry at a multiple of 4 holds the image offset
// (0 when removed), the name's charmash hash and the name with its NUL,
// then the image itself for the first entry of an object.  Probing starts
// at hash mod N and steps by N/2.

struct evaluator_record;
struct db_record;
struct s_mmap;

struct objects_map {
    int32_t *slots;      // slot array (element 1 of the vector) in the map
    int32_t n_slots;     // N
    int32_t *count;      // element 0: the live entries, in the map
    char *base;          // address of file offset 0
    s_mmap *map;         // map of the whole file (permanent)
    long count_offset;   // file offset of element 0
    long file_size;      // bytes mapped
    const char *path;    // the mapped file
};

void db_objects_map(db_record *record, const char *path, evaluator_record *ev);
// The file the last db_objects_map could not map (its error ended the
// attach), or "" when the last one succeeded.
const std::string &objects_map_failure();
// The object offset of the entry of name (0 when absent or removed); the
// slot when slot_out is given.
long object_lookup(const char *name, int32_t hash, objects_map *index, int32_t *slot_out);
// Marks the entry at slot removed: in the file and then the map at once or,
// while a batch is open, in the map at once and in the file when the batch
// is flushed.  A file that cannot be written is an error, and the map keeps
// the entry.
void db_rm_from_map(const char *name, objects_map *index, int32_t slot, evaluator_record *ev);
// The removals of a commit written to each index file once (one open and
// one flush per file) when flushed, after the object files that replace
// the entries have their names.  A batch dropped without its flush (a
// commit ending in an error), or a flush that fails, leaves the files and
// the maps as they were: an object's file is read before the index, so
// nothing is lost.  One batch is open at a time; a second one is idle.
class objects_index_batch {
  public:
    objects_index_batch();
    ~objects_index_batch();
    objects_index_batch(const objects_index_batch &) = delete;
    objects_index_batch &operator=(const objects_index_batch &) = delete;
    void flush(evaluator_record *ev);
    // Whether db_rm_from_map defers its file write now.
    static bool open_here();

  private:
    bool open_ = false;
};
int db_hash(long db_index, s_object *name, s_object **value_out, evaluator_record *ev);
s_object *boot_objects(s_object *where, long purpose, evaluator_record *ev);
s_object *write_objects_index(s_object *names, s_object *aliases, const char *path,
                              long db_index, long purpose, evaluator_record *ev);
// The names of the live entries in slot order.
s_object *objects_map_names(db_record *record, evaluator_record *ev);
// Reads the image of an entry (what 0: its header only) into a new header.
s_object *read_from_map(objects_map *index, long entry, long what, evaluator_record *ev);
// The source of the objects of write_objects_index: the next object and
// its name (the boot dump by default, dget_one_object).
using objects_source = s_object *(*)(char **name, evaluator_record *ev);
void set_objects_source(objects_source source);

// ---- Dump and restore operations (db/dump_restore.h)

// Dump and restore operations: dumping named objects of a database to a
// connection, restoring a dump file into a database or an evaluation frame,
// putting and getting one object on a connection, and the boot restore of
// "all.Sdata" and "meta.Sdata".

struct evaluator_record;

// Restores every object of a dump file into an evaluation frame (1 and
// up) or a session database (frame 0 regular, -1 meta-data), for use
// without the database table; returns the count.
long dump_restore_to_frame(const char *path, long frame, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_data_dump2(s_object *file, s_object *names, s_object *where, s_object *meta,
                                s_object *old, s_object *direct, s_object *test,
                                s_object *no_header);
S_EXPORT s_object *data_dump(s_object *file, s_object *names, s_object *where, s_object *meta,
                             s_object *old, s_object *direct, s_object *test);
S_EXPORT s_object *data_restore(s_object *file, s_object *verbose, s_object *where);
S_EXPORT s_object *s_data_put(s_object *object, s_object *connection);
S_EXPORT s_object *s_data_get(s_object *connection, s_object *eof_ok, s_object *default_value);
// Restores the boot files into the working database; the evaluator must be
// running (a task begun).
S_EXPORT s_object *S_boot_restore(evaluator_record *ev);
S_EXPORT s_object *S_dump(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_restore(s_object *call, s_object *arglist, evaluator_record *ev);
}

// ---- The compiled library "S.so" beside an attached chapter's .Data (db/chapter_libraries.h)

// The compiled library "S.so" beside an attached chapter's .Data: opened
// when the chapter is attached for its functions, closed when it is
// detached.  The database record holds it; the load table searches it after
// the libraries opened from S and learns of each open and close from the
// counts in the database state.

struct evaluator_record;
struct opened_library;

// The library beside the database directory: its record (kept by the
// database, in no list), or null when there is none or it may not be
// opened.  The initialiser is run unless it is empty or "*".
opened_library *dl_open_S_library(const char *directory, const char *initialiser,
                                  evaluator_record *ev);
// Closes it and frees the record.
void dl_close_library(opened_library *library, evaluator_record *ev);
// A symbol that the library defines itself, or null; the load table is not
// touched (get_entry caches the hits of its own search).
void *dl_get_entry(opened_library *library, const char *symbol, evaluator_record *ev);

// Runs a newly opened library's initialiser: a missing one warns (not for
// "LibMain"); one returning FALSE closes the library and raises.
void init_library(void *handle, const char *initialiser, evaluator_record *ev);

// ---- Durable file replacement for the database directories (db/durable.h)

// Durable file replacement for the database directories: uniquely named
// temporaries ("___" prefix, created exclusively) in the target directory,
// flushing to the disk, backups made by links, renames that replace a name
// in one step, and the advisory lock of a .Data directory.
//
// The rule every writer keeps: a name holds either its old or its new
// contents at every moment; the old file is never unlinked before the new
// one has taken its name.

struct evaluator_record;
class dir_lock;

// ---- descriptors -------------------------------------------------------------

// The prefix of this process's temporaries: "___" + the process id in hex
// + kind (a letter or nothing).
std::string durable_temp_prefix(const char *kind = "");

// Creates a new file exclusively: dir + "/" + prefix + a character from a
// process counter; returns the descriptor (read/write) and the path, or -1
// when every name of the counter's range is taken or the create fails.
int durable_create_temp(const std::string &dir, const std::string &prefix, std::string *path);
// Writes all bytes at the descriptor's position; false on failure (errno set).
bool durable_write_all(int fd, const void *bytes, size_t n);
// Writes all bytes at a file offset (the position is unchanged).
bool durable_pwrite_all(int fd, const void *bytes, size_t n, long offset);
// Flushes a file's data to the disk; false on failure.
bool durable_sync(int fd);
// Flushes and closes a temporary made by durable_create_temp, open as fd
// at path and not renamed yet; false when either fails (the descriptor is
// closed in every case).  In an open group of its directory and prefix the
// group takes the descriptor: both wait for the group's flush (see below).
bool durable_sync_close_temp(int fd, const std::string &path);
// Flushes a directory (the names it holds); failures are ignored by callers
// on file systems that cannot do it.
bool durable_sync_dir(const std::string &dir);
// Closes a descriptor; false on failure.
bool durable_close(int fd);
// Moves the descriptor's position; the new position or -1.
long durable_seek(int fd, long offset, int whence);
// Size of an open file, -1 when unknown.
long durable_file_size(int fd);
// Sets the length of an open file; false on failure.
bool durable_truncate(int fd, long length);

// ---- names ---------------------------------------------------------------------

// Replaces `to` by `from` in one step (rename); false with errno set.
bool durable_rename(const std::string &from, const std::string &to);
// Makes `to` a second name of `from`; false with errno set.
bool durable_link(const std::string &from, const std::string &to);
// Removes a name (unlink); false with errno set.  In an all-or-nothing
// group of its directory the removal waits for the group's commit.
bool durable_remove(const std::string &path);
// Makes target hold the present contents of path without touching path: a
// link (or, where links are refused, a copy) under a temporary name in the
// target's directory, flushed and renamed over target.  false on failure,
// when target is as it was.
bool durable_backup(const std::string &path, const std::string &target);
// Moves a damaged file out of the way, under its name + ".damaged" (and a
// number when that is taken): no object can have such a name.  The new
// path, or "" when it could not be moved.
std::string durable_set_aside(const std::string &path);
// The directory part of a path ("." for a bare name).
std::string durable_dirname(const std::string &path);

// ---- a group of replacements ----------------------------------------------------

// While a group is open (one per thread), the files made by
// durable_create_temp with the group's prefix in its directory are renamed
// over their targets only when the group is flushed, all in the order
// their renames were asked, and the directory is then flushed once.  Each
// temporary is complete before its rename is asked and on the disk before
// the rename is made, so every name still holds its old or its new
// contents at every moment; the group saves the flush of the directory per
// file.  A flush of the group's directory asked while it is open waits for
// the group's flush.  The data of many files are flushed by one flush of
// their file system; when it fails, none of them takes its name and their
// temporaries are removed.
// From this many files waiting for one flush on, a group makes their data
// durable with one flush of their file system instead of one per file.  It
// costs less processor time from about six files on, but it also waits for
// whatever other programs have written to that file system (seconds, on a
// busy one), so smaller groups keep the flush per file.
constexpr size_t DURABLE_GROUP_FLUSH_MIN = 32;
// And only while the system holds at most this much data not yet written
// to its disks (kB, as /proc/meminfo counts it): that flush waits for all
// of it.  Settable so that the tests can take that road on any machine.
long &durable_unwritten_limit_kb();

struct durable_rename_failure {
    std::string from, to, label;
    int error = 0;
    bool removed = false;  // the group's data could not be flushed: its temporaries are gone
    bool kept = false;     // past an all-or-nothing group's commit point: the journal holds it all
};
//
// An all-or-nothing group holds every rename and removal in its directory
// until it is flushed, which commits them together: the data of every new
// file is flushed first, then the commit journal (DURABLE_JOURNAL, the
// list of renames and removals) is written, flushed and renamed into
// place, and only then are the names changed.  A process killed before the
// journal took its name leaves the old state (its temporaries are swept);
// one killed after it leaves a journal that the next process to lock the
// directory carries out (recover_commit_journal).  Such a group takes the
// temporaries of every kind this process makes in its directory, under
// names of their own ("___" + pid in hex + "j" + a decimal counter), since
// a commit may hold thousands at once.  The directory's __Meta (its meta
// data) is part of the same commit.
constexpr const char *DURABLE_JOURNAL = "___commit";
//
// A flush per file waits for the disk each time, and one flush of the file
// system for whatever other programs have written; so such a commit, on
// any machine, copies the images of its small files into its journal
// instead, so that the one flush of the journal makes all of them durable.
// Most images its writers hand over in memory (image_room, take_image): the
// file is written only past the commit point, from the journal's copy,
// straight under its name where none was there (a replaced file still
// takes its name by a rename); images of files written whole and closed by
// their writers are read back.  While the files are written the journal is
// named DURABLE_WRITING_JOURNAL; found by the next lock (the commit was
// killed meanwhile), all its files are written again from it.  Once every
// name it lists is made it is renamed DURABLE_DATA_JOURNAL (a name older
// sessions do not read as a journal of theirs) and rests: while the system
// that wrote the files runs they are whole (in its cache if not yet on the
// disk), and nothing needs to flush them.  Found after the system
// restarted (its cache of unwritten data lost), the files are written
// again from it.  The next commit of images in the directory carries the
// resting journal's entries into its own journal, whose one flush makes
// both durable, while it is young (DURABLE_RESTING_CARRY_SECONDS) and the
// two fit in the journal's limit; otherwise, and before any name there
// changes out of a commit, the resting journal is retired: its files are
// flushed where they are (many, while the system holds little unwritten
// data, by one flush of the file system) and it is dropped.  A commit of
// fewer such files than DURABLE_DATA_JOURNAL_MIN flushes them.
constexpr const char *DURABLE_DATA_JOURNAL = "___commitd";
// A resting journal older than this is retired rather than carried: the
// system has most likely written its files to the disk by then, so that
// their flushes cost little.
constexpr long DURABLE_RESTING_CARRY_SECONDS = 60;
constexpr size_t DURABLE_DATA_JOURNAL_MIN = 2;
// The largest file whose image goes into the journal, and the most bytes
// of images one journal holds by default (settable: 0 keeps every file's
// own flush, so that the tests can take that road on any machine).
constexpr long DURABLE_JOURNAL_FILE_MAX = 64 * 1024;
long &durable_journal_data_limit();
constexpr const char *DURABLE_WRITING_JOURNAL = "___commitw";

// Below this many questions a reading of the directory costs more than a
// look at each file (a chapter may hold many thousands).
constexpr size_t DURABLE_LISTING_MIN = 16;

class durable_rename_group {
  public:
    // An empty directory makes an idle group.
    durable_rename_group(const std::string &dir, const std::string &prefix, bool all_or_nothing = false);
    // Applies what is pending (failures leave their temporaries).
    ~durable_rename_group();
    durable_rename_group(const durable_rename_group &) = delete;
    durable_rename_group &operator=(const durable_rename_group &) = delete;
    // The label of the renames asked from now on (an object's name).
    void label(const std::string &text);
    // Applies the pending renames and flushes the directory; false with
    // the first failure since the last flush when a rename or a file's
    // flush failed (the others are made), or when the one flush of many
    // files failed (none is made).
    bool flush(durable_rename_failure *failed);
    // Removes what is pending, renaming nothing.
    void drop();
    // The innermost group open on this thread, or null.
    static durable_rename_group *open_here();
    bool all_or_nothing() const { return all_or_nothing_; }
    // The most bytes of a file's image in dir the group takes in memory
    // now (see DURABLE_WRITING_JOURNAL); 0 when it takes none, as in a
    // commit announced (will_ask) with fewer than DURABLE_DATA_JOURNAL_MIN
    // objects.
    size_t image_room(const std::string &dir);
    // Takes the whole image of the file at path (at most image_room bytes),
    // in place of a temporary and its rename; replaces: a file may be
    // there.  Nothing is written before the commit.
    void take_image(const std::string &path, std::string image, bool replaces);
    // Whether a file named `name` may be in dir (one of the group's
    // directories) now.  From the DURABLE_LISTING_MIN-th question on, the
    // group reads the directory once and keeps it locked until the group
    // ends, so that no other session can add a name meanwhile; the names
    // this process gives in it are noted.  true when it cannot be told
    // (fewer questions, a directory that cannot be read or locked): the
    // caller looks at the file itself.  A name listed may have gone.
    bool may_exist(const std::string &dir, const std::string &name);
    // The caller is about to ask may_exist about n names of the group's
    // directory: when the questions will reach DURABLE_LISTING_MIN, the
    // first one reads the directory instead of leaving a look at each file
    // to the caller (a commit of many new objects then probes none).
    void will_ask(size_t n) { expected_questions_ = n; }
    // For the durable calls: path has just been given a name.
    void named(const std::string &path);
    // Whether path is a directory, looked at once in the group's life (the
    // backup directories a commit asks about for every object).
    bool is_directory_once(const std::string &path);

    // For the durable calls: whether the group takes this rename, or
    // skips this directory flush.
    bool defer_rename(const std::string &from, const std::string &to);
    bool defer_sync(int fd);
    bool take_temp(int fd, const std::string &path);
    // Applies what is pending when the group holds descriptors, so that a
    // process out of descriptors gets them back; whether any were held.
    bool give_back_descriptors();
    bool skip_dir_sync(const std::string &dir);
    bool defer_remove(const std::string &path);
    // Whether the temporaries made now in dir take the group's own names.
    bool names_temps(const std::string &dir, const std::string &prefix) const;
    void made_temp(const std::string &dir, const std::string &prefix, const std::string &path, int fd);

  private:
    struct temp {
        std::string path;
        int fd;
        bool sync = false;  // its flush waits for the group's flush
        int own = -1;       // the group's descriptor of the file, for that flush
        bool journaled = false;  // its image goes into the commit journal (data), unflushed
        std::string data;
    };
    struct pending {
        std::string from, to, label;  // from empty: a removal of to (unless at_name)
        bool sync;
        int own;
        bool journaled = false;
        std::string data;
        bool at_name = false;   // data is written at to past the commit point (no temporary)
        bool replaces = false;  // at_name: a file may be at to, replaced by a rename
    };
    // Gives each image taken in memory a temporary of its own, to be
    // flushed and renamed as those of the writers are; false on failure.
    bool write_temps_of_images();
    // Past the commit point of a writing journal: the images written, the
    // renames and removals made, in the journal's order; false on failure,
    // with the failing entry's index in *failed.
    bool write_at_names(size_t *failed);
    // The label of renames_[at], or of the first entry that has one (the
    // special-names file and the index carry none).
    std::string label_at(size_t at) const;
    // Whether the temporary, complete and handed over with fd, goes into
    // the commit journal instead of being flushed (see DURABLE_DATA_JOURNAL).
    bool take_into_journal(temp &t, int fd);
    // The entries of the data journal resting in the directory, as lines of
    // a journal, to go into this commit's (those of names this commit
    // changes left out), and their count; false when it is not to be
    // carried (see DURABLE_RESTING_CARRY_SECONDS).
    bool carry_resting_journal(std::string *carried, size_t *count);
    size_t journal_bytes_ = 0;  // bytes of images taken so far
    std::string dir_, prefix_, label_;
    std::string meta_;  // all-or-nothing: dir_ + "/__Meta", committed with dir_
    bool in_group_dir(const std::string &dir) const { return dir == dir_ || (!meta_.empty() && dir == meta_); }
    bool in_group_name(const std::string &path) const;
    std::vector<temp> temps_;
    bool defer(temp &t, int own);
    size_t waiting_for_flush() const;
    // Whether the file deferred now is to wait for one flush of the file
    // system (so the group keeps no descriptor of it).
    bool expect_one_flush();
    int one_flush_expected_ = -1;  // -1: not asked since the last apply
    size_t waiting_ = 0;           // temporaries and renames whose flush waits for the group's
    size_t held_ = 0;              // renames_ entries holding a descriptor (own >= 0)
    size_t batch_ = 0;             // the most files flushed together (and descriptors held)
    size_t expected_questions_ = 0;  // see will_ask
    bool flush_file_system(int *error);
    std::vector<pending> renames_;
    struct listing {
        std::string dir;
        std::unique_ptr<dir_lock> lock;
        std::unordered_set<std::string> names;
        bool known = false;  // read under the lock
        size_t asked = 0;
    };
    std::vector<listing> listings_;
    std::vector<std::pair<std::string, bool>> directories_;  // see is_directory_once
    durable_rename_failure failure_;
    bool dir_dirty_ = false;
    bool all_or_nothing_ = false;
    bool failed_ = false;  // all-or-nothing: a file's data could not be flushed, nothing will be committed
    // Flushes the data of the files waiting for it; flushed[i] false where
    // the file of renames_[i] is not on the disk.
    void flush_data(std::vector<bool> &flushed);
    void drop_all(int error);
    // Whether the directory was flushed after the names it changed.
    bool commit_all();
    void apply();
    durable_rename_group *outer_ = nullptr;
};

// Carries out the commit journal a process left in the directory, if any:
// each rename whose temporary is still there is made, each removal too,
// and the journal goes.  A journal that is not whole is dropped (its
// temporaries are swept as those of a dead process).  A resting data
// journal stays, unless retire asks for it to go (its files flushed).
// false when a journal is left that should have gone (it could not be
// carried out).  The directory lock calls it each time it takes the lock
// of the file system.
bool recover_commit_journal(const std::string &dir, bool retire = false);
// Whether a commit journal waits in dir, or (for a directory's __Meta) in
// the directory it belongs to: a commit is past its commit point there and
// its names are changing, or it was killed then (a resting data journal
// does not wait).
bool commit_journal_waiting(const std::string &dir);
// The id of the running system (changes at each start of it); empty when
// it cannot be told.  A data journal made under another id is carried out
// by writing its files again.
const std::string &durable_boot_id();
// Makes the directory whole before it is read: while a commit journal
// waits, the directory's lock is taken, which waits for a commit still
// running and carries out one a killed process left (nothing to do without
// a journal).  A reader that skipped this could see part of a task's
// objects new and the rest old.
void settle_commit_journal(const std::string &dir);

// ---- fault injection ------------------------------------------------------------

// For the tests: the nth call (from 1) from now of a step of the durable
// calls fails with the error, once; nth 0 turns it off.  Flushes of files
// and of directories are the sync step.
enum class durable_step { write, sync, rename, unlink };
void durable_fail_nth(durable_step step, long nth, int error);
// Whether the failure asked is still to come.
bool durable_failure_pending();

// ---- the directory lock ----------------------------------------------------------

// Removes the temporaries ("___" + pid in hex ...) that processes no longer
// running left in a directory; a temporary that may belong to a live
// process stays.  Returns the number removed.  The directory lock does it
// when it is taken (at most once a minute per directory).
long remove_dead_temporaries(const std::string &dir);

// An exclusive advisory lock (flock) of a directory for the life of the
// object.  Locks nest within the process (one descriptor per directory), so
// an update may call another that locks the same directory.  A directory
// that cannot be opened or locked is left unlocked: the lock is advisory.
class dir_lock {
  public:
    explicit dir_lock(const std::string &dir);
    ~dir_lock();
    dir_lock(const dir_lock &) = delete;
    dir_lock &operator=(const dir_lock &) = delete;
    bool held() const { return slot_ >= 0; }

  private:
    long slot_ = -1;  // entry of the process's lock table, or -1
};

// ---- The notification state (db/notify.h)

// The notification state: the state that makes the database code report
// stores, removals, attaches, moves and detaches to the front end, and the
// search-list length.

// Client-message codes of the database notifications.
enum : int32_t {
    NOTIFY_STORED = 1,
    NOTIFY_REMOVED = 2,
    NOTIFY_ATTACHED = 3,
    NOTIFY_DETACHED = 4,
    NOTIFY_BEFORE_STORE = 6,
    NOTIFY_BEFORE_DROP = 7
};

int SNotifyState(int state, evaluator_record *ev);
inline bool notifications_on(const evaluator_record *ev) { return ev && ev->notify_state; }

extern "C" {
S_EXPORT int S_NotificationState(int32_t *result, int32_t *state);
S_EXPORT long SNotifyGetNDatabase(void);
}

// ---- The database state (db/db_state.h)

// Frees the engine's record of this folder (null leaves it alone).
void drop_db_state(engine_record &engine);
// The counts of opens and closes of chapter libraries in the current engine's
// record, read as they are (the record is not made); false when there is no
// engine or no record.
bool db_chapter_library_counts(long *opens, long *closes);
