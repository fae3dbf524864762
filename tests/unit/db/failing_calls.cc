// The C library's file calls as the tests of this folder see them: the
// library's own, unless a failing_call lives, which makes the nth call of
// one kind (on files whose path holds a given text) fail with an errno, do
// half its work, or end the process as a kill would.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <mutex>
#include <vector>

#include "db_support.h"

namespace db_test {

namespace {

struct fault_state {
    std::mutex lock;  // the flushes of a group run on several threads
    std::vector<failing_call *> active;
};

fault_state &faults() {
    static fault_state s;
    return s;
}

std::string fd_path(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

failing_call::failing_call(libc_call call, long nth, int error, std::string where, long times)
    : call_(call), nth_(nth), error_(error), times_(times), where_(std::move(where)) {
    std::lock_guard<std::mutex> hold(faults().lock);
    faults().active.push_back(this);
}

failing_call::~failing_call() {
    std::lock_guard<std::mutex> hold(faults().lock);
    auto &active = faults().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

// What the call of this kind on this file is to do: 0 its work, -1 fail
// (errno set), 1 half its work.  A failing_call made with FAULT_KILL ends
// the process here.
int fault_for(libc_call call, const char *path, int fd) {
    fault_state &s = faults();
    std::lock_guard<std::mutex> hold(s.lock);
    std::string p;
    bool known = false;
    for (failing_call *f : s.active) {
        if (f->call_ != call) continue;
        if (!f->where_.empty()) {
            if (!known) p = path ? std::string(path) : fd_path(fd), known = true;
            if (p.find(f->where_) == std::string::npos) continue;
        }
        long n = ++f->seen_;
        if (n < f->nth_ || n - f->nth_ >= f->times_) continue;
        f->failed_++;
        if (f->error_ == FAULT_KILL) _exit(FAULT_KILL_STATUS);
        if (f->error_ == FAULT_SHORT) return 1;
        errno = f->error_;
        return -1;
    }
    return 0;
}

}  // namespace db_test

namespace {

template <typename F>
F real_call(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using db_test::fault_for;
using db_test::libc_call;

int open_as(const char *name, const char *path, int flags, va_list args) {
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
    libc_call kind = (flags & O_DIRECTORY) ? libc_call::open_directory : libc_call::open;
    if (fault_for(kind, path, -1) != 0) return -1;
    static auto real = real_call<int (*)(const char *, int, ...)>(name);
    return real(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int fd = open_as("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int fd = open_as("open64", path, flags, args);
    va_end(args);
    return fd;
}

// The streams open their files through fopen, whose own open is the
// library's inner one: an open all the same.
FILE *fopen(const char *path, const char *mode) {
    if (fault_for(libc_call::open, path, -1) != 0) return nullptr;
    static auto real = real_call<FILE *(*)(const char *, const char *)>("fopen");
    return real(path, mode);
}

FILE *fopen64(const char *path, const char *mode) { return fopen(path, mode); }

ssize_t write(int fd, const void *bytes, size_t n) {
    int f = fault_for(libc_call::write, nullptr, fd);
    if (f < 0) return -1;
    static auto real = real_call<ssize_t (*)(int, const void *, size_t)>("write");
    return real(fd, bytes, f > 0 && n > 1 ? n / 2 : n);
}

ssize_t pwrite(int fd, const void *bytes, size_t n, off_t offset) {
    int f = fault_for(libc_call::pwrite, nullptr, fd);
    if (f < 0) return -1;
    static auto real = real_call<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return real(fd, bytes, f > 0 && n > 1 ? n / 2 : n, offset);
}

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
    if (f < 0) return 0;
    static auto real = real_call<size_t (*)(void *, size_t, size_t, FILE *)>("fread");
    return real(bytes, size, f > 0 && count > 1 ? count / 2 : count, stream);
}

int ftruncate(int fd, off_t length) noexcept {
    if (fault_for(libc_call::ftruncate, nullptr, fd) != 0) return -1;
    static auto real = real_call<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int ftruncate64(int fd, off_t length) noexcept { return ftruncate(fd, length); }

int rename(const char *from, const char *to) noexcept {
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

void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
    if (fd >= 0 && fault_for(libc_call::mmap, nullptr, fd) != 0) return MAP_FAILED;
    static auto real = real_call<void *(*)(void *, size_t, int, int, int, off_t)>("mmap");
    return real(address, length, protection, flags, fd, offset);
}

void *mmap64(void *address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
    return mmap(address, length, protection, flags, fd, offset);
}

int flock(int fd, int operation) noexcept {
    if ((operation & LOCK_UN) == 0 && fault_for(libc_call::flock, nullptr, fd) != 0) return -1;
    static auto real = real_call<int (*)(int, int)>("flock");
    return real(fd, operation);
}

DIR *opendir(const char *path) {
    if (fault_for(libc_call::opendir, path, -1) != 0) return nullptr;
    static auto real = real_call<DIR *(*)(const char *)>("opendir");
    return real(path);
}

}  // extern "C"
