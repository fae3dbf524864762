// The group of replacements of a commit: the object-file temporaries of
// the group's prefix are renamed only when the group is flushed (in the
// order asked, a few dozen at most at a time); other files and other
// directories are replaced at once; a failed rename is reported with its
// label and leaves its temporary; many files share one flush of the file
// system, and when it fails none of them is replaced.
#include "db_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "db/durable.h"

namespace {

using namespace db_test;

// Writes text into a new temporary of the prefix and asks its rename to
// target; returns the temporary's path.
std::string replace_by(const std::string &dir, const std::string &prefix, const std::string &target,
                       const std::string &text, bool *renamed) {
    std::string temp;
    int fd = durable_create_temp(dir, prefix, &temp);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(durable_write_all(fd, text.data(), text.size()));
    EXPECT_TRUE(durable_sync(fd));
    EXPECT_TRUE(durable_close(fd));
    *renamed = durable_rename(temp, dir + "/" + target);
    return temp;
}

std::string text_of(const std::string &path) {
    bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

TEST(DurableGroup, RenamesWaitForTheFlushAndKeepTheirOrder) {
    temp_dir d, other;
    write_text(d.path + "/a", "old");
    bool ok = false;
    {
        durable_rename_group group(d.path, "___t");
        replace_by(d.path, "___t", "a", "first", &ok);
        EXPECT_TRUE(ok);
        replace_by(d.path, "___t", "a", "second", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(text_of(d.path + "/a"), "old");
        // Another prefix, or another directory, is not the group's.
        replace_by(d.path, "___n", "names", "now", &ok);
        EXPECT_TRUE(ok && exists(d.path + "/names"));
        replace_by(other.path, "___t", "b", "now", &ok);
        EXPECT_TRUE(ok && exists(other.path + "/b"));
        durable_rename_failure failed;
        EXPECT_TRUE(group.flush(&failed));
        EXPECT_EQ(text_of(d.path + "/a"), "second");
        replace_by(d.path, "___t", "c", "at the end", &ok);
        EXPECT_FALSE(exists(d.path + "/c"));
    }
    // Closing the group applies what was left.
    EXPECT_EQ(text_of(d.path + "/c"), "at the end");
    for (const std::string &e : list_dir(d.path)) EXPECT_NE(e.rfind("___", 0), 0u) << e;
}

TEST(DurableGroup, ManyReplacementsRunInGroupsAndAllLand) {
    temp_dir d;
    durable_rename_group group(d.path, "___t");
    bool ok = false;
    for (int i = 0; i < 200; i++) {
        replace_by(d.path, "___t", "f" + std::to_string(i), std::to_string(i), &ok);
        ASSERT_TRUE(ok) << i;
    }
    // Some were renamed already: temporaries of one prefix are few.
    EXPECT_TRUE(exists(d.path + "/f0"));
    durable_rename_failure failed;
    EXPECT_TRUE(group.flush(&failed));
    for (int i = 0; i < 200; i++) EXPECT_EQ(text_of(d.path + "/f" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(list_dir(d.path).size(), 200u);
}

// Replaces f0 .. f<n-1> in dir through one group while the process may
// open only `room` descriptors more than it holds now; *short_at is the
// first file after which an open of some other file failed, or -1.
bool replace_under_limit(const std::string &dir, long room, int n, bool all_or_nothing, int *short_at) {
    long open_now = static_cast<long>(list_dir("/proc/self/fd").size());
    rlimit saved{};
    if (getrlimit(RLIMIT_NOFILE, &saved) != 0) return false;
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(open_now + room);
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) return false;
    bool all = true;
    *short_at = -1;
    {
        durable_rename_group group(dir, "___t", all_or_nothing);
        for (int i = 0; i < n && all; i++) {
            std::string temp, text = std::to_string(i);
            int fd = durable_create_temp(dir, "___t", &temp);
            all = fd >= 0 && durable_write_all(fd, text.data(), text.size()) &&
                  durable_sync_close_temp(fd, temp) && durable_rename(temp, dir + "/f" + text);
            int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (spare < 0 && *short_at < 0) *short_at = i;
            if (spare >= 0) close(spare);
        }
        durable_rename_failure failed;
        all = group.flush(&failed) && all;
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    return all;
}

// The group keeps the descriptors of the temporaries it takes until its
// flush; a process short of descriptors gets them back instead of failing.
TEST(DurableGroup, TakenTemporariesGiveTheirDescriptorsBackWhenNoneAreLeft) {
    temp_dir d;
    int short_at = -1;
    ASSERT_TRUE(replace_under_limit(d.path, 8, 40, false, &short_at));
    for (int i = 0; i < 40; i++) EXPECT_EQ(text_of(d.path + "/f" + std::to_string(i)), std::to_string(i));
}

// A commit holds the descriptors of its files for one flush at its end,
// but never so many that the rest of the process runs short: with room for
// 300 more, each of 600 files still leaves an open to spare.
TEST(DurableGroup, ACommitLeavesDescriptorsForTheRestOfTheProcess) {
    temp_dir d;
    long open_now = static_cast<long>(list_dir("/proc/self/fd").size());
    int short_at = -1;
    ASSERT_TRUE(replace_under_limit(d.path, 300, 600, true, &short_at));
    EXPECT_EQ(short_at, -1);
    for (int i = 0; i < 600; i += 97) EXPECT_EQ(text_of(d.path + "/f" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(static_cast<long>(list_dir("/proc/self/fd").size()), open_now);
}

TEST(DurableGroup, AFailedRenameNamesItsLabelAndKeepsTheData) {
    temp_dir d;
    durable_rename_group group(d.path, "___t");
    bool ok = false;
    group.label("x");
    QvMkdir((d.path + "/x").c_str(), 0777);
    write_text(d.path + "/x/inside", "");  // a full directory cannot be replaced by a file
    std::string temp = replace_by(d.path, "___t", "x", "data", &ok);
    group.label("y");
    replace_by(d.path, "___t", "y", "why", &ok);
    durable_rename_failure failed;
    EXPECT_FALSE(group.flush(&failed));
    EXPECT_EQ(failed.label, "x");
    EXPECT_EQ(failed.from, temp);
    EXPECT_NE(failed.error, 0);
    EXPECT_EQ(text_of(temp), "data");
    EXPECT_EQ(text_of(d.path + "/y"), "why");
    EXPECT_TRUE(group.flush(&failed));
}

// A group of many files flushes them with one flush of the file system;
// where that call is missing, or the system holds more unwritten data than
// the limit, they are flushed one by one; when it fails no file of the
// group is replaced and no temporary is left.
TEST(DurableGroup, ManyFilesShareOneFlushAndFailTogether) {
    struct {
        int error;
        long limit_kb;
        bool replaced;
    } cases[] = {{0, LONG_MAX, true}, {ENOSYS, LONG_MAX, true}, {EIO, LONG_MAX, false}, {EIO, -1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        SCOPED_TRACE(c.limit_kb);
        temp_dir d;
        const int n = DURABLE_GROUP_FLUSH_MIN + 1;
        for (int i = 0; i < n; i++) write_text(d.path + "/f" + std::to_string(i), "old");
        durable_rename_group group(d.path, "___t");
        bool ok = false;
        for (int i = 0; i < n; i++) {
            std::string temp, text = "new" + std::to_string(i);
            group.label("f" + std::to_string(i));
            int fd = durable_create_temp(d.path, "___t", &temp);
            ASSERT_GE(fd, 0);
            ok = durable_write_all(fd, text.data(), text.size()) && durable_sync_close_temp(fd, temp) &&
                 durable_rename(temp, d.path + "/f" + std::to_string(i));
            ASSERT_TRUE(ok) << i;
        }
        durable_rename_failure failed;
        {
            failing_syncfs failing(c.error, c.limit_kb);
            ok = group.flush(&failed);
        }
        EXPECT_EQ(ok, c.replaced);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(text_of(d.path + "/f" + std::to_string(i)), c.replaced ? "new" + std::to_string(i) : "old");
        for (const std::string &e : list_dir(d.path)) EXPECT_NE(e.rfind("___", 0), 0u) << e;
        if (!c.replaced) {
            EXPECT_TRUE(failed.removed);
            EXPECT_EQ(failed.label, "f0");
            EXPECT_EQ(failed.error, c.error);
        }
        EXPECT_TRUE(group.flush(&failed));
    }
}

// While the system holds much unwritten data from the start of a group of
// many files, the group flushes them one by one through the descriptors it
// kept (the flush of the file system, failing here, is never asked), and
// gives no descriptor away.
TEST(DurableGroup, ManyFilesWithMuchUnwrittenDataAreFlushedOneByOne) {
    temp_dir d;
    long open_before = static_cast<long>(list_dir("/proc/self/fd").size());
    failing_syncfs failing(EIO, -1);
    const int n = DURABLE_GROUP_FLUSH_MIN + 8;
    {
        durable_rename_group group(d.path, "___t");
        for (int i = 0; i < n; i++) {
            bool ok = false;
            replace_by(d.path, "___t", "f" + std::to_string(i), "new" + std::to_string(i), &ok);
            ASSERT_TRUE(ok) << i;
        }
        durable_rename_failure failed;
        EXPECT_TRUE(group.flush(&failed)) << failed.label;
    }
    for (int i = 0; i < n; i++) EXPECT_EQ(text_of(d.path + "/f" + std::to_string(i)), "new" + std::to_string(i));
    for (const std::string &e : list_dir(d.path)) EXPECT_NE(e.rfind("___", 0), 0u) << e;
    EXPECT_EQ(static_cast<long>(list_dir("/proc/self/fd").size()), open_before);
}

// A commit tells which names its directory holds from one reading made
// under the directory's lock, which it keeps: the names this process gives
// meanwhile are seen, and another process's wait for the commit's end.
TEST(DurableGroup, ACommitKnowsTheNamesOfItsDirectory) {
    temp_dir d, other;
    write_text(d.path + "/a", "old");
    pid_t child = -1;
    {
        durable_rename_group group(d.path, "___t", true);
        // The first questions are the caller's to answer.
        for (size_t i = 1; i < DURABLE_LISTING_MIN; i++) EXPECT_TRUE(group.may_exist(d.path, "b")) << i;
        EXPECT_FALSE(group.may_exist(d.path, "b"));
        EXPECT_TRUE(group.may_exist(d.path, "a"));
        ASSERT_TRUE(durable_link(d.path + "/a", d.path + "/b"));
        EXPECT_TRUE(group.may_exist(d.path, "b"));
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Another session: its own descriptor of the directory.
            int fd = open(d.path.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
            int made = open((d.path + "/c").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            _exit(made >= 0 ? 0 : 2);
        }
        EXPECT_TRUE(waits_for_lock(d.path, child)) << "the other session was never seen waiting for the lock";
        EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the other session did not wait for the lock";
        EXPECT_FALSE(exists(d.path + "/c"));
        EXPECT_FALSE(group.may_exist(d.path, "c"));
        // Of other directories nothing is known.
        EXPECT_TRUE(group.may_exist(other.path, "zz"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(exists(d.path + "/c"));
    // A directory that cannot be read, and a group that is not all or nothing, cannot tell.
    {
        durable_rename_group missing(d.path + "/none", "___t", true);
        for (size_t i = 0; i <= DURABLE_LISTING_MIN; i++) EXPECT_TRUE(missing.may_exist(d.path + "/none", "x"));
    }
    durable_rename_group plain(d.path, "___t");
    for (size_t i = 0; i <= DURABLE_LISTING_MIN; i++) EXPECT_TRUE(plain.may_exist(d.path, "x"));
}

// A commit that tells how many names it will ask about reads its directory
// at the first question when they are enough, so that none of its new
// names is looked for one by one; fewer leave every question to the caller.
TEST(DurableGroup, AnnouncedQuestionsReadTheDirectoryAtOnce) {
    temp_dir d;
    write_text(d.path + "/a", "old");
    const struct {
        size_t announced;
        bool missing_may_exist;
    } cases[] = {{0, true}, {DURABLE_LISTING_MIN - 1, true}, {DURABLE_LISTING_MIN, false}, {1000, false}};
    for (const auto &c : cases) {
        durable_rename_group group(d.path, "___t", true);
        group.will_ask(c.announced);
        EXPECT_EQ(group.may_exist(d.path, "b"), c.missing_may_exist) << c.announced;
        EXPECT_TRUE(group.may_exist(d.path, "a")) << c.announced;
    }
}

}  // namespace
