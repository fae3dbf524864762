// The engine's POSIX layer: thin wrappers with engine names over the native
// file, process, pipe, clock, heap, directory and trace services.  No
// function here carries a POSIX or C-library name; behaviour is the native
// one, with close-on-exec on every descriptor the layer creates.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>

struct passwd;

// ---- files and directories ------------------------------------------------

// 0 or -1 with errno set, as the native calls.
int QvUnlink(const char *path);
int QvRmdir(const char *path);
int QvMkdir(const char *path, mode_t mode);      // mode is filtered by the umask
int QvAccess(const char *path, int mode);        // 4 read, 2 write, 1 execute, 0 existence
int QvStat(const char *path, struct stat *status);
int QvFstat(int fd, struct stat *status);
int QvMkfifo(const char *path, mode_t mode);     // the mode is limited to 0666
int QvFcntl(int fd, int command, long argument);
int QvRename(const char *from, const char *to);

// Opens with close-on-exec; a created file gets 0666 under the umask.
// Returns a descriptor or -1 with errno set.
int QvOpen(const char *path, int flags);
// fopen with close-on-exec; the mode is the C library's ("r", "w+b" ...).
FILE *QvFopen(const char *path, const char *mode);
FILE *QvFdopen(int fd, const char *mode);
int QvFileno(FILE *stream);                      // -1 for a null stream

// Creates a new empty temporary file (mode 0600) named prefix + six unique
// characters in the directory, or, when the directory is null or empty, in
// S_TMPDIR, else TMPDIR, else /tmp.  Returns the open descriptor
// (close-on-exec) and the path in *path_out (malloc'd; release with free),
// or -1 with errno set.
int QvMakeTempFile(const char *directory, const char *prefix, char **path_out);
// The name of a new, created and closed temporary file as above, in malloc'd
// memory (release with free); NULL on failure.
char *QvTempnam(const char *directory, const char *prefix);

// Creates a new directory (mode 0700) named prefix + six unique characters,
// in the directory chosen as for QvMakeTempFile.  Returns 0 and the path in
// *path_out (malloc'd; release with free), or -1 with errno set.
int QvMakeTempDir(const char *directory, const char *prefix, char **path_out);
// Removes path and, when it is a directory, everything under it; symbolic
// links are removed, never followed.  0, or -1 with errno set by the first
// failure (the rest is still tried).
int QvRemoveTree(const char *path);
// As QvStat, but a symbolic link is described itself.
int QvLstat(const char *path, struct stat *status);

// The absolute path with every link, "." and ".." resolved, in malloc'd
// memory (release with free); NULL with errno set when it does not resolve.
char *QvRealpath(const char *path);

// Path spellings, converted in place; each returns its argument.
char *QvStrDos2UnixPath(char *path);              // every \ becomes /
char *QvStrUnix2DosPath(char *path);              // every / becomes \ (kept for Windows-form paths)
char *QvStrRemoveLastSlashPath(char *path);       // drops one trailing / or \ (not a lone root)
char *QvStrRemoveLastDoubleQuotePath(char *path); // drops one trailing "

// Directory reading.  QvReadDir returns each entry name, "." and ".."
// included, in the order of the system; the text lives until the next call
// or the close.  NULL at the end or on error.
struct qv_dir;
qv_dir *QvOpenDir(const char *path);
const char *QvReadDir(qv_dir *dir);
int QvCloseDir(qv_dir *dir);

// ---- strings ----------------------------------------------------------------

// As strncasecmp: 0 when the first n bytes are equal ignoring case.
int QvStrncasecmp(const char *a, const char *b, size_t n);
// As strcasecmp: 0 when the texts are equal ignoring case.
int QvStrcasecmp(const char *a, const char *b);

// 1 when the descriptor is a terminal, else 0.
int QvIsATerminal(int fd);
// A copy in malloc'd memory (release with free); NULL for NULL or when
// memory is short.
char *QvStrdup(const char *text);

// ---- process and environment ----------------------------------------------

pid_t QvGetpid();
uid_t QvGetuid();
uid_t QvGeteuid();                               // the effective user
// The working directory into buffer; NULL (errno set) when it does not fit.
char *QvGetcwd(char *buffer, size_t size);
// The passwd entry of a user id, in storage of the calling thread that the
// next call overwrites; NULL when the id is unknown.
struct passwd *QvGetpwuid(uid_t uid);
// The login name of the process's user (from the passwd entry of the real
// user id, else the login record); "noname" when neither can be read.
const char *QvGetlogin();
// The user's name as QvGetlogin, or NULL when it cannot be read.
const char *QvGetUserName();

// NAME=value sets the variable, NAME= or NAME alone removes it.  The text
// is copied, so the caller's storage may go.  0, or -1 with errno set.
int QvPutenv(const char *assignment);

// Replaces the process image; returns -1 only on failure.
int QvExecv(const char *path, char *const argv[]);

int QvKill(pid_t pid, int signal_number);
// waitpid, retried when interrupted.
pid_t QvWaitpid(pid_t pid, int *status, int options);

// The path name of the controlling terminal ("/dev/tty").
const char *QvCtermid();

// ---- command pipes ----------------------------------------------------------

// Directions of a command pipe as the engine sees them.
enum : int {
    QV_PIPE_FROM_COMMAND = 1,  // the engine reads the command's standard output
    QV_PIPE_TO_COMMAND = 2     // the engine writes the command's standard input
};

// Runs "/bin/sh -c command" with the asked directions connected to pipes;
// the command's other standard streams are the engine's.  The engine ends
// of the pipes (close-on-exec) come back through to_command and
// from_command (-1 for a direction not asked).  Returns the process id, or
// 0 with errno set and nothing left open.  The caller reaps the process
// with QvWaitpid after closing its ends.
pid_t QvCreatePipe(const char *command, int directions, int *to_command, int *from_command);
// The same for a program started directly, without a shell: path is
// executed with the argument vector argv (argv[0] its name, ending in a
// null pointer), which the caller builds before the call.
pid_t QvCreateProgramPipe(const char *path, char *const argv[], int directions, int *to_command,
                          int *from_command);

// Reads up to size bytes from a pipe descriptor, retrying when interrupted:
// the count, 0 at the end of the command's output, -1 with errno set.
ptrdiff_t QvReadFromPipe(int fd, void *buffer, size_t size);

// A stdio stream over a command: mode "r..." reads its output, "w..."
// writes its input; NULL with errno set on failure.
FILE *QvPopen(const char *command, const char *mode);
// Closes a stream of QvPopen and waits for its command: the wait status,
// or -1 with errno set (ECHILD for a stream QvPopen did not make).
int QvPclose(FILE *stream);

// ---- clock and waiting --------------------------------------------------------

// Process times in milliseconds.
struct qv_tms {
    long utime;   // user CPU of the process
    long stime;   // system CPU of the process
    long cutime;  // user CPU of waited-for children
    long cstime;  // system CPU of waited-for children
};
// Fills *times (when not null) and returns the milliseconds of a monotonic
// clock (elapsed time is the difference of two readings).
long QvTimes(qv_tms *times);

// Waits until a descriptor of the read mask is ready or the time passes;
// on return the mask holds the ready descriptors.  The count, 0 at the
// timeout, -1 with errno set (EINTR when a signal came).
int Win32ReadSelect(fd_set *mask, long seconds, long microseconds);
// Sleeps; 0, or -1 with errno set (EINTR when a signal came).
int Win32Sleep(long seconds, long microseconds);

// ---- heap ---------------------------------------------------------------------

// The POSIX layer's heap: malloc with a tally of the bytes asked for.
// QvHeapAlloc(0) gives a unique block.  NULL when memory is short.
void *QvHeapAlloc(size_t size);
// NULL when memory is short or the block is not one of this heap's; the
// old block then stays as it was.  A null block allocates.
void *QvHeapReAlloc(void *block, size_t size);
// 1 after releasing a block of this heap, 0 (releasing nothing) for any
// other address.
int QvHeapFree(void *block);
// Bytes asked for by the blocks in use.
long QvHeapUsedSize();

// ---- trace and assertion output ---------------------------------------------

// The trace output discards its texts until a sink is set.  Setting a null
// sink discards again.  Returns the previous sink.
using qv_trace_sink = void (*)(const char *text, void *data);
qv_trace_sink QvSetTraceSink(qv_trace_sink sink, void *data);
// Writes one text to the trace output.
void QvTrace0(const char *text);
// A false condition writes "Assertion failed\n" to the trace output and
// standard error; it never ends the process.  Returns the condition.
int QvAssert(int condition);
// Stops in the debugger when one is attached; otherwise only traces.
void QvDebugBreak();
