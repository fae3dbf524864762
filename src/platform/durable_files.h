// Durable files: the native calls of writers whose files must outlive a
// crash (whole writes, data flushes of one file, of many at once and of a
// file system, links, the advisory lock of a directory) under engine names.
// Behaviour is the native one; results are 0 or -1 with errno set unless said.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// The opens of durable writers, all with close-on-exec; a created file gets
// 0666 under the umask.  A descriptor or -1 with errno set.
enum class qv_open {
    read,            // an existing file, for reading
    update,          // an existing file, for reading and writing
    create_new,      // a new file (fails where the name exists), read and write
    create_or_empty, // made or emptied, read and write
    empty_existing,  // an existing file emptied, for writing
    directory        // a directory, for its flushes and locks
};
int QvOpenAs(const char *path, qv_open how);

// Bytes written or read (as the native calls: some of n, or -1).
long QvWriteSome(int fd, const void *bytes, size_t n);
long QvWriteSomeAt(int fd, const void *bytes, size_t n, long offset);
long QvReadSome(int fd, void *bytes, size_t n);

int QvCloseFile(int fd);
int QvDupFile(int fd);                           // close-on-exec copy, or -1
long QvSeekFile(int fd, long offset, int whence); // whence as fseek's
int QvTruncateFile(int fd, long length);
int QvLinkFile(const char *from, const char *to);
// Swaps the names of two files in one step (each name then holds the
// other's file); -1 with errno EINVAL where the file system cannot.
int QvExchangeFiles(const char *a, const char *b);

// Flushes: the file with its metadata; its data and what reading it back
// needs; every file of the file system that holds fd.
int QvSyncFile(int fd);
int QvSyncFileData(int fd);
int QvSyncFileSystem(int fd);
// Starts writing a file's dirty data to its disk without waiting.
void QvStartWriteback(int fd);
// Flushes the data of n files at once (their flushes made together let the
// file system write its journal once for many): errors[i] is 0 or the
// errno of file i.  Interrupted flushes are repeated.
void QvSyncFilesData(const int *fds, size_t n, int *errors);

// The descriptors the process may hold open at once (its soft limit);
// 0 when it cannot be told, LONG_MAX when there is no limit.
long QvDescriptorLimit();

// The exclusive advisory lock of an open file (waits), and its release.
int QvLockFile(int fd);
int QvUnlockFile(int fd);
// The same lock without waiting: -1 with errno EWOULDBLOCK while another
// holds it.
int QvTryLockFile(int fd);
// The lock, waited for in the system's queue of the file's waiters, with
// keep_waiting(data) asked every period_ms meanwhile: when it says no, the
// wait ends, -1 with errno EINTR.  (A timer of the calling thread wakes the
// wait; the signal that carries it does nothing else.)
int QvLockFileAsking(int fd, long period_ms, bool (*keep_waiting)(void *), void *data);
// The process that holds the advisory lock of the file open as fd, from
// the system's table of locks; 0 when it cannot be told.
long QvLockHolder(int fd);
// Whether a process is stopped (by SIGSTOP or a terminal's stop).
bool QvProcessStopped(long pid);

// Runs fn in the child after every fork of the process.
void QvAfterForkInChild(void (*fn)());
