// Durable replacement of files in database directories: exclusive
// temporaries, flushes, link backups, one-step renames, and the nested
// advisory lock of a directory.
//
// The native calls that a test may make fail (writes, flushes, renames,
// removals) are reached through the helpers at the top of this file only.
#include "db/durable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// ---- native calls under local names ----

// The failure a test asked for: the nth call of the step fails.
struct injected_failure {
    durable_step step;
    long countdown = 0;  // calls of the step left before the failure; 0: none asked
    int error = 0;
};

struct lock_entry {
    dev_t device;  // identity of the locked directory
    ino_t inode;
    std::string path;  // the path it was locked by
    int fd;        // descriptor holding the flock
    long depth;    // nested holders; 0 = free entry
};

// When each directory was last swept, by path and identity (a directory
// made anew may get the number of one removed).
struct sweep_key {
    std::string path;
    dev_t device;
    ino_t inode;
    bool operator<(const sweep_key &o) const {
        return std::tie(path, device, inode) < std::tie(o.path, o.device, o.inode);
    }
};

// What the durable writes keep per PROCESS, not per engine: flock locks
// are held by the process, and the temporaries' names carry its id, so
// every engine of the process must see the same table, counters and text.
struct durable_process_record {
    injected_failure injected;           // the failure a test asked for
    unsigned temp_counter = 0;           // shared by every temporary the process makes
    unsigned long journal_counter = 0;   // the temporaries an all-or-nothing group names
    std::string pid_text;                // the process id in hex; empty until asked
    std::vector<lock_entry> locks;       // the directories the process holds locked
    std::map<sweep_key, std::time_t> last_sweeps;  // when each directory was last swept
    long unwritten_limit_kb = 16 * 1024;  // see durable_unwritten_limit_kb
    long journal_data_limit = 4L << 20;   // see durable_journal_data_limit
    std::string boot_id;                  // see durable_boot_id
    bool boot_id_read = false;
};

durable_process_record &durable_process() {
    static durable_process_record record;
    return record;
}

// Whether this call of the step is the one to fail (errno set).
bool inject(durable_step step) {
    injected_failure &injected = durable_process().injected;
    if (injected.countdown <= 0 || injected.step != step) return false;
    if (--injected.countdown > 0) return false;
    errno = injected.error;
    return true;
}

long native_write(int fd, const void *bytes, size_t n) {
    return inject(durable_step::write) ? -1 : QvWriteSome(fd, bytes, n);
}
long native_pwrite(int fd, const void *bytes, size_t n, long offset) {
    return inject(durable_step::write) ? -1 : QvWriteSomeAt(fd, bytes, n, offset);
}
int native_fsync(int fd) { return inject(durable_step::sync) ? -1 : QvSyncFile(fd); }
int native_syncfs(int fd) { return inject(durable_step::sync) ? -1 : QvSyncFileSystem(fd); }
int native_rename(const char *from, const char *to) {
    return inject(durable_step::rename) ? -1 : QvRename(from, to);
}
int native_unlink(const char *path) { return inject(durable_step::unlink) ? -1 : QvUnlink(path); }
// A new file takes the name of an old one: by an exchange of the two names
// and the old file's removal where the file system can exchange, else by a
// rename over it.  A rename over a file makes ext4 write the new file's
// data to the disk at once (its guard for programs that never flush),
// which waits for the disk on a busy machine, a thousand times in a commit
// of a thousand objects; the commit's journal holds that data already.
// The old file, left under the temporary's name when its removal fails, is
// swept as a temporary is.
int native_replace(const char *from, const char *to) {
    if (inject(durable_step::rename)) return -1;
    if (QvExchangeFiles(from, to) == 0) {
        (void)QvUnlink(from);
        return 0;
    }
    return QvRename(from, to);
}

// The group of replacements open on this thread, if any.
thread_local durable_rename_group *open_group = nullptr;

// Temporaries one group keeps at most before it renames them: the names of
// one prefix run out at 78.
constexpr size_t GROUP_LIMIT = 64;

static_assert(DURABLE_GROUP_FLUSH_MIN <= GROUP_LIMIT, "a group must be able to hold that many files");

// Files whose data is flushed together at most, and so the descriptors an
// all-or-nothing group holds for its flushes: the more flushes wait at
// once, the fewer times the file system writes its journal, and a commit
// whose files all wait for its end does not flush some while it creates
// the others (the two wait for each other in the file system's journal:
// a thousand small objects commit faster in one batch than in
// four).  A quarter of the descriptors the process may hold, within bounds.
constexpr size_t FLUSH_BATCH_MIN = 256;
constexpr size_t FLUSH_BATCH_MAX = 4096;

size_t flush_batch() {
    long limit = QvDescriptorLimit();
    if (limit <= 0) return FLUSH_BATCH_MIN;
    return std::clamp(static_cast<size_t>(limit) / 4, FLUSH_BATCH_MIN, FLUSH_BATCH_MAX);
}

// Whether the data the system has not yet written to its disks (dirty and
// under write-back) is within the limit; false when it cannot be told.
bool little_unwritten_data() {
    long limit_kb = durable_process().unwritten_limit_kb;
    if (limit_kb == LONG_MAX) return true;
    std::FILE *f = std::fopen("/proc/meminfo", "re");
    if (!f) return false;
    char line[128];
    long total = 0;
    int seen = 0;
    while (seen < 2 && std::fgets(line, sizeof line, f)) {
        long kb = 0;
        if (std::sscanf(line, "Dirty: %ld kB", &kb) == 1 || std::sscanf(line, "Writeback: %ld kB", &kb) == 1) {
            total += kb;
            seen++;
        }
    }
    std::fclose(f);
    return seen == 2 && total <= limit_kb;
}

}  // namespace

long &durable_unwritten_limit_kb() { return durable_process().unwritten_limit_kb; }
long &durable_journal_data_limit() { return durable_process().journal_data_limit; }

const std::string &durable_boot_id() {
    durable_process_record &p = durable_process();
    if (!p.boot_id_read) {
        p.boot_id_read = true;
        if (std::FILE *f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
            char line[64];
            if (std::fgets(line, sizeof line, f)) {
                p.boot_id = line;
                while (!p.boot_id.empty() && (p.boot_id.back() == '\n' || p.boot_id.back() == ' '))
                    p.boot_id.pop_back();
            }
            std::fclose(f);
        }
    }
    return p.boot_id;
}

namespace {

// Before a name changes by itself (out of a commit) in a directory where a
// data journal rests: the journal is retired first, its files flushed,
// since after a restart it would be carried out over the change.
void retire_data_journal_for(const std::string &path);
// Before another name is linked to the file at path: its data is flushed
// when a resting journal may hold its image, so that the link holds it
// after a restart too.
void flush_journaled_file(const std::string &path);

}  // namespace

// ---- descriptors --------------------------------------------------------------

namespace {

// The process id in hex, asked once per process (a child made by fork asks
// again).
std::string &pid_hex() {
    std::string &text = durable_process().pid_text;
    static const bool reset_in_child = [] {
        QvAfterForkInChild([] { pid_hex().clear(); });
        return true;
    }();
    (void)reset_in_child;
    if (text.empty()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(QvGetpid()));
        text = buffer;
    }
    return text;
}

}  // namespace

std::string durable_temp_prefix(const char *kind) { return "___" + pid_hex() + (kind ? kind : ""); }

int durable_create_temp(const std::string &dir, const std::string &prefix, std::string *path) {
    if (open_group && open_group->names_temps(dir, prefix)) {
        for (;;) {
            std::string candidate =
                dir + "/" + durable_temp_prefix() + "j" + std::to_string(durable_process().journal_counter++);
            int fd = QvOpenAs(candidate.c_str(), qv_open::create_new);
            if (fd >= 0) {
                *path = std::move(candidate);
                open_group->made_temp(dir, prefix, *path, fd);
                return fd;
            }
            if ((errno == EMFILE || errno == ENFILE) && open_group->give_back_descriptors()) continue;
            if (errno != EEXIST) return -1;
        }
    }
    // 78 characters from '0' on, as the names of this format have always had.
    unsigned &temp_counter = durable_process().temp_counter;
    for (int attempt = 0; attempt < 78; attempt++) {
        char c = static_cast<char>('0' + (temp_counter + static_cast<unsigned>(attempt)) % 78);
        std::string candidate;
        candidate.reserve(dir.size() + prefix.size() + 2);
        candidate.append(dir).append("/").append(prefix).push_back(c);
        int fd = QvOpenAs(candidate.c_str(), qv_open::create_new);
        if (fd >= 0) {
            // The next temporary starts past this one, which may still be
            // waiting for its rename in a group.
            temp_counter += static_cast<unsigned>(attempt) + 1;
            *path = std::move(candidate);
            if (open_group) open_group->made_temp(dir, prefix, *path, fd);
            return fd;
        }
        // Out of descriptors: those the open group holds come back first.
        if ((errno == EMFILE || errno == ENFILE) && open_group && open_group->give_back_descriptors()) {
            attempt--;
            continue;
        }
        // A name left by an earlier failure may hold data: never reuse it.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

namespace {

// Writes all n bytes with write_some(p, n, done) (interrupted calls are
// repeated); a write that takes nothing counts as a full device.
template <typename W>
bool write_fully(const void *bytes, size_t n, W write_some) {
    const char *p = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < n) {
        long w = write_some(p + done, n - done, done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool durable_write_all(int fd, const void *bytes, size_t n) {
    return write_fully(bytes, n, [fd](const char *p, size_t k, size_t) { return native_write(fd, p, k); });
}

bool durable_pwrite_all(int fd, const void *bytes, size_t n, long offset) {
    return write_fully(bytes, n, [fd, offset](const char *p, size_t k, size_t done) {
        return native_pwrite(fd, p, k, offset + static_cast<long>(done));
    });
}

bool durable_sync(int fd) {
    if (open_group && open_group->defer_sync(fd)) return true;
    while (native_fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool durable_sync_close_temp(int fd, const std::string &path) {
    if (open_group && open_group->take_temp(fd, path)) return true;
    bool synced = durable_sync(fd);
    return durable_close(fd) && synced;
}

namespace {
int held_lock_descriptor(const std::string &dir);
}  // namespace

bool durable_sync_dir(const std::string &dir) {
    if (open_group && open_group->skip_dir_sync(dir)) return true;
    // The descriptor of the directory's lock, when this process holds it.
    int held = held_lock_descriptor(dir);
    if (held >= 0) return durable_sync(held);
    int fd = QvOpenAs(dir.empty() ? "." : dir.c_str(), qv_open::directory);
    if (fd < 0) return false;
    bool ok = durable_sync(fd);
    QvCloseFile(fd);
    return ok;
}

bool durable_close(int fd) { return QvCloseFile(fd) == 0; }

long durable_seek(int fd, long offset, int whence) { return QvSeekFile(fd, offset, whence); }

long durable_file_size(int fd) {
    struct stat st;
    if (QvFstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool durable_truncate(int fd, long length) { return QvTruncateFile(fd, length) == 0; }

// ---- names ----------------------------------------------------------------------

bool durable_rename(const std::string &from, const std::string &to) {
    if (open_group && open_group->defer_rename(from, to)) return true;
    retire_data_journal_for(to);
    if (native_rename(from.c_str(), to.c_str()) != 0) return false;
    if (open_group) open_group->named(to);
    return true;
}

bool durable_remove(const std::string &path) {
    if (open_group && open_group->defer_remove(path)) return true;
    retire_data_journal_for(path);
    return native_unlink(path.c_str()) == 0;
}

bool durable_link(const std::string &from, const std::string &to) {
    flush_journaled_file(from);
    retire_data_journal_for(to);
    if (QvLinkFile(from.c_str(), to.c_str()) != 0) return false;
    if (open_group) open_group->named(to);
    return true;
}

std::string durable_set_aside(const std::string &path) {
    for (int i = 0; i < 100; i++) {
        std::string target = path + ".damaged" + (i ? "." + std::to_string(i) : "");
        struct stat st;
        if (QvLstat(target.c_str(), &st) == 0) continue;
        return durable_rename(path, target) ? target : "";
    }
    return "";
}

std::string durable_dirname(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// Copies the contents of path into the open descriptor; false on failure.
bool copy_into(const std::string &path, int to) {
    int from = QvOpenAs(path.c_str(), qv_open::read);
    if (from < 0) return false;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        long n = QvReadSome(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!durable_write_all(to, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    QvCloseFile(from);
    return ok;
}

}  // namespace

bool durable_backup(const std::string &path, const std::string &target) {
    std::string dir = durable_dirname(target);
    std::string prefix = durable_temp_prefix("b");
    std::string temp;
    bool ok = false;
    for (int attempt = 0; attempt < 78 && !ok; attempt++) {
        temp = dir + "/" + prefix + static_cast<char>('0' + attempt);
        if (durable_link(path, temp)) {
            ok = true;
        } else if (errno != EEXIST) {
            // Links refused here (or across devices): a flushed copy instead.
            int fd = QvOpenAs(temp.c_str(), qv_open::create_new);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            ok = copy_into(path, fd) && durable_sync(fd);
            durable_close(fd);
            if (!ok) {
                QvUnlink(temp.c_str());
                return false;
            }
        }
    }
    if (ok && !durable_rename(temp, target)) {
        int saved = errno;
        QvUnlink(temp.c_str());
        errno = saved;
        return false;
    }
    if (ok) durable_sync_dir(dir);
    return ok;
}

// ---- a group of replacements -----------------------------------------------------------

durable_rename_group::durable_rename_group(const std::string &dir, const std::string &prefix, bool all_or_nothing)
    : dir_(dir), prefix_(prefix), all_or_nothing_(all_or_nothing) {
    if (dir_.empty()) return;
    batch_ = flush_batch();
    if (all_or_nothing_) meta_ = dir_ + "/__Meta";
    outer_ = open_group;
    open_group = this;
}

durable_rename_group::~durable_rename_group() {
    if (dir_.empty()) return;
    if (all_or_nothing_) {
        // A commit not flushed is dropped whole.
        open_group = nullptr;
        drop_all(ECANCELED);
    } else {
        durable_rename_failure ignored;
        flush(&ignored);
    }
    // Temporaries whose renames were never asked (their writers failed).
    for (temp &t : temps_)
        if (t.own >= 0) QvCloseFile(t.own);
    listings_.clear();  // their locks go with the group, after its renames
    open_group = outer_;
}


void durable_rename_group::label(const std::string &text) { label_ = text; }

void durable_rename_group::drop() {
    drop_all(ECANCELED);
    failure_ = {};
}

bool durable_rename_group::names_temps(const std::string &dir, const std::string &prefix) const {
    return all_or_nothing_ && in_group_dir(dir) && prefix.compare(0, prefix_.size(), prefix_) == 0;
}

namespace {

// Whether path names an entry directly in dir.
bool directly_in(const std::string &dir, const std::string &path) {
    size_t n = dir.size();
    return path.size() > n + 1 && path.compare(0, n, dir) == 0 && path[n] == '/' &&
           path.find('/', n + 1) == std::string::npos;
}

}  // namespace

bool durable_rename_group::in_group_name(const std::string &path) const {
    return directly_in(dir_, path) || (!meta_.empty() && directly_in(meta_, path));
}

bool durable_rename_group::may_exist(const std::string &dir, const std::string &name) {
    if (!all_or_nothing_ || !in_group_dir(dir)) return true;
    auto at = std::find_if(listings_.begin(), listings_.end(), [&](const listing &l) { return l.dir == dir; });
    if (at == listings_.end()) {
        listings_.emplace_back();
        at = listings_.end() - 1;
        at->dir = dir;
    }
    size_t announced = dir == dir_ ? expected_questions_ : 0;
    if (!at->lock && std::max(++at->asked, announced) >= DURABLE_LISTING_MIN) {
        listing &l = *at;
        // Out of the group: what the lock does on taking is not part of it.
        open_group = nullptr;
        l.lock = std::make_unique<dir_lock>(dir);
        // Unlocked, a name could come between the reading and the rename.
        if (l.lock->held()) {
            if (qv_dir *d = QvOpenDir(dir.c_str())) {
                while (const char *entry = QvReadDir(d)) l.names.emplace(entry);
                l.known = QvCloseDir(d) == 0;
            }
        }
        open_group = this;
        if (!l.known) l.names.clear();
    }
    return !at->known || at->names.count(name) > 0;
}

bool durable_rename_group::is_directory_once(const std::string &path) {
    for (const auto &[known, is] : directories_)
        if (known == path) return is;
    struct stat st;
    bool is = QvStat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    directories_.emplace_back(path, is);
    return is;
}

void durable_rename_group::named(const std::string &path) {
    for (listing &l : listings_)
        if (l.known && directly_in(l.dir, path)) l.names.emplace(path.substr(l.dir.size() + 1));
}

void durable_rename_group::made_temp(const std::string &dir, const std::string &prefix,
                                     const std::string &path, int fd) {
    if (!in_group_dir(dir) || (all_or_nothing_ ? !names_temps(dir, prefix) : prefix != prefix_)) return;
    temp t;
    t.path = path;
    t.fd = fd;
    temps_.push_back(std::move(t));
}

size_t durable_rename_group::waiting_for_flush() const { return waiting_; }

bool durable_rename_group::expect_one_flush() {
    if (waiting_for_flush() + 1 < DURABLE_GROUP_FLUSH_MIN) return false;
    // Asked once per batch: while the system holds much unwritten data the
    // files are flushed one by one, through the descriptors kept here,
    // instead of opened again by their names.
    if (one_flush_expected_ < 0) one_flush_expected_ = little_unwritten_data() ? 1 : 0;
    return one_flush_expected_ == 1;
}

bool durable_rename_group::defer(temp &t, int own) {
    if (expect_one_flush()) {
        // The group will flush the file system once: no descriptor to keep.
        if (own >= 0) QvCloseFile(own);
        own = -1;
    }
    // Else the group flushes through a descriptor of its own (own, or -1
    // to open the temporary again): the writer may close its one first.
    t.own = own;
    t.sync = true;
    waiting_++;
    return true;
}

bool durable_rename_group::defer_sync(int fd) {
    for (temp &t : temps_) {
        if (t.fd != fd || t.sync || t.journaled) continue;
        // The descriptor may have been closed and its number reused: it must
        // still be open on the temporary, which keeps its name until renamed.
        struct stat open_file, named;
        if (QvFstat(fd, &open_file) != 0 || QvStat(t.path.c_str(), &named) != 0 ||
            open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino)
            return false;
        return defer(t, expect_one_flush() ? -1 : QvDupFile(fd));
    }
    return false;
}

bool durable_rename_group::take_into_journal(temp &t, int fd) {
    long limit = durable_process().journal_data_limit;
    if (!all_or_nothing_ || limit <= 0) return false;
    long size = durable_file_size(fd);
    if (size < 0 || size > DURABLE_JOURNAL_FILE_MAX ||
        journal_bytes_ + static_cast<size_t>(size) > static_cast<size_t>(limit))
        return false;
    std::string data(static_cast<size_t>(size), '\0');
    if (durable_seek(fd, 0, SEEK_SET) != 0) return false;
    for (size_t done = 0; done < data.size();) {
        long n = QvReadSome(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    journal_bytes_ += data.size();
    t.data = std::move(data);
    t.journaled = true;
    t.sync = false;
    t.own = -1;
    return true;
}

bool durable_rename_group::take_temp(int fd, const std::string &path) {
    for (temp &t : temps_) {
        if (t.fd != fd || t.sync || t.journaled || t.path != path) continue;
        // The writer closed it: its image is whole, and may go into the journal.
        if (take_into_journal(t, fd)) {
            QvCloseFile(fd);
            return true;
        }
        return defer(t, fd);
    }
    return false;
}

size_t durable_rename_group::image_room(const std::string &dir) {
    long limit = durable_process().journal_data_limit;
    if (!all_or_nothing_ || limit <= 0 || failed_ || !in_group_dir(dir)) return 0;
    // A commit of fewer files flushes them (see DURABLE_DATA_JOURNAL_MIN):
    // their writers write them.
    if (expected_questions_ < DURABLE_DATA_JOURNAL_MIN) return 0;
    if (journal_bytes_ >= static_cast<size_t>(limit)) return 0;
    return std::min(static_cast<size_t>(DURABLE_JOURNAL_FILE_MAX), static_cast<size_t>(limit) - journal_bytes_);
}

void durable_rename_group::take_image(const std::string &path, std::string image, bool replaces) {
    if (failed_) return;  // nothing of this commit will take its name
    journal_bytes_ += image.size();
    if (renames_.empty()) renames_.reserve(GROUP_LIMIT);
    pending p{std::string(), path, label_, false, -1, true, std::move(image)};
    p.at_name = true;
    p.replaces = replaces;
    renames_.push_back(std::move(p));
}

bool durable_rename_group::defer_rename(const std::string &from, const std::string &to) {
    // Only names directly in the group's directory (or its meta data).
    if (!in_group_name(to)) return false;
    auto made = std::find_if(temps_.begin(), temps_.end(), [&](const temp &t) { return t.path == from; });
    if (made == temps_.end()) return false;
    bool sync = made->sync;
    int own = made->own;
    bool journaled = made->journaled;
    std::string data = std::move(made->data);
    std::string path = std::move(made->path);  // equal to from
    temps_.erase(made);
    if (failed_) {
        // Nothing of this commit will take its name.
        if (own >= 0) QvCloseFile(own);
        native_unlink(path.c_str());
        return true;
    }
    if (renames_.empty()) renames_.reserve(GROUP_LIMIT);
    renames_.push_back({std::move(path), to, label_, sync, own, journaled, std::move(data)});
    if (own >= 0) held_++;
    if (all_or_nothing_) {
        // The renames wait for the commit; only the descriptors held for
        // the flushes are bounded.
        if (held_ >= batch_) give_back_descriptors();
        return true;
    }
    if (renames_.size() < GROUP_LIMIT) return true;
    apply();
    if (failure_.error && failure_.from == from) {
        // This rename's failure is its caller's to report, now.
        errno = failure_.error;
        failure_ = {};
        return false;
    }
    return true;
}

bool durable_rename_group::defer_remove(const std::string &path) {
    if (!all_or_nothing_ || !in_group_name(path)) return false;
    if (!failed_) renames_.push_back({std::string(), path, label_, false, -1, false, {}});
    return true;
}

bool durable_rename_group::give_back_descriptors() {
    if (held_ == 0) return false;
    if (!all_or_nothing_) {
        apply();
        return true;
    }
    // The data of the files waiting so far is flushed now; their renames
    // still wait for the commit.
    durable_rename_group *self = open_group;
    open_group = nullptr;
    std::vector<bool> flushed;
    flush_data(flushed);
    if (std::find(flushed.begin(), flushed.end(), false) != flushed.end()) drop_all(failure_.error);
    for (pending &p : renames_) p.sync = false;
    waiting_ = static_cast<size_t>(std::count_if(temps_.begin(), temps_.end(), [](const temp &t) { return t.sync; }));
    one_flush_expected_ = -1;
    open_group = self;
    return true;
}

bool durable_rename_group::skip_dir_sync(const std::string &dir) {
    if (!in_group_dir(dir)) return false;
    dir_dirty_ = true;
    return true;
}

bool durable_rename_group::flush_file_system(int *error) {
    int fd = held_lock_descriptor(dir_);
    bool opened = fd < 0;
    if (opened) fd = QvOpenAs(dir_.c_str(), qv_open::directory);
    if (fd < 0) {
        *error = ENOSYS;  // as where the call is missing
        return false;
    }
    int rc;
    while ((rc = native_syncfs(fd)) != 0 && errno == EINTR) {
    }
    *error = rc == 0 ? 0 : errno ? errno : EIO;
    if (opened) QvCloseFile(fd);
    return rc == 0;
}

void durable_rename_group::flush_data(std::vector<bool> &flushed) {
    // One flush of the file system for many files (it waits for every
    // file written there), else one flush per file.
    size_t waiting = static_cast<size_t>(
        std::count_if(renames_.begin(), renames_.end(), [](const pending &p) { return p.sync; }));
    bool one_flush = false;
    if (waiting >= DURABLE_GROUP_FLUSH_MIN && little_unwritten_data()) {
        int error = 0;
        one_flush = flush_file_system(&error);
        // ENOSYS: no such flush here, the flush per file below.
        if (one_flush || error != ENOSYS) {
            for (pending &p : renames_) {
                if (p.own >= 0) QvCloseFile(p.own);
                p.own = -1;
            }
        }
        if (!one_flush && error != ENOSYS) {
            // The data of some file may not be on the disk: no file of the
            // group takes its name, and none is left behind.
            drop_all(error);
        }
    }
    flushed.assign(renames_.size(), true);
    if (one_flush) {
        held_ = 0;
        return;
    }
    // The group's own descriptors, or (where one could not be made) the
    // temporaries opened again by their names.  A new file's data and what
    // reading it back needs (its size and blocks) is all a flush gives it;
    // the files of a batch are flushed together.
    std::vector<int> errors(renames_.size(), 0);
    std::vector<int> fds, results;
    std::vector<size_t> which;
    for (size_t from = 0; from < renames_.size(); from += batch_) {
        size_t to = std::min(renames_.size(), from + batch_);
        fds.clear();
        which.clear();
        for (size_t i = from; i < to; i++) {
            pending &p = renames_[i];
            if (!p.sync) continue;
            if (p.own < 0) p.own = QvOpenAs(p.from.c_str(), qv_open::read);
            if (p.own < 0) {
                errors[i] = errno ? errno : EIO;
            } else if (inject(durable_step::sync)) {
                errors[i] = errno;
            } else {
                fds.push_back(p.own);
                which.push_back(i);
            }
        }
        results.assign(fds.size(), 0);
        QvSyncFilesData(fds.data(), fds.size(), results.data());
        for (size_t k = 0; k < which.size(); k++) errors[which[k]] = results[k];
        for (size_t i = from; i < to; i++) {
            pending &p = renames_[i];
            if (!p.sync) continue;
            if (p.own >= 0) QvCloseFile(p.own);
            p.own = -1;
            if (errors[i]) {
                flushed[i] = false;
                if (!failure_.error) failure_ = {p.from, p.to, p.label, errors[i]};
            }
        }
    }
    held_ = 0;
}

std::string durable_rename_group::label_at(size_t at) const {
    if (at < renames_.size() && !renames_[at].label.empty()) return renames_[at].label;
    for (const pending &p : renames_)
        if (!p.label.empty()) return p.label;
    return label_;
}

void durable_rename_group::drop_all(int error) {
    for (const pending &p : renames_) {
        if (p.own >= 0) QvCloseFile(p.own);
        if (!p.from.empty()) native_unlink(p.from.c_str());
    }
    if (!renames_.empty() && (!failure_.error || !failure_.removed)) {
        const pending &first = renames_.front();
        // The object the first failure met, when one did; else the first one.
        std::string label = failure_.error && !failure_.label.empty() ? failure_.label : label_at(0);
        failure_ = {first.from, first.to, label, error ? error : EIO, true};
    }
    renames_.clear();
    held_ = 0;
    if (all_or_nothing_) failed_ = true;
}

namespace {

int rewrite_temp(const std::string &path, const char *bytes, size_t n, std::string *temp);

// The journal's lines: "r " from " " to, or "u " name, each name as its
// length, ':' and its bytes (names relative to the directory), then
// "end " and the count of entries.
void put_journal_name(std::string &text, const std::string &name) {
    text += std::to_string(name.size());
    text += ':';
    text += name;
}

bool write_journal(const std::string &dir, const std::string &text, const char *name) {
    std::string journal = dir + "/" + name, temp;
    // Its temporary takes a name of the group's kind, which tells its one
    // owner: left by a kill, it is swept whatever other process is running.
    int fd = rewrite_temp(journal, text.data(), text.size(), &temp);
    if (fd < 0) return false;
    bool ok = durable_sync(fd);
    ok = durable_close(fd) && ok;
    if (!ok || native_rename(temp.c_str(), journal.c_str()) != 0) {
        int saved = errno;
        native_unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // The journal's name, and with it every temporary's, is on the disk.
    if (durable_sync_dir(dir)) return true;
    int saved = errno;
    // Past its rename the journal may take effect: it goes unless it cannot.
    if (native_unlink(journal.c_str()) != 0) return true;
    errno = saved;
    return false;
}

// Makes the renames and removals the journal lists (from empty: a removal);
// the index of the first that fails (errno set), or the count when all are made.
size_t carry_out(const std::vector<std::pair<std::string, std::string>> &entries, bool again) {
    for (size_t i = 0; i < entries.size(); i++) {
        const auto &[from, to] = entries[i];
        int rc = from.empty() ? native_unlink(to.c_str()) : native_rename(from.c_str(), to.c_str());
        // Carried out again: a missing name is one done already.
        if (rc != 0 && !(errno == ENOENT && (again || from.empty()))) return i;
    }
    return entries.size();
}

// Drops the journal once what it lists is done.
void drop_journal(const std::string &dir, const char *name = DURABLE_JOURNAL) {
    std::string journal = dir + "/" + name;
    durable_sync_dir(dir);
    if (native_unlink(journal.c_str()) != 0) {
        // An empty journal is dropped unread: it must not be carried out
        // again after later commits.
        int fd = QvOpenAs(journal.c_str(), qv_open::empty_existing);
        if (fd >= 0) QvCloseFile(fd);
    }
    // A journal that came back after a crash would repeat its removals.
    durable_sync_dir(dir);
}

}  // namespace

bool durable_rename_group::write_temps_of_images() {
    for (pending &p : renames_) {
        if (!p.at_name) continue;
        std::string temp;
        int fd = rewrite_temp(p.to, p.data.data(), p.data.size(), &temp);
        if (fd < 0) return false;
        p.from = std::move(temp);
        p.own = fd;
        p.at_name = false;
        held_++;
    }
    return true;
}

bool durable_rename_group::write_at_names(size_t *failed) {
    for (pending &p : renames_) {
        *failed = static_cast<size_t>(&p - renames_.data());
        if (!p.at_name) {
            int rc = p.from.empty() ? native_unlink(p.to.c_str()) : native_rename(p.from.c_str(), p.to.c_str());
            if (rc != 0 && !(errno == ENOENT && p.from.empty())) return false;
            continue;
        }
        if (!p.replaces) {
            // A new name: the file is made there, whole or (after a failure)
            // to be written again from the journal.
            int fd = QvOpenAs(p.to.c_str(), qv_open::create_new);
            if (fd >= 0) {
                bool ok = durable_write_all(fd, p.data.data(), p.data.size());
                ok = durable_close(fd) && ok;
                if (!ok) return false;
                continue;
            }
            if (errno != EEXIST) return false;
        }
        std::string temp;
        int fd = rewrite_temp(p.to, p.data.data(), p.data.size(), &temp);
        if (fd < 0) return false;
        bool ok = durable_close(fd) && native_replace(temp.c_str(), p.to.c_str()) == 0;
        if (!ok) {
            int saved = errno;
            native_unlink(temp.c_str());
            errno = saved;
            return false;
        }
    }
    return true;
}

bool durable_rename_group::commit_all() {
    if (failed_) {
        drop_all(failure_.error);
        return false;
    }
    size_t journaled = static_cast<size_t>(
        std::count_if(renames_.begin(), renames_.end(), [](const pending &p) { return p.journaled; }));
    if (journaled > 0 && journaled < DURABLE_DATA_JOURNAL_MIN) {
        // Too few to save a flush: their files are flushed (opened again by
        // name, or written now from memory).
        if (!write_temps_of_images()) {
            drop_all(errno);
            return false;
        }
        for (pending &p : renames_) {
            if (!p.journaled) continue;
            p.journaled = false;
            p.sync = true;
            p.data.clear();
        }
        journaled = 0;
    }
    std::vector<bool> flushed;
    flush_data(flushed);
    if (failed_) return false;
    if (std::find(flushed.begin(), flushed.end(), false) != flushed.end()) {
        drop_all(failure_.error);
        return false;
    }
    if (renames_.empty()) return false;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(renames_.size());
    bool at_names = false;
    for (const pending &p : renames_) {
        at_names = at_names || p.at_name;
        if (!p.at_name) entries.emplace_back(p.from, p.to);
    }
    bool with_data = journaled > 0;
    // A data journal an earlier commit left resting here: its entries go
    // into this commit's journal while it is young and small (one journal
    // for both, and its files need no flush), else it is retired first, so
    // that it can never be carried out over this commit's names.
    std::string carried;
    size_t carried_entries = 0;
    struct stat resting;
    if (QvLstat((dir_ + "/" + DURABLE_DATA_JOURNAL).c_str(), &resting) == 0 &&
        !(with_data && carry_resting_journal(&carried, &carried_entries)))
        recover_commit_journal(dir_, true);
    // One rename or removal changes the directory in one step by itself.
    bool journal = entries.size() > 1 || with_data;
    if (journal) {
        std::string text =
            with_data ? "S commit journal 2\nboot " + durable_boot_id() + "\n" + carried : "S commit journal\n";
        size_t skip = dir_.size() + 1;
        for (const pending &p : renames_) {
            text += p.at_name ? "n " : p.from.empty() ? "u " : p.journaled ? "w " : "r ";
            if (!p.from.empty()) {
                put_journal_name(text, p.from.substr(skip));
                text += ' ';
            }
            put_journal_name(text, p.to.substr(skip));
            if (p.journaled) {
                text += ' ' + std::to_string(p.data.size()) + '\n';
                text += p.data;
            }
            text += '\n';
        }
        text += "end " + std::to_string(renames_.size() + carried_entries) + "\n";
        // The temporaries' names in the meta data are on the disk before the journal.
        bool meta = std::any_of(entries.begin(), entries.end(),
                                [&](const auto &e) { return directly_in(meta_, e.second); });
        // A journal of images takes the data journal's name only once every
        // name it lists is made (see data_journal_rests).
        if ((meta && !durable_sync_dir(meta_)) ||
            !write_journal(dir_, text, with_data ? DURABLE_WRITING_JOURNAL : DURABLE_JOURNAL)) {
            drop_all(errno);
            return false;
        }
    }
    if (at_names) {
        // The commit point is passed: a file that cannot be written now is
        // written again from the journal at once, or by the next lock.
        size_t at = 0;
        bool whole = write_at_names(&at);
        // Every file is whole: the journal says so by its name, and rests
        // (taking the place of one it carried).
        std::string writing = dir_ + "/" + DURABLE_WRITING_JOURNAL;
        whole = whole && native_rename(writing.c_str(), (dir_ + "/" + DURABLE_DATA_JOURNAL).c_str()) == 0;
        int error = errno ? errno : EIO;
        std::string label = label_at(at), to = at < renames_.size() ? renames_[at].to : dir_;
        renames_.clear();
        if (whole || recover_commit_journal(dir_)) return true;
        if (!failure_.error) failure_ = {writing, to, label, error, false, true};
        return false;
    }
    // The commit point is passed: what fails now is done by the next
    // process to lock the directory.
    size_t failed = carry_out(entries, false);
    // Once more, for a failure that passes (the journal's names are made
    // again without harm).
    if (failed < entries.size() && journal) failed = carry_out(entries, true);
    if (failed < entries.size()) {
        // With a journal the commit is made all the same: the next lock
        // carries out what it lists.
        const pending &p = renames_[failed];
        if (!failure_.error) failure_ = {p.from, p.to, label_at(failed), errno ? errno : EIO, false, journal};
        renames_.clear();
        return false;
    }
    renames_.clear();
    // A data journal stays: it holds what the new names still need after a
    // restart (see data_journal_rests).  Every name is made: it rests under
    // its name (a writing journal that cannot be renamed is carried out by
    // the next lock, which writes the files again).
    if (with_data) {
        std::string writing = dir_ + "/" + DURABLE_WRITING_JOURNAL;
        (void)native_rename(writing.c_str(), (dir_ + "/" + DURABLE_DATA_JOURNAL).c_str());
        return true;
    }
    if (std::any_of(entries.begin(), entries.end(), [&](const auto &e) { return directly_in(meta_, e.second); }))
        durable_sync_dir(meta_);
    if (journal)
        drop_journal(dir_);
    else
        durable_sync_dir(dir_);
    return true;
}

void durable_rename_group::apply() {
    // Out of the group, so that the flushes below are made.
    durable_rename_group *self = open_group;
    open_group = nullptr;
    bool sync = dir_dirty_ || !renames_.empty();
    if (all_or_nothing_) {
        // The directory flush that followed the commit's names covers the
        // flushes asked meanwhile.
        sync = !commit_all() && dir_dirty_;
    } else {
        // Every file's data is on the disk before any of them takes its name.
        std::vector<bool> flushed;
        flush_data(flushed);
        for (size_t i = 0; i < renames_.size(); i++) {
            const pending &p = renames_[i];
            if (!flushed[i] || native_rename(p.from.c_str(), p.to.c_str()) == 0) continue;
            if (!failure_.error) failure_ = {p.from, p.to, p.label, errno};
        }
    }
    renames_.clear();
    // The names changed: a later question reads the directory again.
    listings_.clear();
    auto waits = [](const temp &t) { return t.sync; };
    waiting_ = static_cast<size_t>(std::count_if(temps_.begin(), temps_.end(), waits));
    dir_dirty_ = false;
    one_flush_expected_ = -1;
    if (sync) durable_sync_dir(dir_);
    open_group = self;
}

durable_rename_group *durable_rename_group::open_here() { return open_group; }

bool durable_rename_group::flush(durable_rename_failure *failed) {
    apply();
    if (!failure_.error) return true;
    *failed = failure_;
    failure_ = {};
    return false;
}

// ---- the commit journal ------------------------------------------------------------

namespace {

// Reads one name of the journal at text[*at] ("<length>:<bytes>").
bool get_journal_name(const std::string &text, size_t *at, std::string *name) {
    size_t colon = text.find(':', *at);
    if (colon == std::string::npos || colon == *at || colon - *at > 9) return false;
    size_t length = 0;
    for (size_t i = *at; i < colon; i++) {
        if (text[i] < '0' || text[i] > '9') return false;
        length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    if (length == 0 || colon + 1 + length > text.size()) return false;
    *name = text.substr(colon + 1, length);
    // A name in the directory or in its meta data.
    std::string own = name->compare(0, 7, "__Meta/") == 0 ? name->substr(7) : *name;
    if (own.empty() || own.find('/') != std::string::npos || own == "." || own == "..") return false;
    *at = colon + 1 + length;
    return true;
}

// The entries of a whole journal (names made paths in dir); false when it
// is not whole.
bool parse_journal(const std::string &dir, const std::string &text,
                   std::vector<std::pair<std::string, std::string>> *entries) {
    const std::string head = "S commit journal\n";
    if (text.compare(0, head.size(), head) != 0) return false;
    size_t at = head.size();
    while (at + 2 <= text.size() && (text[at] == 'r' || text[at] == 'u') && text[at + 1] == ' ') {
        bool removal = text[at] == 'u';
        at += 2;
        std::string from, to;
        if (!removal) {
            if (!get_journal_name(text, &at, &from) || at >= text.size() || text[at] != ' ') return false;
            at++;
        }
        if (!get_journal_name(text, &at, &to) || at >= text.size() || text[at] != '\n') return false;
        at++;
        entries->emplace_back(removal ? std::string() : dir + "/" + from, dir + "/" + to);
    }
    return text.compare(at, std::string::npos, "end " + std::to_string(entries->size()) + "\n") == 0;
}

}  // namespace

namespace {

// The whole text of a journal; false when there is none (errno ENOENT) or
// it cannot be read.
bool read_journal(const std::string &path, std::string *text) {
    int fd = QvOpenAs(path.c_str(), qv_open::read);
    if (fd < 0) return false;
    char buffer[1 << 14];
    bool ok = true;
    for (;;) {
        long n = QvReadSome(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    QvCloseFile(fd);
    return ok;
}

// One line of a data journal: a rename (r), a removal (u), a rename whose
// file's image follows (w: bytes [at, at + size) of the text), or an image
// written at its name without a temporary (n).
struct data_entry {
    char kind;
    std::string from, to;
    size_t at = 0, size = 0;
};

// The boot id and entries of a whole data journal: "S commit journal 2",
// "boot " id, lines as those of the journal of renames, where a "w" line
// ends with the image's size and is followed by the image and a newline;
// then "end " and the count.  false when it is not whole.
bool parse_data_journal(const std::string &dir, const std::string &text, std::string *boot,
                        std::vector<data_entry> *entries) {
    const std::string head = "S commit journal 2\nboot ";
    if (text.compare(0, head.size(), head) != 0) return false;
    size_t at = head.size();
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) return false;
    *boot = text.substr(at, eol - at);
    at = eol + 1;
    while (at + 2 <= text.size() && std::strchr("ruwn", text[at]) && text[at + 1] == ' ') {
        data_entry e;
        e.kind = text[at];
        at += 2;
        if (e.kind == 'r' || e.kind == 'w') {
            if (!get_journal_name(text, &at, &e.from) || at >= text.size() || text[at] != ' ') return false;
            e.from = dir + "/" + e.from;
            at++;
        }
        if (!get_journal_name(text, &at, &e.to)) return false;
        e.to = dir + "/" + e.to;
        if (e.kind == 'w' || e.kind == 'n') {
            if (at >= text.size() || text[at] != ' ') return false;
            size_t digits = 0;
            for (at++; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 12; at++, digits++)
                e.size = e.size * 10 + static_cast<size_t>(text[at] - '0');
            if (digits == 0 || at >= text.size() || text[at] != '\n') return false;
            e.at = at + 1;
            if (e.size > text.size() - e.at) return false;
            at = e.at + e.size;
        }
        if (at >= text.size() || text[at] != '\n') return false;
        at++;
        entries->push_back(std::move(e));
    }
    return text.compare(at, std::string::npos, "end " + std::to_string(entries->size()) + "\n") == 0;
}

// A new temporary of this process beside path, holding bytes (not yet
// flushed): its descriptor, or -1.
int rewrite_temp(const std::string &path, const char *bytes, size_t n, std::string *temp) {
    std::string dir = durable_dirname(path);
    for (;;) {
        *temp = dir + "/" + durable_temp_prefix() + "j" + std::to_string(durable_process().journal_counter++);
        int fd = QvOpenAs(temp->c_str(), qv_open::create_new);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        if (durable_write_all(fd, bytes, n)) return fd;
        QvCloseFile(fd);
        native_unlink(temp->c_str());
        return -1;
    }
}

// Writes the files of the listed entries again from the journal: each a
// new temporary, all flushed together, then renamed over its file.  false
// when one fails (errno set; the files whose rename was made stay new).
bool rewrite_from_journal(const std::string &text, const std::vector<const data_entry *> &which) {
    std::vector<std::string> temps(which.size());
    std::vector<int> fds;
    bool ok = true;
    for (size_t i = 0; i < which.size() && ok; i++) {
        int fd = rewrite_temp(which[i]->to, text.data() + which[i]->at, which[i]->size, &temps[i]);
        if (fd < 0) ok = false;
        else fds.push_back(fd);
    }
    std::vector<int> errors(fds.size(), 0);
    if (ok) {
        for (size_t i = 0; i < fds.size(); i++)
            if (inject(durable_step::sync)) errors[i] = errno;
        QvSyncFilesData(fds.data(), fds.size(), errors.data());
    }
    for (int fd : fds) QvCloseFile(fd);
    int error = 0;
    for (int e : errors) error = error ? error : e;
    for (size_t i = 0; i < fds.size(); i++) {
        if (ok && !error && native_rename(temps[i].c_str(), which[i]->to.c_str()) == 0) continue;
        if (!error) error = errno ? errno : EIO;
        native_unlink(temps[i].c_str());
    }
    if (!ok || error) {
        errno = error ? error : errno;
        return false;
    }
    return true;
}

// Carries out a data journal: false when it must be left (errno set).
// files_whole: the journal was renamed once every file it names was whole
// (a writing journal was not).
bool carry_out_data_journal(const std::string &dir, const std::string &text, bool files_whole) {
    std::string boot;
    std::vector<data_entry> entries;
    if (!parse_data_journal(dir, text, &boot, &entries)) return true;  // not whole: dropped
    // Since the system started, what its cache holds of the files is theirs.
    bool same_system = files_whole && !boot.empty() && boot == durable_boot_id();
    // The files whose contents the journal holds last.
    std::vector<const data_entry *> images;
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i].kind != 'w' && entries[i].kind != 'n') continue;
        bool later = false;
        for (size_t k = i + 1; k < entries.size() && !later; k++) later = entries[k].to == entries[i].to;
        if (!later) images.push_back(&entries[i]);
    }
    if (!same_system && !rewrite_from_journal(text, images)) return false;
    for (const data_entry &e : entries) {
        int rc = 0;
        if (e.kind == 'n') {
            continue;  // at its name (written again above when it may not be whole)
        } else if (e.kind == 'u') {
            rc = native_unlink(e.to.c_str());
        } else if (e.kind == 'r' || same_system) {
            rc = native_rename(e.from.c_str(), e.to.c_str());
        } else {
            native_unlink(e.from.c_str());  // its data may be lost: written again above
        }
        // Done already, when it was made before.
        if (rc != 0 && errno != ENOENT) return false;
    }
    // Many files while the system holds little unwritten data: one flush
    // of the file system; else (or when it fails) each file's own.
    bool one_flush = false;
    if (same_system && images.size() >= DURABLE_GROUP_FLUSH_MIN && little_unwritten_data()) {
        int fd = QvOpenAs(dir.c_str(), qv_open::directory);
        if (fd >= 0) {
            int rc;
            while ((rc = native_syncfs(fd)) != 0 && errno == EINTR) {
            }
            one_flush = rc == 0;
            QvCloseFile(fd);
        }
    }
    if (same_system && !one_flush) {
        // Flushed where they are; one that cannot be is written again.
        std::vector<int> fds, errors;
        std::vector<const data_entry *> opened, again;
        for (const data_entry *e : images) {
            int fd = QvOpenAs(e->to.c_str(), qv_open::read);
            if (fd < 0) {
                again.push_back(e);
                continue;
            }
            fds.push_back(fd);
            opened.push_back(e);
        }
        errors.assign(fds.size(), 0);
        for (size_t i = 0; i < fds.size(); i++)
            if (inject(durable_step::sync)) errors[i] = errno;
        QvSyncFilesData(fds.data(), fds.size(), errors.data());
        for (size_t i = 0; i < fds.size(); i++) {
            QvCloseFile(fds[i]);
            if (errors[i]) again.push_back(opened[i]);
        }
        if (!again.empty() && !rewrite_from_journal(text, again)) return false;
    }
    // The names are on the disk before the journal goes.
    struct stat st;
    std::string meta = dir + "/__Meta";
    if (QvLstat(meta.c_str(), &st) == 0) durable_sync_dir(meta);
    return durable_sync_dir(dir);
}

}  // namespace

namespace {

// The head of a data journal: its boot line; false when there is none.
bool data_journal_boot(const std::string &dir, std::string *boot) {
    int fd = QvOpenAs((dir + "/" + DURABLE_DATA_JOURNAL).c_str(), qv_open::read);
    if (fd < 0) return false;
    char head[160];
    long n;
    while ((n = QvReadSome(fd, head, sizeof head)) < 0 && errno == EINTR) {
    }
    QvCloseFile(fd);
    const std::string text(head, n > 0 ? static_cast<size_t>(n) : 0), start = "S commit journal 2\nboot ";
    size_t eol = text.find('\n', start.size());
    if (text.compare(0, start.size(), start) != 0 || eol == std::string::npos) return false;
    *boot = text.substr(start.size(), eol - start.size());
    return true;
}

bool path_there(const std::string &path) {
    struct stat st;
    return QvLstat(path.c_str(), &st) == 0;
}

// Whether the data journal of dir rests: written by this engine once every
// name it lists was made, by the system that still runs (so its files are
// whole, in that system's cache if not yet on the disk), with no other
// journal beside it.  It is kept only to write its files again after a
// restart: no lock needs to carry it out, and no reader to wait for it.
// The journal is read whole and its names looked at: a journal under that
// name may have come before its names were made (an older build named it
// so at once), and a file it lists may be gone.  The entries and text,
// when asked for, are those read.
bool data_journal_rests(const std::string &dir, std::string *text_out = nullptr,
                        std::vector<data_entry> *entries_out = nullptr) {
    if (path_there(dir + "/" + DURABLE_WRITING_JOURNAL) || path_there(dir + "/" + DURABLE_JOURNAL)) return false;
    const std::string &here = durable_boot_id();
    std::string boot;
    // The head first: after a restart there is no need to read on.
    if (here.empty() || !data_journal_boot(dir, &boot) || boot != here) return false;
    std::string text;
    std::vector<data_entry> entries;
    if (!read_journal(dir + "/" + DURABLE_DATA_JOURNAL, &text) ||
        !parse_data_journal(dir, text, &boot, &entries) || boot != here)
        return false;
    // Made: no temporary left, each file written there, each removal done
    // (the last entry of a name tells).
    std::unordered_set<std::string> seen;
    for (size_t i = entries.size(); i-- > 0;) {
        const data_entry &e = entries[i];
        if ((e.kind == 'r' || e.kind == 'w') && path_there(e.from)) return false;
        if (!seen.insert(e.to).second) continue;
        if (path_there(e.to) != (e.kind != 'u')) return false;
    }
    if (text_out) *text_out = std::move(text);
    if (entries_out) *entries_out = std::move(entries);
    return true;
}

}  // namespace

bool durable_rename_group::carry_resting_journal(std::string *carried, size_t *count) {
    std::string text;
    std::vector<data_entry> entries;
    if (!data_journal_rests(dir_, &text, &entries)) return false;
    // Young: its files have not been written to the disk by the system yet,
    // and a flush of each would wait for the disk.  An older one's files
    // most likely have: retiring it costs little then.
    struct stat st;
    if (QvLstat((dir_ + "/" + DURABLE_DATA_JOURNAL).c_str(), &st) != 0 ||
        std::time(nullptr) - st.st_mtime > DURABLE_RESTING_CARRY_SECONDS)
        return false;
    size_t images = 0;
    for (const data_entry &e : entries) images += e.size;
    if (images + journal_bytes_ > static_cast<size_t>(std::max(0L, durable_process().journal_data_limit)))
        return false;
    // What this commit changes again is left out: its own entries follow.
    std::unordered_set<std::string> changed;
    for (const pending &p : renames_) changed.insert(p.to);
    const size_t skip = dir_.size() + 1;
    for (const data_entry &e : entries) {
        if (changed.count(e.to)) continue;
        *carried += e.kind;
        *carried += ' ';
        if (e.kind == 'r' || e.kind == 'w') {
            put_journal_name(*carried, e.from.substr(skip));
            *carried += ' ';
        }
        put_journal_name(*carried, e.to.substr(skip));
        if (e.kind == 'w' || e.kind == 'n') {
            *carried += ' ' + std::to_string(e.size) + '\n';
            carried->append(text, e.at, e.size);
        }
        *carried += '\n';
        ++*count;
    }
    return true;
}

bool recover_commit_journal(const std::string &dir, bool retire) {
    // A resting journal is left as it is (see data_journal_rests).
    if (!retire && path_there(dir + "/" + DURABLE_DATA_JOURNAL) && data_journal_rests(dir)) return true;
    // Out of any group: the flushes and names below are made now.
    durable_rename_group *group = open_group;
    open_group = nullptr;
    struct restore_group {
        durable_rename_group *g;
        ~restore_group() { open_group = g; }
    } restore{group};
    std::string text;
    // A journal whose files are whole, then one that was writing them.
    for (const char *name : {DURABLE_DATA_JOURNAL, DURABLE_WRITING_JOURNAL}) {
        text.clear();
        if (read_journal(dir + "/" + name, &text)) {
            if (!carry_out_data_journal(dir, text, std::strcmp(name, DURABLE_DATA_JOURNAL) == 0)) return false;
            drop_journal(dir, name);
        } else if (errno != ENOENT) {
            return false;
        }
    }
    text.clear();
    if (!read_journal(dir + "/" + DURABLE_JOURNAL, &text)) return errno == ENOENT;
    std::vector<std::pair<std::string, std::string>> entries;
    if (parse_journal(dir, text, &entries) && carry_out(entries, true) < entries.size()) return false;
    durable_sync_dir(dir + "/__Meta");
    drop_journal(dir);
    return true;
}

namespace {

// The directory whose journal commits dir: dir itself, or the directory a
// __Meta belongs to.
std::string journal_dir(const std::string &dir) {
    size_t slash = dir.find_last_of('/');
    return slash != std::string::npos && slash > 0 && dir.compare(slash + 1, std::string::npos, "__Meta") == 0
               ? dir.substr(0, slash)
               : dir;
}

}  // namespace

bool commit_journal_waiting(const std::string &dir) {
    std::string home = journal_dir(dir);
    return path_there(home + "/" + DURABLE_JOURNAL) || path_there(home + "/" + DURABLE_WRITING_JOURNAL) ||
           (path_there(home + "/" + DURABLE_DATA_JOURNAL) && !data_journal_rests(home));
}

namespace {

void retire_data_journal_for(const std::string &path) {
    std::string dir = journal_dir(durable_dirname(path));
    if (!path_there(dir + "/" + DURABLE_DATA_JOURNAL)) return;
    dir_lock lock(dir);
    recover_commit_journal(dir, true);
}

void flush_journaled_file(const std::string &path) {
    if (!path_there(journal_dir(durable_dirname(path)) + "/" + DURABLE_DATA_JOURNAL)) return;
    int fd = QvOpenAs(path.c_str(), qv_open::read);
    if (fd < 0) return;
    (void)durable_sync(fd);
    QvCloseFile(fd);
}

}  // namespace

void settle_commit_journal(const std::string &dir) {
    if (commit_journal_waiting(dir)) dir_lock lock(journal_dir(dir));
}

// ---- fault injection ------------------------------------------------------------------

void durable_fail_nth(durable_step step, long nth, int error) {
    durable_process().injected = {step, nth, error};
}

bool durable_failure_pending() { return durable_process().injected.countdown > 0; }

// ---- the directory lock ------------------------------------------------------------

namespace {

std::vector<lock_entry> &lock_table() { return durable_process().locks; }

int held_lock_descriptor(const std::string &dir) {
    for (const lock_entry &e : lock_table())
        if (e.depth > 0 && e.path == dir) return e.fd;
    return -1;
}

}  // namespace

// ---- temporaries of dead processes ---------------------------------------------------

namespace {

// The process a temporary name may belong to: "___" + pid in hex + an
// optional kind letter + one counter character.  Since the kind letters b
// and the counter characters can be hex digits too, a name may be read in
// two ways; each reading gives a candidate pid.
std::vector<long> temporary_owners(const char *name) {
    std::vector<long> owners;
    size_t n = std::strlen(name);
    if (n < 5 || std::strncmp(name, "___", 3) != 0) return owners;
    // The names of an all-or-nothing group: pid in hex, "j", a decimal counter.
    if (const char *j = std::strchr(name + 3, 'j')) {
        size_t at = static_cast<size_t>(j - name);
        bool digits = at + 1 < n && std::strspn(j + 1, "0123456789") == n - at - 1;
        bool hex = at > 3 && at - 3 <= 8 && std::strspn(name + 3, "0123456789abcdef") == at - 3;
        if (digits && hex) owners.push_back(std::strtol(std::string(name + 3, at - 3).c_str(), nullptr, 16));
        if (digits && hex) return owners;
    }
    unsigned char counter = static_cast<unsigned char>(name[n - 1]);
    if (counter < '0' || counter >= '0' + 78) return owners;
    auto hex_pid = [&](size_t from, size_t to) {
        if (to <= from || to - from > 8) return;
        long pid = 0;
        for (size_t i = from; i < to; i++) {
            char c = name[i];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return;
            pid = pid * 16 + digit;
        }
        owners.push_back(pid);
    };
    hex_pid(3, n - 1);
    if (std::strchr("nbo", name[n - 2])) hex_pid(3, n - 2);
    return owners;
}

bool process_alive(long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return QvKill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::map<sweep_key, std::time_t> &last_sweeps() { return durable_process().last_sweeps; }

// Directories are swept when first locked by the process and then at most
// once in this many seconds, so that the commit of a task stays cheap.
constexpr std::time_t SWEEP_INTERVAL = 60;

// Takes the lock of the directory open as fd, waiting in the system's
// queue while another process holds it.  A holder that keeps it (a session
// stopped in its commit, a long commit) is named once on the console, and
// an interrupt gives the wait up: it is raised as the interrupt it is.
// false when the lock cannot be had at all.
struct lock_wait {
    int fd;
    const std::string *dir;
    long waited_ms = 0;
    bool told = false;
    static constexpr long PERIOD_MS = 100, QUIET_MS = 2000;  // told after QUIET_MS, at once for a stopped holder

    static bool keep_waiting(void *data) {
        auto *w = static_cast<lock_wait *>(data);
        if (S_process.pending_signal == SIGINT && S_evaluator) return false;
        w->waited_ms += PERIOD_MS;
        if (!w->told) w->tell();
        return true;
    }
    void tell() {
        long holder = QvLockHolder(fd);
        bool stopped = holder > 0 && QvProcessStopped(holder);
        if (!stopped && waited_ms < QUIET_MS) return;
        told = true;
        const std::string text = "Waiting for " +
                                 (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")) +
                                 (stopped ? " (stopped)" : "") + ", which holds the lock of \"" + *dir +
                                 "\" (an interrupt stops the wait)\n";
        if (S_newio_stderr) {
            S_newio_fputs(text.c_str(), S_newio_stderr);
            S_newio_fflush(S_newio_stderr);
        } else {
            std::fputs(text.c_str(), stderr);
        }
    }
};

bool wait_for_lock(int fd, const std::string &dir) {
    int rc;
    while ((rc = QvTryLockFile(fd)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    lock_wait wait{fd, &dir};
    if (QvLockFileAsking(fd, lock_wait::PERIOD_MS, lock_wait::keep_waiting, &wait) == 0) return true;
    // The interrupt of the task (a commit is undone; a session that was
    // opening its working data does not start).
    if (errno == EINTR && S_evaluator) check_signals(S_evaluator);
    return false;
}

}  // namespace

long remove_dead_temporaries(const std::string &dir) {
    qv_dir *d = QvOpenDir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (const char *entry = QvReadDir(d)) {
        std::vector<long> owners = temporary_owners(entry);
        if (owners.empty()) continue;
        bool dead = true;
        for (long pid : owners) dead = dead && !process_alive(pid);
        if (dead) stale.emplace_back(entry);
    }
    QvCloseDir(d);
    long removed = 0;
    for (const std::string &name : stale) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (QvLstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && QvUnlink(path.c_str()) == 0) removed++;
    }
    return removed;
}

dir_lock::dir_lock(const std::string &dir) {
    auto &table = lock_table();
    // A directory this process holds by the same path nests without a look
    // at the file system (the commit locks it once per object).
    for (size_t i = 0; i < table.size(); i++) {
        if (table[i].depth > 0 && table[i].path == dir) {
            table[i].depth++;
            slot_ = static_cast<long>(i);
            return;
        }
    }
    struct stat st;
    if (QvStat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    for (size_t i = 0; i < table.size(); i++) {
        if (table[i].depth > 0 && table[i].device == st.st_dev && table[i].inode == st.st_ino) {
            table[i].depth++;
            slot_ = static_cast<long>(i);
            return;
        }
    }
    int fd = QvOpenAs(dir.c_str(), qv_open::directory);
    if (fd < 0) return;
    try {
        if (!wait_for_lock(fd, dir)) {
            QvCloseFile(fd);
            return;
        }
    } catch (...) {
        QvCloseFile(fd);  // an interrupt gave the wait up
        throw;
    }
    // What a killed commit left is done (or dropped) before anything is read;
    // while a journal is left its temporaries stay.
    bool recovered = recover_commit_journal(dir);
    std::time_t now = std::time(nullptr);
    std::time_t &swept = last_sweeps()[{dir, st.st_dev, st.st_ino}];
    if (recovered && (swept == 0 || now - swept >= SWEEP_INTERVAL)) {
        swept = now;
        remove_dead_temporaries(dir);
    }
    for (size_t i = 0; i < table.size(); i++) {
        if (table[i].depth == 0) {
            table[i] = {st.st_dev, st.st_ino, dir, fd, 1};
            slot_ = static_cast<long>(i);
            return;
        }
    }
    table.push_back({st.st_dev, st.st_ino, dir, fd, 1});
    slot_ = static_cast<long>(table.size() - 1);
}

dir_lock::~dir_lock() {
    if (slot_ < 0) return;
    lock_entry &e = lock_table()[static_cast<size_t>(slot_)];
    if (--e.depth > 0) return;
    QvUnlockFile(e.fd);
    QvCloseFile(e.fd);
    e.fd = -1;
}
