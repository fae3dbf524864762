// Faults of the C library while objects are stored: a full disk, short
// writes, failed flushes, renames, links and opens, met by the end-of-task
// commit and by an assignment into a chosen database.  Whatever fails, the
// user is told which object was not stored, the name keeps a whole value,
// no temporary is left but one the message names, and the next session
// reads the database.
#include "db_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "db/get_exists.h"
#include "db/search.h"

namespace {

using namespace db_test;

class WriteFaultTest : public ChapterTest {
  protected:
    void attach() { db = attach_chapter(chapter, 1, "w"); }
    // The temporaries left in a directory.
    std::vector<std::string> temporaries(const std::string &dir) {
        std::vector<std::string> left;
        for (const std::string &e : list_dir(dir))
            if (e.rfind("___", 0) == 0 && e != "___nonfi") left.push_back(e);
        return left;
    }
    // The value the next session reads for name (attached afresh).
    double next_session_value(const char *name) {
        reset_search_list();
        attach();
        s_object *x = nullptr;
        std::string problem = error_of(ev, [&] { x = read_data(name, 0, 1, 1, db, 0, nullptr, ev, 0); });
        EXPECT_EQ(problem, "(no error)") << name;
        return x && x->length > 0 && x->mode == S_MODE_DOUBLE ? x->value.Double[0] : -1;
    }
    long db = -3;
};

struct write_fault {
    libc_call call;
    long nth;
    int error;
    const char *where;     // the part of the path of the file that fails
    const char *message;   // a part of the message; "" when the object is stored
    long times = 1;        // calls failed from the nth on
};

// x holds 1; the commit of x <- 2 meets the fault.
TEST_F(WriteFaultTest, ACommitThatMeetsAFaultKeepsAWholeValue) {
    const write_fault cases[] = {
        // A failed create is tried again under another name; a full disk fails them all.
        {libc_call::open, 1, EEXIST, "/.Data/___", ""},
        {libc_call::open, 1, ENOSPC, "/.Data/___", "Can't create file for assigning \"x\"", LONG_MAX},
        {libc_call::pwrite, 1, ENOSPC, "/.Data/___", "Can't write object x ("},
        {libc_call::pwrite, 1, EIO, "/.Data/___", "Maybe out of file space?"},
        {libc_call::pwrite, 1, FAULT_SHORT, "/.Data/___", ""},
        {libc_call::fdatasync, 1, EIO, "/.Data/___", "Can't write object x (flushing data)"},
        {libc_call::rename, 1, EIO, "/.Data/x", "\"x\""},
        {libc_call::rename, 1, EXDEV, "/.Data/x", "\"x\""},
        // A file of another owner, which this user may not replace.
        {libc_call::access, 1, EACCES, "/.Data/x", "Assignment error: \"x\" exists without write permission", LONG_MAX},
    };
    for (const write_fault &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.call)) + " " + std::to_string(c.error) + " " + c.where);
        reset_search_list();
        std::system(("rm -rf '" + data + "' && mkdir -p '" + data + "/__Meta'").c_str());
        attach();
        assign_top("x", num({1}));
        commit_assigns(0, ev);
        assign_top("x", num({2}));
        kelb_test::clear_queued_warnings();
        std::string got;
        long failed;
        {
            failing_call fault(c.call, c.nth, c.error, c.where, c.times);
            got = error_of(ev, [&] { commit_assigns(0, ev); });
            failed = fault.failed();
        }
        kelb_test::clear_queued_warnings();
        EXPECT_GE(failed, 1);
        if (!*c.message) {
            EXPECT_EQ(got, "(no error)");
            EXPECT_EQ(stored_value(data + "/x"), 2);
            EXPECT_TRUE(temporaries(data).empty());
            EXPECT_EQ(next_session_value("x"), 2);
            continue;
        }
        EXPECT_NE(got.find(c.message), std::string::npos) << got;
        EXPECT_EQ(stored_value(data + "/x"), 1);
        // A temporary left holds the new value and is the file the message names.
        for (const std::string &t : temporaries(data)) {
            EXPECT_NE(got.find(t), std::string::npos) << got << " / " << t;
            EXPECT_EQ(stored_value(data + "/" + t), 2) << t;
        }
        EXPECT_EQ(next_session_value("x"), 1);
    }
}

}  // namespace

namespace {

// The backup a commit makes in __prev of the version it replaces: a link,
// or a flushed copy where links are refused.  A backup that fails leaves
// __prev as it was and no temporary; the new value is stored all the same.
TEST_F(WriteFaultTest, BackupsFallBackToACopyAndFailCleanly) {
    struct fault {
        libc_call call;
        int error;
        const char *where;
    };
    const struct {
        std::vector<fault> faults;
        double backup;  // what __prev/x holds after the commit of x <- 2 (-1: nothing)
    } cases[] = {
        {{}, 1},
        {{{libc_call::link, EPERM, "/__prev/"}}, 1},
        {{{libc_call::link, EXDEV, "/__prev/"}, {libc_call::read, EIO, "/.Data/x"}}, -1},
        {{{libc_call::link, EPERM, "/__prev/"}, {libc_call::write, ENOSPC, "/__prev/"}}, -1},
        {{{libc_call::link, EPERM, "/__prev/"}, {libc_call::open, EACCES, "/__prev/"}}, -1},
        {{{libc_call::rename, EIO, "/__prev/x"}}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faults.size() ? int(c.faults[0].call) : -1);
        reset_search_list();
        std::system(("rm -rf '" + data + "' && mkdir -p '" + data + "/__Meta' '" + data + "/__prev'").c_str());
        attach();
        assign_top("x", num({1}));
        commit_assigns(0, ev);
        assign_top("x", num({2}));
        kelb_test::clear_queued_warnings();
        std::string got;
        {
            std::vector<std::unique_ptr<failing_call>> made;
            for (const fault &f : c.faults) made.push_back(std::make_unique<failing_call>(f.call, 1, f.error, f.where, LONG_MAX));
            got = error_of(ev, [&] { commit_assigns(0, ev); });
            for (const auto &f : made) EXPECT_GE(f->failed(), 1);
        }
        EXPECT_EQ(got, "(no error)");
        // A backup that fails says so, naming the object and the directory.
        std::string warned = kelb_test::queued_warning_count() ? kelb_test::queued_warning_text(0) : "";
        kelb_test::clear_queued_warnings();
        if (c.backup < 0)
            EXPECT_EQ(warned.find("Could not keep the previous version of \"x\" in \"" + data + "/__prev\""), 0u)
                << warned;
        else
            EXPECT_EQ(warned, "");
        EXPECT_EQ(stored_value(data + "/x"), 2);
        EXPECT_EQ(stored_value(data + "/__prev/x"), c.backup);
        EXPECT_TRUE(temporaries(data).empty());
        EXPECT_TRUE(temporaries(data + "/__prev").empty());
    }
}

}  // namespace

namespace {

// The lock of the directory: a commit waits while another process holds
// it, takes it again after an interrupted wait, and stores its objects
// without it where the file system has no locks.
TEST_F(WriteFaultTest, TheDirectoryLockIsWaitedForOrDoneWithout) {
    attach();
    const struct {
        int error;  // of the lock call; 0: another process holds the lock for a while
        long times;
    } cases[] = {{EINTR, 2}, {ENOLCK, LONG_MAX}, {0, 0}};
    double v = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        assign_top("x", num({++v}));
        std::string got;
        if (c.error) {
            failing_call fault(libc_call::flock, 1, c.error, "/.Data", c.times);
            got = error_of(ev, [&] { commit_assigns(0, ev); });
            EXPECT_GE(fault.failed(), 1);
        } else {
            // Another session holds the lock until the commit waits for it,
            // and tells whether x was stored meanwhile.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const double before = stored_value(data + "/x");
            pid_t holder = ::fork();
            ASSERT_GE(holder, 0);
            if (holder == 0) {
                int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(2);
                char one = 1;
                if (::write(ready[1], &one, 1) != 1) _exit(2);
                if (!waits_for_lock(data, ::getppid())) _exit(3);
                _exit(stored_value(data + "/x") == before ? 0 : 4);
            }
            char one;
            ASSERT_EQ(::read(ready[0], &one, 1), 1);
            got = error_of(ev, [&] { commit_assigns(0, ev); });
            int status = 0;
            ASSERT_EQ(::waitpid(holder, &status, 0), holder);
            // 3: the commit was never seen waiting; 4: it stored x under the other's lock.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder's status " << status;
            ::close(ready[0]);
            ::close(ready[1]);
        }
        EXPECT_EQ(got, "(no error)");
        EXPECT_EQ(stored_value(data + "/x"), v);
        EXPECT_TRUE(temporaries(data).empty());
    }
}

}  // namespace

namespace {

// A commit of many small objects on a disk that fills: before its commit
// point (the journal) nothing of the task is kept, past it everything is,
// the files the disk could not take being written from the journal once
// it can; either way the report names an object, says whether the task was
// kept, and gives the cause (a failure past the commit point was reported
// as an assignment that could not be committed, of an object named "", and
// one before it named no cause).
TEST_F(WriteFaultTest, AFullDiskSaysWhetherTheTaskWasKept) {
    const int n = 40;
    const struct {
        long nth;  // the write into the directory that is the first to fail
        bool kept;
    } cases[] = {{1, false}, {2, true}, {10, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nth);
        reset_search_list();
        std::system(("rm -rf '" + data + "' && mkdir -p '" + data + "/__Meta'").c_str());
        attach();
        for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), num({double(i)}));
        kelb_test::clear_queued_warnings();
        std::string got;
        std::vector<std::string> warned;
        {
            failing_call full({libc_call::write, libc_call::pwrite}, c.nth, ENOSPC, "/.Data/", LONG_MAX);
            got = error_of(ev, [&] { commit_assigns(0, ev); });
            warned = kelb_test::queued_warnings();
        }
        kelb_test::clear_queued_warnings();
        if (c.kept) {
            EXPECT_EQ(got, "(no error)");
            ASSERT_EQ(warned.size(), 1u);
            EXPECT_EQ(warned[0].find("\"v"), 0u) << warned[0];
            EXPECT_NE(warned[0].find("\" could not be written (No space left on device); the task's assignments are "
                                     "kept"),
                      std::string::npos)
                << warned[0];
        } else {
            EXPECT_EQ(got.find("Can't write object v"), 0u) << got;
            EXPECT_NE(got.find(" (flushing data): No space left on device; nothing the task assigned was kept"),
                      std::string::npos)
                << got;
            EXPECT_TRUE(warned.empty());
        }
        // With room on the disk again, the next session finds all of the task or none of it.
        for (int i = 1; i <= n; i += 13)
            EXPECT_EQ(next_session_value(("v" + std::to_string(i)).c_str()), c.kept ? i : -1) << i;
        EXPECT_TRUE(temporaries(data).empty());
    }
}

}  // namespace
