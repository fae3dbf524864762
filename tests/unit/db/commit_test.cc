// Assignment, removal and the end-of-task commit into a chapter on disk:
// backups into __init and __prev, removals that wait for the commit,
// deleted and read-only objects, and a crash test that kills a committing
// process at random points.
#include "db_fixture.h"
#include "frame_lookups.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>

#include "core/core.h"
#include "db/durable.h"
#include "db/get_exists.h"
#include "storage/storage.h"

namespace {

using namespace db_test;

class CommitTest : public ChapterTest {
  protected:
    void attach() { db = attach_chapter(chapter, 1, "w"); }
    // The first double of the stored object, read from its file.
    double stored_value(const std::string &path) {
        object_reader in(nullptr, ev);
        EXPECT_TRUE(in.open(path.c_str(), "rb")) << path;
        s_object *object = New_vector(ev);
        object->frame = nullptr;
        if (const char *message = read_header(in, object, ev)) s_error(ev, "%s: %s", message, path.c_str());
        read_values(in, object, 1, ev);
        return object->length > 0 ? object->value.Double[0] : -1;
    }
    // Takes the directory's lock as the next session would: a journal the
    // commit left is carried out then (one of images that rests stays).
    void lock_again() { dir_lock lock(data); }
    void commit_value(const char *name, double v) {
        assign_top(name, num({v}));
        commit_assigns(0, ev);
    }
    long db = -3;
    frame_lookups lookups;
};

TEST_F(CommitTest, ThreeAssignmentsLeaveThreeVersions) {
    QvMkdir((data + "/__init").c_str(), 0777);
    QvMkdir((data + "/__prev").c_str(), 0777);
    attach();
    for (const char *name : {"x", "Upper"}) {
        for (double v : {1.0, 2.0, 3.0}) commit_value(name, v);
        std::string file = std::strcmp(name, "x") == 0 ? "x" : "__1";
        EXPECT_EQ(stored_value(data + "/__init/" + file), 1.0) << name;
        EXPECT_EQ(stored_value(data + "/__prev/" + file), 2.0) << name;
        EXPECT_EQ(stored_value(data + "/" + file), 3.0) << name;
    }
    // The special name has its own entry in each directory's special-names file.
    EXPECT_TRUE(exists(data + "/__init/___nonfi"));
    EXPECT_TRUE(exists(data + "/__prev/___nonfi"));
    // Nothing else is left behind.
    for (const std::string &e : list_dir(data))
        EXPECT_TRUE(e == "x" || e == "__1" || e == "___nonfi" || e == "__init" || e == "__prev" || e == "__Meta") << e;
}

TEST_F(CommitTest, WithoutBackupDirectoriesTheFileIsReplaced) {
    attach();
    commit_value("x", 1);
    commit_value("x", 2);
    EXPECT_EQ(stored_value(data + "/x"), 2.0);
    EXPECT_EQ(list_dir(data).size(), 2u);  // x and __Meta
    // The name table holds the placeholder: the object is read from its file.
    s_object *x = read_data("x", 0, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value.Double[0], 2.0);
}

TEST_F(CommitTest, PendingValuesAreSeenBeforeTheFile) {
    attach();
    commit_value("x", 1);
    assign_top("x", num({5}));
    long where = -1;
    s_object *seen = read_data("x", 0, 1, 1, -2, 0, &where, ev, 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->value.Double[0], 5);
    EXPECT_EQ(where, 0);
    EXPECT_EQ(stored_value(data + "/x"), 1.0);
    commit_assigns(1, ev);  // the task failed: dropped
    EXPECT_EQ(stored_value(data + "/x"), 1.0);
    EXPECT_EQ(ev->perm_assign_table->count, 0);
}

TEST_F(CommitTest, TopLevelRemovalWaitsForTheCommit) {
    attach();
    commit_value("x", 1);
    ev->internal_index = 0;
    s_object *args = list({chr({"x"}), ints({0})});
    S_remove(nullptr, args, ev);
    EXPECT_TRUE(exists(data + "/x"));
    EXPECT_EQ(read_data("x", 0, 1, 1, -2, 0, nullptr, ev, 1), nullptr);  // gone for this task
    commit_assigns(1, ev);  // a failed task: the database is as it was
    EXPECT_TRUE(exists(data + "/x"));
    EXPECT_NE(read_data("x", 0, 1, 1, -2, 0, nullptr, ev, 1), nullptr);
    S_remove(nullptr, args, ev);
    commit_assigns(0, ev);
    EXPECT_FALSE(exists(data + "/x"));
    EXPECT_EQ(read_data("x", 0, 1, 1, -2, 0, nullptr, ev, 1), nullptr);
    // Assigned and removed in one task: nothing reaches the disk.
    assign_top("y", num({1}));
    S_remove(nullptr, list({chr({"y"}), ints({0})}), ev);
    commit_assigns(0, ev);
    EXPECT_FALSE(exists(data + "/y"));
}

TEST_F(CommitTest, RemovalOfAMissingNameWarnsOnce) {
    attach();
    EXPECT_EQ(warning_of(ev, [&] { do_rm(make_name("nothere", ev), db, 0, ev); }),
              "object \"nothere\" to be removed, but not found in database \"w\"");
}

TEST_F(CommitTest, DeletedObjectsAndReadOnlyDatabases) {
    write_file(data + "/x", bytes{0, 'S', ' ', 'D', 'E', 'L', 'E', 1});
    attach();
    EXPECT_EQ(error_of(ev, [&] { read_data("x", 0, 1, 1, db, 0, nullptr, ev, 0); }),
              "apparently deleted S object: " + data + "/x");
    EXPECT_EQ(read_data("x", 0, 0, 1, db, 0, nullptr, ev, 0), nullptr);  // exists: FALSE
    db_at(db)->status = DB_READ;
    assign_top("z", num({1}));
    assign_top("q", num({2}));
    std::string message = error_of(ev, [&] { commit_assigns(0, ev); });
    EXPECT_EQ(message, "database \"w\" is read-only");
    EXPECT_FALSE(exists(data + "/z"));
    // The dropped assignments were named in a warning; none is left for the next test.
    kelb_test::clear_queued_warnings();
}

TEST_F(CommitTest, GetAndExistsOfADeletedObject) {
    write_file(data + "/x", bytes{0, 'S', ' ', 'D', 'E', 'L', 'E', 1});
    attach();
    s_object *args = list({chr({"x"}), chr({"any"}), ints({1})});
    ev->internal_index = 1;
    EXPECT_EQ(error_of(ev, [&] { S_get(nullptr, args, ev); }), "apparently deleted S object: " + data + "/x");
    ev->internal_index = 11;
    EXPECT_EQ(S_get(nullptr, args, ev), blt_in_FALSE);
}

TEST_F(CommitTest, FailedStoresNameWhatWasDropped) {
    attach();
    assign_top("a", num({1}));
    // An object no image can be written of: a header of a mode without elements.
    s_object *odd = num({2});
    odd->mode = 10;
    assign_top("odd", odd);
    kelb_test::clear_queued_warnings();
    EXPECT_NE(error_of(ev, [&] { commit_assigns(0, ev); }), "(no error)");
    std::vector<std::string> warnings = kelb_test::queued_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    std::string got = warnings[0];
    EXPECT_NE(got.find("Assignments not committed after an error: "), std::string::npos) << got;
    EXPECT_NE(got.find("odd"), std::string::npos);
    EXPECT_FALSE(exists(data + "/odd"));
    kelb_test::clear_queued_warnings();
}

// Stored objects hold at most DB_MAX_READ_DEPTH levels of components: one
// more is refused by the check the evaluator makes when it is assigned (not
// at the commit) with the limit in the message, the writer refuses it too,
// and the deepest object allowed is written and read back.
TEST_F(CommitTest, NestingBeyondTheStoredLimitIsRefusedAtAssignment) {
    attach();
    pending();
    auto nested = [&](long levels) {
        s_object *x = num({1});
        for (long i = 1; i < levels; i++) x = list({x});
        return x;
    };
    const std::string refused = "Object \"deep\" can't be stored: its components are nested more than " +
                                std::to_string(DB_MAX_READ_DEPTH) + " deep";
    s_object *too_deep = nested(DB_MAX_READ_DEPTH + 1);
    EXPECT_EQ(error_of(ev, [&] { check_pending_assign("deep", too_deep, ev); }), refused);
    EXPECT_EQ(error_of(ev, [&] { put_in_dir("deep", data.c_str(), too_deep, db, ev); }), refused);
    EXPECT_FALSE(exists(data + "/deep"));

    s_object *deepest = nested(DB_MAX_READ_DEPTH);
    EXPECT_EQ(error_of(ev, [&] { check_pending_assign("deepest", deepest, ev); }), "(no error)");
    assign_top("deepest", deepest);
    commit_assigns(0, ev);
    s_object *back = read_data("deepest", 0, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(back, nullptr);
    long levels = 1;
    for (; back->mode == S_MODE_LIST; levels++) back = back->value.tree[0];
    EXPECT_EQ(levels, DB_MAX_READ_DEPTH);
    EXPECT_EQ(back->value.Double[0], 1.0);
}

// assign(..., frame = 0) of a changed copy of the value it replaces, and of
// another table value: the replaced values are freed whole when the task
// ends, and what is kept in the table must not lose a part with them.
TEST_F(CommitTest, SessionTableValuesOwnTheirParts) {
    long session = ev->session_db;
    auto kept = [&](const char *n) { return db_table_lookup(name(n), session, ev); };
    auto alive = [&](s_object *x) {
        return x && x->Type != S_TYPE_FREED && storage_arena_of(x->value.Ptr) != nullptr;
    };
    db_put_data("z", session, named({num({1}), num({2})}, {"a", "b"}), ev);
    s_object *changed = copy_lev(kept("z"), 0, nullptr, ev);  // shares the old parts
    changed->value.tree[0] = num({3});
    db_put_data("z", session, changed, ev);
    db_put_data("w", session, kept("z"), ev);
    s_unhashed_removeAll();
    db_put_data("z", session, num({9}), ev);
    s_unhashed_removeAll();
    s_object *w = kept("w");
    ASSERT_TRUE(alive(w));
    for (long i = 0; i < 2; i++) ASSERT_TRUE(alive(w->value.tree[i])) << i;
    EXPECT_EQ(w->value.tree[0]->value.Double[0], 3);
    EXPECT_EQ(w->value.tree[1]->value.Double[0], 2);
    EXPECT_EQ(get_ref_count(w->value.tree[1], ev), -1);
    EXPECT_EQ(kept("z")->value.Double[0], 9);
}

// Files another session wrote under objects' names before this commit
// (not in this session's tables) are backed up all the same, whether the
// commit looks at each or reads its directory (past the first questions).
TEST_F(CommitTest, FilesWrittenBehindTheTablesAreBackedUp) {
    QvMkdir((data + "/__prev").c_str(), 0777);
    attach();
    const int n = 2 * DURABLE_LISTING_MIN;
    for (int i = 1; i <= n; i++) {
        write_text(data + "/y" + std::to_string(i), "theirs");
        assign_top(("y" + std::to_string(i)).c_str(), num({double(i)}));
        assign_top(("v" + std::to_string(i)).c_str(), num({double(i)}));
    }
    commit_assigns(0, ev);
    for (int i = 1; i <= n; i++) {
        std::string y = "y" + std::to_string(i);
        bytes b = read_file(data + "/__prev/" + y);
        EXPECT_EQ(std::string(b.begin(), b.end()), "theirs") << y;
        EXPECT_EQ(stored_value(data + "/" + y), i) << y;
        EXPECT_FALSE(exists(data + "/__prev/v" + std::to_string(i))) << i;
    }
}

// One task's commit of more objects than one group of renames holds: every
// file is in place with its value and no temporary is left.
TEST_F(CommitTest, OneTaskCommitsAHundredObjects) {
    attach();
    for (int i = 1; i <= 100; i++) assign_top(("v" + std::to_string(i)).c_str(), num({double(i)}));
    commit_assigns(0, ev);
    for (int i = 1; i <= 100; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), i) << i;
    lock_again();
    // Only a journal of images that rests (see DURABLE_DATA_JOURNAL) is left.
    for (const std::string &e : list_dir(data))
        EXPECT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi" || e == DURABLE_DATA_JOURNAL) << e;
}

// An object whose image fails part way, among many: the failure is
// reported, and the images written after it (in that commit and the next)
// hold nothing of the failed one.
TEST_F(CommitTest, AFailedImageAmongManyLeavesTheOthersWhole) {
    attach();
    const int n = DURABLE_GROUP_FLUSH_MIN + 8;
    auto assign_all = [&](double base) {
        for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), num({base + i}));
    };
    assign_all(0);
    s_object *odd = list({num({1}), num({2})});
    odd->value.tree[1]->mode = 10;  // a component no image can be written of
    assign_top("odd", odd);
    kelb_test::clear_queued_warnings();
    EXPECT_NE(error_of(ev, [&] { commit_assigns(0, ev); }), "(no error)");
    kelb_test::clear_queued_warnings();
    EXPECT_FALSE(exists(data + "/odd"));
    for (int i = 1; i <= n; i++) {
        std::string path = data + "/v" + std::to_string(i);
        if (exists(path)) {
            EXPECT_EQ(stored_value(path), i) << i;
        }
    }
    assign_all(100);
    commit_assigns(0, ev);
    for (int i = 1; i <= n; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), 100 + i) << i;
    lock_again();
    // Only a journal of images that rests (see DURABLE_DATA_JOURNAL) is left.
    for (const std::string &e : list_dir(data))
        EXPECT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi" || e == DURABLE_DATA_JOURNAL) << e;
}

// A commit of many objects whose one flush of the file system fails
// stores none of them: the files hold their old values, no temporary is
// left, and the error tells that the data could not be flushed.  (The
// objects are too large for the commit's journal to hold their images,
// which would make the commit durable without that flush.)
TEST_F(CommitTest, AFailedFlushOfManyObjectsStoresNone) {
    attach();
    const int n = DURABLE_GROUP_FLUSH_MIN + 1;
    auto large = [&](double v) {
        s_object *x = alcvec(S_MODE_DOUBLE, DURABLE_JOURNAL_FILE_MAX / 8 + 1, ev);
        for (long k = 0; k < x->length; k++) x->value.Double[k] = v;
        return x;
    };
    for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), large(i));
    commit_assigns(0, ev);
    for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), large(100 + i));
    std::string got;
    {
        failing_syncfs failing(EIO);
        got = error_of(ev, [&] { commit_assigns(0, ev); });
    }
    EXPECT_NE(got.find("Can't write object v"), std::string::npos) << got;
    EXPECT_NE(got.find("(flushing data)"), std::string::npos) << got;
    for (int i = 1; i <= n; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), i) << i;
    for (const std::string &e : list_dir(data)) EXPECT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi") << e;
}

// While the system holds much unwritten data each file is flushed by
// itself, in batches flushed together by a few threads: a commit of more
// files than a batch holds, one of whose flushes fails (one the commit asks
// for, or one a flushing thread makes), stores none of them and says so.
TEST_F(CommitTest, AFailedFileFlushAmongManyStoresNone) {
    attach();
    const int n = 300;
    auto assign_all = [&](double base) {
        for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), num({base + i}));
    };
    skipped_flushes quick;
    failing_syncfs per_file(0, -1);
    scoped_value<long> no_journal_data(durable_journal_data_limit(), 0);
    assign_all(0);
    commit_assigns(0, ev);
    double base = 0;
    for (bool on_a_thread : {false, true}) {
        SCOPED_TRACE(on_a_thread ? "the 150th flush, on any thread" : "the 280th flush asked");
        assign_all(base + n);
        std::optional<failing_call> thread_flush;
        if (on_a_thread)
            thread_flush.emplace(libc_call::fdatasync, 150, EIO);
        else
            durable_fail_nth(durable_step::sync, 280, EIO);
        std::string got = error_of(ev, [&] { commit_assigns(0, ev); });
        bool reached = on_a_thread ? thread_flush->failed() > 0 : !durable_failure_pending();
        thread_flush.reset();
        durable_fail_nth(durable_step::sync, 0, 0);
        EXPECT_TRUE(reached);
        EXPECT_NE(got.find("Can't write object v"), std::string::npos) << got;
        EXPECT_NE(got.find("(flushing data)"), std::string::npos) << got;
        for (int i = 1; i <= n; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), base + i) << i;
        for (const std::string &e : list_dir(data)) EXPECT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi") << e;
        assign_all(base + n);
        commit_assigns(0, ev);
        base += n;
        for (int i = 1; i <= n; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), base + i) << i;
    }
}

// Kills a process that commits in a loop, 200 times at steps drawn from
// its first three commits (each step a call by which a commit changes the
// directory; the child ends itself as a kill would just before it or, in
// every other round, half-way through it when it is a write): every
// file always holds a whole image of some value written, and only
// temporaries ("___") are left besides the objects.  The commits of two
// objects flush each file; those of more flush the file system once.
TEST_F(CommitTest, KilledCommitsLoseNothing) {
    QvMkdir((data + "/__prev").c_str(), 0777);
    attach();
    const long n = 2000;
    auto filled = [&](double v, long length = 2000) {
        s_object *x = alcvec(S_MODE_DOUBLE, length, ev);
        for (long i = 0; i < length; i++) x->value.Double[i] = v;
        return x;
    };
    db_put_data("x", db, filled(0), ev);
    db_put_data("Big", db, filled(0), ev);
    std::mt19937 rng(4711);
    double last_x = 0;
    // Objects committed besides x and Big (y1, y2, ..., small).
    const int cases[] = {0, int(DURABLE_GROUP_FLUSH_MIN) - 1};
    // The larger case takes the one flush of the file system on any machine.
    failing_syncfs one_flush(0);
    skipped_flushes fast;  // a kill loses nothing the system holds
    for (int others : cases) {
        std::vector<std::string> more;
        for (int k = 1; k <= others; k++) more.push_back("y" + std::to_string(k));
        const long small = 10;
        for (const std::string &y : more) db_put_data(y.c_str(), db, filled(0, small), ev);
        std::vector<std::string> files{"x", "__1"};
        files.insert(files.end(), more.begin(), more.end());
        // A child commits `commits` times (0: until it ends at its step
        // kill_at as `how` says) and tells how many steps they made.
        auto commit_in_child = [&](int commits, long kill_at, int how, long *steps) {
            work_killed_at(
                data, kill_at, how,
                [&] {
                    for (double v = 1; commits == 0 || v <= commits; v++) {
                        assign_top("x", filled(last_x + v));
                        assign_top("Big", filled(last_x + v));
                        for (const std::string &y : more) assign_top(y.c_str(), filled(last_x + v, small));
                        commit_assigns(0, ev);
                    }
                },
                steps);
        };
        long steps = 0;
        ASSERT_NO_FATAL_FAILURE(commit_in_child(3, 0, FAULT_KILL, &steps));
        ASSERT_GT(steps, 0);
        for (int round = 0; round < 200; round++) {
            long step = 1 + long(rng() % unsigned(steps));
            ASSERT_NO_FATAL_FAILURE(commit_in_child(0, step, round % 2 ? FAULT_TORN_KILL : FAULT_KILL, nullptr));
            for (const std::string &file : files) {
                std::string path = data + "/" + file;
                object_reader in(nullptr, ev);
                ASSERT_TRUE(in.open(path.c_str(), "rb"))
                    << path << " " << std::strerror(errno) << " " << list_dir("/proc/self/fd").size();
                s_object *object = New_vector(ev);
                object->frame = nullptr;
                std::string problem = error_of(ev, [&] {
                    if (const char *message = read_header(in, object, ev)) s_error(ev, "%s", message);
                    read_values(in, object, 1, ev);
                });
                ASSERT_EQ(problem, "(no error)") << "round " << round << " " << file;
                ASSERT_EQ(object->length, file[0] == 'y' ? small : n);
                double v = object->value.Double[0];
                for (long i = 1; i < object->length; i++) ASSERT_EQ(object->value.Double[i], v);
                if (file == "x") {
                    EXPECT_GE(v, last_x);
                    last_x = v;
                }
            }
            for (const std::string &e : list_dir(data))
                ASSERT_TRUE(e == "x" || e == "__1" || e == "___nonfi" || e == "__Meta" || e == "__prev" ||
                            e.rfind("___", 0) == 0 || std::find(more.begin(), more.end(), e) != more.end())
                    << e;
            // The special-names file is always whole.
            std::string names(reinterpret_cast<const char *>(read_file(data + "/___nonfi").data()),
                              read_file(data + "/___nonfi").size());
            ASSERT_EQ(names, "\"Big\"\n\"__1\"\n");
        }
    }
}

}  // namespace
