// The C library's calls of a test program that links this layer: the
// library's own, failing on a test's rules (call_faults.h).
#include "call_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace call_faults {

const char *exec_target(const char *path);

// When nonzero, every syncfs fails with this errno. It stands apart from the rules: syncfs does
// not ask fault_for, and clear_faults does not reset it or the flag below.
int syncfs_error = 0;
// Makes fsync, fdatasync and syncfs report success without flushing; a fault set for the call
// still comes first.
bool flushes_skipped = false;

namespace {

struct fault_state {
    std::mutex lock;  // the flushes of a group run on several threads
    // Not owned. Each rule enters its own address when made and removes it when destroyed, so a
    // rule must stay where it was built.
    std::vector<failing_call *> active;
};

// Built on first use, so a wrapped call made by another file's static initialiser already finds it
// ready.
fault_state &faults() {
    static fault_state s;
    return s;
}

// The path behind a descriptor, read from its link in /proc. The length comes from readlink, which
// writes no terminating zero. On failure the result is empty, which matches no rule that names a
// path. It runs with the fault lock held, so it must not use a call wrapped below: that would take
// the lock twice.
std::string fd_path(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The rules made by name, and the execv redirected.
struct named_rule {
    std::string name;
    // Held by pointer because the list of rules refers to its address: when the vector grows, the
    // pointer moves and the rule does not.
    std::unique_ptr<failing_call> rule;
};
std::vector<named_rule> &named_rules() {
    static std::vector<named_rule> r;
    return r;
}
// An empty exec_from means no redirection. Longer texts are cut to 255 characters.
char exec_from[256], exec_to[256];

// Turns a name into its call. Calls not in the table, such as flock, mmap and ftruncate, can only
// be failed through a failing_call object.
libc_call call_named(const char *name) {
    static const struct {
        const char *name;
        libc_call call;
    } calls[] = {{"open", libc_call::open},       {"fopen", libc_call::fopen},   {"read", libc_call::read},
                 {"write", libc_call::write},     {"pwrite", libc_call::pwrite}, {"fsync", libc_call::fsync},
                 {"fdatasync", libc_call::fdatasync}, {"rename", libc_call::rename},
                 {"link", libc_call::link},       {"unlink", libc_call::unlink}, {"mkdir", libc_call::mkdir},
                 {"opendir", libc_call::opendir}, {"access", libc_call::access}, {"chdir", libc_call::chdir},
                 {"execv", libc_call::execv}};
    for (const auto &c : calls)
        if (std::strcmp(c.name, name) == 0) return c.call;
    // A misspelt name stops the program, since a rule that never fires would let a test pass for
    // the wrong reason.
    std::fprintf(stderr, "call_faults: no call named \"%s\"\n", name);
    std::abort();
}

}  // namespace

namespace {

// One bit for each call, so that a single rule can cover several; the enumerators must stay below
// the number of bits in an unsigned long.
unsigned long call_bit(libc_call call) { return 1UL << static_cast<unsigned>(call); }

}  // namespace

failing_call::failing_call(libc_call call, long nth, int error, std::string where, long times)
    : failing_call({call}, nth, error, std::move(where), times) {}

failing_call::failing_call(std::initializer_list<libc_call> calls, long nth, int error, std::string where,
                           long times)
    : calls_(0), nth_(nth), error_(error), times_(times), where_(std::move(where)) {
    // The mask is complete before the rule is listed, because other threads can use it from then
    // on.
    for (libc_call call : calls) calls_ |= call_bit(call);
    std::lock_guard<std::mutex> hold(faults().lock);
    faults().active.push_back(this);
}

// Unlists the rule under the lock, so no thread can be reading it while it goes away.
failing_call::~failing_call() {
    std::lock_guard<std::mutex> hold(faults().lock);
    auto &active = faults().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

// Decides the fate of one call. 0 lets it through, -1 fails it with errno set, 1 asks for a short
// transfer, and 2 asks the writer to transfer half and then end the process. Calls without a path
// pass null and are matched by descriptor.
int fault_for(libc_call call, const char *path, int fd) {
    fault_state &s = faults();
    std::lock_guard<std::mutex> hold(s.lock);
    std::string p;
    bool known = false;
    // Rules are tried in the order they were made, and the first that fires settles the call.
    // Rules before it have counted the call; rules after it have not.
    for (failing_call *f : s.active) {
        if (!(f->calls_ & call_bit(call))) continue;
        if (!f->where_.empty()) {
            // The path is worked out once at most, and only when a rule asks for it, as this runs
            // on each wrapped call.
            if (!known) p = path ? std::string(path) : fd_path(fd), known = true;
            if (p.find(f->where_) == std::string::npos) continue;
        }
        long n = ++f->seen_;
        // With nth 3 and times 2, calls 3 and 4 fail and call 5 passes, since 5 - 3 is no longer
        // below 2. Subtracting instead of adding keeps a times of LONG_MAX from overflowing.
        if (n < f->nth_ || n - f->nth_ >= f->times_) continue;
        f->failed_++;
        // A torn write cannot end here: the wrapper has to write its half first. For other calls
        // the process ends at once.
        if (f->error_ == FAULT_TORN_KILL && (call == libc_call::write || call == libc_call::pwrite)) return 2;
        // _exit runs no exit handlers and flushes no streams, as when a process is killed.
        if (f->error_ == FAULT_KILL || f->error_ == FAULT_TORN_KILL) _exit(FAULT_KILL_STATUS);
        if (f->error_ == FAULT_SHORT) return 1;
        errno = f->error_;
        return -1;
    }
    return 0;
}

// Here skip is the number of matching calls let through first, so skip 2 fails from the third on.
// A negative count fails them without end, and a null path_part matches any path.
void fail_call(const char *call, const char *path_part, int error, int skip, int count) {
    named_rules().push_back({call, std::make_unique<failing_call>(call_named(call), skip + 1L, error,
                                                                  path_part ? path_part : "",
                                                                  count < 0 ? LONG_MAX : count)});
}

void redirect_exec(const char *path_part, const char *to) {
    std::snprintf(exec_from, sizeof exec_from, "%s", path_part);
    std::snprintf(exec_to, sizeof exec_to, "%s", to);
}

void clear_faults() {
    // Destroying the rules also unlists them, through their destructors.
    named_rules().clear();
    exec_from[0] = exec_to[0] = '\0';
}

// The program an execv of path runs: path, unless redirected.
const char *exec_target(const char *path) {
    // The empty check is needed because strstr finds an empty text in every path, which would
    // redirect each execv.
    return exec_from[0] && std::strstr(path, exec_from) ? exec_to : path;
}

// Adds up the rules made by name for this call. Rules a test built as objects are not counted, and
// clear_faults brings the sum back to 0.
int faults_made(const char *call) {
    long made = 0;
    for (const named_rule &r : named_rules())
        if (r.name == call) made += r.rule->failed();
    return static_cast<int>(made);
}

}  // namespace call_faults

namespace {

// Finds the next definition of the name after this one, which is the library's. Calling the name
// directly would come back to the wrapper without end.
template <typename F>
F real_call(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using call_faults::fault_for;
using call_faults::libc_call;

// The caller passes a mode only with O_CREAT or O_TMPFILE, and reading an argument that was not
// passed is undefined. O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared; a
// plain test would take a directory open for one.
mode_t open_mode(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

libc_call open_kind(int flags) { return (flags & O_DIRECTORY) ? libc_call::open_directory : libc_call::open; }

// An fopen also counts as an open, because the library's inner open does not pass through the
// wrapper below. When an fopen rule fires, the open rules do not see the call.
FILE *fopen_as(const char *name, const char *path, const char *mode) {
    if (fault_for(libc_call::fopen, path, -1) != 0 || fault_for(libc_call::open, path, -1) != 0) return nullptr;
    static auto real = real_call<FILE *(*)(const char *, const char *)>("fopen");
    static auto real64 = real_call<FILE *(*)(const char *, const char *)>("fopen64");
    return (std::strcmp(name, "fopen64") == 0 ? real64 : real)(path, mode);
}

// A flush of a file's data, which the rules of its kind may fail and a
// test of killed processes may skip.
int flush_as(libc_call kind, const char *name, int fd) {
    if (fault_for(kind, nullptr, fd) != 0) return -1;
    if (call_faults::flushes_skipped) return 0;
    // Looked up anew each time: a static here would keep the function of the first name for both
    // fsync and fdatasync.
    auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, name));
    return real(fd);
}

}  // namespace

extern "C" {

// Defined in the program under the library's own name, so the program's calls arrive here first.
// The variable argument is read once and handed on as a plain mode, 0 when there was none.
int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = open_mode(flags, args);
    va_end(args);
    if (fault_for(open_kind(flags), path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = open_mode(flags, args);
    va_end(args);
    if (fault_for(open_kind(flags), path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = open_mode(flags, args);
    va_end(args);
    // Rules see the path as given, not joined to the directory of the descriptor.
    if (fault_for(open_kind(flags), path, -1) != 0) return -1;
    static auto real = real_call<int (*)(int, const char *, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

FILE *fopen(const char *path, const char *mode) { return fopen_as("fopen", path, mode); }

FILE *fopen64(const char *path, const char *mode) { return fopen_as("fopen64", path, mode); }

ssize_t write(int fd, const void *bytes, size_t n) {
    int f = fault_for(libc_call::write, nullptr, fd);
    if (f < 0) return -1;
    static auto real = real_call<ssize_t (*)(int, const void *, size_t)>("write");
    // A short or torn write of 10 bytes passes on 5. A single byte is not halved, as that would
    // turn it into a write of nothing.
    ssize_t done = real(fd, bytes, f > 0 && n > 1 ? n / 2 : n);
    // Half of the bytes are in the file by now, so what is left behind is a torn record.
    if (f == 2) _exit(call_faults::FAULT_KILL_STATUS);
    return done;
}

ssize_t pwrite(int fd, const void *bytes, size_t n, off_t offset) {
    int f = fault_for(libc_call::pwrite, nullptr, fd);
    if (f < 0) return -1;
    static auto real = real_call<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    ssize_t done = real(fd, bytes, f > 0 && n > 1 ? n / 2 : n, offset);
    if (f == 2) _exit(call_faults::FAULT_KILL_STATUS);
    return done;
}

// Goes through pwrite, so that a call is counted once whichever name was used.
ssize_t pwrite64(int fd, const void *bytes, size_t n, off_t offset) { return pwrite(fd, bytes, n, offset); }

ssize_t read(int fd, void *bytes, size_t n) {
    int f = fault_for(libc_call::read, nullptr, fd);
    if (f < 0) return -1;
    static auto real = real_call<ssize_t (*)(int, void *, size_t)>("read");
    return real(fd, bytes, f > 0 && n > 1 ? n / 2 : n);
}

// The streams read through fread, whose own reads are the library's inner
// ones: a read all the same.
size_t fread(void *bytes, size_t size, size_t count, FILE *stream) {
    int f = fault_for(libc_call::read, nullptr, fileno(stream));
    // Returns before the library is reached, so the stream's own error and end marks stay as they
    // were.
    if (f < 0) return 0;
    static auto real = real_call<size_t (*)(void *, size_t, size_t, FILE *)>("fread");
    // Halves the number of items, not bytes: one large item is read whole.
    return real(bytes, size, f > 0 && count > 1 ? count / 2 : count, stream);
}

int fsync(int fd) { return flush_as(libc_call::fsync, "fsync", fd); }

int fdatasync(int fd) { return flush_as(libc_call::fdatasync, "fdatasync", fd); }

int syncfs(int fd) noexcept {
    if (call_faults::syncfs_error) {
        errno = call_faults::syncfs_error;
        return -1;
    }
    if (call_faults::flushes_skipped) return 0;
    static auto real = real_call<int (*)(int)>("syncfs");
    // The lookup gives null where the library has no syncfs, which is reported as the system would
    // report a missing call.
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

int ftruncate(int fd, off_t length) noexcept {
    if (fault_for(libc_call::ftruncate, nullptr, fd) != 0) return -1;
    static auto real = real_call<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int ftruncate64(int fd, off_t length) noexcept { return ftruncate(fd, length); }

int rename(const char *from, const char *to) noexcept {
    // Matched by the new name, as in link below: a rule on the old name does not fire.
    if (fault_for(libc_call::rename, to, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

int link(const char *from, const char *to) noexcept {
    if (fault_for(libc_call::link, to, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, const char *)>("link");
    return real(from, to);
}

int unlink(const char *path) noexcept {
    if (fault_for(libc_call::unlink, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *)>("unlink");
    return real(path);
}

int mkdir(const char *path, mode_t mode) noexcept {
    if (fault_for(libc_call::mkdir, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, mode_t)>("mkdir");
    return real(path, mode);
}

int access(const char *path, int mode) noexcept {
    if (fault_for(libc_call::access, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, int)>("access");
    return real(path, mode);
}

int chdir(const char *path) noexcept {
    if (fault_for(libc_call::chdir, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *)>("chdir");
    return real(path);
}

void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
    // A mapping without a file has no path to match, so it is neither failed nor counted. Failure
    // is MAP_FAILED, not null.
    if (fd >= 0 && fault_for(libc_call::mmap, nullptr, fd) != 0) return MAP_FAILED;
    static auto real = real_call<void *(*)(void *, size_t, int, int, int, off_t)>("mmap");
    return real(address, length, protection, flags, fd, offset);
}

void *mmap64(void *address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
    return mmap(address, length, protection, flags, fd, offset);
}

int flock(int fd, int operation) noexcept {
    // Unlocking is never failed or counted, so a rule's numbers refer to requests for a lock only.
    if ((operation & LOCK_UN) == 0 && fault_for(libc_call::flock, nullptr, fd) != 0) return -1;
    static auto real = real_call<int (*)(int, int)>("flock");
    return real(fd, operation);
}

DIR *opendir(const char *path) {
    if (fault_for(libc_call::opendir, path, -1) != 0) return nullptr;
    static auto real = real_call<DIR *(*)(const char *)>("opendir");
    return real(path);
}

int execv(const char *path, char *const argv[]) noexcept {
    if (fault_for(libc_call::execv, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, char *const[])>("execv");
    // The rules were matched against the path asked for; only then is the program exchanged, and
    // argv goes on unchanged.
    return real(call_faults::exec_target(path), argv);
}

}  // extern "C"
