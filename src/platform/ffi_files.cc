// Descriptor services of compiled code's file routines: the native calls
// under engine names, with the native behaviour.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int QvOpenUnit(const char *path, int flags) { return ::open(path, flags, 0666); }
int QvOpenUnitToRead(const char *path) { return ::open(path, O_RDONLY); }
int QvCreateUnit(const char *path) { return ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0666); }
ptrdiff_t QvReadUnit(int fd, void *buffer, size_t size) { return ::read(fd, buffer, size); }
ptrdiff_t QvWriteUnit(int fd, const void *buffer, size_t size) { return ::write(fd, buffer, size); }
long long QvSeekUnit(int fd, long long offset, int whence) { return ::lseek(fd, static_cast<off_t>(offset), whence); }
int QvCloseUnit(int fd) { return ::close(fd); }
char *QvRealPath(const char *path) { return ::realpath(path, nullptr); }
