// Index tables and frame tables.
//
// Owns index_table (the integer- and pointer-keyed twin of name_table), the
// access to each storage frame's name table and memory-map table.
#pragma once

#include "storage/names.h"

#include <cstdint>

// One slot.  Keys are pointer-sized so that addresses can be keys.
// Key 0 marks an empty slot, INDEX_DELETED_KEY a deleted one.
struct index_entry {
    long key;    // the key; 0 empty, INDEX_DELETED_KEY deleted
    long value;  // nonzero for a live entry
    long extra;  // kept with the entry (copied on rebuild), never read by the table
};

inline constexpr long INDEX_DELETED_KEY = 2147483647L;  // reserved key

// Same layout and invariants as name_table.
struct index_table {
    index_entry *entries;  // size slots
    int32_t size;          // number of slots
    int32_t count;         // live entries
    double load;           // load factor (1.5 when given below 1.0)
    long frame;            // storage frame of record and entries; -2 = long-lived heap
    int32_t deleted;       // slots holding INDEX_DELETED_KEY
};

// Extra match test of index_lookup_f: nonzero when the entry matches.
typedef int (*index_match_test)(long value, long key, void *argument);

extern "C" {
S_EXPORT void Index_enter(long key, index_table *table, int32_t slot, long value,
                          evaluator_record *ev);
S_EXPORT int Index_unhash(long key, index_table *table, evaluator_record *ev);
// The last argument is not read.
S_EXPORT long Index_lookup(long key, index_table *table, int32_t *slot, void *ignored);
}

// ---- index tables ----------------------------------------------------------

// n = 0: 17 slots; n > 0: nprime(n * load * 1.2); n < 0: exactly -n slots.
index_table *index_table_alloc(long n, double load, long frame, evaluator_record *ev);
// The value, or 0; *slot (when given) the slot found or to enter into
// (-1 for a null table).
long index_lookup(long key, index_table *table, int32_t *slot);
// As index_lookup, but an entry with the key matches only when
// test(value, key, argument) is nonzero.
long index_lookup_f(long key, index_table *table, int32_t *slot, index_match_test test,
                    void *argument);
// Enters or replaces; slot -1 asks for a lookup.
void index_enter(long key, index_table *table, int32_t slot, long value, evaluator_record *ev);
// Same, also storing the extra word of the entry.
void index_enter_extra(long key, index_table *table, int32_t slot, long value, long extra,
                       evaluator_record *ev);
// 0 when absent or not rebuilt, 1 when the table rebuilt itself.
int index_unhash(long key, index_table *table, evaluator_record *ev);
// Next live entry from slot max(*pos, 0): returns 1 and sets *pos to its
// slot + 1; at the end returns 0, *pos = -1, *key = *value = 0.
int index_table_walk(index_table *table, int32_t *pos, long *key, long *value);
// 2 x count integer matrix (key, value per live entry, slot order).
s_object *index_table_summary(index_table *table, evaluator_record *ev);
void index_table_free(index_table *table, evaluator_record *ev);
void index_tableDelete(index_table *table, evaluator_record *ev);
void DINDEX_TABLE(index_table *table);

// ---- frame tables ----------------------------------------------------------

// The name table of a storage frame (evaluator f_tables for frames >= 0, the
// shared negative-frame array otherwise), possibly null.
name_table *frame_table(long frame, evaluator_record *ev);
// Makes and stores an empty table for a database's storage frame.
name_table *make_db_table(long n, double load, long frame, evaluator_record *ev);

// The memory-map table of a storage frame.
index_table *get_frame_map(long frame, evaluator_record *ev);
void set_frame_map(long frame, index_table *table, evaluator_record *ev);
