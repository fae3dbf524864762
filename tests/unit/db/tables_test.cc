// Index tables, frame tables and list name tables: sizes, pointer keys,
// reserved keys, removal and rebuilds, the summary, lookups in frames and the
// conversion of a frame to an S object.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "layer_fixture.h"
#include "../storage/core_support.h"
#include "db/frame_names.h"
#include "db/namelists.h"

namespace {

using core_test::error_of;

// Checks hash tables keyed by integers or by names, and the frame lookups that rest on them, by
// calling the table functions directly and comparing return values, table fields and error texts
// caught by error_of. The fixture builds small named integer vectors and lists as input. It also
// changes state reached through ev: index tables are registered for deletion, frame objects are
// swapped for test lists, and an array for f_tables may be lent. TearDown undoes these changes
// before the base class tears down, so a test that goes around the helpers must clean up after
// itself.
class TablesTest : public core_test::CoreTestOn<kelb_test::LayerTest> {
  protected:
    void SetUp() override {
        CoreTestOn::SetUp();
        // The frame lists own f_tables; without them lend the test an array.
        if (!ev->f_tables) {
            // One null pointer per storage frame, so each frame starts without a table. That the
            // vector is not empty later tells TearDown that the array was lent.
            lent_tables.assign(static_cast<size_t>(ev->n_storage_frames), nullptr);
            ev->f_tables = lent_tables.data();
        }
    }
    // The table is put in CONSTANT_FRAME and registered here, and TearDown deletes it, so a test
    // must not delete it as well.
    index_table *heap_index(long n, double load = 1.5) {
        index_table *t = index_table_alloc(n, load, CONSTANT_FRAME, ev);
        heap_tables.push_back(t);
        return t;
    }
    void TearDown() override {
        for (index_table *t : heap_tables) index_tableDelete(t, ev);
        for (auto &[slot, saved] : saved_frames_elements) *slot = saved;
        for (long f : touched_frames) *frame_table_slot(f, ev) = nullptr;
        // The lent array dies with the fixture, so ev must not keep its address. The comparison
        // leaves alone an f_tables that was set to something else meanwhile.
        if (!lent_tables.empty() && ev->f_tables == lent_tables.data()) ev->f_tables = nullptr;
        CoreTestOn::TearDown();
    }
    // An element header of the list: an integer vector named `name`.
    s_object *named_int(const char *name, int32_t v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = v;
        // The object takes the character pointer of the object make_name returns; the characters
        // are not copied here.
        x->name = make_name(name, ev)->value.Char;
        return x;
    }
    // Elements are stored by pointer, not copied, which lets a test compare what a lookup returns
    // with the very object it put in.
    s_object *list_of(const std::vector<s_object *> &elements) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(elements.size()), ev);
        for (size_t i = 0; i < elements.size(); i++) l->value.tree[i] = elements[i];
        return l;
    }
    // Makes `list` the frame object of evaluation frame f for the test.
    void set_frame_list(long f, s_object *list) {
        // Only the object of the frame is known, not where it is held, so its slot in ev->Frames
        // is found by comparing pointers. The old element is saved before it is overwritten. A
        // failed ASSERT or FAIL in this helper marks the test as failed but returns only from the
        // helper.
        s_object *fo = get_frame_pointer(f, ev);
        for (long i = 0; i < ev->Frames->length; i++) {
            s_object **slot = &ev->Frames->value.tree[i];
            if (*slot == fo) {
                saved_frames_elements.emplace_back(slot, *slot);
                *slot = list;
                touched_frames.push_back(f);
                ASSERT_EQ(get_frame_pointer(f, ev), list);
                return;
            }
        }
        FAIL() << "no frame object for frame " << f;
    }
    std::vector<index_table *> heap_tables;
    std::vector<std::pair<s_object **, s_object *>> saved_frames_elements;
    std::vector<long> touched_frames;
    std::vector<name_table *> lent_tables;
};

// The size comes from the count and the load of 1.5: 2 entries ask for 3 slots and get 3, while 20
// ask for 30 and get 37. A count of 0 gives 17 slots, and a negative count gives its magnitude as
// the size, so -7 gives 7.
TEST_F(TablesTest, IndexTableSizes) {
    struct Case {
        long n;
        int32_t size;
    } cases[] = {{0, 17}, {1, 1}, {2, 3}, {20, 37}, {-7, 7}};
    for (const Case &c : cases) EXPECT_EQ(heap_index(c.n)->size, c.size) << c.n;

    // Entering into a table of one slot makes it grow to 2, and the entry must be found after the
    // growth.
    index_table *one = heap_index(1);
    index_enter(5, one, -1, 50, ev);
    EXPECT_EQ(one->size, 2);
    EXPECT_EQ(index_lookup(5, one, nullptr), 50);
}

TEST_F(TablesTest, PointerKeysAndReservedWords) {
    index_table *t = heap_index(0);
    // Keys differing only above 32 bits stay apart.
    long low = 5, high = (1L << 40) + 5;
    int anchor = 0;
    long address = reinterpret_cast<long>(&anchor);
    index_enter(low, t, -1, 1, ev);
    index_enter(high, t, -1, 2, ev);
    index_enter(address, t, -1, 3, ev);
    EXPECT_EQ(index_lookup(low, t, nullptr), 1);
    EXPECT_EQ(index_lookup(high, t, nullptr), 2);
    EXPECT_EQ(index_lookup(address, t, nullptr), 3);
    // Cut to 32 bits, low and high would both be 5, and the second enter would not have added an
    // entry.
    EXPECT_EQ(t->count, 3);

    EXPECT_EQ(error_of(ev, [&] { index_enter(2147483647L, t, -1, 1, ev); }),
              "the pointer/index value 2147483647 is reserved and can't be used in an index table");
    EXPECT_EQ(error_of(ev, [&] { index_enter(0, t, -1, 1, ev); }),
              "the pointer/index value 0 is reserved and can't be used in an index table");
    // A lookup returns 0 for a missing key, so a stored value of 0 could not be told from no
    // entry.
    EXPECT_EQ(error_of(ev, [&] { index_enter(9, t, -1, 0, ev); }),
              "tried to enter a value of 0 in index table: must be >0");
    // Positions count from 0, so 17 is one past the last slot of this table; the message counts
    // from 1 and says 18.
    EXPECT_EQ(error_of(ev, [&] { index_enter(9, t, 17, 1, ev); }),
              "tried to enter in position 18 of table of length 17");
    EXPECT_EQ(error_of(ev, [&] { index_enter(9, nullptr, -1, 1, ev); }),
              "internal error: null index table pointer");
    // Looking up a key that is present gives its occupied slot, which must then be refused to the
    // different key 22.
    int32_t slot = -1;
    index_lookup(low, t, &slot);
    EXPECT_EQ(error_of(ev, [&] { index_enter(22, t, slot, 1, ev); }),
              "trying to enter into occupied position in index table");
    EXPECT_EQ(t->count, 3);

    // The slot still holds the position found for low, so the -1 shows that a lookup in a null
    // table writes it.
    EXPECT_EQ(index_lookup(1, nullptr, &slot), 0);
    EXPECT_EQ(slot, -1);
}

TEST_F(TablesTest, UnhashReusesSlotsAndRebuildsInPlace) {
    index_table *t = heap_index(0);  // 17 slots
    for (long k = 1; k <= 10; k++) index_enter(k * 1000, t, -1, k, ev);
    int32_t slot = -1;
    index_lookup(3000, t, &slot);
    EXPECT_EQ(index_unhash(3000, t, ev), 0);
    EXPECT_EQ(index_lookup(3000, t, nullptr), 0);
    // Removing a key that is already gone also returns 0: the result tells whether the table was
    // rebuilt, not whether the key was found.
    EXPECT_EQ(index_unhash(3000, t, ev), 0);
    int32_t again = -1;
    index_lookup(3000, t, &again);
    EXPECT_EQ(again, slot);  // the deleted slot is taken again
    index_enter(3000, t, again, 33, ev);
    EXPECT_EQ(t->deleted, 0);

    int rebuilt = 0;
    // With 17 slots the limit is 17 / 4 = 4 in integer division. Four removals stay within it, and
    // the fifth rebuilds the table at the same size, clearing the deleted count and leaving 10 - 5
    // = 5 entries.
    for (long k = 1; k <= 5; k++) rebuilt += index_unhash(k * 1000, t, ev);
    EXPECT_EQ(rebuilt, 1);  // at the 5th: 5 > 17 / 4
    EXPECT_EQ(t->size, 17);
    EXPECT_EQ(t->deleted, 0);
    EXPECT_EQ(t->count, 5);

    s_object *summary = index_table_summary(t, ev);
    // With its dim set the summary may have become a structure.
    if (summary->mode == S_MODE_STRUCTURE) summary = summary->value.tree[0];
    ASSERT_EQ(summary->mode, S_MODE_INT);
    ASSERT_EQ(summary->length, 10);
    // The summary holds key and value in turn, two integers per entry. A set is compared because
    // the order of the entries is no part of the test.
    std::set<std::pair<int32_t, int32_t>> pairs;
    for (int i = 0; i < 5; i++) pairs.emplace(summary->value.Long[2 * i], summary->value.Long[2 * i + 1]);
    EXPECT_EQ(pairs, (std::set<std::pair<int32_t, int32_t>>{
                         {6000, 6}, {7000, 7}, {8000, 8}, {9000, 9}, {10000, 10}}));
}

TEST_F(TablesTest, WalkAndExtraWordSurviveGrowth) {
    index_table *t = heap_index(0);
    // Forty entries cannot fit in 17 slots, so the table must grow on the way. Value and extra
    // word differ by 100, so key 7 has 107 and 207 and a mix-up of the two would show.
    for (long k = 1; k <= 40; k++) index_enter_extra(k, t, -1, k + 100, k + 200, ev);
    EXPECT_GT(t->size, 17);
    int32_t slot = -1;
    EXPECT_EQ(index_lookup(7, t, &slot), 107);
    EXPECT_EQ(t->entries[slot].extra, 207);
    index_enter(7, t, -1, 108, ev);  // a plain enter keeps the extra word
    index_lookup(7, t, &slot);
    EXPECT_EQ(t->entries[slot].extra, 207);

    std::set<long> keys;
    // The walk keeps its place in pos, which starts at 0 and is -1 once the walk has ended. A
    // failed insert would mean that a key was visited twice.
    int32_t pos = 0;
    long key, value;
    while (index_table_walk(t, &pos, &key, &value)) {
        EXPECT_TRUE(keys.insert(key).second);
        EXPECT_EQ(index_lookup(key, t, nullptr), value);
    }
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(keys.size(), 40u);
    EXPECT_EQ(error_of(ev, [&] { index_table_walk(nullptr, &pos, &key, &value); }),
              "Invalid table given to index_table_walk");
}

// Accepts an entry when its value equals the one want points to. The test passes the address of
// its variable, so changing the variable changes what the next lookup accepts.
int value_is(long value, long, void *want) { return value == *static_cast<long *>(want); }

TEST_F(TablesTest, LookupWithTestLetsEntriesShareAKey) {
    index_table *t = heap_index(0);
    index_enter(42, t, -1, 1, ev);
    // A second entry under the same key goes into the slot the test lookup gives.
    long want = 2;
    int32_t slot = -1;
    EXPECT_EQ(index_lookup_f(42, t, &slot, value_is, &want), 0);
    ASSERT_GE(slot, 0);
    t->entries[slot] = {42, 2, 0};
    // Writing the slot directly bypasses index_enter, so the count must be raised by hand to
    // match.
    t->count++;
    EXPECT_EQ(index_lookup_f(42, t, nullptr, value_is, &want), 2);
    want = 1;
    EXPECT_EQ(index_lookup_f(42, t, nullptr, value_is, &want), 1);
    want = 3;
    EXPECT_EQ(index_lookup_f(42, t, nullptr, value_is, &want), 0);
}

TEST_F(TablesTest, ListNameTableMapsNamesToPositions) {
    s_object *l = list_of({named_int("p", 1), named_int("q", 2), named_int("p", 3)});
    name_table *t = list_name_table(l, ev);
    // Three elements give two entries, as the repeated p is entered once. Positions count from 1.
    EXPECT_EQ(t->count, 2);
    EXPECT_DOUBLE_EQ(t->load, 2.5);
    EXPECT_EQ(name_lookup(make_name("p", ev), t, nullptr), 1);  // the first p
    EXPECT_EQ(name_lookup(make_name("q", ev), t, nullptr), 2);

    s_object *unnamed = alcvec(S_MODE_INT, 1, ev);
    s_object *bad = list_of({named_int("p", 1), unnamed});
    EXPECT_EQ(error_of(ev, [&] { list_name_table(bad, ev); }),
              "element 2 of list has no name: can't make name table");
    // NULL is taken as a list without elements and gives an empty table, not an error.
    EXPECT_EQ(list_name_table(blt_in_NULL, ev)->count, 0);
}

TEST_F(TablesTest, FrameLookupAndFrameObject) {
    std::vector<s_object *> elements = {named_int("x", 1), named_int("y", 2),
                                        named_int(".Frame.attrs", 3), named_int("lazy", 4)};
    s_object *list = list_of(elements);
    set_frame_list(2, list);
    EXPECT_EQ(frame_table(2, ev), nullptr);
    EXPECT_EQ(frame_lookup(make_name("x", ev), 2, ev), nullptr);  // no table yet

    s_object *names = ::frame_object(2, 1, ev);  // builds the table
    ASSERT_NE(frame_table(2, ev), nullptr);
    // The table counts .Frame.attrs too; it is left out only when the names are listed.
    EXPECT_EQ(frame_table(2, ev)->count, 4);
    EXPECT_EQ(frame_lookup(make_name("y", ev), 2, ev), elements[1]);
    EXPECT_EQ(frame_lookup(make_name("nowhere", ev), 2, ev), nullptr);

    // A lazily bound argument that was never evaluated is not there yet.
    std::set<std::string> expect = {"x", "y", "lazy"};
    // The element is replaced after the table was built, so the table still has the name. The
    // lookup must therefore check the list's present element and not rely on the entry alone.
    list->value.tree[3] = frame_unset_marker();
    EXPECT_EQ(frame_lookup(make_name("lazy", ev), 2, ev), nullptr);
    names = ::frame_object(2, 1, ev);
    expect.erase("lazy");
    std::set<std::string> got;
    for (long i = 0; i < names->length; i++) got.insert(names->value.String[i]);
    EXPECT_EQ(got, expect);  // never .Frame.attrs

    s_object *objects = ::frame_object(2, 0, ev);
    ASSERT_EQ(objects->length, static_cast<int32_t>(expect.size()));
    for (long i = 0; i < objects->length; i++) {
        if (std::string(objects->value.tree[i]->name) == "lazy") continue;
        s_object *e = objects->value.tree[i];
        EXPECT_TRUE(std::string(e->name) == "x" || std::string(e->name) == "y");
        // Equal pointers show that the returned object shares its data with the frame's element.
        EXPECT_EQ(e->value.Long, (std::string(e->name) == "x" ? elements[0] : elements[1])->value.Long);
    }
    // An empty frame without a table gives NULL.
    set_frame_list(3, alcvec(S_MODE_LIST, 0, ev));
    EXPECT_EQ(::frame_object(3, 1, ev), blt_in_NULL);
}

TEST_F(TablesTest, FrameNamesFromS) {
    set_frame_list(2, list_of({named_int("u", 1), named_int("v", 2)}));
    auto integer = [&](int32_t v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = v;
        return x;
    };
    // The first argument is the frame, the second a code; 0 asks for the names of the objects in
    // it.
    s_object *names = s_c_frame_names(integer(2), integer(0));
    std::set<std::string> got;
    for (long i = 0; i < names->length; i++) got.insert(names->value.String[i]);
    EXPECT_EQ(got, (std::set<std::string>{"u", "v"}));
    EXPECT_EQ(error_of(ev, [&] { s_c_frame_names(integer(0), integer(2)); }),
              "No help meta-data in frame 0");
    EXPECT_EQ(error_of(ev, [&] { s_c_frame_names(integer(0), integer(5)); }),
              "Invalid code for frame 0's meta-data: 5");
}

TEST_F(TablesTest, TableToObjectChecksTheCount) {
    name_table *t = name_table_alloc(5, 1.5, 1, ev);
    name_enter(make_name("only", ev), t, -1, 1, ev);
    // The count is set to 3 with one entry present, so the walk ends after 1 and must report it
    // instead of returning a partly filled result.
    t->count = 3;
    s_object *list = list_of({named_int("only", 1)});
    EXPECT_EQ(error_of(ev, [&] { s_table_to_object(t, 1, list, ev); }),
              "internal botch: name_table_walk terminated early (1 of 3 done)");
    // With a count of 0 the result is empty although the entry is still in the table: the length
    // follows the count.
    t->count = 0;
    EXPECT_EQ(s_table_to_object(t, 1, list, ev)->length, 0);
}

TEST_F(TablesTest, FrameNumbersAreChecked) {
    // Frame numbers start at 0, so the number of frames is itself the first one out of range.
    long past = ev->n_storage_frames;
    EXPECT_EQ(error_of(ev, [&] { frame_table(past, ev); }),
              std::to_string(past) + " is not a valid allocation frame number");
    EXPECT_EQ(error_of(ev, [&] { make_db_table(5, 1.5, past, ev); }),
              std::to_string(past) + " is not a valid allocation frame number");
    EXPECT_EQ(error_of(ev, [&] { get_frame_map(past, ev); }),
              "index for evaluation frame map out of range (" + std::to_string(past) +
                  " >= " + std::to_string(past) + ")");
    long cap = negative_frame_capacity();
    // Negative frames map to positions from 0, with -1 at 0, so -cap - 1 lands on cap, one past
    // the end. With a capacity of 10, frame -11 would give position 10.
    EXPECT_EQ(error_of(ev, [&] { set_frame_map(-cap - 1, nullptr, ev); }),
              "index for database frame map out of range (" + std::to_string(cap) + " >= " +
                  std::to_string(cap) + ")");

    index_table *m = index_table_alloc(0, 1.5, 4, ev);
    set_frame_map(4, m, ev);
    EXPECT_EQ(get_frame_map(4, ev), m);
    // Clears the map so that no pointer to this test's table stays behind.
    set_frame_map(4, nullptr, ev);
}

}  // namespace
