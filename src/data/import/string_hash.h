// Chained hash tables keyed by text (a fixed prime number of buckets, new
// nodes at the head of their chain, never rehashed), the allocation hooks
// of the import code (st_malloc and its kin) and the rules for names an
// ODBC or Access table or column may carry.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/string_hash.h is private to src/data/import/: include data/import/import.h"
#endif

#include <cstddef>
#include <cstdint>
#include <string>

struct st_hash_node {
    char *key;           // the table's own copy (STQV_HashAdd) or the caller's text (STQV_HashEnterString)
    int32_t value;
    st_hash_node *next;  // older nodes of the same bucket
};

struct st_hash_table {
    st_hash_node **buckets;
    int32_t size;        // a prime, or the size asked when 3 or less
};

inline constexpr int kHashBadArgument = 15;

// ---- bucket arrays ----
// *hash < 0 asks for the key's hash, and gets the bucket; a given hash is
// taken modulo size.  1 and *node when found, else 0.
int STQV_HashString(const char *key, st_hash_node **node, int32_t *hash, st_hash_node **buckets, int32_t size);
int STQV_HashEnterString(char *key, int32_t value, int32_t *hash, st_hash_node **buckets, int32_t size);
st_hash_node *STQV_UnhashString(const char *key, int32_t hash, st_hash_node **buckets, int32_t size);
void STQV_HashFree(st_hash_node **buckets, int32_t size);  // the nodes only
// Copies of the keys sorted byte-wise (st_malloc'd, each and the array); null when empty.
char **STQV_HashSort(st_hash_node **buckets, int32_t size, int32_t *count);
std::string hash_dump_text(st_hash_node **buckets, int32_t size);
void STQV_HashDump(st_hash_node **buckets, int32_t size);  // to the error stream

// ---- tables ----
st_hash_table *STQV_HashCreate(int32_t size);
int32_t STQV_HashGet(const st_hash_table *table, const char *key);
int STQV_HashAdd(st_hash_table *table, const char *key, int32_t value);
void STQV_HashApply(st_hash_table *table, int (*fn)(const char *key, int32_t value, void *data), void *data);
int STQV_HashRemove(st_hash_table *table, const char *key, void (*fn)(const char *key, int32_t value));
int STQV_HashDestroy(st_hash_table *table, void (*fn)(const char *key, int32_t value));
void STQV_HashNextPrime(int32_t *size);

// ---- allocation ----
void *SHashMalloc(size_t n);
void *SHashCalloc(size_t n, size_t size);
void SHashFree(void *p);
void *SHashRealloc(void *p, size_t n);
char *SHashCloneString(const char *text);  // raises "Out of memory"
// Null hooks restore the process heap (and a plain copy of texts).
void STQV_SetMemFuncs(void *(*alloc)(size_t), void (*release)(void *), char *(*copy_text)(const char *));
void STQV_SetErrorFunc(void (*fn)(const char *));
void *st_malloc(size_t n, int clear);
void st_free(void *p);
char *st_strdup(const char *text);

// ---- ODBC names ----
int is_legal_odbc_name(const char *name);
void make_legal_odbc_name(char *out, int size, const char *name);
