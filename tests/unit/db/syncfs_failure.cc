// The flushes to the disk as the tests of this folder see them: the C
// library's calls, unless a test makes the flush of a file system fail
// (failing_syncfs), skips every flush (skipped_flushes) or makes a call fail
// (failing_call).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "db_support.h"

namespace db_test {
int syncfs_error = 0;
bool flushes_skipped = false;
}

namespace {

// The C library's call of that name.
template <typename F>
F real_call(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// A process killed keeps what it wrote in the system's cache: a crash test
// of many files may skip the flushes to the disk.
extern "C" int fsync(int fd) {
    if (db_test::fault_for(db_test::libc_call::fsync, nullptr, fd) != 0) return -1;
    if (db_test::flushes_skipped) return 0;
    static auto real = real_call<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    if (db_test::fault_for(db_test::libc_call::fdatasync, nullptr, fd) != 0) return -1;
    if (db_test::flushes_skipped) return 0;
    static auto real = real_call<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int syncfs(int fd) noexcept {
    if (db_test::flushes_skipped && !db_test::syncfs_error) return 0;
    if (db_test::syncfs_error) {
        errno = db_test::syncfs_error;
        return -1;
    }
    using call = int (*)(int);
    static call real = reinterpret_cast<call>(dlsym(RTLD_NEXT, "syncfs"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}
