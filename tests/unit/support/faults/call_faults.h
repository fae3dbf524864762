// Failures of the C library's calls, as the tests of the database and the
// session make them.  The program's own file calls (open, fopen, read,
// write, the flushes, rename, link, unlink, mkdir, mmap, flock, opendir,
// access, chdir, execv ...) pass to the C library, unless a rule lives that
// makes the nth call of one kind on a path holding some text fail with an
// errno, do half its work, or end the process as a kill would.  Rules are
// seen by every thread (the flushes of a group run on several) and by the
// calls made before main.
#pragma once

#include <initializer_list>
#include <string>

namespace call_faults {

// The kinds of call a rule names.  An open with O_DIRECTORY is its own
// kind; open also counts open64, openat and the opens of fopen (whose own
// open is the library's inner one); fopen alone is the stream open only.
enum class libc_call { open, open_directory, fopen, read, write, pwrite, fsync, fdatasync, ftruncate,
                       rename, link, unlink, mkdir, mmap, flock, opendir, access, chdir, execv };

// The errors of a rule that are not errnos: the call does half its work (a
// short write or read), or the process ends at the call as a kill would end
// it (its status FAULT_KILL_STATUS): before the call, or (FAULT_TORN_KILL)
// after half of a write, as a kill in the midst of it, and before any other.
constexpr int FAULT_SHORT = -1;
constexpr int FAULT_KILL = -2;
constexpr int FAULT_TORN_KILL = -3;
constexpr int FAULT_KILL_STATUS = 77;

// While one lives, the calls of its kind on files whose path holds `where`
// ("" for every file; for a rename or a link, the new name; for a read,
// write or flush, the path the descriptor names) are counted from 1, and
// the nth and the times - 1 after it fail with `error`.  Several may live
// at once: the first made that fails a call fails it.  A rule of several
// kinds counts their calls in the one order they are made (a kill at the
// nth step of a commit, whatever call that step is).
class failing_call {
  public:
    failing_call(libc_call call, long nth, int error, std::string where = "", long times = 1);
    failing_call(std::initializer_list<libc_call> calls, long nth, int error, std::string where = "",
                 long times = 1);
    ~failing_call();
    failing_call(const failing_call &) = delete;
    failing_call &operator=(const failing_call &) = delete;
    long seen() const { return seen_; }      // the calls counted so far
    long failed() const { return failed_; }  // of which made to fail

  private:
    friend int fault_for(libc_call call, const char *path, int fd);
    unsigned long calls_;  // the kinds counted, one bit each
    long nth_;
    int error_;
    long times_;
    std::string where_;
    long seen_ = 0, failed_ = 0;
};

// For the interposed calls: 0 to do the call, -1 to fail it (errno set),
// 1 to do half of it, 2 to do half of it and end the process.
int fault_for(libc_call call, const char *path, int fd);

// The same rules by the call's name ("open", "fopen", "rename" ...), kept
// until clear_faults: the calls holding path_part pass `skip` times, then
// `count` of them fail (-1: all of them).  For a test that sets its rules
// in a child process and never drops them one by one.
void fail_call(const char *call, const char *path_part, int error, int skip = 0, int count = -1);
// Makes an execv of a path holding path_part run the program `to` instead,
// with the same arguments.
void redirect_exec(const char *path_part, const char *to);
// Drops the rules made by fail_call and the execv redirected.
void clear_faults();
// The calls failed so far under the fail_call rules of that name.
int faults_made(const char *call);

// Drops the fail_call rules when it goes.
struct fault_scope {
    fault_scope() = default;
    fault_scope(const fault_scope &) = delete;
    fault_scope &operator=(const fault_scope &) = delete;
    ~fault_scope() { clear_faults(); }
};

// While set, the flush of a whole file system fails with this errno.
extern int syncfs_error;
// While true, the flushes of files and file systems do nothing: a process
// killed keeps what it wrote in the system's cache, so a crash test of many
// files may skip them.
extern bool flushes_skipped;

}  // namespace call_faults
