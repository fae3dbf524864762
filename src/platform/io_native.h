// The native calls of connections under engine names: opens with an engine
// mode (the one open of a file by mode) and descriptor flags (the terminal test and the case-blind
// comparison are posix.h's).  Behaviour is the native one.
#pragma once

// What a connection opens its file for.
struct qv_open_mode {
    bool read = false, write = false;  // neither or both: reading and writing
    bool append = false;               // every write at the end
    bool create = false;               // made where missing (permissions under the umask)
    bool truncate = false;             // emptied
    bool nonblock = false;             // reads and writes that do not wait
    int permissions = 0666;            // of a file it makes
};
// Opens with close-on-exec: a descriptor or -1 with errno set.
int QvOpenWithMode(const char *path, qv_open_mode mode);

// Sets or clears close-on-exec: 0 or -1 with errno set.
int QvSetCloseOnExec(int fd, bool on);

// A second descriptor on what fd is open on (close-on-exec clear), or -1
// with errno set.
int QvDuplicateDescriptor(int fd);

