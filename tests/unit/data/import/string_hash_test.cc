// Text-keyed hash tables (prime bucket counts, one node per key, iteration
// order, sorting, the signed-byte hash), the allocation hooks and the
// legal forms of ODBC names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/import/string_hash.h"

namespace {

// The tests build small hash tables and bare bucket arrays, then check what lookups, removal,
// walking and sorting give back, down to the order of nodes in a chain. Tables made by
// STQV_HashCreate sit in this guard, which destroys them when a test leaves early on a failed
// assertion too. Bucket arrays on the stack have no guard and are emptied by hand. The last tests
// cover the replaceable allocator and the rules for ODBC names.
struct table_guard {
    st_hash_table *t;
    ~table_guard() { STQV_HashDestroy(t, nullptr); }
};

TEST(StringHash, PrimeSizesOneNodePerKeyAndAbsentKeys) {
    // A size is raised to the next prime, 10 to 11 and 14 to 17, and a prime stays as it is. So
    // does 1, although it is not a prime.
    for (auto [asked, got] : std::vector<std::pair<int32_t, int32_t>>{{10, 11}, {3, 3}, {1, 1}, {13, 13}, {14, 17}}) {
        table_guard g{STQV_HashCreate(asked)};
        ASSERT_NE(g.t, nullptr);
        EXPECT_EQ(g.t->size, got) << asked;
    }
    table_guard g{STQV_HashCreate(10)};
    EXPECT_EQ(STQV_HashAdd(g.t, "a", 1), 0);
    EXPECT_EQ(STQV_HashAdd(g.t, "a", 2), 0);
    EXPECT_EQ(STQV_HashAdd(g.t, "zero", 0), 0);
    int nodes = 0;
    for (int32_t b = 0; b < g.t->size; ++b)
        for (st_hash_node *n = g.t->buckets[b]; n; n = n->next) ++nodes;
    // Three adds leave two nodes, because the second "a" replaced the value of the first.
    EXPECT_EQ(nodes, 2);
    EXPECT_EQ(STQV_HashGet(g.t, "a"), 2);
    // An absent key and a key stored with 0 both read as 0, so the result alone cannot tell them
    // apart.
    EXPECT_EQ(STQV_HashGet(g.t, "absent"), 0);
    EXPECT_EQ(STQV_HashGet(g.t, "zero"), 0);
    EXPECT_EQ(STQV_HashGet(g.t, ""), 0);
    EXPECT_EQ(STQV_HashGet(nullptr, "a"), 0);
    EXPECT_EQ(STQV_HashAdd(nullptr, "a", 1), kHashBadArgument);
    EXPECT_EQ(STQV_HashAdd(g.t, nullptr, 1), kHashBadArgument);
    EXPECT_EQ(STQV_HashRemove(g.t, "absent", nullptr), kHashBadArgument);
    EXPECT_EQ(STQV_HashRemove(g.t, "a", nullptr), 0);
    EXPECT_EQ(STQV_HashGet(g.t, "a"), 0);
    EXPECT_EQ(STQV_HashDestroy(nullptr, nullptr), kHashBadArgument);
}

TEST(StringHash, ApplyStopsAtZeroAndSortIsBytewise) {
    table_guard g{STQV_HashCreate(7)};
    for (const char *k : {"b", "A", "a"}) STQV_HashAdd(g.t, k, 1);
    int calls = 0;
    // The comma expression counts the call and then returns 0, which ends the walk after one of
    // the three keys.
    STQV_HashApply(g.t, [](const char *, int32_t, void *d) { return ++*static_cast<int *>(d), 0; }, &calls);
    EXPECT_EQ(calls, 1);
    calls = 0;
    STQV_HashApply(g.t, [](const char *, int32_t, void *d) { return ++*static_cast<int *>(d), 1; }, &calls);
    EXPECT_EQ(calls, 3);
    int32_t n = 0;
    char **keys = STQV_HashSort(g.t->buckets, g.t->size, &n);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(keys[0], "A");
    EXPECT_STREQ(keys[1], "a");
    EXPECT_STREQ(keys[2], "b");
    // The caller owns the sorted list: each key is freed first, then the array that holds them.
    for (int i = 0; i < n; ++i) st_free(keys[i]);
    st_free(keys);
    table_guard empty{STQV_HashCreate(5)};
    EXPECT_EQ(STQV_HashSort(empty.t->buckets, empty.t->size, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST(StringHash, HashOfHighBytesIsSignedAndNewestNodeFirst) {
    // "\xe9": the byte is -23 as a signed value; h = 0 << 1 ^ -23 = -23, negated 23.
    st_hash_node *buckets[101] = {};
    // The hash goes in as -1 and comes out as the bucket number. Setting it back before each call
    // keeps the previous text's bucket from being passed in.
    int32_t hash = -1;
    EXPECT_EQ(STQV_HashString("\xe9", nullptr, &hash, buckets, 101), 0);
    EXPECT_EQ(hash, 23);
    // "ab": ((97 << 1) ^ 98) = 160.
    hash = -1;
    STQV_HashString("ab", nullptr, &hash, buckets, 101);
    // 160 - 101 = 59 is the bucket.
    EXPECT_EQ(hash, 160 % 101);
    // Two keys in one bucket of a one-bucket array: the newer heads the chain.
    st_hash_node *one[1] = {};
    char k1[] = "first", k2[] = "second";
    hash = -1;
    STQV_HashEnterString(k1, 1, &hash, one, 1);
    hash = -1;
    STQV_HashEnterString(k2, 2, &hash, one, 1);
    EXPECT_EQ(one[0]->key, k2);  // the node keeps the caller's text itself
    // One of the two entries shares the other's bucket, hence 50%.
    EXPECT_EQ(hash_dump_text(one, 1), "Table length 1, 2 entries in 1 chains (50% collisions)\nChain at 0:  second first\n");
    // Unhashing unlinks the node and hands it over, so the test frees it. "second" stays as the
    // only node in the chain.
    st_hash_node *gone = STQV_UnhashString("first", -1, one, 1);
    ASSERT_NE(gone, nullptr);
    SHashFree(gone);
    EXPECT_EQ(one[0]->next, nullptr);
    STQV_HashFree(one, 1);
    EXPECT_EQ(one[0], nullptr);
}

// Counts live blocks. It is global because the hooks are plain function pointers, and a lambda
// that captures cannot become one.
int g_allocs = 0;

TEST(StringHash, AllocationHooks) {
    STQV_SetMemFuncs(
        [](size_t n) {
            ++g_allocs;
            return std::malloc(n);
        },
        [](void *p) {
            --g_allocs;
            std::free(p);
        },
        nullptr);
    char *copy = st_strdup("text");
    EXPECT_STREQ(copy, "text");
    EXPECT_EQ(g_allocs, 1);
    // The second argument 1 asks for zeroed memory, which malloc in the hook does not provide.
    auto *cleared = static_cast<unsigned char *>(st_malloc(16, 1));
    EXPECT_EQ(std::count(cleared, cleared + 16, 0), 16);
    st_free(cleared);
    st_free(copy);
    // Freeing null must not reach the hook, or the count would end at -1.
    st_free(nullptr);
    EXPECT_EQ(g_allocs, 0);
    // The hooks apply beyond this test, so they are taken out again once every block they handed
    // out is freed.
    STQV_SetMemFuncs(nullptr, nullptr, nullptr);
    st_free(st_malloc(8, 0));
    EXPECT_EQ(g_allocs, 0);
    EXPECT_EQ(st_strdup(nullptr), nullptr);
}

TEST(OdbcNames, LegalNamesAndLegalForms) {
    struct row {
        const char *name;
        int legal;
    };
    // A space inside a name is legal, while a tab, a dot, a bracket or a byte above 127 is not.
    for (const row &r : {row{"sales.2005", 0}, row{"my;table", 0}, row{"caf\xe9", 0}, row{"my table", 1},
                         row{"", 0}, row{"tab\tname", 0}, row{"a[1]", 0}, row{"plain_name", 1}})
        EXPECT_EQ(is_legal_odbc_name(r.name), r.legal) << r.name;
    struct form {
        const char *name;
        int size;
        const char *want;
    };
    // Text up to a space is dropped when more follows, so "old sales.2005" loses "old" but
    // "trailing " stays whole. A size of 4 leaves room for three letters and the terminator.
    for (const form &f : {form{"sales.2005", 64, "sales_2005"}, form{"old sales.2005", 64, "sales_2005"},
                          form{"abcdef", 4, "abc"}, form{"trailing ", 64, "trailing "}, form{"x`y", 64, "x_y"}}) {
        char out[64];
        // Filling the buffer with Z makes a missing terminator show in the comparison.
        std::memset(out, 'Z', sizeof out);
        make_legal_odbc_name(out, f.size, f.name);
        EXPECT_STREQ(out, f.want) << f.name;
    }
    char untouched[5] = "keep";
    // An empty name writes nothing at all, not even a terminator.
    make_legal_odbc_name(untouched, 4, "");
    EXPECT_EQ(std::string(untouched, 4), "keep");
}

}  // namespace
