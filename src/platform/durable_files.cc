// Durable files: writes, flushes, links and advisory locks under engine
// names, and the flush of many files made together by a few threads.
#include "platform/platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int QvOpenAs(const char *path, qv_open how) {
    int flags = O_RDONLY;
    switch (how) {
    case qv_open::read: flags = O_RDONLY; break;
    case qv_open::update: flags = O_RDWR; break;
    case qv_open::create_new: flags = O_RDWR | O_CREAT | O_EXCL; break;
    case qv_open::create_or_empty: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case qv_open::empty_existing: flags = O_WRONLY | O_TRUNC; break;
    case qv_open::directory: flags = O_RDONLY | O_DIRECTORY; break;
    }
    return QvOpen(path, flags);
}

long QvWriteSome(int fd, const void *bytes, size_t n) { return ::write(fd, bytes, n); }
long QvWriteSomeAt(int fd, const void *bytes, size_t n, long offset) {
    return ::pwrite(fd, bytes, n, static_cast<off_t>(offset));
}
long QvReadSome(int fd, void *bytes, size_t n) { return ::read(fd, bytes, n); }

int QvCloseFile(int fd) { return ::close(fd); }
int QvDupFile(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
long QvSeekFile(int fd, long offset, int whence) {
    return static_cast<long>(::lseek(fd, static_cast<off_t>(offset), whence));
}
int QvTruncateFile(int fd, long length) { return ::ftruncate(fd, static_cast<off_t>(length)); }
int QvLinkFile(const char *from, const char *to) { return ::link(from, to); }
int QvExchangeFiles(const char *a, const char *b) { return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE); }

int QvSyncFile(int fd) { return ::fsync(fd); }
int QvSyncFileData(int fd) { return ::fdatasync(fd); }
int QvSyncFileSystem(int fd) { return ::syncfs(fd); }
void QvStartWriteback(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

namespace {

// Files per flushing thread, and the most threads one call starts: a
// journaling file system commits once for all the flushes waiting at once.
constexpr size_t FILES_PER_THREAD = 4;
constexpr size_t MOST_THREADS = 16;

int sync_data_error(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return errno ? errno : EIO;
    return 0;
}

}  // namespace

namespace {

// The flushes shared by the calling thread and its helpers: each takes the
// next file until none is left.
struct flush_batch {
    const int *fds;
    size_t n;
    int *errors;
    std::atomic<size_t> next{0};
    void work() {
        for (size_t i; (i = next.fetch_add(1)) < n;) errors[i] = sync_data_error(fds[i]);
    }
};

void *flush_helper(void *batch) {
    static_cast<flush_batch *>(batch)->work();
    return nullptr;
}

}  // namespace

void QvSyncFilesData(const int *fds, size_t n, int *errors) {
    for (size_t i = 0; i < n; i++) QvStartWriteback(fds[i]);
    size_t wanted = std::min(MOST_THREADS, n / FILES_PER_THREAD);
    flush_batch batch{fds, n, errors};
    std::vector<pthread_t> helpers;
    if (wanted > 1) {
        // The helpers take no signal: those of the session stay with the
        // thread that evaluates.  A helper that cannot start leaves its
        // flushes to the others.
        sigset_t all, saved;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved);
        helpers.reserve(wanted - 1);
        for (size_t t = 1; t < wanted; t++) {
            pthread_t id;
            if (pthread_create(&id, nullptr, flush_helper, &batch) == 0) helpers.push_back(id);
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    batch.work();
    for (pthread_t id : helpers) pthread_join(id, nullptr);
}

long QvDescriptorLimit() {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 0;
    if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > static_cast<rlim_t>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(rl.rlim_cur);
}

int QvLockFile(int fd) { return ::flock(fd, LOCK_EX); }
int QvUnlockFile(int fd) { return ::flock(fd, LOCK_UN); }
int QvTryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

namespace {
void woken(int) {}
}  // namespace

int QvLockFileAsking(int fd, long period_ms, bool (*keep_waiting)(void *), void *data) {
    // A real-time signal no other part of the engine takes, caught without
    // SA_RESTART so that it ends the blocked flock.
    const int signal_number = SIGRTMIN + 3;
    struct sigaction wake {}, saved {};
    wake.sa_handler = woken;
    sigemptyset(&wake.sa_mask);
    if (::sigaction(signal_number, &wake, &saved) != 0) return ::flock(fd, LOCK_EX);
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal_number;
    event._sigev_un._tid = static_cast<pid_t>(::gettid());
    timer_t timer {};
    bool timed = ::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
    if (timed) {
        itimerspec every {};
        every.it_interval.tv_sec = period_ms / 1000;
        every.it_interval.tv_nsec = period_ms % 1000 * 1000000;
        every.it_value = every.it_interval;
        timed = ::timer_settime(timer, 0, &every, nullptr) == 0;
    }
    int rc;
    for (;;) {
        rc = ::flock(fd, LOCK_EX);
        if (rc == 0 || errno != EINTR) break;
        if (!keep_waiting(data)) break;
    }
    int error = errno;
    if (timed) ::timer_delete(timer);
    ::sigaction(signal_number, &saved, nullptr);
    errno = error;
    return rc;
}

long QvLockHolder(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return 0;
    // Lines as "1: FLOCK  ADVISORY  WRITE 4242 08:01:393219 0 EOF"; a line
    // with "->" is a process waiting for the lock.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, how, mode, file;
        long pid = 0;
        if (!(fields >> id >> kind) || kind == "->" || kind != "FLOCK" || !(fields >> how >> mode >> pid >> file))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode == st.st_ino && major == ::major(st.st_dev) && minor == ::minor(st.st_dev)) return pid;
    }
    return 0;
}

bool QvProcessStopped(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The state follows the command, which is in parentheses and may hold blanks.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'T' || text[close + 2] == 't');
}

void QvAfterForkInChild(void (*fn)()) { pthread_atfork(nullptr, nullptr, fn); }
