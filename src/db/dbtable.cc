// The database table: records addressed from -1, their growth and the
// choice of a slot for a new database, the name and identity lookup tables
// (-> index + 2), what storage keeps of the records (its table of the
// databases, storage/db_frames.h, with the frame-object and storage-frame
// lookups), the session and thread databases, thread globals and the
// database-list lock word.
//
// Invariants: pointer i of the pointer array is the record in array slot
// i + 1, for i in -1 .. capacity - 1; the lookup tables store index + 2, so
// slot -1 is stored as 1 and 0 means absent; storage's entry of every index
// below the slot count says what the record says (db_frames_in_step), and
// storage's entries are reserved for the whole capacity.
#include "db/dbtable.h"
#include "db/db_state.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/chapter_libraries.h"
#include "db/filenames.h"
#include "db/get_exists.h"
#include "db/objects_index.h"
#include "db/search.h"
#include "db/session.h"
#include "db/store_format.h"
#include "platform/platform.h"
#include "storage/storage.h"

// Keeps the process-wide table of databases: it hands out slots, grows the storage behind them,
// and keeps the name and identity lookups and storage's own copy of each record consistent with
// it. A new database goes through set_new_db, which picks a frame, builds the name table and name,
// lets place_db_record copy the record into a slot, and then registers the names. Session
// databases must exist before any others, because the first one takes the session frame;
// ensure_db_table sees to that. State is shared through db_st(), and growth may move the records,
// so code here goes back to db_at after placing one. The rest serves thread databases, the list
// lock, symbol lookup in attached libraries and teardown.
const char *const db_type_names[6] = {"unused", "directory", "object",
                                      "user-defined", "table", "threadLock"};
const char *const db_status_names[5] = {"unmodified", "read", "readwrite", "modified",
                                        "detached"};
const char *const db_purpose_names[7] = {"regular",        "meta",     "help",     "search",
                                         "data-only",      "reload-special", "temporary"};
// Indexed by a bit pattern: 4 gives read, and 1 (search) and 2 (write) add to it, so 6 is
// read/write and 7 has all three. Without the 4 the text is empty.
const char *const db_permission_names[8] = {"",     "",            "",           "",
                                            "read", "read/search", "read/write", "read/write/search"};

static_assert(DB_NONE == NO_DB_INDEX, "storage's lookups answer the table's own 'none'");

namespace {

// Lends its address to db_placeholder. It is only a 32-bit word, so the resulting pointer is for
// comparison and must not be dereferenced as an object.
int32_t placeholder_word = 0;

// Compared with the new capacity, not with the databases in use. Doubling from 50 reaches 102400;
// the next step, 204800, is over the limit and ends the process.
constexpr long RUNAWAY_LIMIT = 200000;

long table_value(long index) { return index + 2; }
// A lookup answer of 0 means no entry and becomes DB_NONE; a stored 5 gives back slot 3.
long index_from_value(long value) { return value ? value - 2 : DB_NONE; }

// Must run after every move of the records, since the pointers hold addresses inside that array.
// The bound is inclusive because slots -1 to capacity - 1 make capacity + 1 records.
void point_all() {
    for (long i = 0; i <= db_st().capacity; i++) db_st().pointers[i] = &db_st().records[i];
}

// The lookup tables (storage's of the frame objects and storage frames
// first) and the session frame objects.
void make_frame_tables(long n, evaluator_record *ev) {
    db_frames_open(n, ev);
    // Both tables are made in CONSTANT_FRAME and not in whatever frame is current, as they must
    // outlast the evaluation that first needs them. The null tests keep existing entries if the
    // tables are already there.
    if (!db_st().identity_table) db_st().identity_table = index_table_alloc(50, 1.5, CONSTANT_FRAME, ev);
    if (!db_st().db_name_table) db_st().db_name_table = name_table_alloc(50, 1.5, CONSTANT_FRAME, ev);
    session_frames_init(ev);
}

// The two session frames each have one shared object, fetched after making sure it exists. Any
// other frame gets a fresh empty list that names itself as its own frame.
s_object *new_frame_object(long frame, evaluator_record *ev) {
    if (frame == SESSION_FRAME || frame == SESSION_META_FRAME) {
        session_frames_init(ev);
        return session_frame_object(frame);
    }
    s_object *fo = alcvec(S_MODE_LIST, 0, ev);
    fo->frame = fo;
    return fo;
}

}  // namespace

void db_install_upcalls(s_upcalls &up) {
    class_meta_install_upcalls(up);
}

const char *db_purpose_name(long purpose) {
    return purpose >= 0 && purpose <= 6 ? db_purpose_names[purpose] : "";
}

s_object *db_placeholder() { return reinterpret_cast<s_object *>(&placeholder_word); }

// ---- the table -------------------------------------------------------------------

db_record *db_at(long index) {
    // Slots at and above the slot count are scratch records (not yet handed out).
    if (!db_st().pointers || index < -1 || index > db_st().capacity - 1) return nullptr;
    return db_st().pointers[index + 1];
}

long db_slot_count() { return db_st().slot_count; }
long db_table_capacity() { return db_st().capacity; }
// Increments before returning, so serials are not reused while the process runs; teardown leaves
// the counter alone.
long db_next_serial() { return ++db_st().serial_counter; }

// ---- what storage keeps of the records -------------------------------------------------

void note_db_record(long index) {
    // Slots start at -1, so the number handed out is slot_count + 1: with slot_count 1, slots -1
    // and 0 are in use and the count is 2.
    long count = db_st().slot_count + 1;
    db_record *r = index < count - 1 ? db_at(index) : nullptr;
    if (!r) {
        db_frames_note(DB_NONE, {}, count);  // the count alone
        return;
    }
    db_frames_note(index, {r->name, r->frame_object, r->table, r->frame, r->kind != DB_UNUSED}, count);
}

// Reports at scope exit, so changes made to the record after the guard was declared are included.
// It holds an index and fetches the record again, so a table that moved meanwhile does no harm.
noted_db_record::~noted_db_record() { note_db_record(index); }

// Consistency check with no side effects. Names are compared as pointers, so an equal string at
// another address counts as out of step.
bool db_frames_in_step() {
    if (db_frames_count() != db_st().slot_count + 1) return false;
    for (long i = -1; i < db_st().slot_count; i++) {
        const db_record *r = db_at(i);
        const db_frame_entry *e = db_frame_at(i);
        if (!r || !e) return false;
        if (e->used != (r->kind != DB_UNUSED) || e->name != r->name || e->frame != r->frame ||
            e->frame_object != r->frame_object || e->table != r->table)
            return false;
    }
    return true;
}

void alloc_db_table(long n, evaluator_record *ev) {
    // First allocation: room for at least 50 slots plus slot -1, zeroed. The lookup tables come
    // last, once the array is usable.
    if (db_st().capacity < 1) {
        long cap = n > 50 ? n : 50;
        db_frames_reserve(cap);
        db_st().records = static_cast<db_record *>(S_ok_calloc(static_cast<size_t>(cap + 1), sizeof(db_record), ev));
        db_st().pointers = static_cast<db_record **>(S_ok_calloc(static_cast<size_t>(cap + 1), sizeof(db_record *), ev));
        db_st().capacity = cap;
        point_all();
        db_st().main_pid = static_cast<long>(QvGetpid());
        make_frame_tables(cap, ev);
        return;
    }
    // The highest valid slot is capacity - 1, so n equal to the capacity must grow: with capacity
    // 50 and n 50 the new capacity is 100.
    if (n < db_st().capacity) return;
    long cap = 2 * db_st().capacity > n ? 2 * db_st().capacity : n;
    if (cap > RUNAWAY_LIMIT) {
        char text[120];
        std::snprintf(text, sizeof text, "Looks like runaway database creation: %ld databases allocated!",
                      db_st().capacity);
        s_terminate(text);
    }
    db_frames_reserve(cap);
    // The pointers grow first: until the records move they still point into
    // them, so a growth that fails leaves a table that holds.
    db_st().pointers = static_cast<db_record **>(S_ok_realloc(db_st().pointers, static_cast<size_t>(cap + 1) * sizeof(db_record *), ev));
    db_st().records = static_cast<db_record *>(S_ok_realloc(db_st().records, static_cast<size_t>(cap + 1) * sizeof(db_record), ev));
    // Clears only the added tail, as realloc leaves it undefined. Going from 50 to 100, records 0
    // to 50 are kept and the 50 from 51 on are zeroed.
    std::memset(db_st().records + db_st().capacity + 1, 0, static_cast<size_t>(cap - db_st().capacity) * sizeof(db_record));
    db_st().capacity = cap;
    point_all();
}

db_record *new_d_b(int with_tables, evaluator_record *ev) {
    auto *r = static_cast<db_record *>(S_alloc(1, sizeof(db_record), ev));
    r->name = nullptr;
    r->kind = DB_UNUSED;
    r->status = DB_READWRITE;
    r->dictionary = 1;
    r->path = Empty_name->value.Char;
    r->non_files = nullptr;
    // Each auxiliary cell is a separately allocated zeroed long owned by the record; delete_d_b
    // releases them.
    if (with_tables)
        for (long *&cell : r->aux) cell = static_cast<long *>(S_ok_calloc(1, sizeof(long), ev));
    return r;
}

// Frees the auxiliary cells but not the record itself, which may be an element of the table's
// array. Nulling each pointer makes a second call harmless.
void delete_d_b(db_record *record, evaluator_record *ev) {
    if (!record) return;
    for (long *&cell : record->aux) {
        if (cell) S_ok_free(cell, ev);
        cell = nullptr;
    }
}

// Copies the record into a slot and returns the index. The slot takes over the auxiliary cells, so
// the caller must not pass the source record to delete_d_b afterwards.
long place_db_record(db_record *record, long hint, evaluator_record *ev) {
    // A duplicate name only draws a warning; the database is still placed.
    if (record->name && *record->name && db_index_of_name(record->name, ev) != DB_NONE)
        s_warning(ev, "a database with name \"%s\" already in search list: access by where=\"%s\" may not work",
                  record->name, record->name);
    long index = DB_NONE;
    // The hint counts only if that slot was already handed out and is unused now. Passing
    // slot_count as the hint therefore never matches and leads to the search below.
    if (hint >= -1 && hint < db_st().slot_count && db_st().pointers && db_st().pointers[hint + 1]->kind == DB_UNUSED) index = hint;
    // Searches from the highest slot down to -1, so the most recently numbered free slot is reused
    // before the table is extended.
    for (long i = db_st().slot_count - 1; index == DB_NONE && i >= -1; i--)
        if (db_st().pointers[i + 1]->kind == DB_UNUSED) index = i;
    if (index == DB_NONE) {
        // The table grows before the slot is handed out: a growth that
        // fails leaves no slot beyond the records.
        index = db_st().slot_count;
        if (index >= db_st().capacity) alloc_db_table(index, ev);
        db_st().slot_count++;
    }
    noted_db_record noted{index};
    db_record *slot = db_st().pointers[index + 1];
    // Releases cells left by the slot's former occupant before the copy overwrites their pointers.
    delete_d_b(slot, ev);
    std::memcpy(slot, record, sizeof(db_record));
    db_frames_enter(index, slot->frame_object, slot->frame, ev);
    return index;
}

// Attaches a database and returns its index. A null record means a plain table database. The
// record passed in is a template: after placement the live one is in the table, and changes to the
// template no longer count.
long set_new_db(s_object *attached, const char *name, long purpose, long hint, db_record *record,
                long table_size, evaluator_record *ev) {
    if (db_st().capacity < 1) alloc_db_table(0, ev);
    if (!record) {
        record = new_d_b(1, ev);
        record->kind = DB_TABLE;
    }
    long frame;
    // The order of the tests matters. Temporary databases live in the current evaluation frame, or
    // frame 1 if there is none; the first session database gets SESSION_FRAME whatever its record
    // says; after that a negative frame in the record is kept and any other is replaced by a new
    // one.
    if (purpose == DB_TEMPORARY)
        frame = ev->cur_frame >= 1 ? ev->cur_frame : 1;
    else if (!db_st().session_made)
        frame = SESSION_FRAME;
    else if (record->frame >= 0)
        frame = next_db_frame(ev);
    else
        frame = record->frame;
    record->frame = frame;
    {
        // The name table, path and frame object are made with the database's own frame in effect,
        // so that they live as long as it does and not as long as the caller's frame.
        scoped_alloc_frame in_db(frame, ev);
        // An evaluation frame keeps its own name table: a temporary database's
        // table is not recorded for the frame (nor where a frame has no slot).
        if (frame >= 1 || !frame_table_slot(frame, ev))
            record->table = name_table_alloc(table_size, 2.5, frame, ev);
        else
            record->table = make_db_table(table_size, 2.5, frame, ev);
        record->path = record->path && *record->path ? c_s_cpy(record->path, ev) : Empty_name->value.Char;
        record->purpose = static_cast<int32_t>(purpose);
        record->frame_object = new_frame_object(frame, ev);
    }
    long serial = db_next_serial();
    // A record that brings an identity keeps it. Otherwise the serial and the main process id make
    // one, the pid telling apart equal serials from different processes.
    if (!record->identity[0] && !record->identity[1]) {
        record->identity[0] = static_cast<int32_t>(serial);
        record->identity[1] = static_cast<int32_t>(db_st().main_pid);
    }
    // An unnamed database is called after its serial: serial 12 gives "#12".
    if (!name || !*name) {
        char text[32];
        std::snprintf(text, sizeof text, "#%ld", serial);
        record->name = make_name(text, ev)->value.Char;
    } else {
        record->name = make_name(name, ev)->value.Char;
    }
    long index = place_db_record(record, hint, ev);
    // The pointer must be replaced here, as the steps below have to write to the slot and not to
    // the template.
    record = db_at(index);
    {
        scoped_alloc_frame in_db(frame, ev);
        // Without an attached object the built-in empty one is used, or a new empty list if that
        // is not available, so there is always something to copy.
        s_object *what = attached ? attached : blt_in_empty();
        if (!what) what = alcvec(S_MODE_LIST, 0, ev);
        record->attached = copy_data(what, record->frame_object, ev);
        if (record->non_files) record->non_files = copy_data(record->non_files, record->frame_object, ev);
    }
    // For kinds other than directories this enters the name alone; init_session_dbs registers
    // again with 0 to add the identity.
    register_db_names(record, index, 1, ev);
    return index;
}

void register_db_names(db_record *record, long index, int directories_only, evaluator_record *ev) {
    noted_db_record noted{index};
    int32_t word = record->identity[0];
    // With directories_only set, the identity is entered only for a directory database with a
    // positive word. Zero and the deleted-key marker are refused below in either case, as they
    // cannot serve as keys.
    bool identity = !directories_only || (record->kind == DB_DIRECTORY && word > 0);
    if (identity && word != 0 && word != INDEX_DELETED_KEY)
        index_enter(word, db_st().identity_table, -1, table_value(index), ev);
    if (record->name && *record->name) {
        s_object *name = make_name(record->name, ev);
        // Replaces the caller's string with the name table's own, and the guard above then passes
        // that pointer on to storage.
        record->name = name->value.Char;
        name_enter(name, db_st().db_name_table, -1, table_value(index), ev);
    }
}

// Removes a key only while it still leads to this index. If two databases share a name and the
// entry belongs to the other one, it stays.
void unregister_db_names(db_record *record, long index, evaluator_record *ev) {
    int32_t word = record->identity[0];
    if (word != 0 && word != INDEX_DELETED_KEY && db_st().identity_table &&
        index_from_value(index_lookup(word, db_st().identity_table, nullptr)) == index)
        index_unhash(word, db_st().identity_table, ev);
    if (record->name && *record->name && db_st().db_name_table) {
        s_object *name = make_name(record->name, ev);
        if (index_from_value(name_lookup(name, db_st().db_name_table, nullptr)) == index)
            name_unhash(name, db_st().db_name_table, ev);
    }
}

void unregister_db_frames(db_record *record, evaluator_record *ev) {
    db_frames_forget(record->frame_object, record->frame, ev);
}

long db_index_of_name(const char *name, evaluator_record *ev) {
    if (!name || !*name || !db_st().db_name_table) return DB_NONE;
    return index_from_value(name_lookup(make_name(name, ev), db_st().db_name_table, nullptr));
}
long db_index_of_identity(int32_t word) {
    if (!db_st().identity_table || word == 0 || word == INDEX_DELETED_KEY) return DB_NONE;
    return index_from_value(index_lookup(word, db_st().identity_table, nullptr));
}

// ---- session and thread databases ------------------------------------------------------

void init_session_dbs(evaluator_record *ev) {
    if (db_st().capacity < 1) alloc_db_table(0, ev);
    // Makes the first slot handed out -1, the session database's fixed index; the metadata
    // database then gets slot 0.
    db_st().slot_count = -1;
    note_db_record(DB_NONE);  // storage's count follows
    db_st().session_made = false;
    long regular = set_new_db(nullptr, "Session_DB", DB_REGULAR, -1, nullptr, 0, ev);
    // Has to be set between the two attachments: earlier, the regular database would not be given
    // SESSION_FRAME; later, the metadata database would be given it too.
    db_st().session_made = true;
    register_db_names(db_at(regular), regular, 0, ev);
    ev->session_db = regular;
    db_record *meta_record = new_d_b(1, ev);
    meta_record->kind = DB_TABLE;
    meta_record->frame = SESSION_META_FRAME;
    long meta = set_new_db(nullptr, "Session_MetaData", DB_META, db_st().slot_count, meta_record, 0, ev);
    register_db_names(db_at(meta), meta, 0, ev);
    db_at(meta)->regular_name = db_at(regular)->name;
    long pair[2] = {regular, meta};
    install_session_pair(pair, ev);
}

// Cheap to repeat: does nothing once the table and session databases exist.
void ensure_db_table(evaluator_record *ev) {
    if (db_st().capacity < 1) alloc_db_table(0, ev);
    if (!db_st().session_made) init_session_dbs(ev);
}

// Attaches a regular and a metadata database for a thread and installs them as that thread's pair.
// Allocation and locking use the calling evaluator ev; only the session fields and the pair go to
// thread_ev.
void init_thread_db(evaluator_record *thread_ev, evaluator_record *ev) {
    db_list_lock lock(ev);
    ensure_db_table(ev);
    long number = ++db_st().thread_number;
    char name[64];
    std::snprintf(name, sizeof name, "Thread_DB_%ld", number);
    db_record *r = new_d_b(1, ev);
    r->kind = DB_TABLE;
    // A negative session frame the thread already has is kept by set_new_db; 0 asks it for a new
    // one, which is stored back below.
    r->frame = thread_ev->session_frame < 0 ? thread_ev->session_frame : 0;
    long regular = set_new_db(nullptr, name, DB_REGULAR, db_st().slot_count, r, 0, ev);
    thread_ev->session_frame = db_at(regular)->frame;
    thread_ev->session_db = regular;
    std::snprintf(name, sizeof name, "Thread_Meta_DB_%ld", number);
    long meta = set_new_db(nullptr, name, DB_META, db_st().slot_count, nullptr, 0, ev);
    db_at(meta)->regular_name = db_at(regular)->name;
    long pair[2] = {regular, meta};
    install_session_pair(pair, thread_ev);
}

// ---- thread globals --------------------------------------------------------------------

s_object *thread_global(s_object *name, evaluator_record *ev) {
    if (!ev->thread_globals || !name) return nullptr;
    // The table's values here are object pointers stored as integers, unlike the index + 2 values
    // of the database lookups; a missing name reads as 0 and becomes null.
    return reinterpret_cast<s_object *>(name_lookup(name, ev->thread_globals, nullptr));
}

// ---- the lock word ------------------------------------------------------------------------

void lock_db_list(evaluator_record *ev) {
    if (ev->db_list_lock == 0) ev->db_list_lock = 1;
}
void unlock_db_list(evaluator_record *ev) {
    if (ev->db_list_lock == 1) ev->db_list_lock = 0;
}
// Remembers whether the word was free before locking, so that a nested guard on the same evaluator
// leaves the unlocking to the outer one.
db_list_lock::db_list_lock(evaluator_record *e) : ev(e), taken(e->db_list_lock == 0) {
    lock_db_list(ev);
}
db_list_lock::~db_list_lock() {
    if (taken) unlock_db_list(ev);
}

// ---- compiled libraries of chapters ----------------------------------------------------------

void *do_dl_get(const char *symbol, long position, evaluator_record *ev) {
    if (position < 0 || position >= ev->n_search) return nullptr;
    db_record *r = db_at(search_regular_db(position, ev));
    if (!r || !r->library) return nullptr;
    return dl_get_entry(r->library, symbol, ev);
}

// The first position that has the symbol wins, so an earlier chapter hides the same symbol in a
// later one.
void *do_dl_search(const char *symbol, evaluator_record *ev) {
    for (long p = 0; p < ev->n_search; p++)
        if (void *address = do_dl_get(symbol, p, ev)) return address;
    return nullptr;
}

s_object *s_get_mainpid(void) {
    evaluator_record *ev = S_evaluator;
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    // Before the table is first allocated main_pid may still be 0, and the current process id
    // stands in.
    v->value.Long[0] = static_cast<int32_t>(db_st().main_pid ? db_st().main_pid : QvGetpid());
    return v;
}

// Lists the database names on another evaluator's search list, allocated in ev. Purpose 0 reads
// the regular list and 1 the metadata list; any other value, or a missing list, gives empty
// strings. The entries point at the records' names and are not copies.
s_object *remote_thread_searchPath(evaluator_record *ev, evaluator_record *other, long purpose) {
    long n = other->n_search;
    s_object *v = alcvec(S_MODE_CHAR, n, ev);
    for (long p = 0; p < n; p++) {
        long db = DB_NONE;
        if (purpose == 0 && other->db_index) db = other->db_index[p];
        if (purpose == 1 && other->meta_db_index) db = other->meta_db_index[p];
        db_record *r = db_at(db);
        v->value.String[p] = r && r->name ? r->name : Empty_name->value.Char;
    }
    return v;
}

void alloc_db_tableCleanup(evaluator_record *ev) {
    if (db_st().records) {
        // Covers every record up to the capacity, not just those handed out, and must come before
        // the array holding the cell pointers is freed.
        for (long i = 0; i <= db_st().capacity; i++) delete_d_b(&db_st().records[i], ev);
        S_ok_free(db_st().records, ev);
        S_ok_free(db_st().pointers, ev);
    }
    db_st().records = nullptr;
    db_st().pointers = nullptr;
    // With the capacity below 1 and the lookup pointers null, the next alloc_db_table starts
    // afresh through its first-allocation branch.
    db_st().capacity = -1;
    db_st().slot_count = -1;
    db_st().session_made = false;
    db_frames_close(ev);
    index_tableDelete(db_st().identity_table, ev);
    name_tableDelete(db_st().db_name_table, ev);
    db_st().identity_table = nullptr;
    db_st().db_name_table = nullptr;
}
