// The process services of the session and the front end: descriptors and
// terminals, the working directory, file modes and times, the host name,
// exit statuses, signal dispositions and the running of a tool without a
// shell.  Engine names
// over the native calls, with the native behaviour.
#pragma once

#include "platform/platform.h"  // QvGetcwd, QvGeteuid

#include <csignal>
#include <cstddef>
#include <fcntl.h>  // the open flags QvOpen takes are the native ones
#include <string>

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
