// The database table and the search list: the initial list from
// SV4_SEARCH_PATH, positions and their index, naming databases by S values,
// attaching and detaching through S_database, databases attached on the
// fly, slot reuse and the notification state.
#include "db_fixture.h"

#include "db/get_exists.h"
#include "db/notify.h"

namespace {

using namespace db_test;

// Fixture for tests that tell three numbers apart: the slot of a database in the table, its
// position on the search list counted from 0, and the number S code uses, which is that position
// plus one.
class SearchListTest : public DbTest {
  protected:
    // S_database with the code and arguments.
    s_object *database(long code, std::vector<s_object *> args) {
        // The code picks the operation: below, 0 attaches, 1 detaches and 5 asks whether a
        // database is in use. It is set on every call, so no code left by an earlier call is used.
        ev->internal_index = code;
        return S_database(nullptr, list(std::move(args)), ev);
    }
    // Goes from position to slot to record. A missing record or name gives "?", so a broken list
    // shows up as a failed comparison and not as a null read.
    std::vector<std::string> search_names() {
        std::vector<std::string> out;
        for (long p = 0; p < ev->n_search; p++) {
            db_record *r = db_at(search_regular_db(p, ev));
            out.emplace_back(r && r->name ? r->name : "?");
        }
        return out;
    }
    temp_dir dir;
};

TEST_F(SearchListTest, SearchPathOverridesTheLibraries) {
    std::string path;
    for (const char *lib : {"one", "two", "three", "four", "five", "six", "seven"}) {
        dir.chapter(lib);
        // "two" is given by its .Data directory and the others by their chapter; both spellings
        // must end up under the chapter's name.
        path += (path.empty() ? "" : ";") + dir.path + "/" + lib + (std::strcmp(lib, "two") == 0 ? "/.Data" : "");
    }
    ::setenv("SV4_SEARCH_PATH", path.c_str(), 1);
    // The queue is compared whole below, so warnings from earlier work must go first.
    kelb_test::clear_queued_warnings();
    set_search(ev);
    ::unsetenv("SV4_SEARCH_PATH");
    EXPECT_EQ(kelb_test::queued_warnings(),
              (std::vector<std::string>{"Overriding standard library attachments with SV4_SEARCH_PATH"}));
    // Seven directories were given, but only the first five follow the working data; "six" and
    // "seven" are left out.
    EXPECT_EQ(search_names(), (std::vector<std::string>{TEMPORARY_WORKING_DATA, "one", "two", "three", "four", "five"}));
    db_record *work = db_at(working_db(ev));
    EXPECT_EQ(work->kind, DB_TABLE);
    // Position 0 is the working data, a table, so the checks on libraries start at 1.
    for (long p = 1; p < ev->n_search; p++) {
        db_record *r = db_at(search_regular_db(p, ev));
        EXPECT_EQ(r->status, DB_READ);
        EXPECT_EQ(r->required, 1);
        EXPECT_NE(search_meta_db(p, ev), DB_NONE);  // each has __Meta
    }
    EXPECT_EQ(error_of(ev, [&] { database(1, {chr({"one"})}); }),
              "database \"one\" can't be detached: S needs it to run properly");
}

TEST_F(SearchListTest, PositionsAndTheirIndex) {
    std::vector<long> dbs;
    for (int i = 0; i < 6; i++) {
        // Passing the current slot count takes a new slot at the end of the table. This alone does
        // not put the database on the search list.
        long db = set_new_db(nullptr, ("t" + std::to_string(i)).c_str(), DB_REGULAR, db_slot_count(), nullptr, 0, ev);
        dbs.push_back(db);
        // An entry pairs a regular database with its meta database; DB_NONE means it has none.
        // Inserting at n_search appends.
        long pair[2] = {db, DB_NONE};
        insert_search_index(ev->n_search, pair, ev);
    }
    EXPECT_EQ(ev->search_capacity, 10);
    for (int i = 0; i < 6; i++) EXPECT_EQ(search_pos_lookup(dbs[i], ev), i);
    // Later entries move down by one: t2 goes from 2 to 1 and t5 from 5 to 4. Slot t1 itself
    // survives and is inserted again at the front below, which moves t0 from 0 to 1.
    delete_search_index(1, ev);
    EXPECT_EQ(search_pos_lookup(dbs[1], ev), DB_NONE);
    EXPECT_EQ(search_pos_lookup(dbs[2], ev), 1);
    EXPECT_EQ(search_pos_lookup(dbs[5], ev), 4);
    long pair[2] = {dbs[1], DB_NONE};
    insert_search_index(0, pair, ev);
    EXPECT_EQ(search_pos_lookup(dbs[1], ev), 0);
    EXPECT_EQ(search_pos_lookup(dbs[0], ev), 1);
    // The session database comes before the first position, which matches its S number 0.
    EXPECT_EQ(search_pos_lookup(ev->session_db, ev), -1);
    EXPECT_EQ(search_names(), (std::vector<std::string>{"t1", "t0", "t2", "t3", "t4", "t5"}));
}

TEST_F(SearchListTest, NamingDatabasesByValues) {
    for (const char *n : {"a", "b", "c"}) {
        long pair[2] = {set_new_db(nullptr, n, DB_REGULAR, db_slot_count(), nullptr, 0, ev), DB_NONE};
        insert_search_index(ev->n_search, pair, ev);
    }
    EXPECT_EQ(error_of(ev, [&] { database_position(num({7}), 0, 0, ev); }), "Need a number between 0 and 3; got 7");
    // The third argument decides what a miss does: 0 raises an error, 1 returns DB_NONE.
    EXPECT_EQ(database_position(num({7}), 1, 0, ev), DB_NONE);
    s_object *lgl = alcvec(S_MODE_LGL, 1, ev);
    EXPECT_EQ(error_of(ev, [&] { database_position(lgl, 0, 0, ev); }),
              "Can't interpret new database as object, name, or number");
    // The result is the slot plus one, so callers subtract one before using it as a slot.
    EXPECT_EQ(database_position(num({0}), 0, 0, ev), ev->session_db + 1);
    EXPECT_EQ(database_position(num({0}), 0, 1, ev), ev->session_meta_db + 1);
    // These databases were inserted with DB_NONE as their meta half, so asking for the meta
    // database (fourth argument 1) fails.
    EXPECT_EQ(error_of(ev, [&] { database_position(num({2}), 0, 1, ev); }), "No meta data for database 2");
    EXPECT_EQ(error_of(ev, [&] { database_position(num({2}), 0, 4, ev); }),
              "numeric position not meaningful for a data-only-type database");
    EXPECT_EQ(database_position(chr({"b"}), 0, 0, ev), search_regular_db(1, ev) + 1);
    // Unlike database_position, this gives the place on the list, counted from 1: "c" is at index
    // 2, hence 3.
    EXPECT_EQ(search_position(chr({"c"}), 0, ev), 3);
    // An "attached" object finds its database again after the table changed.
    long b = search_regular_db(1, ev);
    s_object *handle = make_attached_object(b, ev);
    EXPECT_EQ(database_position(handle, 0, 0, ev), b + 1);
}

TEST_F(SearchListTest, DetachingByPositionAndName) {
    std::string chapter = dir.chapter("work");
    attach_chapter(chapter, 1, "work");
    EXPECT_EQ(error_of(ev, [&] { database(1, {num({99})}); }), "99 not a valid position to detach");
    // An unknown name only warns, while a number out of range is an error.
    EXPECT_EQ(warning_of(ev, [&] { database(1, {chr({"nosuch"})}); }),
              "database \"nosuch\" doesn't match an attached chapter");
    EXPECT_EQ(database(1, {chr({"work"})}), blt_in_NULL);
    EXPECT_EQ(ev->n_search, 0);
}

TEST_F(SearchListTest, AttachThroughTheInternal) {
    std::string work = dir.chapter("work");
    std::string lib = dir.chapter("lib");
    s_object *handle = database(0, {chr({work.c_str()}), num({1}), chr({"w"}), ints({0})});
    EXPECT_EQ(handle->Class, s_attached_class());
    // Position 5 is past the end of a list of one, so "lib" becomes the second entry.
    database(0, {chr({lib.c_str()}), num({5}), chr({"lib"}), ints({0})});
    EXPECT_EQ(search_names(), (std::vector<std::string>{"w", "lib"}));
    EXPECT_NE(search_meta_db(0, ev), DB_NONE);
    // Already attached: the existing database answers, it does not move.
    EXPECT_EQ(warning_of(ev, [&] { database(0, {chr({lib.c_str()}), num({1}), chr({"other"}), ints({0})}); }),
              "directory \"" + lib + "/.Data\" already attached as \"lib\"");
    EXPECT_EQ(search_names(), (std::vector<std::string>{"w", "lib"}));
    // The working database cannot go while the next one is read-only.
    db_at(search_regular_db(1, ev))->status = DB_READ;
    EXPECT_EQ(error_of(ev, [&] { database(1, {num({1})}); }),
              "can't detach working data; next chapter (\"lib\") is readonly");
    db_at(search_regular_db(1, ev))->status = DB_READWRITE;
    // The message counts purposes from one, so code 9 is reported as 10.
    EXPECT_EQ(error_of(ev, [&] { database(0, {chr({lib.c_str()}), num({1}), chr({"x"}), ints({9})}); }),
              "10 is not one of the known codes for purpose");
    // A data-only list: not on the search list, and not in use.
    s_object *data = named({num({1})}, {"v"});
    // Purpose 4 keeps the list off the search list, so position 99 is not refused. The data is
    // reached through the returned handle instead.
    handle = database(0, {data, num({99}), chr({"d"}), ints({4})});
    EXPECT_EQ(ev->n_search, 2);
    EXPECT_EQ(database(5, {handle, alcvec(S_MODE_LGL, 0, ev)}), blt_in_FALSE);
    s_object *v = read_data("v", 0, 1, 1, database_position(handle, 0, 0, ev) - 1, 0, nullptr, ev, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value.Double[0], 1);
}

TEST_F(SearchListTest, OnTheFlyDatabasesGoAtTheFramesExit) {
    std::string other = dir.chapter("other");
    long before = db_slot_count();
    // With 2 as the third argument, a directory that is not attached is attached for the moment
    // instead of being a miss.
    long db = database_position(chr({other.c_str()}), 2, 0, ev) - 1;
    ASSERT_GE(db, 0);
    EXPECT_EQ(S_is_temp_db(db, ev), 1);
    EXPECT_EQ(db_at(db)->library, nullptr);
    EXPECT_EQ(search_pos_lookup(db, ev), DB_NONE);
    detach_temp_dbs(ev);
    EXPECT_EQ(db_at(db)->kind, DB_UNUSED);
    EXPECT_EQ(S_is_temp_db(db, ev), 0);
    // The released slot is used again by the next database.
    EXPECT_EQ(set_new_db(nullptr, "again", DB_REGULAR, db, nullptr, 0, ev), db);
    // At most one slot was added, since "again" took over the released one.
    EXPECT_LE(db_slot_count(), before + 1);
}

TEST_F(SearchListTest, SlotsTwiceAttachedAndDuplicateNames) {
    long a = set_new_db(nullptr, "dup", DB_REGULAR, db_slot_count(), nullptr, 0, ev);
    long b = -3;
    // The duplicate is still created; the warning only says that access by name may be ambiguous.
    EXPECT_EQ(warning_of(ev, [&] { b = set_new_db(nullptr, "dup", DB_REGULAR, db_slot_count(), nullptr, 0, ev); }),
              "a database with name \"dup\" already in search list: access by where=\"dup\" may not work");
    // A warn option of -1 keeps the third "dup" quiet; it is put back to 0 straight after.
    ev->options->warn = -1;
    b = set_new_db(nullptr, "dup", DB_REGULAR, db_slot_count(), nullptr, 0, ev);
    ev->options->warn = 0;
    // Of three databases with the same name, the one made last is found.
    EXPECT_EQ(db_index_of_name("dup", ev), b);
    long pair[2] = {a, DB_NONE};
    insert_search_index(0, pair, ev);
    insert_search_index(1, pair, ev);
    // Each insertion counts as a reference. The first detach_db leaves one, so the database stays
    // attached; the second marks it DB_DETACHED.
    EXPECT_EQ(db_at(a)->search_refs, 2);
    detach_db(a, ev);
    EXPECT_NE(db_at(a)->status, DB_DETACHED);
    detach_db(a, ev);
    EXPECT_EQ(db_at(a)->status, DB_DETACHED);
}

TEST_F(SearchListTest, NotificationStateAndSmallServices) {
    // Each call returns the state held before it. Setting 5 returns the initial 0 and is held as
    // 1; -1 only asks, so the next call still gets 1.
    EXPECT_EQ(SNotifyState(5, ev), 0);
    EXPECT_EQ(SNotifyState(-1, ev), 1);
    EXPECT_EQ(SNotifyState(0, ev), 1);
    EXPECT_EQ(S_db_purpose(-1), 8);
}

}  // namespace
