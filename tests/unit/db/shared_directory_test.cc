// A database directory shared with other sessions: their changes to the
// special-names file are seen and merged, not written over; file numbers
// are not handed out twice; a commit writes the file once however many
// special names it stores or removes; and the temporaries of dead
// processes go when the directory is locked.
#include "db_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "db/durable.h"

namespace {

using namespace db_test;

class SharedDirectoryTest : public ChapterTest {
  protected:
    // What another session does: the special-names file replaced whole.
    void other_session_writes(const std::string &text) {
        write_text(data + "/___nonfi.other", text);
        ASSERT_EQ(std::rename((data + "/___nonfi.other").c_str(), (data + "/___nonfi").c_str()), 0);
    }
    std::string names_file() {
        bytes b = read_file(data + "/___nonfi");
        return std::string(b.begin(), b.end());
    }
    void store(const char *name, double v) {
        assign_top(name, num({v}));
        commit_assigns(0, ev);
    }
};

TEST_F(SharedDirectoryTest, ChangesOfOtherSessionsAreMergedAndSeen) {
    long db = attach_chapter(chapter, 1, "w");
    EXPECT_STREQ(true_file_name("Foo", db, TFN_CREATE, ev), "__1");
    write_text(data + "/__1", "");
    // Another session adds Baz: this one's next name neither drops it nor takes its number.
    write_text(data + "/__2", "");
    other_session_writes("\"Foo\"\n\"__1\"\n\"Baz\"\n\"__2\"\n");
    EXPECT_STREQ(true_file_name("Bar", db, TFN_CREATE, ev), "__3");
    write_text(data + "/__3", "");
    EXPECT_EQ(names_file(), "\"Foo\"\n\"__1\"\n\"Baz\"\n\"__2\"\n\"Bar\"\n\"__3\"\n");
    EXPECT_STREQ(true_file_name("Baz", db, TFN_LOOKUP, ev), "__2");
    // Another session removes Foo and gives __1 to Qux: Foo is not read from it.
    other_session_writes("\"Baz\"\n\"__2\"\n\"Bar\"\n\"__3\"\n\"Qux\"\n\"__1\"\n");
    EXPECT_EQ(true_file_name("Foo", db, TFN_LOOKUP, ev), nullptr);
    EXPECT_EQ(true_file_name("Foo", db, TFN_REMOVE, ev), nullptr);
    EXPECT_STREQ(true_file_name("Qux", db, TFN_LOOKUP, ev), "__1");
    // A removal takes out its own pair only.
    EXPECT_STREQ(true_file_name("Bar", db, TFN_REMOVE, ev), "__3");
    EXPECT_EQ(names_file(), "\"Baz\"\n\"__2\"\n\"Qux\"\n\"__1\"\n");
}

TEST_F(SharedDirectoryTest, RemovedNumbersAreNotHandedOutAgain) {
    long db = attach_chapter(chapter, 1, "w");
    store("Alpha", 1);
    store("Beta", 2);
    EXPECT_TRUE(exists(data + "/__2"));
    do_rm(make_name("Beta", ev), db, 0, ev);
    EXPECT_FALSE(exists(data + "/__2"));
    // A session that still maps Beta to __2 must not find another object there.
    store("Gamma", 3);
    EXPECT_STREQ(true_file_name("Gamma", db, TFN_LOOKUP, ev), "__3");
    EXPECT_EQ(names_file(), "\"Alpha\"\n\"__1\"\n\"Gamma\"\n\"__3\"\n");
}

// Special names stored and removed in one commit, for two sizes ten times
// apart: the special-names file is written once per commit, so the work
// grows with the number of names, not with its square.
TEST_F(SharedDirectoryTest, ACommitWritesTheSpecialNamesFileOnce) {
    attach_chapter(chapter, 1, "w");
    auto name_of = [](long n, long i) { return "Big" + std::to_string(n) + "N" + std::to_string(i); };
    std::vector<long> work;
    for (long n : {40L, 400L}) {
        special_names_work before = special_names_counts();
        for (long i = 0; i < n; i++) assign_top(name_of(n, i).c_str(), num({static_cast<double>(i)}));
        commit_assigns(0, ev);
        special_names_work stored = special_names_counts();
        EXPECT_EQ(stored.file_writes - before.file_writes, 1) << n;
        ev->internal_index = 0;
        for (long i = 0; i < n; i += 2) S_remove(nullptr, list({chr({name_of(n, i).c_str()}), ints({0})}), ev);
        commit_assigns(0, ev);
        special_names_work removed = special_names_counts();
        EXPECT_EQ(removed.file_writes - stored.file_writes, 1) << n;
        work.push_back(removed.entries_written + removed.entries_read - before.entries_written -
                       before.entries_read);
    }
    EXPECT_LE(work[1], 12 * work[0]) << work[0] << " then " << work[1];
    // What the file lists is there, and nothing else is.
    std::vector<std::string> files;
    for (const std::string &e : list_dir(data))
        if (e.rfind("__", 0) == 0 && e != "__Meta" && e != "___nonfi") files.push_back(e);
    EXPECT_EQ(files.size(), 220u);
    EXPECT_EQ(get_non_files(data.c_str(), FS_DOS, ev)->length, 2 * 220);
}

TEST_F(SharedDirectoryTest, TemporariesOfDeadProcessesGoWhenTheDirectoryIsLocked) {
    auto hex = [](long pid) {
        char b[32];
        std::snprintf(b, sizeof b, "%lx", pid);
        return std::string(b);
    };
    // A pid that has just ended; one whose hex form ends in b would be read
    // a second way too, as another (maybe live) pid.
    std::string dead;
    do {
        pid_t child = fork();
        if (child == 0) _exit(0);
        ASSERT_GT(child, 0);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        dead = hex(child);
    } while (dead.back() == 'b');
    std::string live = hex(getpid()), parent = hex(getppid());
    const std::vector<std::string> gone = {"___" + dead + "0", "___" + dead + "n5", "___" + dead + "o}"};
    const std::vector<std::string> kept = {
        "___" + live + "0",   "___" + parent + "n1", "___nonfi", "__1", "x",
        "___" + live + "bA",  // read either way, one reading is this process
        "___zz0",             // no pid in it
    };
    for (const auto &names : {gone, kept})
        for (const std::string &name : names) write_text(data + "/" + name, "");
    { dir_lock lock(data); }
    for (const std::string &name : gone) EXPECT_FALSE(exists(data + "/" + name)) << name;
    for (const std::string &name : kept) EXPECT_TRUE(exists(data + "/" + name)) << name;
}

}  // namespace
