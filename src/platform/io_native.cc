// Connections' and text input's native calls under engine names.
#include "platform/platform.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>


// Translates an engine mode into native open flags and adjusts or copies descriptors.
int QvOpenWithMode(const char *path, qv_open_mode mode) {
    // Equal flags, both set or both clear, mean read-write; only a lone one narrows the access.
    int flags = mode.read == mode.write ? O_RDWR : mode.read ? O_RDONLY : O_WRONLY;
    if (mode.append) flags |= O_APPEND;
    if (mode.create) flags |= O_CREAT;
    if (mode.truncate) flags |= O_TRUNC;
    if (mode.nonblock) flags |= O_NONBLOCK;
    return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode.permissions));
}

int QvSetCloseOnExec(int fd, bool on) { return QvFcntl(fd, F_SETFD, on ? FD_CLOEXEC : 0); }

// Unlike QvOpenWithMode, dup leaves the copy open across an exec.
int QvDuplicateDescriptor(int fd) { return ::dup(fd); }


