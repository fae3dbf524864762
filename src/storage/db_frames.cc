// The table of the databases kept by storage (db_frames.h): the entries the
// database layer notes, the two lookups it enters, and the answers storage
// gives from them for the database frames.
#include "storage/db_frames.h"

#include "core/core.h"
#include "storage/frames.h"
#include "storage/names.h"
#include "storage/storage_state.h"
#include "storage/tables.h"

namespace {

// The lookups store index + 2, so that index -1 is stored as 1 and 0 means absent.
long lookup_value(long index) { return index + 2; }
// A stored 1 gives back index -1 and a stored 2 gives index 0; the 0 of a failed lookup becomes
// NO_DB_INDEX.
long index_of_value(long value) { return value ? value - 2 : NO_DB_INDEX; }

long object_key(const s_object *frame_object) { return reinterpret_cast<long>(frame_object); }
// Maps frame 1 to 0, frame 0 to 1 and frame -1 to 2, so frames at or below 0 get positive keys.
long frame_key(long frame) { return 1 - frame; }

}  // namespace

// ---- kept by the database layer ---------------------------------------------

void db_frames_open(long n, evaluator_record *ev) {
    db_frames_state &st = storage_st().dbs;
    // Each table is made only when absent, so opening again keeps what was entered.
    if (!st.by_object) st.by_object = index_table_alloc(n, 1.5, CONSTANT_FRAME, ev);
    if (!st.by_frame) st.by_frame = index_table_alloc(n, 1.5, CONSTANT_FRAME, ev);
}

void db_frames_reserve(long capacity) {
    db_frames_state &st = storage_st().dbs;
    // One more than the capacity, because the entry of index -1 takes slot 0. The entries only
    // grow here.
    auto wanted = static_cast<size_t>(capacity + 1);
    if (st.entries.size() < wanted) st.entries.resize(wanted);
}

void db_frames_note(long index, const db_frame_entry &entry, long count) {
    db_frames_state &st = storage_st().dbs;
    // The database table reserves the entries as it grows, so this resize
    // finds them there.
    size_t need = static_cast<size_t>(count > index + 2 ? count : index + 2);
    if (st.entries.size() < need) st.entries.resize(need);
    // An index below -1 stores no entry, but the count below is still taken over.
    if (index >= -1) st.entries[static_cast<size_t>(index + 1)] = entry;
    st.count = count;
}

// Both lookups lead to the same index. A database without a frame object is entered by its frame
// alone.
void db_frames_enter(long index, const s_object *frame_object, long frame, evaluator_record *ev) {
    db_frames_state &st = storage_st().dbs;
    if (frame_object) index_enter(object_key(frame_object), st.by_object, -1, lookup_value(index), ev);
    index_enter(frame_key(frame), st.by_frame, -1, lookup_value(index), ev);
}

// Removes the lookups only: the entry and the count stay until db_frames_note changes them.
void db_frames_forget(const s_object *frame_object, long frame, evaluator_record *ev) {
    db_frames_state &st = storage_st().dbs;
    if (frame_object && st.by_object) index_unhash(object_key(frame_object), st.by_object, ev);
    if (st.by_frame) index_unhash(frame_key(frame), st.by_frame, ev);
}

void db_frames_close(evaluator_record *ev) {
    db_frames_state &st = storage_st().dbs;
    index_tableDelete(st.by_object, ev);
    index_tableDelete(st.by_frame, ev);
    // Null pointers let db_frames_open make new tables, and with the count at 0 db_frame_at
    // answers null for every index.
    st.by_object = st.by_frame = nullptr;
    st.entries.clear();
    st.count = 0;
}

// ---- the answers ------------------------------------------------------------

long db_index_of_frame_object(const s_object *frame_object) {
    db_frames_state &st = storage_st().dbs;
    if (!frame_object || !st.by_object) return NO_DB_INDEX;
    return index_of_value(index_lookup(object_key(frame_object), st.by_object, nullptr));
}

long db_index_of_storage_frame(long frame) {
    db_frames_state &st = storage_st().dbs;
    if (!st.by_frame) return NO_DB_INDEX;
    return index_of_value(index_lookup(frame_key(frame), st.by_frame, nullptr));
}

const db_frame_entry *db_frame_at(long index) {
    db_frames_state &st = storage_st().dbs;
    // The count includes index -1, so a count of 3 admits -1, 0 and 1. The pointer returned is
    // good only until the entries are next resized or cleared.
    if (index < -1 || index > st.count - 2) return nullptr;
    return &st.entries[static_cast<size_t>(index + 1)];
}

long db_frames_count() { return storage_st().dbs.count; }

s_object *db_frame_object(long frame) {
    const db_frame_entry *e = db_frame_at(db_index_of_storage_frame(frame));
    // An entry not in use gives null here, while db_frame_of_object answers from the entry without
    // looking at used.
    return e && e->used ? e->frame_object : nullptr;
}

long db_frame_of_object(const s_object *frame_object) {
    const db_frame_entry *e = db_frame_at(db_index_of_frame_object(frame_object));
    return e ? e->frame : UNKNOWN_FRAME_OBJECT;
}

const char *s_db_frame_name(long frame, evaluator_record *) {
    const db_frames_state &st = storage_st().dbs;
    // Scans the entries instead of using the lookup. A used entry without a name gives "", which
    // keeps it distinct from the null for no such database.
    for (long i = -1; i < st.count - 1; i++) {
        const db_frame_entry &e = st.entries[static_cast<size_t>(i + 1)];
        if (e.used && e.frame == frame) return e.name ? e.name : "";
    }
    return nullptr;
}

void check_db_tables(evaluator_record *ev) {
    const db_frames_state &st = storage_st().dbs;
    // Starts at index 0, so the table of the entry at index -1 is not checked here.
    for (long i = 0; i < st.count - 1; i++)
        if (name_table *table = st.entries[static_cast<size_t>(i + 1)].table) check_name_table(table, ev);
}
