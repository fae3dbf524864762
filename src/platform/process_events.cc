// The session's and front end's process services over the native calls.
#include "platform/platform.h"


#include <cerrno>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

// Wraps native calls for descriptors, host facts, child programs and signals, largely passing
// results and errno straight through and adding a clamp, a terminator or a fixed failure value
// where needed. The two ways to start a program, both given this environment, differ in who waits:
// QvRunTool feeds, drains and reaps its child before returning, while QvSpawn returns at once and
// leaves the reaping to the caller. A disposition saved by QvGetSignalDisposition or
// QvIgnoreSignal is what QvRestoreSignal puts back. No state is kept here between calls.
extern char **environ;

int QvClose(int fd) { return ::close(fd); }

ptrdiff_t QvWrite(int fd, const void *data, size_t size) { return ::write(fd, data, size); }

int QvDup2(int from, int to) { return ::dup2(from, to); }

int QvTerminalSize(int fd, long *columns, long *rows) {
    struct winsize size {};
    if (!::isatty(fd) || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return -1;
    *columns = size.ws_col;
    *rows = size.ws_row;
    return 0;
}

int QvOutputHungUp(int fd) {
    struct pollfd p = {fd, POLLOUT, 0};
    // A zero timeout makes this a test, not a wait. poll reports POLLERR and POLLHUP unasked, so a
    // pipe that is merely full gives 0.
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) ? 1 : 0;
}


int QvChdir(const char *path) { return ::chdir(path); }

int QvChmod(const char *path, int mode) { return ::chmod(path, static_cast<mode_t>(mode)); }

int QvSetFileTimes(const char *path, long accessed, long modified) {
    struct timeval times[2] = {{accessed, 0}, {modified, 0}};
    return ::utimes(path, times);
}

ptrdiff_t QvReadlink(const char *path, char *buffer, size_t size) { return ::readlink(path, buffer, size); }

int QvGethostname(char *buffer, size_t size) {
    if (::gethostname(buffer, size) != 0) return -1;
    // A name too long for the buffer may be cut without a terminator, so the last byte is forced;
    // the test on size avoids writing before a buffer of length 0.
    if (size) buffer[size - 1] = '\0';
    return 0;
}

int QvUname(std::string *system, std::string *release, std::string *machine) {
    struct utsname u;
    if (::uname(&u) != 0) return -1;
    *system = u.sysname;
    *release = u.release;
    *machine = u.machine;
    return 0;
}

long long QvPhysicalMemoryAvailable() {
    long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    // Widened before multiplying, so the product does not overflow where long has 32 bits. A
    // sysconf failure is -1 and ends up in the same unknown result.
    return pages > 0 && size > 0 ? static_cast<long long>(pages) * size : -1;
}

long QvProcessorCount() { return ::sysconf(_SC_NPROCESSORS_ONLN); }

void QvExitNow(int status) { ::_exit(status); }

int QvExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int QvRunTool(const char *const *argv, const std::string *input, std::string *output) {
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    // Made even when there is no input, so the tool then reads an immediate end instead of the
    // caller's terminal. Close-on-exec keeps the tool from holding the writing end of its own
    // input, which would hide that end from it.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
    if (output && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    // While the caller still held this writing end, the read loop below would never see the end of
    // the output.
    if (output) ::close(out_pipe[1]);
    if (rc != 0) {
        ::close(in_pipe[1]);
        if (output) ::close(out_pipe[0]);
        return -1;
    }
    if (input && !input->empty()) {
        size_t done = 0;
        // One write may take only part of the text, so done counts what has gone. An error ends
        // the feeding but not the run: the output and exit code are still collected.
        while (done < input->size()) {
            ssize_t n = ::write(in_pipe[1], input->data() + done, input->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    ::close(in_pipe[1]);
    if (output) {
        char buffer[4096];
        ptrdiff_t n;
        while ((n = QvReadFromPipe(out_pipe[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<size_t>(n));
        ::close(out_pipe[0]);
    }
    int status = 0;
    if (QvWaitpid(pid, &status, 0) < 0) return -1;
    return QvExitCode(status);
}

int QvSpawn(const char *const *argv, const char *input_path, const char *output_path, pid_t *pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_path) posix_spawn_file_actions_addopen(&actions, 0, input_path, O_RDONLY, 0);
    // There is no O_CREAT, so an output file that does not exist is an error and is not created.
    if (output_path) posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_TRUNC, 0);
    *pid = 0;
    int rc = posix_spawnp(pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

int QvWaitReadable(int fd, long milliseconds) {
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLIN;
    // A negative time would make poll wait for ever, so it becomes 0; the upper bound keeps the
    // value within int.
    int r = ::poll(&p, 1, static_cast<int>(milliseconds < 0 ? 0 : milliseconds > 1000000000 ? 1000000000 : milliseconds));
    if (r < 0) return errno == EINTR ? 0 : -1;
    return r > 0 ? 1 : 0;
}

int QvGetSignalDisposition(int native, struct sigaction *old) { return ::sigaction(native, nullptr, old); }

int QvDispositionIgnores(const struct sigaction *disposition) {
    // Both kinds of handler may share the same storage, so the flag is tested first: with
    // SA_SIGINFO set, sa_handler is not the valid member.
    return !(disposition->sa_flags & SA_SIGINFO) && disposition->sa_handler == SIG_IGN ? 1 : 0;
}

int QvCatchSignal(int native, qv_signal_handler handler, int on_fault_stack) {
    struct sigaction act {};
    act.sa_sigaction = handler;
    act.sa_flags = SA_SIGINFO | SA_RESTART | (on_fault_stack ? SA_ONSTACK : 0);
    sigemptyset(&act.sa_mask);
    return ::sigaction(native, &act, nullptr);
}

int QvIgnoreSignal(int native, struct sigaction *old) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(native, &ignore, old);
}

int QvRestoreSignal(int native, const struct sigaction *old) { return ::sigaction(native, old, nullptr); }

int QvSetFaultStack(void *stack, size_t size) {
    // The system runs handlers on this memory from now on, so it must stay allocated while it is
    // set. The setting belongs to the calling thread.
    stack_t alt {};
    alt.ss_sp = stack;
    alt.ss_size = size;
    return ::sigaltstack(&alt, nullptr);
}

void QvRaiseWithDefaultAction(int native) {
    struct sigaction dfl {};
    // The default action goes in before the unblocking. In the other order a signal already
    // pending would run the old handler, and one raised while blocked would only stay pending.
    dfl.sa_handler = SIG_DFL;
    ::sigaction(native, &dfl, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, native);
    ::sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    ::raise(native);
}
