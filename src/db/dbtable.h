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
#pragma once

#include <S.h>

#include <cstdint>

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
