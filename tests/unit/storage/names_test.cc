// Interned names and name tables: the hash, prime sizes, interning by
// pointer, the chunk layout, and lookup, growth, removal and iteration of
// name tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core_support.h"
#include "core/core.h"
#include "storage/names.h"

namespace {

using core_test::error_of;

// Tables made by heap_table live in CONSTANT_FRAME rather than in a numbered frame, so the fixture
// keeps them in heap_tables and deletes them itself. The helpers fit together: names makes
// interned objects, enter_all stores them with the values 1, 2, 3 and so on, and the tests expect
// those values back from lookups.
class NamesTest : public core_test::CoreTest {
  protected:
    // A name table in the long-lived heap, deleted after the test.
    name_table *heap_table(long n, double load = 1.5) {
        name_table *t = name_table_alloc(n, load, CONSTANT_FRAME, ev);
        heap_tables.push_back(t);
        return t;
    }
    // The tables go before the base TearDown runs, because deleting them needs ev, which this
    // class does not set up itself.
    void TearDown() override {
        for (name_table *t : heap_tables) name_tableDelete(t, ev);
        core_test::CoreTest::TearDown();
    }
    // Distinct interned names "<prefix>0", "<prefix>1", ...
    std::vector<s_object *> names(const std::string &prefix, int n) {
        // Interning makes this repeatable: a second call with the same prefix and count returns
        // the same pointers, so a test can rebuild the list instead of keeping it.
        std::vector<s_object *> out;
        for (int i = 0; i < n; i++) out.push_back(make_name((prefix + std::to_string(i)).c_str(), ev));
        return out;
    }
    // A lookup returns 0 for an absent name, so the stored values start at 1: of six names, the
    // first gets 1 and the last 6. The slot argument -1 leaves name_enter to find the slot itself.
    void enter_all(name_table *t, const std::vector<s_object *> &ns) {
        for (size_t i = 0; i < ns.size(); i++) name_enter(ns[i], t, -1, static_cast<long>(i + 1), ev);
    }
    // A table pushed here is deleted in TearDown. A test that deletes a table itself must
    // therefore keep it out of this list, or it would be deleted twice.
    std::vector<name_table *> heap_tables;
};

// The expected hashes are fixed numbers, so a change to the hash shows up here even if tables
// built with it still agree with themselves. The one-byte text "\xff" counts as -1, and the
// negative result is negated, which gives 1.
TEST(CharmashTest, MatchesTheReferenceValues) {
    struct Case {
        const char *text;
        int32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 12641},  // 97 ^ (98 << 7)
        // 30 characters: the shift wraps from 21 to 4 and from 24 to 7.
        {"abcdefghijklmnopqrstuvwxyz0123", 1433892749},
        // Bytes above 127 count as negative (sign bits reach the high end).
        {"\xe9t\xe9", 361961},
        {"\xff", 1},
        {"caf\xc3\xa9 au lait \xe2\x82\xac", 522265551},
        {".Internal", 253779516},
    };
    for (const Case &c : cases) EXPECT_EQ(charmash(c.text), c.hash) << c.text;
}

// Values up to 3 come back unchanged, even -5, 0 and 1. 9 and 25 are odd squares, which a test for
// small divisors that stops one short would let through. The last case rounds up to INT32_MAX,
// itself a prime, so the search must get there without overflowing.
TEST(NprimeTest, RoundsUpToOddPrimes) {
    struct Case {
        int32_t in, out;
    } cases[] = {{-5, -5}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5},     {9, 11},
                 {17, 17}, {25, 29}, {36, 37}, {540, 541}, {1000, 1009}, {2147483646, 2147483647}};
    for (const Case &c : cases) {
        int32_t n = c.in;
        nprime(&n);
        EXPECT_EQ(n, c.out) << c.in;
    }
}

// nprime leaves a prime as it is, so q == p picks out the primes, and the table must list them in
// rising order without a gap. The 0 after the 150th entry is the end mark that loops over the
// table stop at.
TEST(PrimeTableTest, HoldsThe150PrimesFrom17To911) {
    int k = 0;
    for (int32_t p = 17; p <= 911; p++) {
        int32_t q = p;
        nprime(&q);
        if (q == p) {
            EXPECT_EQ(name_table_primes[k++], p);
        }
    }
    EXPECT_EQ(k, 150);
    EXPECT_EQ(name_table_primes[150], 0);
}

TEST_F(NamesTest, TableSizesFollowTheLoadAndPrimes) {
    struct Case {
        long n;
        double load;
        int32_t size;
    } cases[] = {{5, 1.5, 17}, {20, 1.5, 37}, {300, 1.5, 541}, {-7, 1.5, 7},
                 {0, 1.5, 17}, {20, 0.5, 37} /* load below 1 becomes 1.5 */};
    for (const Case &c : cases) {
        name_table *t = heap_table(c.n, c.load);
        EXPECT_EQ(t->size, c.size) << c.n;
        EXPECT_EQ(t->count, 0);
        EXPECT_EQ(t->frame, CONSTANT_FRAME);
    }
    EXPECT_DOUBLE_EQ(heap_table(20, 0.5)->load, 1.5);
}

// Code that holds interned names may compare pointers instead of text, which works only while
// make_name returns one object per text. as_s_name differs from make_name in that it creates
// nothing: a text that is not itself the interned one gives null.
TEST_F(NamesTest, InternedNamesCompareByPointer) {
    s_object *a = make_name("interned.alpha", ev);
    std::string copy = "interned.alpha";
    EXPECT_EQ(make_name(copy.c_str(), ev), a);
    // Given the interned text itself the same object comes back.
    EXPECT_EQ(make_name(a->value.Char, ev), a);
    EXPECT_EQ(as_s_name(a->value.Char, ev), a);
    EXPECT_EQ(as_s_name(copy.c_str(), ev), nullptr);
    // The pointer must be the start of the interned text; one byte further in does not count,
    // although it still lies inside the same name.
    EXPECT_EQ(as_s_name(a->value.Char + 1, ev), nullptr);
    EXPECT_NE(make_name("interned.beta", ev), a);

    EXPECT_EQ(a->mode, S_MODE_NAME);
    EXPECT_EQ(a->length, 1);
    EXPECT_EQ(a->Type, S_TYPE_OBJECT);
    // For a name the nalloc field holds the hash of its text, so tables can find a slot without
    // reading the text again.
    EXPECT_EQ(a->nalloc, charmash("interned.alpha"));
    EXPECT_STREQ(a->value.Char, "interned.alpha");
    EXPECT_EQ(a->value.Char, reinterpret_cast<char *>(a + 1));  // the text follows the header
    EXPECT_EQ(a->name, Empty_name->value.Char);
    EXPECT_EQ(a->frame, cons_frame);
    // The class may not be set up on this fixture, in which case there is nothing to compare.
    if (s_name_class()) {
        EXPECT_EQ(a->Class, s_name_class());
    }
    EXPECT_TRUE(is_interned_text(a->value.Char));
    EXPECT_FALSE(is_interned_text(copy.c_str()));

    // The global table maps every name to itself.
    EXPECT_EQ(name_lookup(a, global_name_table(), nullptr), reinterpret_cast<long>(a));
}

// The empty name is the name of other names and of the header template, so its own name field must
// point to its own text instead of to a further object. A null text is taken as the empty one.
TEST_F(NamesTest, EmptyNameIsItsOwnName) {
    ASSERT_NE(Empty_name, nullptr);
    EXPECT_STREQ(Empty_name->value.Char, "");
    EXPECT_EQ(Empty_name->name, Empty_name->value.Char);
    EXPECT_EQ(make_name("", ev), Empty_name);
    EXPECT_EQ(make_name(nullptr, ev), Empty_name);
    EXPECT_EQ(s_header_making.header_template.name, Empty_name->value.Char);
}

TEST_F(NamesTest, NamesTakeOneHeaderSlotPlusTheirText) {
    // A text that fills one slot exactly (its zero included) takes 2 slots,
    // one byte more takes 3.
    const size_t slot = sizeof(s_object);
    // Text sizes here include the closing zero. A text of slot + 1 bytes needs two slots, plus one
    // for the header, which makes 3; 2 * slot + 1 bytes need three plus one, which makes 4.
    struct Case {
        size_t bytes;
        long slots;
    } cases[] = {{1, 2}, {slot, 2}, {slot + 1, 3}, {2 * slot + 1, 4}};
    int serial = 0;
    for (const Case &c : cases) {
        for (int attempt = 0; attempt < 2; attempt++) {
            std::string text = "slot" + std::to_string(serial++);
            text.resize(c.bytes - 1, 'x');
            s_object *first = make_name(text.c_str(), ev);
            // The name made next lies directly behind the first in the same chunk, so the distance
            // between the two, counted in headers, is what the first one took. The serial number
            // keeps this text new, since a text already interned would return its old object and
            // take no storage.
            s_object *next = make_name(("after" + std::to_string(serial++)).c_str(), ev);
            // A new chunk may start between the two; then try once more.
            if (next < first || next - first > 8) continue;
            EXPECT_EQ(next - first, c.slots) << c.bytes;
            break;
        }
    }
}

TEST_F(NamesTest, LookupEnterAndUnhash) {
    name_table *t = heap_table(5);
    auto ns = names("lookup.", 6);
    enter_all(t, ns);
    EXPECT_EQ(name_table_entries(t), 6);
    for (size_t i = 0; i < ns.size(); i++) EXPECT_EQ(name_lookup(ns[i], t, nullptr), long(i + 1));

    // Replacing keeps the count.
    name_enter(ns[2], t, -1, 42, ev);
    EXPECT_EQ(name_lookup(ns[2], t, nullptr), 42);
    EXPECT_EQ(t->count, 6);

    // By text: the hash is computed and handed back.
    int32_t hash = -1, slot = -1;
    // Looking up by plain text finds the same entry as the interned pointer does: "lookup.3" is
    // ns[3], entered with the value 4. The slot handed back is an index into entries.
    std::string text = "lookup.3";
    EXPECT_EQ(text_lookup(text.c_str(), &hash, t, &slot, ev), 4);
    EXPECT_EQ(hash, charmash("lookup.3"));
    EXPECT_EQ(t->entries[slot].name, ns[3]);

    // The result 0 does not tell a removed name from an absent one; it says that the table was not
    // rebuilt. A removed slot is counted in deleted, apart from count, because probes for other
    // names may have to pass over it.
    EXPECT_EQ(name_unhash(ns[3], t, ev), 0);
    EXPECT_EQ(name_lookup(ns[3], t, nullptr), 0);
    EXPECT_EQ(name_unhash(ns[3], t, ev), 0);  // absent
    EXPECT_EQ(t->count, 5);
    EXPECT_EQ(t->deleted, 1);
    // Entering it again reuses the deleted slot.
    name_enter(ns[3], t, -1, 7, ev);
    EXPECT_EQ(t->deleted, 0);
    EXPECT_EQ(name_lookup(ns[3], t, nullptr), 7);

    EXPECT_EQ(name_lookup(ns[0], nullptr, nullptr), 0);
    EXPECT_EQ(text_lookup("x", &hash, nullptr, nullptr, ev), 0);
}

// The node stands for a header that is overwritten while a table still refers to its name. A table
// in CONSTANT_FRAME outlives such headers, so it must store the interned object with the same text
// instead of the pointer it was handed.
TEST_F(NamesTest, LongLivedTablesKeepTheInternedHeaderNotTheCallers) {
    // A name node of parsed code is a copy of the interned header in task
    // storage; when the task ends its header is reused for another name.
    s_object *interned = make_name("kept.name", ev);
    s_object *other = make_name("kept.other", ev);
    name_table *heap = heap_table(5);
    name_table *frame = name_table_alloc(5, 1.5, 1, ev);
    s_object *node = New_vector(ev);
    *node = *interned;
    int32_t slot = -1;
    // The name is still absent here, so this lookup reports the slot it would take, and the entry
    // made next can be inspected there.
    name_lookup(node, heap, &slot);
    name_enter(node, heap, -1, 7, ev);
    name_enter(node, frame, -1, 7, ev);
    EXPECT_EQ(heap->entries[slot].name, interned);
    *node = *other;  // the header reused
    EXPECT_EQ(name_lookup(interned, heap, nullptr), 7);
    EXPECT_EQ(name_lookup(other, heap, nullptr), 0);
    EXPECT_EQ(name_unhash(interned, heap, ev), 0);
    EXPECT_EQ(name_lookup(interned, heap, nullptr), 0);
    // A frame table dies with the task's storage and keeps what it is given.
    EXPECT_EQ(name_lookup(other, frame, nullptr), 0);
}

// Growth is decided before an entry goes in. The eleventh name needs 11 x 1.5 = 16.5 slots and
// still fits in 17; the twelfth needs 18 and moves the table to 37.
TEST_F(NamesTest, TablesGrowAndPurgeDeletedSlots) {
    name_table *t = heap_table(5);  // 17 slots, load 1.5
    auto ns = names("grow.", 12);
    for (int i = 0; i < 11; i++) name_enter(ns[i], t, -1, i + 1, ev);
    EXPECT_EQ(t->size, 17);
    name_enter(ns[11], t, -1, 12, ev);  // (11 + 1) x 1.5 > 17
    EXPECT_EQ(t->size, 37);
    for (int i = 0; i < 12; i++) EXPECT_EQ(name_lookup(ns[i], t, nullptr), i + 1);

    name_table *u = heap_table(5);
    auto ms = names("purge.", 8);
    enter_all(u, ms);
    // The limit is an integer division, 17 / 4 = 4, so four deleted slots are still tolerated and
    // the fifth removal sets off the rebuild.
    for (int i = 0; i < 4; i++) EXPECT_EQ(name_unhash(ms[i], u, ev), 0);
    EXPECT_EQ(u->deleted, 4);
    // The result 1 reports that the entries were laid out anew, after which slot numbers taken
    // earlier no longer hold. The three names left must still be found.
    EXPECT_EQ(name_unhash(ms[4], u, ev), 1);  // 5 > 17 / 4: rebuilt in place
    EXPECT_EQ(u->size, 17);
    EXPECT_EQ(u->deleted, 0);
    EXPECT_EQ(u->count, 3);
    for (int i = 5; i < 8; i++) EXPECT_EQ(name_lookup(ms[i], u, nullptr), i + 1);
}

TEST_F(NamesTest, ManyNamesGrowFrameTablesToo) {
    // A table in frame 1 whose entries outgrow options("scrap").
    name_table *t = name_table_alloc(5, 1.5, 1, ev);
    auto ns = names("frame.grow.", 400);
    enter_all(t, ns);
    EXPECT_GT(t->size, 400);
    EXPECT_EQ(t->count, 400);
    for (int i = 0; i < 400; i += 37) EXPECT_EQ(name_lookup(ns[i], t, nullptr), i + 1);
}

TEST_F(NamesTest, ExactSizesWithoutFullProbeCycleStillTakeEntries) {
    // 8 slots probe by 4: from one start only two slots are reachable, so a
    // third name starting there has no slot until the table grows.
    name_table *t = heap_table(-8, 1.0);
    // The load cannot cause the growth, as three entries at load 1.0 need 3 of 8 slots. The loop
    // hunts for names whose hashes share one starting slot, so that the third finds both reachable
    // slots taken.
    std::vector<s_object *> ns = {make_name("cycle.0", ev)};
    int32_t start = name_slot_start(ns[0]->nalloc, 8);
    for (int i = 1; ns.size() < 3 && i < 100000; i++) {
        s_object *n = make_name(("cycle." + std::to_string(i)).c_str(), ev);
        if (name_slot_start(n->nalloc, 8) == start) ns.push_back(n);
    }
    ASSERT_EQ(ns.size(), 3u);
    enter_all(t, ns);
    EXPECT_GT(t->size, 8);
    for (int i = 0; i < 3; i++) EXPECT_EQ(name_lookup(ns[i], t, nullptr), i + 1);
}

// A signed remainder of INT32_MIN could be negative and index in front of the table. Taken as
// unsigned, it is 2147483648 = 17 x 126322567 + 9, so the probe starts at slot 9.
TEST_F(NamesTest, TheOneNegativeHashStillLandsInTheTable) {
    // charmash can end at INT32_MIN (negation leaves it negative).
    EXPECT_EQ(name_slot_start(INT32_MIN, 17), static_cast<int32_t>(2147483648u % 17));
    s_object *a = make_name("negative.hash", ev);
    // The copy keeps the text pointer of the interned name and changes just the hash, since
    // finding a real text with this hash would be hard.
    s_object odd = *a;
    odd.nalloc = INT32_MIN;
    name_table *t = heap_table(5);
    name_enter(&odd, t, -1, 3, ev);
    EXPECT_EQ(name_lookup(&odd, t, nullptr), 3);
    auto more = names("negative.more.", 20);  // forces a rebuild around it
    enter_all(t, more);
    EXPECT_EQ(name_lookup(&odd, t, nullptr), 3);
}

TEST(NameSlotTest, TheSizesMagicGivesTheRemainder) {
    // Every lookup takes its first slot without a division; the remainder
    // it stands for is checked over the edges of both words.
    const int32_t sizes[] = {1, 2, 3, 17, 911, 65521, 1000003, 1073741789, INT32_MAX};
    const int32_t hashes[] = {0, 1, -1, 2, 16, 17, 910, 123456789, -987654321, INT32_MAX, INT32_MIN,
                              INT32_MIN + 1};
    for (int32_t size : sizes) {
        // No name is looked up, so the table needs no entries; size and size_magic are filled in
        // by hand and must belong together.
        name_table t{};
        t.size = size;
        t.size_magic = remainder_magic(size);
        for (int32_t h : hashes)
            EXPECT_EQ(name_slot_of(h, &t), name_slot_start(h, size)) << "hash " << h << " size " << size;
        for (uint32_t k = 0; k < 4000; k++) {
            // The unsigned product wraps modulo 2^32 and scatters k over the whole range, negative
            // hashes included: k = 1 gives -1640531535.
            auto h = static_cast<int32_t>(k * 2654435761u);
            ASSERT_EQ(name_slot_of(h, &t), name_slot_start(h, size)) << "hash " << h << " size " << size;
        }
    }
}

// size_magic is derived from size, so whatever changes or copies the size must bring it along; a
// stale one would start lookups at the wrong slot and miss names that are there.
TEST_F(NamesTest, TheSizesMagicFollowsGrowthAndCopies) {
    name_table *t = heap_table(3);
    enter_all(t, names("magic.grow.", 200));  // several rebuilds
    EXPECT_EQ(t->size_magic, remainder_magic(t->size));
    name_table *copy = name_table_copy(t, ev);
    EXPECT_EQ(copy->size_magic, remainder_magic(copy->size));
    for (s_object *n : names("magic.grow.", 200)) EXPECT_GT(name_lookup(n, copy, nullptr), 0);
    // This copy was not added to heap_tables, so the test deletes it here.
    name_tableDelete(copy, ev);
}

// Passing a slot is a shortcut for a caller that has just done the lookup, and name_enter checks
// it before storing. A refused entry must leave the table as it was, which the final count of 1
// confirms.
TEST_F(NamesTest, EnteringErrors) {
    name_table *t = heap_table(5);
    s_object *a = make_name("occupant.a", ev);
    s_object *b = make_name("occupant.b", ev);
    int32_t slot = -1;
    name_lookup(a, t, &slot);
    name_enter(a, t, slot, 1, ev);
    EXPECT_EQ(error_of(ev, [&] { name_enter(b, t, slot, 2, ev); }),
              "Invalid table entry position (" + std::to_string(slot) +
                  "); supposed to hold \"occupant.b\", had \"occupant.a\"");
    // Slots count from 0, so 17 is the first index past the end; this message counts from 1 and
    // calls it position 18.
    EXPECT_EQ(error_of(ev, [&] { name_enter(b, t, 17, 2, ev); }),
              "tried to enter in position 18 of table of length 17");
    EXPECT_EQ(error_of(ev, [&] { name_enter(b, nullptr, -1, 2, ev); }),
              "internal error: null name table pointer");

    // Another header with the same text in the slot: a botch.
    std::string same = "occupant.a";
    // The text is equal but lies at another address, which interning rules out for two real names,
    // so name_enter reports an internal error instead of treating it as a replacement.
    s_object fake = *a;
    fake.value.Char = same.data();
    EXPECT_EQ(error_of(ev, [&] { name_enter(&fake, t, slot, 2, ev); }),
              "internal botch: two names both containing \"occupant.a\"");
    EXPECT_EQ(t->count, 1);
}

TEST_F(NamesTest, WalkAndNextVisitEveryLiveEntryOnceInSlotOrder) {
    name_table *t = heap_table(10);
    auto ns = names("walk.", 9);
    enter_all(t, ns);
    name_unhash(ns[4], t, ev);

    std::vector<int32_t> slots;
    std::set<long> values;
    int32_t pos = 0;
    s_object *name;
    long value;
    while (name_table_walk(t, &pos, &name, &value, ev)) {
        // The walk leaves pos one past the entry it returned, hence the - 1. At the end it sets
        // pos to -1 and clears name and value. name_table_next instead starts from -1 and leaves
        // pos on the entry itself.
        slots.push_back(pos - 1);
        EXPECT_EQ(name_lookup(name, t, nullptr), value);
        values.insert(value);
    }
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(values, (std::set<long>{1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));

    std::vector<int32_t> next_slots;
    pos = -1;
    while (name_table_next(t, &pos)) next_slots.push_back(pos);
    EXPECT_EQ(next_slots, slots);

    EXPECT_EQ(error_of(ev, [&] { name_table_walk(nullptr, &pos, &name, &value, ev); }),
              "Invalid table given to name_table_walk");
}

TEST_F(NamesTest, StringsInSlotOrderOrByValue) {
    name_table *t = heap_table(5);
    auto ns = names("strings.", 4);
    enter_all(t, ns);
    // With the flag set, the values serve as positions from 1 to count, so the string with value 1
    // comes first. Any value beyond the count has no place in the result: 9 among four entries is
    // an error.
    s_object *by_value = name_table_strings(t, 1, ev);
    ASSERT_EQ(by_value->length, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(by_value->value.String[i], ns[i]->value.Char);
    s_object *by_slot = name_table_strings(t, 0, ev);
    EXPECT_EQ(by_slot->length, 4);
    EXPECT_EQ(name_table_strings(nullptr, 0, ev)->length, 0);

    name_enter(ns[1], t, -1, 9, ev);
    EXPECT_EQ(error_of(ev, [&] { name_table_strings(t, 1, ev); }),
              "internal error: expected an index between 1 and 4, got 9");
}

TEST_F(NamesTest, CopyClearFree) {
    name_table *t = heap_table(5);
    auto ns = names("copy.", 3);
    enter_all(t, ns);
    name_table *c = name_table_copy(t, ev);
    heap_tables.push_back(c);
    EXPECT_EQ(c->size, t->size);
    EXPECT_EQ(c->count, 3);
    EXPECT_NE(c->entries, t->entries);
    name_enter(ns[0], c, -1, 99, ev);
    EXPECT_EQ(name_lookup(ns[0], t, nullptr), 1);  // the original is untouched
    EXPECT_EQ(name_table_copy(nullptr, ev), nullptr);

    // Clearing empties the table for further use, while freeing also drops the entries and sets
    // the size to 0. The table structure itself survives a free, so lookups find nothing, a new
    // entry allocates afresh, and TearDown can still delete it.
    name_table_clear(c);
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(name_lookup(ns[0], c, nullptr), 0);

    name_table_free(t, ev);
    EXPECT_EQ(t->entries, nullptr);
    EXPECT_EQ(t->size, 0);
    EXPECT_EQ(name_lookup(ns[0], t, nullptr), 0);
    name_enter(ns[0], t, -1, 5, ev);  // a freed table starts again
    EXPECT_EQ(name_lookup(ns[0], t, nullptr), 5);
}

// The expected prime is worked out independently: the first one in the table above 15, up to the
// limit 150, for which the ten hashes leave ten different remainders.
TEST_F(NamesTest, GoodTableLengthFindsACollisionFreePrime) {
    auto ns = names("good.", 10);
    int32_t collisions = -1;
    int32_t p = good_table_length(ns.data(), 10, 150, &collisions, ev);
    // The first prime above 15 of the prime table where the hashes spread.
    int32_t expect = 0;
    for (int k = 0; name_table_primes[k] && name_table_primes[k] <= 150 && !expect; k++) {
        int32_t q = name_table_primes[k];
        if (q <= 15) continue;
        std::set<int32_t> seen;
        for (s_object *n : ns) seen.insert(static_cast<int32_t>(static_cast<uint32_t>(n->nalloc) % q));
        if (seen.size() == ns.size()) expect = q;
    }
    ASSERT_NE(expect, 0);
    EXPECT_EQ(p, expect);
    EXPECT_EQ(collisions, 0);

    // No prime qualifies: 17 with n collisions.
    EXPECT_EQ(good_table_length(ns.data(), 10, 10, &collisions, ev), 17);
    EXPECT_EQ(collisions, 10);

    long keys[] = {17, 34, 51, 68};  // all 0 modulo 17
    // At 17 the four keys share slot 0. At 19 they leave 17, 15, 13 and 11, which are all
    // different, so 19 is the answer.
    EXPECT_EQ(good_index_table_length(keys, 4, 150, &collisions, ev), 19);
    EXPECT_EQ(collisions, 0);
}

TEST_F(NamesTest, CheckNameTable) {
    name_table *t = heap_table(5);
    auto ns = names("check.", 3);
    enter_all(t, ns);
    EXPECT_EQ(check_name_table(t, ev), 0);
    EXPECT_EQ(error_of(ev, [&] { check_name_table(nullptr, ev); }), "check_name_table: 0 table pointer");
    if (s_name_class()) {
        s_object clobbered = *ns[1];
        clobbered.Class = s_function_class();
        int32_t slot = -1;
        name_lookup(ns[1], t, &slot);
        t->entries[slot].name = &clobbered;
        EXPECT_EQ(error_of(ev, [&] { check_name_table(t, ev); }),
                  "name structure of entry " + std::to_string(slot) + " seems to have been clobbered");
        // The real name goes back in because clobbered ends with this block, while the table lasts
        // until TearDown.
        t->entries[slot].name = ns[1];
    }
}

// Both functions work element by element and return a new vector. A missing value passes through
// unchanged instead of being rounded up to a prime, and the argument keeps its 4. s_c_probes gives
// the same hashes as charmash.
TEST_F(NamesTest, NextPrimeAndProbesFromS) {
    s_object *v = alcvec(S_MODE_INT, 4, ev);
    int32_t in[] = {4, 540, 2, static_cast<int32_t>(S_NA_WORD)};
    std::memcpy(v->value.Long, in, sizeof in);
    s_object *r = s_next_prime(v);
    ASSERT_EQ(r->length, 4);
    EXPECT_EQ(r->value.Long[0], 5);
    EXPECT_EQ(r->value.Long[1], 541);
    EXPECT_EQ(r->value.Long[2], 2);
    EXPECT_EQ(r->value.Long[3], static_cast<int32_t>(S_NA_WORD));
    EXPECT_EQ(v->value.Long[0], 4);

    s_object *s = alcvec(S_MODE_CHAR, 3, ev);
    const char *texts[] = {"", "a", "ab"};
    for (int i = 0; i < 3; i++) s->value.String[i] = const_cast<char *>(texts[i]);
    s_object *h = s_c_probes(s);
    ASSERT_EQ(h->length, 3);
    EXPECT_EQ(h->value.Long[0], 0);
    EXPECT_EQ(h->value.Long[1], 97);
    EXPECT_EQ(h->value.Long[2], 12641);
}

}  // namespace
