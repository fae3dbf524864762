// The attach and database entries (S_database) met with arguments the
// library's own calls never give: the checks of purposes and positions,
// meta data and data-only databases attached by hand, a chapter attached
// twice under another name, the in-use word, and attached objects whose
// tags no longer name a database.
#include "db_fixture.h"

#include "core/core.h"
#include "db/get_exists.h"
#include "db/search.h"

namespace {

using namespace db_test;

class AttachEntryTest : public AttachedChapterTest {
  protected:
    void SetUp() override {
        AttachedChapterTest::SetUp();
        if (!IsSkipped()) other = dir.chapter("other");
    }
    s_object *database(long code, std::vector<s_object *> args) {
        ev->internal_index = code;
        s_object *answer = S_database(nullptr, list(std::move(args)), ev);
        ev->internal_index = 0;
        return answer;
    }
    std::string database_error(long code, std::vector<s_object *> args) {
        std::string got = error_of(ev, [&] { database(code, std::move(args)); });
        ev->internal_index = 0;
        return got;
    }
    std::string other;
};

TEST_F(AttachEntryTest, ArgumentsOfAttachAndTheDatabaseCodes) {
    const char *o = other.c_str();
    struct {
        long code;
        std::vector<s_object *> args;
        const char *message;
    } cases[] = {
        {0, {text(o), ints({2}), text("o")}, ".Internal needs 4 args, got 3"},
        {0, {text(o), ints({2}), text("o"), ints({9})}, "10 is not one of the known codes for purpose"},
        {0, {text(o), ints({5}), text("o"), ints({DB_META})}, "Need to give a valid search position to attach meta- data"},
        {0, {text(o), ints({1}), text("o"), ints({DB_DATA_ONLY})},
         "not meaningful to give a position argument for a \"data-only\" database"},
        {4, {ints({1}), text("n")}, "Need 3 arguments (where, name, force)"},
        {5, {ints({1})}, "needs 2 arguments (database, inuse)"},
        {7, {ints({1})}, "Invalid index (7) to S_database"},
    };
    for (const auto &c : cases) EXPECT_EQ(database_error(c.code, c.args), c.message) << c.code;
    EXPECT_EQ(ev->n_search, 1);

    // The in-use word: answered, then set.
    EXPECT_EQ(database(5, {ints({1}), blt_in_NULL}), blt_in_FALSE);
    EXPECT_EQ(database(5, {ints({1}), blt_in_TRUE}), blt_in_FALSE);
    EXPECT_EQ(database(5, {ints({1}), blt_in_FALSE}), blt_in_TRUE);
    // A directory that is not modified is not saved unless forced.
    EXPECT_EQ(database(4, {ints({1}), text("s"), blt_in_FALSE}), blt_in_FALSE);

    // Meta data of position 1 from another chapter, and a data-only database.
    long meta_before = search_meta_db(0, ev);
    s_object *meta = database(0, {text(o), ints({1}), text("o.meta"), ints({DB_META})});
    EXPECT_NE(meta, blt_in_NULL);
    EXPECT_NE(search_meta_db(0, ev), meta_before);
    s_object *data_only = database(0, {text(o), ints({9}), text("o.data"), ints({DB_DATA_ONLY})});
    EXPECT_NE(data_only, blt_in_NULL);
    EXPECT_EQ(ev->n_search, 1);
    // The chapter again, under another name: the one attached is answered, with a warning.
    kelb_test::clear_queued_warnings();
    database(0, {text(chapter.c_str()), ints({2}), text("again"), ints({DB_REGULAR})});
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)),
              "directory \"" + data + "\" already attached as \"w\"");
    kelb_test::clear_queued_warnings();
    EXPECT_EQ(ev->n_search, 1);
}

TEST_F(AttachEntryTest, AttachedObjectsWhoseTagsNameNoDatabase) {
    s_object *attached = make_attached_object(work, ev);
    ASSERT_EQ(database_position(attached, 0, 0, ev) - 1, work);
    s_object *id = attached->value.tree[2];
    ASSERT_EQ(id->mode, S_MODE_INT);
    struct {
        int word;
        int32_t value;
        const char *message;
    } cases[] = {
        {2, 100000, "The attach object has an invalid position tag"},
        {0, -12345, "The attach object's identifier does not match any attached database"},
    };
    for (const auto &c : cases) {
        s_object *copy = make_attached_object(work, ev);
        copy->value.tree[2]->value.Long[c.word] = c.value;
        EXPECT_EQ(error_of(ev, [&] { database_position(copy, 0, 0, ev); }), c.message);
        EXPECT_LT(database_position(copy, 1, 0, ev), 0);
    }
    // A tag whose slot moved still finds its database by identity.
    s_object *moved = make_attached_object(work, ev);
    moved->value.tree[2]->value.Long[2] = -1;
    EXPECT_EQ(database_position(moved, 0, 0, ev) - 1, work);
}

// What cannot be a database is refused with the name it was to have and
// the reason, and nothing is attached.
TEST_F(AttachEntryTest, WhatCannotBeADatabase) {
    std::string none = dir.path + "/none";
    s_object *two = alcvec(S_MODE_LIST, 2, ev);
    two->value.tree[0] = num({1});
    two->value.tree[1] = num({2});
    struct {
        s_object *what;
        const char *name;
        std::string message;
    } cases[] = {
        {chr({"a", "b"}), "n", "Can't interpret \"n\" as a database: expected a single character string"},
        {text(none.c_str()), "n", "Can't interpret \"n\" as a database: not a valid S chapter directory"},
        {two, "n", "Can't interpret \"n\" as a database: names(object) not defined"},
        {num({3}), "n", "Can't interpret \"n\", of class \"numeric\", as a database"},
        {two, "", "Can't interpret as a database: names(object) not defined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(database_error(0, {c.what, ints({2}), text(c.name), ints({DB_REGULAR})}), c.message) << c.name;
    EXPECT_EQ(ev->n_search, 1);
}

// The synchronising entry checks its positions and meta-data codes.
TEST_F(AttachEntryTest, SynchronizingChecksPositionsAndCodes) {
    s_object *na = ints({0});
    na->value.Long[0] = static_cast<int32_t>(S_NA_WORD);
    struct {
        long index;
        std::vector<s_object *> args;
        const char *message;
    } cases[] = {
        {0, {ints({1}), na}, "missing value where meta-data code expected"},
        {0, {ints({1}), ints({2})}, "bad code (2) for meta-data type"},
        {1, {ints({1}), ints({1})}, "Cannot synchronizeData a non-regular database"},
        {0, {ints({5})}, "Invalid argument (5) must be between 1 and 1"},
        {1, {ints({1})}, "(no error)"},
        {0, {ints({1}), ints({0})}, "(no error)"},
    };
    for (const auto &c : cases) {
        ev->internal_index = c.index;
        EXPECT_EQ(error_of(ev, [&] { S_sync(nullptr, list(c.args), ev); }), c.message);
        ev->internal_index = 0;
    }
    EXPECT_EQ(db_at(work)->synchronize, 1);
}

// A list attached by name has no meta data to give.
TEST_F(AttachEntryTest, AListHasNoMetaData) {
    database(0, {named({num({1})}, {"a"}), ints({2}), text("L"), ints({DB_REGULAR})});
    ASSERT_EQ(ev->n_search, 2);
    EXPECT_EQ(error_of(ev, [&] { database_position(text("L"), 0, DB_META, ev); }), "Database L has no meta-data");
}

// Meta data attached, and detached again, drop the evaluator's cache of
// replacement-function names, which was filled from the methods before.
TEST_F(AttachEntryTest, MetaDataDropsTheCachedReplacementNames) {
    auto fill_cache = [&] {
        ev->replace_functions = name_table_alloc(8, 1.5, CONSTANT_FRAME, ev);
        name_enter(make_name("f", ev), ev->replace_functions, -1, reinterpret_cast<long>(make_name("f<-", ev)), ev);
    };
    fill_cache();
    database(0, {text(other.c_str()), ints({1}), text("o.meta"), ints({DB_META})});
    EXPECT_EQ(ev->replace_functions, nullptr);
    long meta = search_meta_db(0, ev);
    fill_cache();
    db_adjust_methods(meta, 0, ev);
    EXPECT_EQ(ev->replace_functions, nullptr);
}

}  // namespace
