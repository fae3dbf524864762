// Index tables and frame tables: index_table (open hash from pointer-sized
// keys to nonzero values), and the name table and map table of each storage
// frame.

#include "storage/allocation.h"
#include "storage/dimensions.h"
#include "storage/frames.h"
#include "storage/tables.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/open_hash.h"

#include <climits>
#include <cstring>

namespace {

// A deleted slot keeps a marker of its own instead of becoming empty, so a scan over the entries
// must skip both.
inline bool live_key(long key) { return key != 0 && key != INDEX_DELETED_KEY; }

// Empty and deleted slots of an index table.
struct index_slots {
    static bool empty(const index_entry &e) { return e.key == 0; }
    static bool deleted(const index_entry &e) { return e.key == INDEX_DELETED_KEY; }
};

inline int32_t key_start(long key, int32_t size) {
    // The unsigned casts keep the start in 0..size-1 for negative keys too. With a 64-bit long,
    // key -1 and size 10 start at slot 5, where a signed remainder would give -1.
    return static_cast<int32_t>(static_cast<unsigned long>(key) % static_cast<unsigned long>(size));
}

// The probe: test(entry) decides a hit among entries with the key.
template <typename Test>
long probe(long key, index_table *table, int32_t *slot, Test test) {
    // A missing or freed table reads as "not found", and slot -1 tells enter that there is no
    // place to store yet.
    if (!table || !table->entries || table->size <= 0) {
        if (slot) *slot = -1;
        return 0;
    }
    return open_hash::probe<index_slots>(table, key_start(key, table->size), slot, false,
                                         [&](const index_entry &e) { return e.key == key && test(e); });
}

// The slot of an entry in a table being rebuilt.  Entries may share a key
// (index_lookup_f): always take a free slot.
int32_t free_slot(index_table &next, const index_entry &e) {
    int32_t slot = -1;
    // The test refuses every hit, so the probe passes entries with an equal key and ends at a free
    // slot. Accepting one would merge two entries into one.
    probe(e.key, &next, &slot, [](const index_entry &) { return false; });
    return slot;
}

void rebuild(index_table *table, int32_t new_size, evaluator_record *ev) {
    open_hash::rebuild<index_slots>(table, new_size, free_slot, ev);
}

int rebuild_check(index_table *table, evaluator_record *ev) {
    if (!table) s_error(ev, "internal error: null index table pointer");
    return open_hash::rebuild_if_needed<index_slots>(table, free_slot, ev);
}

}  // namespace

// ---- index tables --------------------------------------------------------------

index_table *index_table_alloc(long n, double load, long frame, evaluator_record *ev) {
    return open_hash::alloc<index_table>(n, load, 0, frame, ev);
}

long index_lookup(long key, index_table *table, int32_t *slot) {
    // A result of 0 means "not found", which is why enter refuses to store the value 0. The slot
    // then reported is where enter may put the key.
    return probe(key, table, slot, [](const index_entry &) { return true; });
}

long index_lookup_f(long key, index_table *table, int32_t *slot, index_match_test test,
                    void *argument) {
    // Several entries may share a key; the probe goes on past those whose value the caller's test
    // rejects.
    return probe(key, table, slot, [&](const index_entry &e) {
        return test(e.value, key, argument) != 0;
    });
}

namespace {

// Enters key -> value; the extra word is set only when one is given.
void enter(long key, index_table *table, int32_t slot, long value, const long *extra,
           evaluator_record *ev) {
    // 0 is the empty-slot key, so it is as reserved as the deleted marker.
    if (key == INDEX_DELETED_KEY || key == 0)
        s_error(ev, "the pointer/index value %ld is reserved and can't be used in an index table",
                key);
    // A rebuild moves the entries, so a slot from the caller's earlier lookup is void and the key
    // is looked up again. If there is still no free slot, the table grows and the lookup is
    // repeated.
    if (rebuild_check(table, ev) || slot < 0) {
        slot = -1;
        index_lookup(key, table, &slot);
        if (slot < 0) {
            rebuild(table, open_hash::grown_size(table->size, ev), ev);
            index_lookup(key, table, &slot);
        }
    }
    if (slot >= table->size || slot < 0)
        s_error(ev, "tried to enter in position %d of table of length %d", slot + 1, table->size);
    if (value == 0)
        s_error(ev, "tried to enter a value of %ld in index table: must be >0", value);
    index_entry &e = table->entries[slot];
    // A deleted slot is first turned into an empty one, so the step for new entries below sets its
    // key and counts it. Reusing one thus lowers deleted by 1 and raises count by 1.
    if (e.key == INDEX_DELETED_KEY) {
        e.key = 0;
        table->deleted--;
    } else if (e.key != 0 && e.key != key) {
        s_error(ev, "trying to enter into occupied position in index table");
    }
    if (e.key == 0) {
        e.key = key;
        e.extra = 0;
        table->count++;
    }
    e.value = value;
    if (extra) e.extra = *extra;
}

}  // namespace

void index_enter_extra(long key, index_table *table, int32_t slot, long value, long extra,
                       evaluator_record *ev) {
    enter(key, table, slot, value, &extra, ev);
}

void index_enter(long key, index_table *table, int32_t slot, long value, evaluator_record *ev) {
    enter(key, table, slot, value, nullptr, ev);
}

int index_unhash(long key, index_table *table, evaluator_record *ev) {
    int32_t slot = -1;
    if (!index_lookup(key, table, &slot) || slot < 0) return 0;
    index_entry &e = table->entries[slot];
    // The marker, not 0, goes in: an empty slot would end the probe for keys that were placed
    // beyond this one.
    e.key = INDEX_DELETED_KEY;
    e.value = 0;
    e.extra = 0;
    table->count--;
    table->deleted++;
    // Nonzero tells the caller that the table was rebuilt and that slot numbers taken earlier no
    // longer hold.
    return rebuild_check(table, ev);
}

int index_table_walk(index_table *table, int32_t *pos, long *key, long *value) {
    if (!table || !table->entries) s_error(S_evaluator, "Invalid table given to index_table_walk");
    // Start with *pos at 0; each hit leaves it one past the slot found, so a hit in slot 2 resumes
    // at 3. The end sets -1, from which another call would start over. Entering or removing keys
    // in between may rebuild the table and upset the order.
    for (int32_t i = *pos > 0 ? *pos : 0; i < table->size; i++) {
        const index_entry &e = table->entries[i];
        if (!live_key(e.key)) continue;
        *pos = i + 1;
        *key = e.key;
        *value = e.value;
        return 1;
    }
    *pos = -1;
    *key = 0;
    *value = 0;
    return 0;
}

s_object *index_table_summary(index_table *table, evaluator_record *ev) {
    // An empty table record with entries gives a 2 by 0 matrix, but a missing table gives a double
    // vector of length 0.
    if (!table || !table->entries) return alcvec(S_MODE_DOUBLE, 0, ev);
    int32_t count = table->count;
    // Each entry fills one column of a 2-row matrix, key above value. With 3 entries there are 6
    // integers, and the second entry takes out[2] and out[3].
    s_object *result = alcvec(S_MODE_INT, 2 * static_cast<long>(count), ev);
    int32_t *out = result->value.Long;
    // Pointer keys do not fit a 32-bit integer: those words read NA.
    auto word = [](long w) {
        // A word equal to the NA pattern also reads NA, as the two could not be told apart in the
        // result.
        return w >= INT32_MIN && w <= INT32_MAX && w != static_cast<int32_t>(S_NA_WORD)
                   ? static_cast<int32_t>(w)
                   : static_cast<int32_t>(S_NA_WORD);
    };
    int32_t found = 0;
    for (int32_t i = 0; i < table->size; i++) {
        const index_entry &e = table->entries[i];
        if (!live_key(e.key)) continue;
        // The test precedes the writes, so a count that is too low cannot lead past the end of the
        // result.
        if (found >= count) s_error(ev, "internal error: clobbered index table (too many entries)");
        out[2 * found] = word(e.key);
        out[2 * found + 1] = word(e.value);
        found++;
    }
    if (found < count)
        s_warning(ev, "internal error: Expected %d entries in index table, only %d were non-empty",
                  count, found);
    s_object *dim = alcvec(S_MODE_INT, 2, ev);
    dim->value.Long[0] = 2;
    dim->value.Long[1] = count;
    set_dim(result, dim);
    return result;
}

void index_table_free(index_table *table, evaluator_record *ev) {
    if (!table) return;
    // The block's size is computed from table->size, so the fields are cleared only afterwards.
    // The record itself stays, and lookups in it then find nothing.
    free_table_storage(table->entries, table->frame,
                       static_cast<size_t>(table->size) * sizeof(index_entry), ev);
    table->entries = nullptr;
    table->size = 0;
    table->count = 0;
    table->deleted = 0;
}

void index_tableDelete(index_table *table, evaluator_record *ev) {
    // Only a table in the constant frame is deleted; one in another frame is left whole, entries
    // included.
    if (!table || table->frame != CONSTANT_FRAME) return;
    // The entries go first, because their address, frame and size are read from the record.
    index_table_free(table, ev);
    S_ok_free(table, ev);
}

void DINDEX_TABLE(index_table *table) {
    evaluator_record *ev = S_evaluator;
    if (!table || !table->entries || table->count == 0) {
        s_diagnostic(ev, "<empty index table>\n");
        return;
    }
    for (int32_t i = 0; i < table->size; i++) {
        const index_entry &e = table->entries[i];
        if (e.key == INDEX_DELETED_KEY)
            s_diagnostic(ev, "%d: <UNHASHED_EARLIER>\n", i);
        else if (e.key != 0)
            s_diagnostic(ev, "%d: index: %ld value: %ld\n", i, e.key, e.value);
    }
}

// The last argument is ignored.
long Index_lookup(long key, index_table *table, int32_t *slot, void *) {
    return index_lookup(key, table, slot);
}

void Index_enter(long key, index_table *table, int32_t slot, long value, evaluator_record *ev) {
    index_enter(key, table, slot, value, ev);
}

int Index_unhash(long key, index_table *table, evaluator_record *ev) {
    return index_unhash(key, table, ev);
}

// ---- frame tables -----------------------------------------------------------------

namespace {

void check_frame_number(long frame, evaluator_record *ev) {
    // Negative numbers are valid down to the capacity itself, others below the frame count. With a
    // capacity of 4 and 3 frames, -4 to 2 pass.
    if (frame < -negative_frame_capacity() || frame >= ev->n_storage_frames)
        s_error(ev, "%ld is not a valid allocation frame number", frame);
}

}  // namespace

name_table *frame_table(long frame, evaluator_record *ev) {
    check_frame_number(frame, ev);
    name_table **slot = frame_table_slot(frame, ev);
    // A frame without a slot reads as having no table, whereas make_db_table treats it as an
    // error.
    return slot ? *slot : nullptr;
}

name_table *make_db_table(long n, double load, long frame, evaluator_record *ev) {
    check_frame_number(frame, ev);
    name_table **slot = frame_table_slot(frame, ev);
    if (!slot) s_error(ev, "%ld is not a valid allocation frame number", frame);
    // The table is complete before the slot is set, so an error during allocation leaves the slot
    // as it was.
    name_table *table = name_table_alloc(n, load, frame, ev);
    *slot = table;
    return table;
}

// ---- map tables ------------------------------------------------------------------

namespace {

void **map_slot(long frame, evaluator_record *ev) {
    if (frame >= 0) {
        if (frame >= ev->n_storage_frames)
            s_error(ev, "index for evaluation frame map out of range (%ld >= %ld)", frame,
                    ev->n_storage_frames);
    } else if (-frame - 1 >= negative_frame_capacity()) {
        s_error(ev, "index for database frame map out of range (%ld >= %ld)", -frame - 1,
                negative_frame_capacity());
    }
    void **slot = frame_map_slot(frame, ev);
    if (!slot) s_error(ev, "%ld is not a valid allocation frame number", frame);
    return slot;
}

}  // namespace

index_table *get_frame_map(long frame, evaluator_record *ev) {
    // The slot is an untyped pointer, and the cast holds because set_frame_map accepts index
    // tables only. The result is null when the slot holds none.
    return static_cast<index_table *>(*map_slot(frame, ev));
}

void set_frame_map(long frame, index_table *table, evaluator_record *ev) {
    *map_slot(frame, ev) = table;
}
