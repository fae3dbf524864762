// Files written whole or not at all: a temporary beside the target, its
// flush, and one rename over the target.
#include "platform/platform_types.h"

#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory part of a path ("." for a bare name) and the rest.
void split_path(const std::string &path, std::string *dir, std::string *base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *dir = ".";
        *base = path;
    } else {
        *dir = slash == 0 ? "/" : path.substr(0, slash);
        *base = path.substr(slash + 1);
    }
}

// The name a symbolic link leads to, so that the file is replaced and the
// link kept; the path itself when it is no link or leads nowhere.  The
// link is followed by the kernel first, as an open of the path would
// follow it: a link the kernel refuses (one in a sticky world-writable
// folder that another user owns, where the system protects links; a loop)
// is refused here too, false with errno set, rather than resolved by name.
bool followed(const std::string &path, std::string *target) {
    *target = path;
    struct stat st;
    if (QvLstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // A link to a device or a pipe: it is written in place, through the
    // kernel's own open (which a trial open would disturb: a pipe's reader
    // would see a writer come and go).
    if (QvStat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
    // Opened for writing, not emptied; one that leads nowhere yet, or to a
    // directory, is for the writer to find so.
    int fd = QvOpen(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENXIO || errno == EISDIR;
    struct stat opened;
    bool known = QvFstat(fd, &opened) == 0;
    QvCloseFile(fd);
    char *real = known ? QvRealpath(path.c_str()) : nullptr;
    if (!real) return true;
    // The name must still lead to the file the kernel opened.
    bool same = QvStat(real, &st) == 0 && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
    if (same) *target = real;
    std::free(real);
    if (!same) errno = EAGAIN;
    return same;
}

// The process id of a temporary's name ".<stem>.<pid>~<n><ext>", with its
// stem, or 0 when the name is not of that form.
long temporary_owner(const std::string &name, std::string *stem) {
    if (name.size() < 5 || name[0] != '.') return 0;
    for (size_t tilde = name.find('~'); tilde != std::string::npos; tilde = name.find('~', tilde + 1)) {
        size_t n_end = tilde + 1;
        while (n_end < name.size() && std::isdigit(static_cast<unsigned char>(name[n_end]))) n_end++;
        if (n_end == tilde + 1 || (n_end < name.size() && name[n_end] != '.')) continue;
        size_t pid_start = tilde;
        while (pid_start > 1 && std::isdigit(static_cast<unsigned char>(name[pid_start - 1]))) pid_start--;
        if (pid_start == tilde || tilde - pid_start > 9 || name[pid_start - 1] != '.' || pid_start < 2) continue;
        *stem = name.substr(1, pid_start - 2);
        return std::strtol(name.c_str() + pid_start, nullptr, 10);
    }
    return 0;
}

bool process_gone(long pid) { return pid > 0 && QvKill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

long remove_dead_replacements(const std::string &dir, const std::string *stem) {
    qv_dir *d = QvOpenDir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    std::string of;
    while (const char *entry = QvReadDir(d)) {
        long pid = temporary_owner(entry, &of);
        if (pid && (!stem || of == *stem) && pid != ::getpid() && process_gone(pid)) stale.emplace_back(entry);
    }
    QvCloseDir(d);
    long removed = 0;
    for (const std::string &name : stale) {
        const std::string path = (dir == "/" ? "" : dir) + "/" + name;
        struct stat st;
        if (QvLstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && QvUnlink(path.c_str()) == 0) removed++;
    }
    return removed;
}

replacing_file::~replacing_file() { abandon(); }

int replacing_file::begin(const std::string &target, const char *extension, bool sweep) {
    abandon();
    in_place_ = false;
    existed_ = false;
    if (!followed(target, &target_)) return -1;
    struct stat st;
    bool exists = QvStat(target_.c_str(), &st) == 0;
    existed_ = exists;
    // A file the writer may not write is not replaced either.
    if (exists && QvAccess(target_.c_str(), 2) != 0) return -1;
    if (!exists || S_ISREG(st.st_mode)) {
        std::string dir, base;
        split_path(target_, &dir, &base);
        // The temporary keeps the extension: some libraries add theirs to a name without it.
        const size_t dot = base.rfind('.');
        const std::string own = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
        const std::string ext = extension ? extension : own;
        const std::string target_stem = base.substr(0, base.size() - own.size());
        // What a killed writer of this target left goes first (one reading
        // of the directory: names are looked at before any process).
        if (sweep) remove_dead_replacements(dir, &target_stem);
        std::string stem = (dir == "/" ? "" : dir) + "/." + target_stem + "." + std::to_string(::getpid()) + "~";
        // The first free number: a temporary lives only until its commit.
        for (int n = 0; n < 100; ++n) {
            write_path_ = stem + std::to_string(n) + ext;
            fd_ = QvOpen(write_path_.c_str(), O_RDWR | O_CREAT | O_EXCL);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ >= 0) {
            // The new file keeps the old one's permissions.
            if (exists) (void)::fchmod(fd_, st.st_mode & 07777);
            active_ = true;
            return fd_;
        }
        // A directory the writer may not add names to, whose file it may
        // still write: the file is written in place, as it always was.
        if (errno != EACCES && errno != EPERM && errno != EROFS) return -1;
    }
    in_place_ = true;
    write_path_ = target_;
    fd_ = QvOpen(write_path_.c_str(), O_RDWR | O_CREAT | O_TRUNC);
    if (fd_ < 0) fd_ = QvOpen(write_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd_ >= 0) active_ = true;
    return fd_;
}

bool replacing_file::commit() {
    if (!active_) return true;
    int fd = fd_ >= 0 ? fd_ : QvOpen(write_path_.c_str(), O_RDONLY);
    fd_ = -1;
    bool ok = fd >= 0;
    int error = ok ? 0 : errno;
    // Devices and pipes cannot be flushed; their writes are final as made.
    if (ok && !in_place_ && QvSyncFile(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (fd >= 0 && QvCloseFile(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && !in_place_ && QvRename(write_path_.c_str(), target_.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        if (!in_place_) QvUnlink(write_path_.c_str());
        active_ = false;
        errno = error;
        return false;
    }
    if (!in_place_) {
        // The rename itself on the disk (where the file system allows it).
        std::string dir, base;
        split_path(target_, &dir, &base);
        int dfd = QvOpenAs(dir.c_str(), qv_open::directory);
        if (dfd >= 0) {
            (void)QvSyncFile(dfd);
            QvCloseFile(dfd);
        }
    }
    active_ = false;
    return true;
}

void replacing_file::abandon() {
    if (fd_ >= 0) QvCloseFile(fd_);
    fd_ = -1;
    if (active_ && !in_place_) QvUnlink(write_path_.c_str());
    active_ = false;
}
