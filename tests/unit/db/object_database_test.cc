// Objects stored in and removed from a list attached as a database, a
// removal from a chapter whose unlink fails, the lookup of the database an
// object came from, dropping the values read from a chapter, and the
// settings words of the database layer.
#include "db_fixture.h"

#include <cerrno>

#include "db/commit.h"
#include "db/get_exists.h"
#include "db/search.h"

namespace {

using namespace db_test;

using ObjectDatabaseTest = AttachedChapterTest;

TEST_F(ObjectDatabaseTest, AListAttachedAsADatabase) {
    ev->internal_index = 0;
    S_database(nullptr, list({named({num({1})}, {"a"}), ints({2}), text("L"), ints({DB_REGULAR})}), ev);
    ASSERT_EQ(ev->n_search, 2);
    long l = search_regular_db(1, ev);
    ASSERT_EQ(db_at(l)->kind, DB_OBJECT);
    // Stored: the list holds the new component and the table its value.
    db_put_data("b", l, num({2}), ev);
    db_put_data("a", l, num({3}), ev);
    s_object *b = read_data("b", 0, 1, 1, l, 0, nullptr, ev, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value.Double[0], 2);
    EXPECT_EQ(read_data("a", 0, 1, 1, l, 0, nullptr, ev, 0)->value.Double[0], 3);
    EXPECT_EQ(db_at(l)->status, DB_MODIFIED);
    // The database an object came from, by its value.
    long found = DB_NONE;
    EXPECT_EQ(db_find_named(&found, b, "b", ev), 1);
    EXPECT_EQ(found, l);
    EXPECT_EQ(db_find_named(&found, num({2}), "b", ev), 0);
    // Removed by its value: gone from that database only.
    EXPECT_EQ(db_remove_named(&found, b, "b", ev), 1);
    EXPECT_EQ(read_data("b", 0, 1, 1, l, 0, nullptr, ev, 0), nullptr);
    EXPECT_NE(read_data("a", 0, 1, 1, l, 0, nullptr, ev, 0), nullptr);
}

// A removal whose unlink fails warns with the file and the object, and the
// file keeps its whole value for the next session.
TEST_F(ObjectDatabaseTest, ARemovalWhoseUnlinkFails) {
    db_put_data("x", work, num({5}), ev);
    kelb_test::clear_queued_warnings();
    {
        failing_call fault(libc_call::unlink, 1, EBUSY, "/.Data/x", LONG_MAX);
        EXPECT_EQ(do_rm(name("x"), work, 0, ev), 0);
        EXPECT_GE(fault.failed(), 1);
    }
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)),
              "Could not unlink file \"" + data + "/x\" (storing object \"x\", errno=16: Device or resource busy)");
    kelb_test::clear_queued_warnings();
    EXPECT_EQ(stored_value(data + "/x"), 5);
    reset_search_list();
    work = attach_chapter(chapter, 1, "w");
    EXPECT_EQ(read_data("x", 0, 1, 1, work, 0, nullptr, ev, 0)->value.Double[0], 5);
    EXPECT_EQ(do_rm(name("x"), work, 0, ev), 1);
    EXPECT_FALSE(exists(data + "/x"));
}

// Values read from a chapter and no longer used go back to their files.
TEST_F(ObjectDatabaseTest, ValuesReadAreDroppedBackToTheirFiles) {
    db_put_data("x", work, num({5}), ev);
    reset_search_list();
    work = attach_chapter(chapter, 1, "w");
    s_object *x = read_data("x", 1, 1, 1, work, 0, nullptr, ev, 0);
    ASSERT_NE(x, nullptr);
    db_uncached_objs(1, ev);
    long held = name_lookup(name("x"), db_at(work)->table, nullptr);
    EXPECT_TRUE(is_placeholder(reinterpret_cast<void *>(held)));
    EXPECT_EQ(read_data("x", 0, 1, 1, work, 0, nullptr, ev, 0)->value.Double[0], 5);
    EXPECT_EQ(db_uncached_objs(7, ev), 0);
}

// Each settings word answers its old value, and a negative value only reads it.
TEST_F(ObjectDatabaseTest, SettingsWords) {
    int (*const words[])(int32_t *) = {
        s_set_commit_assignments_before_detaching_working_db, s_set_remove_from_frame1_after_commital,
        s_set_read_data_use_asgn_table, s_set_fix_bug27527, s_set_fix_bug_26084,
        s_set_sync_call_s_unhashed_removeAll};
    for (auto word : words) {
        int32_t v = -1;
        int start = word(&v);
        EXPECT_EQ(v, start);
        v = 7;
        EXPECT_EQ(word(&v), start);
        EXPECT_EQ(v, start);
        v = -1;
        EXPECT_EQ(word(&v), 7);
        EXPECT_EQ(word(nullptr), 7);
        v = start;
        word(&v);
    }
}

}  // namespace

namespace {

// The removal entry's other codes: from the session's database and from a
// chosen database at once, and the checks of codes, arguments and frames.
TEST_F(ObjectDatabaseTest, RemovalsFromFramesAndChosenDatabases) {
    auto removal = [&](long code, std::vector<s_object *> args) {
        ev->internal_index = code;
        s_object *answer = nullptr;
        std::string got = error_of(ev, [&] { answer = S_remove(nullptr, list(std::move(args)), ev); });
        ev->internal_index = 0;
        return std::pair{got, answer};
    };
    struct {
        long code;
        std::vector<s_object *> args;
        const char *message;
    } checks[] = {
        {5, {text("x")}, "invalid index (5) to routine \"S_remove\""},
        {1, {text("x"), ints({1})}, "Need 3 arguments to .Internal, got 2"},
        {1, {text("x"), ints({99}), ints({0})}, "Invalid frame number: 99"},
        {1, {text("x"), ints({0}), ints({3})}, "meta-data code 3 not meaningful"},
        {2, {text("x"), ints({7}), ints({0})}, "Need a number between 0 and 1; got 7"},
    };
    for (const auto &c : checks) EXPECT_EQ(removal(c.code, c.args).first, c.message) << c.code;

    // From the session's database (frame 0).
    db_put_data("s0", ev->session_db, num({1}), ev);
    EXPECT_NE(read_data("s0", 0, 1, 1, ev->session_db, 0, nullptr, ev, 0), nullptr);
    EXPECT_EQ(removal(1, {text("s0"), ints({0}), ints({0})}).first, "(no error)");
    EXPECT_EQ(read_data("s0", 0, 1, 1, ev->session_db, 0, nullptr, ev, 0), nullptr);
    // From the working chapter at once (not at the commit).
    db_put_data("x", work, num({5}), ev);
    EXPECT_EQ(removal(2, {text("x"), ints({1}), ints({0})}).first, "(no error)");
    EXPECT_FALSE(exists(data + "/x"));
}

}  // namespace
