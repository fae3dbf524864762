// The platform layer: the engine's names over the operating system's
// services (files and directories, processes and signals, pipes, clocks,
// the heap and memory pages, dynamic loading, regular expressions, threads
// and stacks), with the native behaviour.  No function here carries a
// POSIX or C-library name; every descriptor the layer creates is
// close-on-exec unless said.  The folder's one public header beside
// platform/platform_types.h (a file written whole or not at all); the
// groups below are marked "// ==== ...".
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>  // the open flags QvOpen takes are the native ones
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform_types.h"

// ==== The POSIX layer =======================================================
// The engine's POSIX layer: thin wrappers with engine names over the native
// file, process, pipe, clock, heap, directory and trace services.  No
// function here carries a POSIX or C-library name; behaviour is the native
// one, with close-on-exec on every descriptor the layer creates.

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
KELB_MODULE_API int QvStrcasecmp(const char *a, const char *b);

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

// ==== The process services of the session and the front end ================
// The process services of the session and the front end: descriptors and
// terminals, the working directory, file modes and times, the host name,
// exit statuses, signal dispositions and the running of a tool without a
// shell.  Engine names
// over the native calls, with the native behaviour.

// ---- descriptors and terminals ------------------------------------------------

int QvClose(int fd);                                  // 0, or -1 with errno set
ptrdiff_t QvWrite(int fd, const void *data, size_t size);  // the count, or -1
int QvDup2(int from, int to);                         // to, or -1 with errno set
// The columns and rows of the terminal on fd: 0, or -1 when fd is not a
// terminal or the size is not known.
int QvTerminalSize(int fd, long *columns, long *rows);
// 1 when fd is a pipe or socket whose reader has gone, else 0.
int QvOutputHungUp(int fd);

// ---- directories, modes and times -----------------------------------------------

int QvChdir(const char *path);                        // 0, or -1 with errno set
int QvChmod(const char *path, int mode);              // 0, or -1 with errno set
// Sets the access and modification times, in whole seconds.
int QvSetFileTimes(const char *path, long accessed, long modified);
// The target of a symbolic link, not terminated: the length, or -1.
ptrdiff_t QvReadlink(const char *path, char *buffer, size_t size);

// ---- the process and its host -----------------------------------------------------

// The host's name into buffer (terminated); 0, or -1 with errno set.
int QvGethostname(char *buffer, size_t size);
long QvProcessorCount();
long long QvPhysicalMemoryAvailable();
// The operating system's name, release and machine (uname); 0, or -1.
int QvUname(std::string *system, std::string *release, std::string *machine);                // bytes of free physical memory, -1 unknown                              // processors on line, -1 unknown
// Ends the process at once: no exit actions, no stream flushing.
[[noreturn]] void QvExitNow(int status);
// The exit code of a wait status, -1 when the process did not exit.
int QvExitCode(int status);

// Runs argv[0], found on PATH, with the argument vector (no shell); input,
// when not null, is written to its standard input; its standard output is
// collected into *output, or, when output is null, goes to /dev/null (so a
// tool that stays behind serving a selection cannot hold the caller).  The
// exit code, or -1 when it could not be started or did not exit.
int QvRunTool(const char *const *argv, const std::string *input, std::string *output);

// Starts argv[0], found on PATH, with the argument vector (no shell); its
// standard input is read from input_path and its standard output written
// to output_path (an existing file, truncated) when they are given, else
// they are the caller's.  0 and the process id, or the error number (the
// caller reaps the process with QvWaitpid).
int QvSpawn(const char *const *argv, const char *input_path, const char *output_path, pid_t *pid);

// Waits at most the milliseconds for a read of the descriptor (a pipe from
// a started program, say) not to block: 1 when it will not (data, the end,
// an error), 0 at the timeout or when a signal came, -1 with errno set.
int QvWaitReadable(int fd, long milliseconds);

// ---- signal dispositions --------------------------------------------------------

using qv_signal_handler = void (*)(int native, siginfo_t *info, void *context);
// The signal's current disposition into *old; 0, or -1 with errno set.
int QvGetSignalDisposition(int native, struct sigaction *old);
// 1 when a disposition ignores its signal (as one inherited may).
int QvDispositionIgnores(const struct sigaction *disposition);
// Catches the signal with handler (given the signal's details; interrupted
// calls restart), on the fault stack when on_fault_stack is set.
int QvCatchSignal(int native, qv_signal_handler handler, int on_fault_stack);
// Ignores the signal; its old disposition into *old.
int QvIgnoreSignal(int native, struct sigaction *old);
// Gives a signal back the disposition QvGetSignalDisposition read.
int QvRestoreSignal(int native, const struct sigaction *old);
// The stack the handlers marked on_fault_stack run on.
int QvSetFaultStack(void *stack, size_t size);
// Sends the process the signal with its default action and unblocked
// (a core dump for SIGQUIT); returns only if the process survives it.
void QvRaiseWithDefaultAction(int native);

// ==== Durable files ========================================================
// Durable files: the native calls of writers whose files must outlive a
// crash (whole writes, data flushes of one file, of many at once and of a
// file system, links, the advisory lock of a directory) under engine names.
// Behaviour is the native one; results are 0 or -1 with errno set unless said.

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
KELB_MODULE_API int QvOpenAs(const char *path, qv_open how);

// Bytes written or read (as the native calls: some of n, or -1).
long QvWriteSome(int fd, const void *bytes, size_t n);
KELB_MODULE_API long QvWriteSomeAt(int fd, const void *bytes, size_t n, long offset);
long QvReadSome(int fd, void *bytes, size_t n);

KELB_MODULE_API int QvCloseFile(int fd);
int QvDupFile(int fd);                           // close-on-exec copy, or -1
KELB_MODULE_API long QvSeekFile(int fd, long offset, int whence); // whence as fseek's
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

// ==== Native services of the built-in routines =============================
// Native services the built-in routines need beyond the POSIX layer:
// exclusive creation of a file and the decoding of a child's wait status.

// Creates path as a new empty file (mode 0666 under the umask) and closes
// it: 0, or -1 with errno set (EEXIST when it was there).
int QvCreateNewFile(const char *path);
// The exit status of a child from its wait status: its exit code, 128 plus
// the signal that ended it, or -1 (no status, or stopped).
int QvWaitExitStatus(int wait_status);

// ==== Descriptor services of compiled code's file routines =================
// Descriptor services of compiled code's file routines: plain opens, reads,
// writes and seeks on units the routines hold themselves (no close-on-exec,
// as the native calls), and the file facts the library loader checks.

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

// ==== The native calls of connections ======================================
// The native calls of connections under engine names: opens with an engine
// mode (the one open of a file by mode) and descriptor flags (the terminal test and the case-blind
// comparison are the POSIX layer's).  Behaviour is the native one.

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

// ==== Memory pages and the heap ============================================
// Memory pages and the C library's heap facts, under engine names: mapping
// files and anonymous address space, unmapping, protection, the page size,
// transparent huge pages and the usable size and total of heap blocks.
// Behaviour is the native one; failures come back as the native calls give
// them (null or -1, errno set).

// Access of mapped pages; the same bits as the native protection words,
// which the engine stores as option values.
enum qv_page_access : int { QV_PAGES_NONE = 0, QV_PAGES_READ = 1, QV_PAGES_WRITE = 2, QV_PAGES_EXEC = 4 };

// Maps `length` bytes of the open file from `offset`, at a place the system
// chooses (`address` is a hint only); shared or private (copy on write).
// Access bits beyond read, write and execute are ignored.  Null on failure.
void *QvMapFile(void *address, size_t length, int access, bool shared, int fd, long offset);
// Reserves `length` bytes of address space with no access and no swap held
// for it; QvProtectPages opens parts of it.  Null on failure.
void *QvReservePages(size_t length);
// 0, or -1 with errno set.
int QvUnmapPages(void *address, size_t length);
int QvProtectPages(void *address, size_t length, int access);
// Asks for transparent huge pages over [address, address + length), whole
// pages of the system's kind; a refusal changes nothing.
void QvAdviseHugePages(void *address, size_t length);
// The size of a page of memory (4096 when the system does not say).
long QvPageSize();

// The file behind a shared mapping: sized (0 or -1 with errno set) and
// closed once unmapped (0 or -1).
int QvSizeMappedFile(int fd, long bytes);
int QvCloseMappedFile(int fd);

// Lets the C library's heap keep blocks of up to `block_bytes` that were
// given back, up to `kept_bytes` in all, for the next requests, instead of
// returning their pages to the system (and faulting fresh zeroed pages in
// again); larger blocks are still mapped and unmapped on their own.
void QvKeepFreedHeapBlocks(size_t block_bytes, size_t kept_bytes);
// The usable bytes of a block of the C library's heap (0 for null).
size_t QvHeapBlockBytes(void *block);
// The bytes of the C library's heap handed out and not given back.
long QvHeapBytesInUse();

// ==== Dynamic loading ======================================================
// Dynamic loading under engine names: opening and closing shared libraries,
// finding their symbols, and asking which loaded file an address lies in.
// Behaviour is the native loader's; only the flag spellings are the engine's.

// Open flags, or-ed together.  Without qv_dl_global a library's symbols stay
// its own (the loader's local default).
enum : int {
    qv_dl_now = 1,     // resolve every symbol at open
    qv_dl_lazy = 2,    // resolve calls on first use
    qv_dl_global = 4,  // symbols serve libraries opened later
    qv_dl_noload = 8,  // only a library already loaded: a handle on it, else null
};

// A handle, or null with the reason for QvDlError.  A null path is the program.
void *QvDlOpen(const char *path, int flags);
// 0, or nonzero with the reason for QvDlError; the library stays loaded
// while other handles on it remain.
int QvDlClose(void *handle);
// The address of a symbol of the library (or of one it depends on), or null.
void *QvDlSym(void *handle, const char *name);
// The reason of the last failure of this thread, then null until the next.
const char *QvDlError();

// Where an address lies: the loaded file's path and the address its mapping
// starts at.  false when no loaded file holds the address.
struct qv_dl_place {
    const char *file = nullptr;  // owned by the loader
    void *base = nullptr;
};
bool QvDlAddress(const void *address, qv_dl_place *place);

// The start of the file a handle names (as QvDlAddress reports it), or null.
void *QvDlHandleBase(void *handle);
// The address of a symbol that the library of handle defines itself, or
// null (a hit in a library it depends on does not count).
void *QvDlSymDefined(void *handle, const char *name);

// ==== The library search list ==============================================
// The library search list: the names of the libraries the compiled-code
// interface looks in, in order.  The console start-up sets the defaults
// (flag 0); the front end's entry functions change it (flag 1).

// Each returns 1; names already in the list are not added again.
int QvDllSearchList_Set(const char *const *names, int flag);  // a null-terminated list
int QvDllSearchList_Add(const char *name, int flag);
int QvDllSearchList_Remove(const char *name, int flag);
int QvDllSearchList_RemoveAll(int flag);

// The list as it stands.
const std::vector<std::string> &QvDllSearchList();

// ==== POSIX regular expressions ============================================
// The C library's POSIX regular expressions behind engine names: compiling a
// pattern, matching one text, and the library's message for a bad pattern.

struct QvRegex;  // one compiled pattern; opaque

// Compiles the pattern (extended or basic syntax; positions: matches will be
// asked where they are).  Null on failure, with the library's message in
// *message.
QvRegex *QvRegexCompile(const char *pattern, bool extended, bool positions, std::string *message);
// Whether the text matches; when start and end are given (the pattern was
// compiled with positions), the byte offsets of the first match, end past it.
bool QvRegexMatch(const QvRegex *regex, const char *text, long *start = nullptr,
                  long *end = nullptr);
void QvRegexFree(QvRegex *regex);

// One search of a long text may run for hours (a back-reference makes the
// library's search quadratic or worse), and a library call cannot be
// stopped.  For a text of at least kQvRegexApartLeast bytes the search runs
// in a child process while this one asks stop(data) every few milliseconds;
// when it says yes the child is ended and the result is stopped.  Shorter
// texts, and any text when no child can be made, are searched here.
enum class QvRegexResult { miss, hit, stopped };
constexpr size_t kQvRegexApartLeast = 1 << 16;
QvRegexResult QvRegexMatchStoppable(const QvRegex *regex, const char *text, bool (*stop)(void *), void *data,
                                    long *start = nullptr, long *end = nullptr);

// ==== The processor time of the process ====================================
// The evaluator's view of the process's resources: the processor time the
// session has used, for the storage trace's time lines.

// User and system processor seconds of this process so far.
void QvProcessSeconds(double *user, double *system);

// ==== The calling thread's native stack ====================================
// The calling thread's native stack as the system reports it: its bounds
// from the thread library and the process's stack limit.

// The lowest address and size of the calling thread's stack; false when the
// thread library cannot tell.
bool QvThreadStackBounds(void **low_out, size_t *size_out);
// The soft limit of the process's stack in bytes; 0 when unlimited or unknown.
size_t QvStackLimit();

// ==== Worker threads for data-parallel loops ===============================
// The engine's worker threads for data-parallel loops of the numerical
// routines: a loop's iterations run on the workers and on the calling
// thread at once, and the call returns when all are done.  The caller cuts
// the work into tasks whose results do not depend on which thread runs
// them (each task writes only its own outputs), so that a result is the
// same whatever the number of threads.

// The threads a loop may run on, the calling thread included: as many as
// the user gave the optimised BLAS (OPENBLAS_NUM_THREADS), else MKL_NPROCS
// (set at start-up to the processors), else the processors.
int work_thread_count();

// Runs body(i, context) for i = 0 .. count - 1, spread over the threads.
// body must not raise an S error, throw, or use the evaluator: it runs on
// threads that have none.  A call made from inside a task, or with fewer
// than two tasks, runs its tasks one after another on the calling thread.
void run_parallel(long count, void (*body)(long, void *), void *context);

// The same over any callable taking the task number.
template <typename F>
void run_parallel(long count, F &&task) {
    run_parallel(
        count, [](long i, void *f) { (*static_cast<std::remove_reference_t<F> *>(f))(i); },
        static_cast<void *>(&task));
}
