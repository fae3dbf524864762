// Descriptor services of compiled code's file routines: plain opens, reads,
// writes and seeks on units the routines hold themselves (no close-on-exec,
// as the native calls), and the file facts the library loader checks.
#pragma once

#include "platform/platform.h"  // QvGetcwd, QvGeteuid

#include <cstddef>

// A descriptor, or -1 with errno set.  flags are the caller's native open
// flags; QvCreateUnit opens read-write, created or emptied, 0666 under the umask.
int QvOpenUnit(const char *path, int flags);
int QvCreateUnit(const char *path);
int QvOpenUnitToRead(const char *path);
// Bytes moved, 0 at end of file, or -1 with errno set.
ptrdiff_t QvReadUnit(int fd, void *buffer, size_t size);
ptrdiff_t QvWriteUnit(int fd, const void *buffer, size_t size);
// The new offset, or -1; whence is SEEK_SET, SEEK_CUR or SEEK_END of <cstdio>.
long long QvSeekUnit(int fd, long long offset, int whence);
int QvCloseUnit(int fd);  // 0, or -1 with errno set

// The absolute path with no symbolic link, in malloc'd memory (release with
// free), or null.
char *QvRealPath(const char *path);
