// The databases as storage knows them: for every database index its name,
// storage frame, frame object and name table, how many indices are handed
// out, and the lookups from a frame object and from a storage frame back to
// the index.  Storage answers from this table for the database frames (the
// frame object of a frame, the frame of a frame object, the name of a
// frame, the index check) without asking the layer above.
//
// The database layer keeps the table in step with its records: whatever
// places, renames, detaches or releases a record, or replaces its name
// table, notes the record here (db/dbtable.h), and the lookups are entered
// and forgotten only by it.  Indices run from -1 (the session database);
// entry i + 1 is index i.
#pragma once

#include "core/evaluator.h"

struct name_table;
struct s_object;

// What storage keeps of one database record.
struct db_frame_entry {
    const char *name = nullptr;          // the database's name; null once detached
    s_object *frame_object = nullptr;    // frame object of its storage frame
    name_table *table = nullptr;         // its name table, walked by the index check; null: none
    long frame = 0;                      // storage frame owning its objects
    bool used = false;                   // the slot holds a database
};

// The index the lookups answer when no database has the key.
inline constexpr long NO_DB_INDEX = -3;

// ---- kept by the database layer ---------------------------------------------

// Makes the two lookups (sized for n databases) when they are not yet made.
void db_frames_open(long n, evaluator_record *ev);
// Makes room for the entries of indices -1 .. capacity - 1, so that noting
// a record within them allocates nothing.
void db_frames_reserve(long capacity);
// Entry `index` becomes `entry` (an index below -1 sets none), and the
// indices handed out are -1 .. count - 2.
void db_frames_note(long index, const db_frame_entry &entry, long count);
// Enters the database's frame object (when it has one) and storage frame in
// the lookups, or forgets both.
void db_frames_enter(long index, const s_object *frame_object, long frame, evaluator_record *ev);
void db_frames_forget(const s_object *frame_object, long frame, evaluator_record *ev);
// Forgets every database and frees the lookups (the database table's clean-up).
void db_frames_close(evaluator_record *ev);

// ---- the answers ------------------------------------------------------------

// The index of the database of a frame object, or of a storage frame, or NO_DB_INDEX.
long db_index_of_frame_object(const s_object *frame_object);
long db_index_of_storage_frame(long frame);
// The entry of a database index, or null outside the indices handed out.
const db_frame_entry *db_frame_at(long index);
// Indices handed out: -1 .. db_frames_count() - 2 (0 before the first).
long db_frames_count();
// Frame object of a database's storage frame (the slot in use), or null.
s_object *db_frame_object(long frame);
// Storage frame of a database's frame object, or UNKNOWN_FRAME_OBJECT.
long db_frame_of_object(const s_object *frame_object);
// Name of the first database whose storage frame this is ("" once it is
// detached), or null.
const char *s_db_frame_name(long frame, evaluator_record *ev);
// Checks the name table of every database from index 0 on.
void check_db_tables(evaluator_record *ev);
