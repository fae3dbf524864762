// The flush of a whole file system as the tests of this folder see it: the
// C library's call, unless a test makes it fail (failing_syncfs).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "db_support.h"

namespace db_test {
int syncfs_error = 0;
}

extern "C" int syncfs(int fd) noexcept {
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
