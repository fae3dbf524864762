// What storage keeps of the databases (storage/db_frames.h) against the
// database records, as databases are attached, detached, released,
// synchronised, attached again and made in a full table, also when a heap
// request fails part way through: the frame object of a storage frame, the
// frame of a frame object, the name of a frame and the index check answer
// what the records say.
#include "db_fixture.h"

#include "db/get_exists.h"
#include "db/search.h"
#include "storage/storage.h"

namespace {

using namespace db_test;

const std::string NO_MEMORY = "Unable to obtain requested dynamic memory";

class DbFramesTest : public AttachedChapterTest {
  protected:
    void TearDown() override {
        s_heap_fail_after(0);
        AttachedChapterTest::TearDown();
    }

    // Storage's answers for every database in a storage frame of its own,
    // read from the records, and storage's entries against the records.
    void expect_answers_follow_records() {
        EXPECT_TRUE(db_frames_in_step());
        EXPECT_LE(db_slot_count(), db_table_capacity());
        EXPECT_EQ(db_frames_count(), db_slot_count() + 1);
        for (long i = -1; i < db_slot_count(); i++) {
            db_record *r = db_at(i);
            ASSERT_NE(r, nullptr) << i;
            if (r->kind == DB_UNUSED || r->frame > -3) continue;
            EXPECT_EQ(get_frame_pointer(r->frame, ev), r->frame_object) << i;
            EXPECT_EQ(which_frame(r->frame_object, 0, ev), r->frame) << i;
            const char *named = s_db_frame_name(r->frame, ev);
            ASSERT_NE(named, nullptr) << i;
            EXPECT_STREQ(named, r->name ? r->name : "") << i;
        }
    }

    // Storage no longer knows the frame or the frame object of a database released.
    struct released {
        long frame;
        const s_object *frame_object;
    };
    released frames_of(long db) { return {db_at(db)->frame, db_at(db)->frame_object}; }
    void expect_forgotten(const released &gone) {
        EXPECT_EQ(get_frame_pointer(gone.frame, ev), blt_in_NULL);
        EXPECT_EQ(which_frame(gone.frame_object, 0, ev), UNKNOWN_FRAME_OBJECT);
        EXPECT_EQ(s_db_frame_name(gone.frame, ev), nullptr);
    }

    s_object *database(long code, std::vector<s_object *> args) {
        ev->internal_index = code;
        s_object *answer = S_database(nullptr, list(std::move(args)), ev);
        ev->internal_index = 0;
        return answer;
    }

    // Runs op with the k-th heap request failing, k = 1, 2 ..., until it
    // gets through; after every failure storage still follows the records
    // and undo puts the databases back as they were.  The failures seen.
    template <typename Op, typename Undo>
    int with_each_request_failing(Op op, Undo undo) {
        for (int k = 1; k < 5000; k++) {
            s_heap_fail_after(k);
            std::string got = error_of(ev, op);
            s_heap_fail_after(0);
            if (got == "(no error)") return k - 1;
            EXPECT_EQ(got, NO_MEMORY) << "request " << k;
            expect_answers_follow_records();
            if (::testing::Test::HasFailure()) return k;
            undo();
        }
        ADD_FAILURE() << "the operation never got through";
        return 0;
    }
};

TEST_F(DbFramesTest, AttachDetachReleaseAndAttachAgain) {
    std::string a = dir.chapter("a"), b = dir.chapter("b", false);
    long da = attach_chapter(a, 2, "a");
    attach_chapter(b, 3, "b");
    database(0, {named({num({1})}, {"x"}), ints({4}), text("L"), ints({DB_REGULAR})});
    ASSERT_EQ(ev->n_search, 4);
    expect_answers_follow_records();
    EXPECT_STREQ(s_db_frame_name(db_at(da)->frame, ev), "a");

    // Detached, the database keeps its slot and frame until the task's end, nameless.
    long meta = search_meta_db(1, ev);
    released gone[] = {frames_of(da), frames_of(meta)};
    database(1, {text("a")});
    EXPECT_EQ(ev->n_search, 3);
    EXPECT_STREQ(s_db_frame_name(gone[0].frame, ev), "");
    expect_answers_follow_records();
    data_clear(0, ev);
    EXPECT_EQ(db_at(da)->kind, DB_UNUSED);
    for (const released &g : gone) expect_forgotten(g);
    expect_answers_follow_records();

    // Attached again into the slots let go.
    long slots = db_slot_count();
    long again = attach_chapter(a, 2, "a");
    EXPECT_EQ(db_slot_count(), slots);
    EXPECT_STREQ(s_db_frame_name(db_at(again)->frame, ev), "a");
    expect_answers_follow_records();

    // Synchronised: the chapter's names read again into a new table, and at
    // the task's end the chapter detached and attached again in its slot.
    name_table *old_table = db_at(again)->table;
    ev->internal_index = 1;
    S_sync(nullptr, list({num({2})}), ev);
    ev->internal_index = 0;
    EXPECT_NE(db_at(again)->table, old_table);
    expect_answers_follow_records();
    S_sync(nullptr, list({num({2})}), ev);
    data_clear(0, ev);
    EXPECT_EQ(db_at(again)->kind, DB_DIRECTORY);
    EXPECT_EQ(db_at(again)->synchronize, 0);
    expect_answers_follow_records();
}

// The index check walks the name table of every database from index 0 on,
// the session database's (-1) aside, as storage finds them.
TEST_F(DbFramesTest, TheIndexCheckWalksTheTablesOfTheDatabases) {
    struct {
        long db;
        const char *message;
    } cases[] = {
        {work, "check_name_table: length -1 < 0"},
        {0, "check_name_table: length -1 < 0"},
        {-1, "(no error)"},
    };
    for (const auto &c : cases) {
        name_table *table = db_at(c.db)->table;
        ASSERT_NE(table, nullptr) << c.db;
        int32_t size = table->size;
        table->size = -1;
        EXPECT_EQ(error_of(ev, [&] { check_db_tables(ev); }), c.message) << c.db;
        table->size = size;
    }
    EXPECT_EQ(error_of(ev, [&] { check_db_tables(ev); }), "(no error)");
}

TEST_F(DbFramesTest, AnAttachCutShortByAFailedRequest) {
    std::string a = dir.chapter("a");
    int failures = with_each_request_failing([&] { attach_chapter(a, 2, "a"); }, [&] {
        reset_search_list();
        work = attach_chapter(chapter, 1, "w");
    });
    EXPECT_GT(failures, 0);
    expect_answers_follow_records();
    EXPECT_STREQ(s_db_frame_name(db_at(search_regular_db(1, ev))->frame, ev), "a");
}

// The end of the task attaches a synchronised chapter again in its slot.
TEST_F(DbFramesTest, AnAttachingAgainCutShortByAFailedRequest) {
    std::string a = dir.chapter("a");
    attach_chapter(a, 2, "a");
    int failures = with_each_request_failing(
        [&] {
            S_sync(nullptr, list({num({2})}), ev);
            data_clear(0, ev);
        },
        [&] {
            reset_search_list();
            work = attach_chapter(chapter, 1, "w");
            attach_chapter(a, 2, "a");
        });
    EXPECT_GT(failures, 0);
    expect_answers_follow_records();
    EXPECT_STREQ(s_db_frame_name(db_at(search_regular_db(1, ev))->frame, ev), "a");
}

// A database made when every slot is handed out grows the table first; a
// growth that fails hands out no slot beyond the records.
TEST_F(DbFramesTest, ADatabaseMadeInAFullTable) {
    int made = 0;
    while (db_slot_count() < db_table_capacity()) {
        set_new_db(nullptr, ("t" + std::to_string(made++)).c_str(), DB_REGULAR, db_slot_count(), nullptr, 0, ev);
    }
    long capacity = db_table_capacity();
    int failures = with_each_request_failing(
        [&] { set_new_db(nullptr, "grown", DB_REGULAR, db_slot_count(), nullptr, 0, ev); }, [] {});
    EXPECT_GT(failures, 0);
    EXPECT_GT(db_table_capacity(), capacity);
    long grown = db_index_of_name("grown", ev);
    ASSERT_NE(grown, DB_NONE);
    EXPECT_EQ(db_index_of_frame_object(db_at(grown)->frame_object), grown);
    EXPECT_EQ(db_index_of_storage_frame(db_at(grown)->frame), grown);
    expect_answers_follow_records();
}

}  // namespace
