// The engine's POSIX layer: native file, process, pipe, clock, heap,
// directory and trace services under engine names.  Every descriptor made
// here is close-on-exec, so commands started by the engine inherit only
// their own standard streams.
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <new>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/time.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// ---- files and directories ------------------------------------------------

int QvUnlink(const char *path) { return ::unlink(path); }
int QvRmdir(const char *path) { return ::rmdir(path); }
// Only the permission, set-id and sticky bits reach the call, so a mode copied from a stat result
// works too: 0040755 becomes 0755.
int QvMkdir(const char *path, mode_t mode) { return ::mkdir(path, mode & 07777); }
int QvAccess(const char *path, int mode) { return ::access(path, mode); }
int QvStat(const char *path, struct stat *status) { return ::stat(path, status); }
int QvFstat(int fd, struct stat *status) { return ::fstat(fd, status); }
// The mask drops execute and special bits, which mean nothing on a pipe: 0755 becomes 0644 before
// the umask applies.
int QvMkfifo(const char *path, mode_t mode) { return ::mkfifo(path, mode & 0666); }
int QvFcntl(int fd, int command, long argument) { return ::fcntl(fd, command, argument); }
int QvRename(const char *from, const char *to) { return ::rename(from, to); }

// The 0666 counts only when flags holds O_CREAT, and the umask narrows it. Setting close-on-exec
// in the open itself leaves no moment in which a fork on another thread could inherit the
// descriptor.
int QvOpen(const char *path, int flags) { return ::open(path, flags | O_CLOEXEC, 0666); }

FILE *QvFopen(const char *path, const char *mode) {
    if (!path || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    // The flag goes before any ",ccs=" part of the mode.
    std::string m(mode);
    size_t flags_end = m.find(',');
    if (flags_end == std::string::npos) flags_end = m.size();
    // An 'e' found past the comma belongs to the character set's name, not to the flags, and "not
    // found" is larger than any index, so both cases insert. "r" becomes "re", "r,ccs=UTF-8"
    // becomes "re,ccs=UTF-8", and "re" stays as it is.
    if (m.find('e') >= flags_end) m.insert(flags_end, 1, 'e');
    return std::fopen(path, m.c_str());
}

FILE *QvFdopen(int fd, const char *mode) { return ::fdopen(fd, mode); }
int QvFileno(FILE *stream) { return stream ? ::fileno(stream) : -1; }

// The first non-empty choice wins: the argument, S_TMPDIR, TMPDIR, then /tmp. An empty value
// counts as unset, so the result has at least one character, which temp_template needs when it
// looks at the last one.
static const char *temp_directory(const char *directory) {
    if (directory && *directory) return directory;
    for (const char *name : {"S_TMPDIR", "TMPDIR"}) {
        const char *value = std::getenv(name);
        if (value && *value) return value;
    }
    return "/tmp";
}

// The template dir/prefixXXXXXX for mkostemp and mkdtemp; false (errno set)
// for a prefix that names another directory, which would escape the chosen one.
static bool temp_template(const char *directory, const char *prefix, char **path_out,
                          std::vector<char> &name) {
    // Cleared before any check, so a caller that passed path_out finds null there after every
    // failure.
    if (path_out) *path_out = nullptr;
    if (!prefix) prefix = "file";
    if (!path_out || std::strchr(prefix, '/')) {
        errno = EINVAL;
        return false;
    }
    // Directory "/var/tmp" with prefix "ab" gives "/var/tmp/abXXXXXX"; a directory that already
    // ends in a slash does not get a second one.
    std::string pattern(temp_directory(directory));
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkostemp and mkdtemp overwrite the X's in place, so the pattern moves to a writable buffer.
    // The terminator is part of the vector's size, and give_name relies on that when it copies
    // size() bytes.
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    return true;
}

// Hands the made name over in malloc'd memory; false (errno set) when short.
static bool give_name(const std::vector<char> &name, char **path_out) {
    char *copy = static_cast<char *>(std::malloc(name.size()));
    if (!copy) {
        errno = ENOMEM;
        return false;
    }
    std::memcpy(copy, name.data(), name.size());
    *path_out = copy;
    return true;
}

int QvMakeTempFile(const char *directory, const char *prefix, char **path_out) {
    std::vector<char> name;
    if (!temp_template(directory, prefix, path_out, name)) return -1;
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Without the name the caller could not remove the file, so it is closed and unlinked here
    // before the failure is reported.
    if (!give_name(name, path_out)) {
        ::close(fd);
        ::unlink(name.data());
        return -1;
    }
    return fd;
}

int QvMakeTempDir(const char *directory, const char *prefix, char **path_out) {
    std::vector<char> name;
    if (!temp_template(directory, prefix, path_out, name)) return -1;
    if (!::mkdtemp(name.data())) return -1;
    if (!give_name(name, path_out)) {
        ::rmdir(name.data());
        return -1;
    }
    return 0;
}

// nftw hands its callback no user argument, so the first error travels through this variable. It
// is per thread, so trees removed at the same time on different threads do not mix their errors.
static thread_local int remove_tree_error;

// Returns 0 even after a failure, because any other value would stop the walk and leave the
// remaining entries. Only the first error is kept: a file that stays makes its parent directories
// fail as well, and those later errors would hide the cause.
static int remove_tree_entry(const char *path, const struct stat *, int, struct FTW *) {
    if (::remove(path) != 0 && remove_tree_error == 0) remove_tree_error = errno;
    return 0;
}

int QvRemoveTree(const char *path) {
    remove_tree_error = 0;
    // Depth first, so a directory is empty when its turn comes; FTW_PHYS
    // takes links as they are.
    if (::nftw(path, remove_tree_entry, 16, FTW_DEPTH | FTW_PHYS) != 0) return -1;
    // errno may have changed since the failing removal, so the remembered value is put back before
    // returning. Everything that could be removed is gone by then, even when the result is -1.
    if (remove_tree_error == 0) return 0;
    errno = remove_tree_error;
    return -1;
}

int QvLstat(const char *path, struct stat *status) { return ::lstat(path, status); }

// The empty file stays on disk after the descriptor is closed, which keeps the name taken until
// the caller uses it. The caller frees the string and removes the file.
char *QvTempnam(const char *directory, const char *prefix) {
    char *path = nullptr;
    int fd = QvMakeTempFile(directory, prefix, &path);
    if (fd < 0) return nullptr;
    ::close(fd);
    return path;
}

char *QvRealpath(const char *path) { return path ? ::realpath(path, nullptr) : nullptr; }

char *QvStrDos2UnixPath(char *path) {
    for (char *p = path; p && *p; ++p)
        if (*p == '\\') *p = '/';
    return path;
}

char *QvStrUnix2DosPath(char *path) {
    for (char *p = path; p && *p; ++p)
        if (*p == '/') *p = '\\';
    return path;
}

char *QvStrRemoveLastSlashPath(char *path) {
    if (!path) return path;
    size_t n = std::strlen(path);
    // One separator at most is removed, and a path of a single character is left alone: "/a/"
    // becomes "/a", "/a//" becomes "/a/", and "/" stays the root.
    if (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\')) path[n - 1] = '\0';
    return path;
}

char *QvStrRemoveLastDoubleQuotePath(char *path) {
    if (!path) return path;
    size_t n = std::strlen(path);
    if (n > 0 && path[n - 1] == '"') path[n - 1] = '\0';
    return path;
}

struct qv_dir {
    DIR *dir;
};

qv_dir *QvOpenDir(const char *path) {
    DIR *d = ::opendir(path);
    if (!d) return nullptr;
    qv_dir *handle = new (std::nothrow) qv_dir{d};
    if (!handle) {
        ::closedir(d);
        errno = ENOMEM;
    }
    return handle;
}

// The name lies in the directory stream's own storage, so it must be copied if it is needed after
// the next read or the close. Null means the end or an error alike, and "." and ".." are returned
// like other entries.
const char *QvReadDir(qv_dir *dir) {
    if (!dir) return nullptr;
    struct dirent *entry = ::readdir(dir->dir);
    return entry ? entry->d_name : nullptr;
}

// The handle is freed even when closedir reports an error, so it must not be used or closed again
// whatever the result.
int QvCloseDir(qv_dir *dir) {
    if (!dir) return -1;
    int rc = ::closedir(dir->dir);
    delete dir;
    return rc;
}

// ---- strings ----------------------------------------------------------------

int QvStrncasecmp(const char *a, const char *b, size_t n) { return ::strncasecmp(a, b, n); }

int QvStrcasecmp(const char *a, const char *b) { return ::strcasecmp(a, b); }

int QvIsATerminal(int fd) { return ::isatty(fd) ? 1 : 0; }

// The copy comes from plain malloc and is released with free. It is not in the table of
// QvHeapAlloc, so QvHeapFree would return 0 for it and leave it allocated.
char *QvStrdup(const char *text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// ---- process and environment ----------------------------------------------

pid_t QvGetpid() { return ::getpid(); }
uid_t QvGetuid() { return ::getuid(); }

uid_t QvGeteuid() { return ::geteuid(); }

char *QvGetcwd(char *buffer, size_t size) { return ::getcwd(buffer, size); }

// The entry and the strings it points to live in per-thread storage, and the next call on the same
// thread overwrites them. The buffer starts at 1024 bytes and doubles on ERANGE up to 1048576,
// after which the lookup gives up with null.
struct passwd *QvGetpwuid(uid_t uid) {
    thread_local struct passwd entry;
    thread_local std::vector<char> storage(1024);
    for (;;) {
        struct passwd *result = nullptr;
        int rc = ::getpwuid_r(uid, &entry, storage.data(), storage.size(), &result);
        if (rc == ERANGE && storage.size() < (1u << 20)) {
            storage.resize(storage.size() * 2);
            continue;
        }
        // A zero rc with a null result means that the user has no entry, so null covers both that
        // and a failed lookup.
        return rc == 0 ? result : nullptr;
    }
}

// Looks up the real user, not the effective one, and falls back to the login name of the terminal
// session. The name is copied because the password entry's storage is reused by the next
// QvGetpwuid; the returned pointer holds until this thread calls again.
const char *QvGetUserName() {
    thread_local std::string name;
    struct passwd *pw = QvGetpwuid(::getuid());
    if (pw && pw->pw_name && *pw->pw_name) {
        name = pw->pw_name;
        return name.c_str();
    }
    char buffer[256];
    if (::getlogin_r(buffer, sizeof buffer) == 0 && buffer[0]) {
        name = buffer;
        return name.c_str();
    }
    return nullptr;
}

const char *QvGetlogin() {
    const char *name = QvGetUserName();
    return name ? name : "noname";
}

// "A=b=c" sets A to "b=c", since the split is at the first '='. Both "A" and "A=" remove the
// variable, so an empty value cannot be set this way. setenv copies its arguments, so the caller
// may reuse the string afterwards.
int QvPutenv(const char *assignment) {
    if (!assignment || !*assignment || *assignment == '=') {
        errno = EINVAL;
        return -1;
    }
    const char *eq = std::strchr(assignment, '=');
    if (!eq) return ::unsetenv(assignment);
    std::string name(assignment, static_cast<size_t>(eq - assignment));
    if (eq[1] == '\0') return ::unsetenv(name.c_str());
    return ::setenv(name.c_str(), eq + 1, 1);
}

int QvExecv(const char *path, char *const argv[]) { return ::execv(path, argv); }

int QvKill(pid_t pid, int signal_number) { return ::kill(pid, signal_number); }

// A signal that interrupts the wait does not end it. With WNOHANG a 0 for "still running" passes
// through unchanged, and status may be null when the caller only wants the child reaped.
pid_t QvWaitpid(pid_t pid, int *status, int options) {
    pid_t rc;
    do rc = ::waitpid(pid, status, options);
    while (rc < 0 && errno == EINTR);
    return rc;
}

const char *QvCtermid() {
    thread_local char buffer[L_ctermid];
    return ::ctermid(buffer);
}

// ---- command pipes ----------------------------------------------------------

namespace {

// Keeps errno, so cleanup does not replace the error about to be reported, and sets the variable
// to -1, which makes a second call on it do nothing.
void close_quietly(int &fd) {
    if (fd >= 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        fd = -1;
    }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void run_child(int stdin_fd, int stdout_fd, const char *path, char *const argv[]) {
    // Lift the command's ends above the standard descriptors first, so that
    // placing one cannot overwrite the other.
    if (stdin_fd >= 0 && stdin_fd <= 2) stdin_fd = ::fcntl(stdin_fd, F_DUPFD_CLOEXEC, 3);
    // A pipe end can be 0, 1 or 2 when the engine itself runs with a standard stream closed. Left
    // there, dup2 of a descriptor onto itself would keep its close-on-exec flag, and the command
    // would start without that stream.
    if (stdout_fd >= 0 && stdout_fd <= 2) stdout_fd = ::fcntl(stdout_fd, F_DUPFD_CLOEXEC, 3);
    // The copies made by dup2 lose close-on-exec while the originals keep it, so after exec the
    // command holds just the standard numbers. A descriptor of -1 leaves that stream inherited
    // from the engine.
    if ((stdin_fd >= 0 && ::dup2(stdin_fd, 0) < 0) || (stdout_fd >= 0 && ::dup2(stdout_fd, 1) < 0))
        ::_exit(127);
    // The engine may ignore or block signals; the command starts clean.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    // exec resets caught signals by itself but keeps ignored ones ignored, and it keeps the signal
    // mask, so both have to be undone by hand here.
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    ::sigaction(SIGXFSZ, &dfl, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(path, argv);
    ::_exit(127);
}

}  // namespace

pid_t QvCreatePipe(const char *command, int directions, int *to_command, int *from_command) {
    if (!command) {
        if (to_command) *to_command = -1;
        if (from_command) *from_command = -1;
        errno = EINVAL;
        return 0;
    }
    // Built before fork: the child may not allocate.
    char sh[] = "sh", dash_c[] = "-c";
    std::string text(command);
    char *argv[] = {sh, dash_c, text.data(), nullptr};
    return QvCreateProgramPipe("/bin/sh", argv, directions, to_command, from_command);
}

// Returns the child's id, or 0 on failure, which no real child can have. A program that cannot be
// executed is not reported here: the fork has already succeeded, and the caller learns of it as
// exit code 127 when it waits.
pid_t QvCreateProgramPipe(const char *path, char *const argv[], int directions, int *to_command,
                          int *from_command) {
    if (to_command) *to_command = -1;
    if (from_command) *from_command = -1;
    bool to = directions & QV_PIPE_TO_COMMAND, from = directions & QV_PIPE_FROM_COMMAND;
    // At least one direction must be asked for, and each one asked for needs a place to put its
    // descriptor; a pointer for a direction not asked for may be null.
    if (!path || !argv || (!to && !from) || (to && !to_command) || (from && !from_command)) {
        errno = EINVAL;
        return 0;
    }
    int in[2] = {-1, -1}, out[2] = {-1, -1};  // in: to the command; out: from it
    // When the second pipe fails the first is already open. The ends start at -1, so closing both
    // ends of the first is right whichever call failed.
    if ((to && ::pipe2(in, O_CLOEXEC) < 0) || (from && ::pipe2(out, O_CLOEXEC) < 0)) {
        close_quietly(in[0]);
        close_quietly(in[1]);
        return 0;
    }
    pid_t pid = ::fork();
    if (pid == 0) run_child(in[0], out[1], path, argv);
    // The parent must give up the child's ends. Were out[1] to stay open here, reading the
    // command's output would never reach the end, because the pipe would still have a writer.
    close_quietly(in[0]);
    close_quietly(out[1]);
    if (pid < 0) {
        close_quietly(in[1]);
        close_quietly(out[0]);
        return 0;
    }
    if (to) *to_command = in[1];
    if (from) *from_command = out[0];
    return pid;
}

// May return fewer bytes than asked for; 0 means that every writer has closed its end. Callers
// loop until 0 or less, as QvRunTool does.
ptrdiff_t QvReadFromPipe(int fd, void *buffer, size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

namespace {

// Links each stream to its child, since QvPclose is given only the stream and must know which
// process to wait for.
struct popen_table {
    std::mutex lock;
    std::vector<std::pair<FILE *, pid_t>> entries;
};

// Every live block with the size asked for it.  The table also tells this
// heap's blocks from other addresses, so a foreign free is refused.
struct heap_state {
    std::mutex lock;
    std::unordered_map<void *, size_t> blocks;
    // The sum of the sizes in blocks, as asked for and not as rounded by malloc. Every change to
    // the table must change this under the same lock.
    size_t used = 0;
};

// Where the trace and assertion output goes.
struct trace_state {
    std::mutex lock;
    qv_trace_sink sink = nullptr;
    void *data = nullptr;
};

// The process's tables of this file, each behind its own lock.  Never
// destroyed: streams may be closed, and the engine heap returns its pools
// here, during static destruction.
struct process_tables {
    popen_table popen;  // the command pipes QvPopen opened, with their children
    heap_state heap;    // the blocks of QvHeapAlloc
    trace_state trace;  // the sink of QvTrace0
};

process_tables &tables() {
    // Made on first use, so static constructors in other sources may already call in here; the
    // language makes this initialisation happen once even when threads race for it.
    static process_tables *made = new process_tables;
    return *made;
}

popen_table &popen_entries() { return tables().popen; }

}  // namespace

FILE *QvPopen(const char *command, const char *mode) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) {
        errno = EINVAL;
        return nullptr;
    }
    bool reading = mode[0] == 'r';
    int to = -1, from = -1;
    pid_t pid = QvCreatePipe(command, reading ? QV_PIPE_FROM_COMMAND : QV_PIPE_TO_COMMAND, &to,
                             &from);
    if (pid == 0) return nullptr;
    int fd = reading ? from : to;
    FILE *stream = ::fdopen(fd, reading ? "r" : "w");
    if (stream) {
        popen_table &table = popen_entries();
        std::lock_guard<std::mutex> guard(table.lock);
        try {
            table.entries.emplace_back(stream, pid);
            return stream;
        } catch (const std::bad_alloc &) {
            // fclose closes the descriptor too, so fd becomes -1. A second close could hit the
            // same number, already reused by another thread.
            std::fclose(stream);
            stream = nullptr;
            fd = -1;
        }
    }
    int saved = errno ? errno : ENOMEM;
    close_quietly(fd);
    // The pipe is closed before this wait: a command reading from it then sees the end, and one
    // writing to it is stopped by SIGPIPE. The wait keeps the child from staying behind as a
    // zombie.
    QvWaitpid(pid, nullptr, 0);
    errno = saved;
    return nullptr;
}

// The entry is taken out under the lock, but the closing and the wait happen after it is released,
// so a slow command does not hold up other threads. A stream that QvPopen did not make gives
// ECHILD and is left open. The result is the raw wait status, which QvExitCode decodes.
int QvPclose(FILE *stream) {
    pid_t pid = 0;
    {
        popen_table &table = popen_entries();
        std::lock_guard<std::mutex> guard(table.lock);
        for (auto it = table.entries.begin(); it != table.entries.end(); ++it)
            if (it->first == stream) {
                pid = it->second;
                table.entries.erase(it);
                break;
            }
    }
    if (pid == 0) {
        errno = ECHILD;
        return -1;
    }
    // Must come before the wait: it flushes buffered text and ends the command's input. In the
    // other order a command that reads to the end of its input would wait for us while we wait for
    // it.
    std::fclose(stream);
    int status = 0;
    if (QvWaitpid(pid, &status, 0) < 0) return -1;
    return status;
}

// ---- clock and waiting --------------------------------------------------------

long QvTimes(qv_tms *out) {
    if (out) {
        struct tms t;
        ::times(&t);
        long hz = ::sysconf(_SC_CLK_TCK);
        if (hz <= 0) hz = 100;
        // Multiplies before dividing to keep the fraction: 7 ticks at 100 a second give 7000 / 100
        // = 70 ms, where 7 / 100 first would give 0.
        auto ms = [hz](clock_t ticks) { return static_cast<long>(ticks) * 1000 / hz; };
        out->utime = ms(t.tms_utime);
        out->stime = ms(t.tms_stime);
        out->cutime = ms(t.tms_cutime);
        out->cstime = ms(t.tms_cstime);
    }
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds from an arbitrary start, so only differences between two calls mean anything;
    // setting the system clock does not disturb them. 12 s and 345678901 ns give 12345.
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Carries whole seconds out of the microseconds, because the native calls reject a fraction of a
// second or more: 1 s and 2500000 us become 3 s and 500000 us.
static bool make_timeval(long seconds, long microseconds, struct timeval *tv) {
    if (seconds < 0 || microseconds < 0) return false;
    tv->tv_sec = seconds + microseconds / 1000000;
    tv->tv_usec = microseconds % 1000000;
    return true;
}

int Win32ReadSelect(fd_set *mask, long seconds, long microseconds) {
    struct timeval tv;
    if (!make_timeval(seconds, microseconds, &tv)) {
        errno = EINVAL;
        return -1;
    }
    // select wants the highest descriptor plus one. With a null or empty mask this stays -1, the
    // count becomes 0, and the call simply waits out the time.
    int highest = -1;
    if (mask)
        for (int fd = 0; fd < FD_SETSIZE; ++fd)
            if (FD_ISSET(fd, mask)) highest = fd;
    return ::select(highest + 1, mask, nullptr, nullptr, &tv);
}

int Win32Sleep(long seconds, long microseconds) {
    struct timeval tv;
    if (!make_timeval(seconds, microseconds, &tv)) {
        errno = EINVAL;
        return -1;
    }
    struct timespec ts = {tv.tv_sec, tv.tv_usec * 1000};
    // A signal ends the sleep early with -1 and EINTR; the time left is not reported and the sleep
    // is not resumed.
    return ::nanosleep(&ts, nullptr);
}

// ---- heap ---------------------------------------------------------------------

namespace {

heap_state &heap() { return tables().heap; }

}  // namespace

// A request for 0 bytes still gets a real block, recorded with size 0, so null means failure
// alone. A block that cannot be entered in the table is given back at once, because QvHeapFree
// would refuse it later.
void *QvHeapAlloc(size_t size) {
    void *block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    heap_state &h = heap();
    std::lock_guard<std::mutex> guard(h.lock);
    try {
        h.blocks.emplace(block, size);
    } catch (const std::bad_alloc &) {
        std::free(block);
        return nullptr;
    }
    h.used += size;
    return block;
}

void *QvHeapReAlloc(void *block, size_t size) {
    if (!block) return QvHeapAlloc(size);
    heap_state &h = heap();
    // Held across realloc and the table update. Once realloc has released the old address, another
    // thread's malloc may return it, and that thread must not record it before the old entry is
    // erased.
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) {
        errno = EINVAL;
        return nullptr;
    }
    size_t old_size = it->second;
    void *moved = std::realloc(block, size ? size : 1);
    // A failed realloc leaves the old block valid, so its entry and the total are still untouched
    // here. After success, a 40-byte block grown to 64 takes a total of 100 to 100 - 40 + 64 =
    // 124.
    if (!moved) return nullptr;
    h.used -= old_size;
    h.used += size;
    if (moved == block) {
        it->second = size;
        return moved;
    }
    h.blocks.erase(it);
    try {
        h.blocks.emplace(moved, size);
    } catch (const std::bad_alloc &) {
        // Erasing made room in the table, so this cannot happen in practice;
        // never lose track of a live block either way.
        std::free(moved);
        h.used -= size;
        return nullptr;
    }
    return moved;
}

// Returns 1 when a block was released and 0 for null or an address not in the table. The entry
// goes before the memory does, under one lock, so the address can be recorded again as soon as
// malloc reuses it.
int QvHeapFree(void *block) {
    if (!block) return 0;
    heap_state &h = heap();
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) return 0;
    h.used -= it->second;
    h.blocks.erase(it);
    std::free(block);
    return 1;
}

long QvHeapUsedSize() {
    heap_state &h = heap();
    std::lock_guard<std::mutex> guard(h.lock);
    return static_cast<long>(h.used);
}

// ---- trace and assertion output ---------------------------------------------

qv_trace_sink QvSetTraceSink(qv_trace_sink sink, void *data) {
    trace_state &t = tables().trace;
    std::lock_guard<std::mutex> guard(t.lock);
    qv_trace_sink previous = t.sink;
    // Sink and data change under one lock, so QvTrace0 cannot pair one sink with another's data.
    // Only the old function is returned; a caller who means to restore it must keep its data
    // pointer itself.
    t.sink = sink;
    t.data = data;
    return previous;
}

void QvTrace0(const char *text) {
    qv_trace_sink sink;
    void *data;
    {
        trace_state &t = tables().trace;
        std::lock_guard<std::mutex> guard(t.lock);
        // The copies may be used after another thread has changed the sink, so a sink's data has
        // to stay valid for calls already under way.
        sink = t.sink;
        data = t.data;
    }
    // Called outside the lock, so a sink may trace or change the sink.
    if (sink && text) sink(text, data);
}

// Reports and carries on: the condition is returned unchanged and the process is not stopped. The
// message goes both to the sink and straight to descriptor 2, so it appears even with no sink set.
int QvAssert(int condition) {
    if (!condition) {
        static const char message[] = "Assertion failed\n";
        QvTrace0(message);
        ssize_t ignored = ::write(2, message, sizeof message - 1);
        (void)ignored;
    }
    return condition;
}

// The tracer's process id from /proc/self/status; 0 when none is attached.
static long tracer_pid() {
    FILE *status = QvFopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long pid = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The label is 10 characters long and strtol skips the tab after it, so
            // "TracerPid:\t412" gives 412.
            pid = std::strtol(line + 10, nullptr, 10);
            break;
        }
    std::fclose(status);
    return pid;
}

void QvDebugBreak() {
    QvTrace0("QvDebugBreak\n");
    // Without a debugger attached, the default action of SIGTRAP would end the process, so then
    // only the trace line is left.
    if (tracer_pid() != 0) ::raise(SIGTRAP);
}
