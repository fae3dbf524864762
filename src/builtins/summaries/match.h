// Matching and hashing: match() and duplicated() (S_match, S_match_list)
// and the chained hash tables behind them, whose primitives are exported
// for other compiled code.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// One entry of a chain.  Tables are arrays of `size` entry pointers in the
// storage of the current frame; entries are never freed singly.
struct hash_entry {
    void *key;         // element pointer (atomic modes), string pointer, or row number (list)
    long value;        // 1-based position of the element in the table vector
    hash_entry *next;  // next entry of the chain, or null
};

extern "C" {
// .Internal: index 0 positions (x, table, nomatch, exclusions), index 1
// repeats (x, exclusions).  S_match also matches rows of lists of columns.
S_EXPORT s_object *S_match(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_match_list(s_object *call, s_object *args, evaluator_record *ev);

// Hash of one key of a mode; `list` is the list of columns for mode 6.
S_EXPORT uint32_t hash_function(void *key, long mode, s_object *list);
// 1 when key a (a row of x for mode 6) equals key b (a row of list).
S_EXPORT int find_any(void *a, void *b, long mode, s_object *x, s_object *list);
// Lookup: always stores the bucket; on a hit stores the value, records the
// last-found entry and returns 1.
S_EXPORT int S_hash_ex(void *key, long mode, long *value_out, long *bucket_out,
                       hash_entry **table, long size, s_object *x, s_object *list);
S_EXPORT int S_hash(void *key, long mode, long *value_out, long *bucket_out, hash_entry **table,
                    long size);
// Enters or updates a key (bucket < 0: found by a lookup first).
S_EXPORT void hash_enter_ex(void *key, long mode, long value, long bucket, hash_entry **table,
                            long size, s_object *x, s_object *list);
S_EXPORT void hash_enter(void *key, long mode, long value, long bucket, hash_entry **table,
                         long size);
// Unlinks a character key; 0 when it was absent.
S_EXPORT int un_hash(void *key, long mode, hash_entry **table, long size, evaluator_record *ev);
// Lookup of a string key with a hash the caller may keep (*hash_io < 0: not
// yet known, computed and stored back).
S_EXPORT int do_hash(const char *name, hash_entry **entry_out, int32_t *hash_io,
                     hash_entry **table, long size, char **key_out);
// Chain statistics and keys on the standard error stream.
S_EXPORT void hash_dump(hash_entry **table, long size, int keys_are_strings);
}

// The table size S_match uses for n keys: the prime at or above
// max(20, 3n/2), computed without overflow.
long match_table_size(long n);
