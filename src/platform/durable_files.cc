// Durable files: writes, flushes, links and advisory locks under engine
// names, and the flush of many files made together by a few threads.
#include "platform/durable_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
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

void QvAfterForkInChild(void (*fn)()) { pthread_atfork(nullptr, nullptr, fn); }
