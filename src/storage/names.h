// Interned names and name tables.
//
// Owns the interned name objects (one per text, so names compare by pointer),
// their chunks, the global name table, the string hash charmash, the prime
// table sizes and every operation on name_table.
#pragma once

#include "core/evaluator.h"
#include "storage/object.h"

#include <atomic>
#include <cstdint>

// Counts the changes to name tables outside the evaluation frames (frame 1,
// databases, generics): caches of look-ups compare it to stay sound.
inline std::atomic<unsigned long> shared_names_epoch{1};
inline void note_shared_names_change() { shared_names_epoch.fetch_add(1, std::memory_order_relaxed); }

// One slot: an empty slot has a null name; a deleted one holds the unhashed
// marker (get_unhashedMarker()).  The value word is pointer-sized: tables
// hold positions, counts or object pointers, as their owner decides.
struct name_entry {
    s_object *name;  // interned name object, null, or the unhashed marker
    long value;      // nonzero for a live entry (0 reads as "absent")
};

// Open hash on (normally prime) sizes, probing by size/2 steps.
// Invariant: (count + 1) * load <= size after each enter; deleted <= size/4.
struct name_table {
    name_entry *entries;  // size slots
    int32_t size;         // number of slots
    uint64_t size_magic;  // remainder_magic(size), kept with size (name_slot_of)
    int32_t count;        // live entries
    double load;          // load factor (1.5 when given below 1.0)
    long frame;           // storage frame of record and entries; -2 = long-lived heap
    int32_t deleted;      // slots holding the unhashed marker
};

// Evaluation frames from 2 on are local: their changes leave cached
// look-ups of functions alone.
inline void note_table_change(const name_table *table) {
    if (table->frame < 2) note_shared_names_change();
}

// Maps every interned name object to itself; made on first use (300 names,
// load 1.5, long-lived heap).  Freed by name_chunk_bufCleanup.
name_table *global_name_table();

extern "C" {
// (Empty_name, the interned empty text, is S.h's; its own name field is its text.)

// The interned name object of a text (the text itself when already interned).
S_EXPORT s_object *make_name(const char *text, evaluator_record *ev);

// Exported forms of the name-table operations (Name_lookup ignores ev).
S_EXPORT long Name_lookup(s_object *name, name_table *table, int32_t *slot, evaluator_record *ev);
S_EXPORT void Name_enter(s_object *name, name_table *table, int32_t slot, long value,
                         evaluator_record *ev);
S_EXPORT int Name_unhash(s_object *name, name_table *table, evaluator_record *ev);

// .Call: every element rounded up to a prime by nprime (a copy when bound).
S_EXPORT s_object *s_next_prime(s_object *values);
// .Call: the charmash of each string of a character vector.
S_EXPORT s_object *s_c_probes(s_object *texts);
}

// ---- interning -------------------------------------------------------------

// Interns a text; hash is its charmash, or -1 to compute it.
s_object *make_name_p(const char *text, int32_t hash, evaluator_record *ev);
// The interned name object whose text is exactly this pointer, or null.
s_object *as_s_name(const char *text, evaluator_record *ev);
// Called by the storage core when the first header bucket is made: builds the
// name template from the header template, makes Empty_name and sets the
// header template's name to Empty_name's text.  Later calls only complete
// the class and frame of the names (s_name_class, cons_frame may come later).
void init_name_maker(s_object *header_template, evaluator_record *ev);
// True when the text pointer lies in the interned-name chunks.
bool is_interned_text(const char *text);

// The 32-bit string hash (bit-exact; may be INT32_MIN, see name_slot_start).
int32_t charmash(const char *text);
// Rounds *n up to a prime (numbers up to 3 stay).
void nprime(int32_t *n);
// The first probe slot of a hash in a table of size slots (unsigned remainder,
// so the one negative hash, INT32_MIN, still lands inside the table).
inline int32_t name_slot_start(int32_t hash, int32_t size) {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(size));
}
// The remainder by a size without a division: with magic = 2^64 / size
// rounded up, the high word of (magic * hash mod 2^64) * size is exactly
// hash % size for every 32-bit hash and size (size 1 gives magic 0).
inline uint64_t remainder_magic(int32_t size) {
    return size > 0 ? UINT64_MAX / static_cast<uint32_t>(size) + 1 : 0;
}
// name_slot_start for a table, by its size's magic: every lookup takes it.
inline int32_t name_slot_of(int32_t hash, const name_table *table) {
    __extension__ typedef unsigned __int128 wide;
    uint64_t low = table->size_magic * static_cast<uint32_t>(hash);
    return static_cast<int32_t>((static_cast<wide>(low) * static_cast<uint32_t>(table->size)) >> 64);
}

// ---- name tables -----------------------------------------------------------

// A new table for n names (n < 0: exactly -n slots) in storage frame `frame`
// (-2: the long-lived heap).
name_table *name_table_alloc(long n, double load, long frame, evaluator_record *ev);
// Value of a name object (by text pointer), or 0; *slot (when given) gets the
// slot found or the slot to enter into.  A hit in the first slot probed,
// the common case, is answered inline.
long name_lookup_probe(s_object *name, name_table *table, int32_t *slot);
[[gnu::always_inline]] inline long name_lookup(s_object *name, name_table *table, int32_t *slot) {
    if (table && table->entries && table->size > 0 && name->value.Char) {
        int32_t s = name_slot_of(name->nalloc, table);
        const name_entry &e = table->entries[s];
        // The deleted-slot marker has no text, so it never matches.
        if (e.name && e.name->value.Char == name->value.Char) {
            if (slot) *slot = s;
            return e.value;
        }
    }
    return name_lookup_probe(name, table, slot);
}
// The same by text; *hash == -1 is computed and stored back.
long text_lookup(const char *text, int32_t *hash, name_table *table, int32_t *slot,
                 evaluator_record *ev);
// Enters or replaces; slot -1 asks for a lookup.  value must be nonzero.
// A table outside the evaluation frames (frame below 1) outlives the
// headers of parsed code, so it keeps the interned header of a new name,
// never the caller's.
void name_enter(s_object *name, name_table *table, int32_t slot, long value,
                evaluator_record *ev);
// Removes a name: 0 when absent or not rebuilt, 1 when the table rebuilt itself.
int name_unhash(s_object *name, name_table *table, evaluator_record *ev);

// Next live entry from slot max(*pos, 0): returns its name, sets *pos to its
// slot + 1; at the end returns null, *pos = -1, *name = 0, *value = 0.
s_object *name_table_walk(name_table *table, int32_t *pos, s_object **name, long *value,
                          evaluator_record *ev);
// Next live name after slot *pos (from 0 when negative); *pos = its slot; 0 at end.
s_object *name_table_next(name_table *table, int32_t *pos);
int32_t name_table_entries(name_table *table);
// Character vector of the names: slot order, or by_value at position value - 1.
s_object *name_table_strings(name_table *table, int by_value, evaluator_record *ev);
name_table *name_table_copy(name_table *table, evaluator_record *ev);
void name_table_clear(name_table *table);
// Frees the entries (record stays, size 0).
void name_table_free(name_table *table, evaluator_record *ev);
// Heap tables (frame -2) only: frees entries and record.  Null is ignored.
void name_tableDelete(name_table *table, evaluator_record *ev);

// A table size (a prime of the prime table, at most max) with few collisions
// for n fixed names; *collisions gets the count.  Make the table with
// name_table_alloc(-size, ...).
int32_t good_table_length(s_object **names, int32_t n, int32_t max, int32_t *collisions,
                          evaluator_record *ev);
int32_t good_index_table_length(const long *keys, int32_t n, int32_t max, int32_t *collisions,
                                evaluator_record *ev);

// Raises an error on a damaged table; returns 0.
int check_name_table(name_table *table, evaluator_record *ev);
// Debugging dump to the error output.
void DNAME_TABLE(name_table *table);
// The deleted-slot marker.
s_object *get_unhashedMarker();

// The prime table: 150 primes from 17 to 911, then 0.
extern const int32_t name_table_primes[151];

// Shutdown: the collision scratch array; all name chunks, the global name
// table and Empty_name.
void good_table_lengthCleanup(evaluator_record *ev);
void name_chunk_bufCleanup(evaluator_record *ev);

// Storage of name and index tables: cleared storage for count records of
// size bytes in the table's frame (the long-lived heap for frame -2), and
// its release when the block has an arena of its own.
void *table_storage(long frame, size_t count, size_t size, evaluator_record *ev);
bool has_own_arena(size_t bytes, evaluator_record *ev);
void free_table_storage(void *block, long frame, size_t bytes, evaluator_record *ev);

// A name object with its own header; the text is interned.
s_object *alc_name(const char *text, evaluator_record *ev);

extern "C" {
// .C: result[i] = 1-based table position matching names[i] exactly or as the
// only partial match; counts = {number of names, number of table texts}.
S_EXPORT void p_match(char **names, char **table, int32_t *counts, int32_t *result);
}
