// The C library's calls of the session's test program, failing on a test's
// rules (call_faults.h) and passing to the C library otherwise.
#include "call_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One request made through fail_call. The two texts are copies, cut to 15 and 255 characters, so
// the caller's strings need not outlive the call.
struct rule {
    char call[16];
    char path[256];
    // Matching calls still to let pass; fails() counts it down to 0 before count is looked at.
    int skip;
    // Calls still to fail: 0 is a spent rule, a negative number never runs out.
    int count;
    int error;
    int made;
};

constexpr int max_rules = 16;
char exec_from[256], exec_to[256];  // an execv redirected
rule rules[max_rules];
// Entries below this number are filled in. clear_faults only sets it back to 0, so old entries
// stay in the array until fail_call overwrites them.
std::atomic<int> rule_count{0};

// The paths the program's descriptors were opened with, for write and fsync.
constexpr int max_fds = 1024;
// Indexed by descriptor. One that was never noted has an empty text, which only a rule with an
// empty path matches.
char fd_paths[max_fds][256];

// The opens pass their result here unchecked: a failed one gives -1, which the range test drops.
void note_fd(int fd, const char *path) {
    if (fd < 0 || fd >= max_fds) return;
    std::snprintf(fd_paths[fd], sizeof fd_paths[fd], "%s", path ? path : "");
}

const char *path_of_fd(int fd) { return fd >= 0 && fd < max_fds ? fd_paths[fd] : ""; }

// True (errno set) when a rule makes this call fail.
bool fails(const char *call, const char *path, const char *other = nullptr) {
    int n = rule_count.load();
    for (int i = 0; i < n; i++) {
        rule &r = rules[i];
        if (std::strcmp(r.call, call) != 0) continue;
        // strstr finds an empty text in any string, so a rule without a path matches every
        // non-null path. A rename matches on either of its two names.
        bool match = (path && std::strstr(path, r.path)) || (other && std::strstr(other, r.path));
        if (!match) continue;
        // With skip 2 and count 1, the first two matching calls take skip to 0, the third fails
        // and takes count to 0, and the fourth passes. A skipped call still goes on to the later
        // rules, which may fail it.
        if (r.skip > 0) {
            r.skip--;
            continue;
        }
        if (r.count == 0) continue;
        // A count of -1 is left alone, so the rule keeps failing calls.
        if (r.count > 0) r.count--;
        r.made++;
        errno = r.error;
        return true;
    }
    return false;
}

// RTLD_NEXT looks past the object holding this code; a plain lookup by name could find the wrapper
// itself and recurse. F is the function pointer type of the wanted call.
template <typename F>
F real_call(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when a file may be made. O_TMPFILE shares a bit with
// O_DIRECTORY, so the whole mask is compared; otherwise a plain directory open would read an
// argument nobody passed.
int open_mode(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

}  // namespace

namespace session_test {

void fail_call(const char *call, const char *path_part, int error, int skip, int count) {
    int n = rule_count.load();
    // The table is fixed: a rule past the sixteenth is not kept.
    if (n >= max_rules) return;
    rule &r = rules[n];
    std::snprintf(r.call, sizeof r.call, "%s", call);
    std::snprintf(r.path, sizeof r.path, "%s", path_part ? path_part : "");
    r.skip = skip;
    r.count = count;
    r.error = error;
    r.made = 0;
    // Stored last, so that a call in another thread that sees the new count finds the rule filled
    // in.
    rule_count.store(n + 1);
}

// There is one redirection at a time; a second request replaces the first.
void redirect_exec(const char *path_part, const char *to) {
    std::snprintf(exec_from, sizeof exec_from, "%s", path_part);
    std::snprintf(exec_to, sizeof exec_to, "%s", to);
}

// The descriptors' paths are kept, so a file opened before this still matches a rule set after it.
void clear_faults() {
    rule_count.store(0);
    exec_from[0] = exec_to[0] = '\0';
}

// Sums over the current rules, so it must be read before clear_faults, after which it is 0.
int faults_made(const char *call) {
    int made = 0;
    for (int i = 0; i < rule_count.load(); i++)
        if (std::strcmp(rules[i].call, call) == 0) made += rules[i].made;
    return made;
}

}  // namespace session_test

extern "C" {

int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = open_mode(flags, args);
    va_end(args);
    // Asked before the real call, so a failed open neither makes nor truncates the file.
    if (fails("open", path)) return -1;
    static auto real = real_call<int (*)(const char *, int, ...)>("open");
    int fd = real(path, flags, mode);
    note_fd(fd, path);
    return fd;
}

int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = open_mode(flags, args);
    va_end(args);
    if (fails("open", path)) return -1;
    static auto real = real_call<int (*)(const char *, int, ...)>("open64");
    int fd = real(path, flags, mode);
    note_fd(fd, path);
    return fd;
}

int openat(int dir, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = open_mode(flags, args);
    va_end(args);
    // Goes by the name "open", and the path is matched as given, without the directory dir stands
    // for.
    if (fails("open", path)) return -1;
    static auto real = real_call<int (*)(int, const char *, int, ...)>("openat");
    int fd = real(dir, path, flags, mode);
    note_fd(fd, path);
    return fd;
}

FILE *fopen(const char *path, const char *mode) {
    if (fails("fopen", path)) return nullptr;
    static auto real = real_call<FILE *(*)(const char *, const char *)>("fopen");
    FILE *f = real(path, mode);
    // fileno needs a stream, so a failed fopen is not noted.
    if (f) note_fd(fileno(f), path);
    return f;
}

FILE *fopen64(const char *path, const char *mode) {
    if (fails("fopen", path)) return nullptr;
    static auto real = real_call<FILE *(*)(const char *, const char *)>("fopen64");
    FILE *f = real(path, mode);
    if (f) note_fd(fileno(f), path);
    return f;
}

int mkdir(const char *path, mode_t mode) {
    if (fails("mkdir", path)) return -1;
    static auto real = real_call<int (*)(const char *, mode_t)>("mkdir");
    return real(path, mode);
}

int access(const char *path, int mode) {
    if (fails("access", path)) return -1;
    static auto real = real_call<int (*)(const char *, int)>("access");
    return real(path, mode);
}

int chdir(const char *path) {
    if (fails("chdir", path)) return -1;
    static auto real = real_call<int (*)(const char *)>("chdir");
    return real(path);
}

int rename(const char *from, const char *to) {
    if (fails("rename", from, to)) return -1;
    static auto real = real_call<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

int unlink(const char *path) {
    if (fails("unlink", path)) return -1;
    static auto real = real_call<int (*)(const char *)>("unlink");
    return real(path);
}

int fsync(int fd) {
    if (fails("fsync", path_of_fd(fd))) return -1;
    static auto real = real_call<int (*)(int)>("fsync");
    return real(fd);
}

ssize_t write(int fd, const void *bytes, size_t n) {
    if (rule_count.load() && fails("write", path_of_fd(fd))) return -1;
    static auto real = real_call<ssize_t (*)(int, const void *, size_t)>("write");
    return real(fd, bytes, n);
}

int execv(const char *path, char *const argv[]) {
    if (fails("execv", path)) return -1;
    static auto real = real_call<int (*)(const char *, char *const[])>("execv");
    // Rules saw the path asked for, not exec_to. The first test is needed because an empty
    // exec_from would be found in every path. argv goes on unchanged, so argv[0] still has the
    // caller's name.
    if (exec_from[0] && std::strstr(path, exec_from)) return real(exec_to, argv);
    return real(path, argv);
}

}  // extern "C"
