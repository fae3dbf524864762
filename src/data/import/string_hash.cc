// Text-keyed hash tables, the import code's allocation hooks and ODBC
// names.  The hash shifts left and folds each byte in as a signed value,
// negating a negative sum; the bucket is its unsigned remainder.
#include "data/import/string_hash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "data/import/import_state.h"
#include "storage/storage.h"

namespace {

// For "ab" the first byte gives 97, then 194 xor 98 gives 160. Bytes from 0x80 up are
// sign-extended, so a lone 0xE9 counts as -23 and hashes to 23.
int32_t text_hash(const char *key) {
    int32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; ++p) {
        // The shift is done unsigned because shifting a bit into or past the sign of an int32_t is
        // not reliably defined.
        h = static_cast<int32_t>(static_cast<uint32_t>(h) << 1) ^ static_cast<int32_t>(static_cast<int8_t>(*p));
        // Negating the smallest int32_t in unsigned arithmetic gives the same value back, so the
        // result can still be negative in that one case.
        if (h < 0) h = static_cast<int32_t>(0u - static_cast<uint32_t>(h));
    }
    return h;
}

// The unsigned remainder keeps that case in range: for -2147483648 and size 7 it gives 2, where a
// signed one would give -2 and index before the array.
int32_t bucket_of(int32_t hash, int32_t size) {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(size));
}

bool same_key(const char *a, const char *b) { return a == b || std::strcmp(a, b) == 0; }

}  // namespace

// ---- bucket arrays ------------------------------------------------------------

int STQV_HashString(const char *key, st_hash_node **node, int32_t *hash, st_hash_node **buckets, int32_t size) {
    // Bad arguments look like "not found" and leave *hash untouched.
    if (size <= 0 || !key || !buckets) return 0;
    // hash works in both directions: a negative value asks for the bucket to be computed, and the
    // result is written back so that a following STQV_HashEnterString need not hash the key again.
    if (*hash < 0) *hash = bucket_of(text_hash(key), size);
    else if (*hash >= size) *hash %= size;
    for (st_hash_node *n = buckets[*hash]; n; n = n->next)
        if (same_key(n->key, key)) {
            if (node) *node = n;
            return 1;
        }
    return 0;
}

// The key pointer is stored, not copied, so the text must outlive the node. If the key is already
// present only the value changes and the passed pointer is not taken over. Returns 0 when no node
// could be allocated.
int STQV_HashEnterString(char *key, int32_t value, int32_t *hash, st_hash_node **buckets, int32_t size) {
    st_hash_node *node = nullptr;
    if (size <= 0 || !key) return 0;
    if (STQV_HashString(key, &node, hash, buckets, size)) {
        node->value = value;
        return 1;
    }
    auto *fresh = static_cast<st_hash_node *>(SHashCalloc(1, sizeof(st_hash_node)));
    if (!fresh) return 0;
    fresh->key = key;
    fresh->value = value;
    // New nodes go to the head of the chain, so a chain lists its latest entry first.
    fresh->next = buckets[*hash];
    buckets[*hash] = fresh;
    return 1;
}

// Unlinks the node and hands it to the caller, who must free it and, where the table owned it, the
// key.
st_hash_node *STQV_UnhashString(const char *key, int32_t hash, st_hash_node **buckets, int32_t size) {
    if (size <= 0 || !key) return nullptr;
    const int32_t b = hash < 0 ? bucket_of(text_hash(key), size) : hash % size;
    // Walking the links instead of the nodes lets the first node of a chain be removed in the same
    // way as a later one.
    for (st_hash_node **link = &buckets[b]; *link; link = &(*link)->next)
        if (same_key((*link)->key, key)) {
            st_hash_node *n = *link;
            *link = n->next;
            n->next = nullptr;
            return n;
        }
    return nullptr;
}

// Frees the nodes but not their keys, which STQV_HashEnterString merely borrowed. The array itself
// stays and is empty, ready for reuse.
void STQV_HashFree(st_hash_node **buckets, int32_t size) {
    for (int32_t b = 0; b < size; ++b) {
        for (st_hash_node *n = buckets[b]; n;) {
            st_hash_node *next = n->next;
            SHashFree(n);
            n = next;
        }
        buckets[b] = nullptr;
    }
}

// Returns copies that the caller releases with st_free, each text and then the array. There is no
// closing null pointer, so count is needed to know the length. Null with count 0 means either an
// empty table or a failed allocation.
char **STQV_HashSort(st_hash_node **buckets, int32_t size, int32_t *count) {
    std::vector<const char *> keys;
    for (int32_t b = 0; b < size; ++b)
        for (st_hash_node *n = buckets[b]; n; n = n->next) keys.push_back(n->key);
    if (count) *count = static_cast<int32_t>(keys.size());
    if (keys.empty()) return nullptr;
    // The order is by byte value, so "B" comes before "a".
    std::sort(keys.begin(), keys.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    auto **out = static_cast<char **>(st_malloc(keys.size() * sizeof(char *), 1));
    if (!out) {
        if (count) *count = 0;
        return nullptr;
    }
    for (size_t i = 0; i < keys.size(); ++i) out[i] = st_strdup(keys[i]);
    return out;
}

std::string hash_dump_text(st_hash_node **buckets, int32_t size) {
    long nodes = 0, chains = 0;
    std::string body;
    char buf[64];
    for (int32_t b = 0; b < size; ++b) {
        if (!buckets[b]) continue;
        ++chains;
        std::snprintf(buf, sizeof buf, "Chain at %ld: ", static_cast<long>(b));
        body += buf;
        for (st_hash_node *n = buckets[b]; n; n = n->next, ++nodes) body += std::string(" ") + n->key;
        body += '\n';
    }
    char head[160];
    // Collisions are the entries beyond the first of each chain: 5 entries in 4 chains give 20%.
    // An empty table prints 0 instead of dividing by zero.
    std::snprintf(head, sizeof head, "Table length %ld, %ld entries in %ld chains (%g%% collisions)\n",
                  static_cast<long>(size), nodes, chains, nodes ? (nodes - chains) * 100.0 / nodes : 0.0);
    return head + body;
}

void STQV_HashDump(st_hash_node **buckets, int32_t size) {
    const std::string text = hash_dump_text(buckets, size);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// ---- tables -------------------------------------------------------------------

void STQV_HashNextPrime(int32_t *size) { nprime(size); }

// The size is what nprime makes of the request, at least 1 going in, so later code must use
// table->size and not the number asked for.
st_hash_table *STQV_HashCreate(int32_t size) {
    int32_t n = std::max<int32_t>(size, 1);
    nprime(&n);
    auto *t = static_cast<st_hash_table *>(SHashMalloc(sizeof(st_hash_table)));
    if (!t) return nullptr;
    t->buckets = static_cast<st_hash_node **>(SHashCalloc(n, sizeof(st_hash_node *)));
    if (!t->buckets) {
        SHashFree(t);
        return nullptr;
    }
    t->size = n;
    return t;
}

// A result of 0 can mean a missing key or a stored 0.
int32_t STQV_HashGet(const st_hash_table *table, const char *key) {
    if (!table || !table->buckets || !key || !*key) return 0;
    st_hash_node *node = nullptr;
    int32_t hash = -1;
    return STQV_HashString(key, &node, &hash, table->buckets, table->size) ? node->value : 0;
}

// Unlike the bare bucket arrays, a table owns its keys. The text is copied only after the lookup
// misses, so replacing a value allocates nothing.
int STQV_HashAdd(st_hash_table *table, const char *key, int32_t value) {
    if (!table || !table->buckets || !key) return kHashBadArgument;
    st_hash_node *node = nullptr;
    int32_t hash = -1;
    if (STQV_HashString(key, &node, &hash, table->buckets, table->size)) {
        node->value = value;
        return 0;
    }
    char *copy = SHashCloneString(key);
    if (!STQV_HashEnterString(copy, value, &hash, table->buckets, table->size)) {
        // The node was not made, so the copy still belongs to this function.
        SHashFree(copy);
        return kHashBadArgument;
    }
    return 0;
}

// Visits entries in bucket order, not in order of insertion, until fn returns 0. fn must not
// remove the entry it is given, because the loop reads its next link afterwards.
void STQV_HashApply(st_hash_table *table, int (*fn)(const char *, int32_t, void *), void *data) {
    if (!table || !table->buckets || !fn) return;
    for (int32_t b = 0; b < table->size; ++b)
        for (st_hash_node *n = table->buckets[b]; n; n = n->next)
            if (fn(n->key, n->value, data) == 0) return;
}

int STQV_HashRemove(st_hash_table *table, const char *key, void (*fn)(const char *, int32_t)) {
    if (!table || !table->buckets || !key) return kHashBadArgument;
    st_hash_node *n = STQV_UnhashString(key, -1, table->buckets, table->size);
    if (!n) return kHashBadArgument;
    // fn runs after the entry has left the table but before its key is freed, so it must not keep
    // the key pointer.
    if (fn) fn(n->key, n->value);
    SHashFree(n->key);
    SHashFree(n);
    return 0;
}

int STQV_HashDestroy(st_hash_table *table, void (*fn)(const char *, int32_t)) {
    if (!table || !table->buckets) return kHashBadArgument;
    for (int32_t b = 0; b < table->size; ++b)
        for (st_hash_node *n = table->buckets[b]; n;) {
            // The link is read first because the node is gone by the end of the pass.
            st_hash_node *next = n->next;
            if (fn) fn(n->key, n->value);
            SHashFree(n->key);
            SHashFree(n);
            n = next;
        }
    SHashFree(table->buckets);
    SHashFree(table);
    return 0;
}

// ---- allocation ---------------------------------------------------------------

void *SHashMalloc(size_t n) { return std::calloc(1, n ? n : 1); }
// Zero sizes are raised to 1, so a null result means failure and not an empty request.
void *SHashCalloc(size_t n, size_t size) { return std::calloc(n ? n : 1, size ? size : 1); }
// The SHash functions use the process heap directly and ignore the hooks, so their memory must not
// be mixed with that of st_malloc and st_free.
void SHashFree(void *p) { std::free(p); }
// A null pointer gives null here, whereas std::realloc would allocate.
void *SHashRealloc(void *p, size_t n) { return p ? std::realloc(p, n) : nullptr; }

// Running out of memory raises an S error, so callers do not test for null. The text itself must
// not be null.
char *SHashCloneString(const char *text) {
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(SHashMalloc(n));
    if (!copy) s_error(S_evaluator, "Out of memory");
    std::memcpy(copy, text, n);
    return copy;
}

// st_free looks up the hook at the time of release, so blocks taken under one pair of hooks must
// be freed before the pair is changed. Null hooks bring back the process heap.
void STQV_SetMemFuncs(void *(*alloc)(size_t), void (*release)(void *), char *(*copy_text)(const char *)) {
    import_state &st = import_st();
    st.alloc_hook = alloc;
    st.free_hook = release;
    st.copy_text_hook = copy_text;
}

void STQV_SetErrorFunc(void (*fn)(const char *)) { import_st().error_hook = fn; }

void *st_malloc(size_t n, int clear) {
    auto *alloc = import_st().alloc_hook;
    void *p = alloc ? alloc(n ? n : 1) : std::malloc(n ? n : 1);
    // Clearing is done here because a hook receives only a size and promises nothing about the
    // contents.
    if (p && clear) std::memset(p, 0, n);
    return p;
}

// Null is dropped first, so a release hook need not handle it.
void st_free(void *p) {
    if (!p) return;
    if (auto *release = import_st().free_hook) release(p);
    else std::free(p);
}

// The copy comes from st_malloc and goes back through st_free; copy_text_hook is not used here.
// Null in gives null out, as does a failed allocation.
char *st_strdup(const char *text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(st_malloc(n, 0));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// ---- ODBC names ---------------------------------------------------------------

namespace {

// A blank is legal. Bytes from 0x80 up are not, so a two-byte UTF-8 letter turns into two
// underscores in make_legal_odbc_name.
bool illegal_char(unsigned char ch) { return ch < 0x20 || ch >= 0x80 || std::strchr("!,.;[]`", ch); }

}  // namespace

int is_legal_odbc_name(const char *name) {
    if (!name || !*name) return 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if (illegal_char(*p)) return 0;
    return 1;
}

// With a null or empty name out is left unwritten, so the caller must have set it beforehand.
void make_legal_odbc_name(char *out, int size, const char *name) {
    if (!out || size < 1 || !name || !*name) return;
    // A blank followed later by a non-blank: the name starts at that character.
    const char *start = name;
    if (const char *blank = std::strchr(name, ' ')) {
        const char *p = blank;
        while (*p == ' ') ++p;
        // "Sales Q1.x" therefore becomes "Q1_x", while "Sales " with nothing after the blank keeps
        // its start.
        if (*p) start = p;
    }
    int k = 0;
    // One byte is held back for the terminator, so a longer name is cut to size - 1 characters.
    for (; k < size - 1 && start[k]; ++k)
        out[k] = illegal_char(static_cast<unsigned char>(start[k])) ? '_' : start[k];
    out[k] = '\0';
}
