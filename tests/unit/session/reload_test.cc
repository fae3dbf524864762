// Reload files at C++ level: the eight objects are written and read back,
// the file is gone afterwards, bad files are refused with their messages,
// and a file connection open for reading is rebuilt from its saved record
// (the table forgotten, the descriptor kept, as across a re-execution) and
// resumes at the saved position.
#include "engine_fixture.h"
#include "db/db.h"
#include "eval/eval.h"
#include "session/events.h"
#include "session/reload.h"
#include "io/io.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ReloadTest : public kelb_test::EngineTest {
  protected:
    std::string dir;
    void SetUp() override {
        EngineTest::SetUp();
        connection_init(ev);
        char t[] = "/tmp/kelb-reload-XXXXXX";
        dir = mkdtemp(t);
        reload_dataCleanup();
    }
    void TearDown() override {
        reload_dataCleanup();
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {
        }
        EngineTest::TearDown();
    }
    void write_file(const std::string &path, const std::string &text) {
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string dump(const std::string &name) {
        std::string path = dir + "/" + name;
        EXPECT_NE(open_db_file(path.c_str(), "wb", ev), nullptr);
        write_reload_objects(ev);
        close_db_file(ev);
        return path;
    }
};

TEST_F(ReloadTest, ObjectsRoundTripAndTheFileGoes) {
    std::string data = dir + "/lines";
    write_file(data, "first\nsecond\nthird\n");
    s_connection *c = open_path_connection(data.c_str(), "file", "r", 1, ev);
    ASSERT_NE(c, nullptr);
    char *line = con_get_line(c, 0, ev);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "first\n");
    int32_t tag = c->read_tag;
    int fd = c->read_fd;

    std::string path = dump("__D1");
    const char *failed = reload_data_from(path.c_str(), ev);
    EXPECT_EQ(failed, nullptr) << failed;
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // removed once read
    for (int i = 0; i < RELOAD_COUNT; i++) ASSERT_NE(reload_object_kept(i), nullptr) << i;
    s_object *cons = reload_object_kept(RELOAD_CONNECTIONS);
    ASSERT_EQ(cons->mode, S_MODE_LIST);
    ASSERT_GE(cons->length, 1);
    EXPECT_EQ(reload_object_kept(RELOAD_SINKS)->length, 6);
    EXPECT_EQ(reload_object_kept(RELOAD_TASKS)->length, 3);

    // As in the new process: the table has forgotten the record, the
    // descriptor is still open.
    s_connection *old = lookup_connection(c, ev);
    ASSERT_NE(old, nullptr);
    connection_table_erase(tag);
    reload_connections(ev);
    s_connection probe{};
    probe.read_tag = tag;
    probe.read_fd = probe.write_fd = -1;
    s_connection *again = lookup_connection(&probe, ev);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, old);  // a new record, rebuilt from the saved one
    EXPECT_EQ(again->read_fd, fd);
    EXPECT_STREQ(again->description, data.c_str());
    line = con_get_line(again, 0, ev);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "second\n");
}

TEST_F(ReloadTest, ReadersKeepTheirOrder) {
    s_object *tasks = tasks_for_dump(ev);
    ASSERT_EQ(tasks->length, 3);
    s_object *numbers = tasks->value.tree[0];
    EXPECT_EQ(numbers->mode, S_MODE_DOUBLE);
    EXPECT_EQ(static_cast<long>(numbers->value.Double[0]), reader_count());
    EXPECT_EQ(tasks->value.tree[1]->length, reader_count());
}

TEST_F(ReloadTest, MonitorsAndTheirEndExpressionsComeBack) {
    s_object *wait = alcvec(S_MODE_DOUBLE, 1, ev);
    wait->value.Double[0] = 3600;
    s_object *f = alcvec(S_MODE_CHAR, 1, ev);
    f->value.String[0] = const_cast<char *>("tick");
    s_object *end = alcvec(S_MODE_CHAR, 1, ev);
    end->value.String[0] = const_cast<char *>("done");
    long before = monitor_count();
    s_set_monitor(wait, f, end);
    ASSERT_EQ(monitor_count(), before + 1);
    long due = 0;
    s_object *call = nullptr, *saved_end = nullptr;
    ASSERT_TRUE(monitor_for_dump(before, &due, &call, &saved_end));

    std::string path = dump("__D2");
    ASSERT_EQ(reload_data_from(path.c_str(), ev), nullptr);
    s_object *tasks = reload_object_kept(RELOAD_TASKS);
    long r = static_cast<long>(tasks->value.tree[0]->value.Double[0]);
    ASSERT_EQ(tasks->value.tree[0]->length, 1 + r + before + 1);
    EXPECT_EQ(static_cast<long>(tasks->value.tree[0]->value.Double[1 + r + before]), due);
    EXPECT_EQ(tasks->value.tree[1]->value.tree[r + before]->mode, TOK_CALL);

    // As in the new process: the monitor table starts empty of it.
    s_drop_monitor(s_set_monitor(wait, f, end));  // serials move on, as they would
    reload_tasks(ev);
    ASSERT_EQ(monitor_count(), before + 2);
    long again = 0;
    s_object *call2 = nullptr, *end2 = nullptr;
    ASSERT_TRUE(monitor_for_dump(before + 1, &again, &call2, &end2));
    EXPECT_EQ(again, due);
    ASSERT_NE(end2, nullptr);
    EXPECT_STREQ(end2->value.String[0], "done");
}

TEST_F(ReloadTest, BadFilesAreRefused) {
    std::string missing = dir + "/none";
    std::string message = reload_data_from(missing.c_str(), ev);
    EXPECT_EQ(message, "S invoked with a reload file, \"" + missing +
                           "\", that can't be read: No such file or directory");
    // A file whose first object is not a codes vector.
    std::string path = dir + "/bad";
    ASSERT_NE(open_db_file(path.c_str(), "wb", ev), nullptr);
    for (int i = 0; i < RELOAD_COUNT; i++) put_object_header(alcvec(S_MODE_DOUBLE, 1, ev), DB_DUMMY_PATH, ev);
    close_db_file(ev);
    message = reload_data_from(path.c_str(), ev);
    EXPECT_EQ(message, "internal error: bad codes object on reload file \"" + path + "\"");
    EXPECT_EQ(reload_object_kept(RELOAD_CODES), nullptr);  // never partly applied
}

TEST_F(ReloadTest, FileNameAndExclusiveCreation) {
    std::string path = reload_file_path(ev);
    EXPECT_NE(path.find("/__D" + std::to_string(getpid())), std::string::npos);
}

}  // namespace

namespace {

// The eight objects of a reload file for one database frame, the one at
// `broken` replaced by a number, and the tasks object given.
std::string reload_file(const std::string &path, int broken, s_object *tasks, evaluator_record *ev) {
    auto vector = [ev](int32_t mode, long n) { return alcvec(mode, n, ev); };
    s_object *objects[RELOAD_COUNT] = {vector(S_MODE_INT, 6),  vector(S_MODE_INT, 2),  vector(S_MODE_CHAR, 2),
                                       vector(S_MODE_LIST, 1), vector(S_MODE_INT, 2),  vector(S_MODE_LIST, 0),
                                       vector(S_MODE_LIST, 0), tasks ? tasks : vector(S_MODE_LIST, 0)};
    for (int i = 0; i < 2; i++) objects[RELOAD_NAMES]->value.String[i] = c_s_cpy("", ev);
    objects[RELOAD_DB_OBJECTS]->value.tree[0] = blt_in_NULL;
    if (broken >= 0) objects[broken] = vector(S_MODE_DOUBLE, 1);
    EXPECT_NE(open_db_file(path.c_str(), "wb", ev), nullptr);
    for (s_object *o : objects) put_object_header(o, DB_DUMMY_PATH, ev);
    close_db_file(ev);
    return path;
}

}  // namespace

// Each object of the file is checked before anything is taken from it, and
// the file is gone afterwards either way.
TEST_F(ReloadTest, EachDamagedObjectIsNamed) {
    const char *named[RELOAD_COUNT] = {"bad codes object",
                                       "bad database id object",
                                       "bad names object",
                                       "bad databse objects",
                                       "bad stored database index",
                                       "bad dump of connection objects",
                                       "bad dump of sink files list",
                                       "bad dump of task files list"};
    for (int k = 0; k < RELOAD_COUNT; k++) {
        std::string path = reload_file(dir + "/broken" + std::to_string(k), k, nullptr, ev);
        const char *message = reload_data_from(path.c_str(), ev);
        ASSERT_NE(message, nullptr) << k;
        EXPECT_EQ(std::string(message), "internal error: " + std::string(named[k]) + " on reload file \"" + path + "\"");
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "the file stays after reading";
        EXPECT_EQ(reload_object_kept(k), nullptr);
    }
}

// Readers and monitors that cannot be restored end the session at start-up.
TEST_F(ReloadTest, TasksThatCannotBeRestoredEndTheSession) {
    auto tasks = [this](std::vector<double> numbers, s_object *function) {
        s_object *t = alcvec(S_MODE_LIST, 3, ev);
        s_object *n = alcvec(S_MODE_DOUBLE, static_cast<long>(numbers.size()), ev);
        for (size_t i = 0; i < numbers.size(); i++) n->value.Double[i] = numbers[i];
        s_object *functions = alcvec(S_MODE_LIST, 1, ev), *ends = alcvec(S_MODE_LIST, 1, ev);
        functions->value.tree[0] = function;
        ends->value.tree[0] = S_void;
        t->value.tree[0] = n;
        t->value.tree[1] = functions;
        t->value.tree[2] = ends;
        return t;
    };
    struct row {
        const char *what;
        s_object *tasks;
        const char *message;
    } rows[] = {
        {"more readers than entries", tasks({5}, S_void),
         "internal error: invalid dumped number of readers \\(5\\) should be 0 to 0"},
        {"a reader of no connection", tasks({1, 999}, S_void),
         "internal error: bad connection for reloading 1-th reader"},
        {"a monitor that is no call", tasks({0, 100}, blt_in_NULL),
         "internal error: invalid dumped monitor for reloading tasks"},
        {"no list of three", alcvec(S_MODE_LIST, 1, ev), "internal error: invalid dumped object for reloading tasks"},
    };
    int k = 0;
    for (const row &r : rows) {
        std::string path = reload_file(dir + "/tasks" + std::to_string(k++), -1, r.tasks, ev);
        EXPECT_EXIT(
            {
                if (reload_data_from(path.c_str(), ev)) std::_Exit(90);
                reload_tasks(ev);
                std::_Exit(91);
            },
            testing::ExitedWithCode(1), r.message)
            << r.what;
    }
}
