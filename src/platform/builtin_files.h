// Native services the built-in routines need beyond the POSIX layer:
// exclusive creation of a file and the decoding of a child's wait status.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "platform/platform.h"  // QvGetcwd, QvGeteuid

// Creates path as a new empty file (mode 0666 under the umask) and closes
// it: 0, or -1 with errno set (EEXIST when it was there).
int QvCreateNewFile(const char *path);
// The exit status of a child from its wait status: its exit code, 128 plus
// the signal that ended it, or -1 (no status, or stopped).
int QvWaitExitStatus(int wait_status);
