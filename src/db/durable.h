// Durable file replacement for the database directories: uniquely named
// temporaries ("___" prefix, created exclusively) in the target directory,
// flushing to the disk, backups made by links, renames that replace a name
// in one step, and the advisory lock of a .Data directory.
//
// The rule every writer keeps: a name holds either its old or its new
// contents at every moment; the old file is never unlinked before the new
// one has taken its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct evaluator_record;
class dir_lock;

// ---- descriptors -------------------------------------------------------------

// The prefix of this process's temporaries: "___" + the process id in hex
// + kind (a letter or nothing).
std::string durable_temp_prefix(const char *kind = "");

// Creates a new file exclusively: dir + "/" + prefix + a character from a
// process counter; returns the descriptor (read/write) and the path, or -1
// when every name of the counter's range is taken or the create fails.
int durable_create_temp(const std::string &dir, const std::string &prefix, std::string *path);
// Writes all bytes at the descriptor's position; false on failure (errno set).
bool durable_write_all(int fd, const void *bytes, size_t n);
// Writes all bytes at a file offset (the position is unchanged).
bool durable_pwrite_all(int fd, const void *bytes, size_t n, long offset);
// Flushes a file's data to the disk; false on failure.
bool durable_sync(int fd);
// Flushes and closes a temporary made by durable_create_temp, open as fd
// at path and not renamed yet; false when either fails (the descriptor is
// closed in every case).  In an open group of its directory and prefix the
// group takes the descriptor: both wait for the group's flush (see below).
bool durable_sync_close_temp(int fd, const std::string &path);
// Flushes a directory (the names it holds); failures are ignored by callers
// on file systems that cannot do it.
bool durable_sync_dir(const std::string &dir);
// Closes a descriptor; false on failure.
bool durable_close(int fd);
// Moves the descriptor's position; the new position or -1.
long durable_seek(int fd, long offset, int whence);
// Size of an open file, -1 when unknown.
long durable_file_size(int fd);
// Sets the length of an open file; false on failure.
bool durable_truncate(int fd, long length);

// ---- names ---------------------------------------------------------------------

// Replaces `to` by `from` in one step (rename); false with errno set.
bool durable_rename(const std::string &from, const std::string &to);
// Makes `to` a second name of `from`; false with errno set.
bool durable_link(const std::string &from, const std::string &to);
// Removes a name (unlink); false with errno set.  In an all-or-nothing
// group of its directory the removal waits for the group's commit.
bool durable_remove(const std::string &path);
// Makes target hold the present contents of path without touching path: a
// link (or, where links are refused, a copy) under a temporary name in the
// target's directory, flushed and renamed over target.  false on failure,
// when target is as it was.
bool durable_backup(const std::string &path, const std::string &target);
// Moves a damaged file out of the way, under its name + ".damaged" (and a
// number when that is taken): no object can have such a name.  The new
// path, or "" when it could not be moved.
std::string durable_set_aside(const std::string &path);
// The directory part of a path ("." for a bare name).
std::string durable_dirname(const std::string &path);

// ---- a group of replacements ----------------------------------------------------

// While a group is open (one per thread), the files made by
// durable_create_temp with the group's prefix in its directory are renamed
// over their targets only when the group is flushed, all in the order
// their renames were asked, and the directory is then flushed once.  Each
// temporary is complete before its rename is asked and on the disk before
// the rename is made, so every name still holds its old or its new
// contents at every moment; the group saves the flush of the directory per
// file.  A flush of the group's directory asked while it is open waits for
// the group's flush.  The data of many files are flushed by one flush of
// their file system; when it fails, none of them takes its name and their
// temporaries are removed.
// From this many files waiting for one flush on, a group makes their data
// durable with one flush of their file system instead of one per file.  It
// costs less processor time from about six files on, but it also waits for
// whatever other programs have written to that file system (seconds, on a
// busy one), so smaller groups keep the flush per file.
constexpr size_t DURABLE_GROUP_FLUSH_MIN = 32;
// And only while the system holds at most this much data not yet written
// to its disks (kB, as /proc/meminfo counts it): that flush waits for all
// of it.  Settable so that the tests can take that road on any machine.
long &durable_unwritten_limit_kb();

struct durable_rename_failure {
    std::string from, to, label;
    int error = 0;
    bool removed = false;  // the group's data could not be flushed: its temporaries are gone
    bool kept = false;     // past an all-or-nothing group's commit point: the journal holds it all
};
//
// An all-or-nothing group holds every rename and removal in its directory
// until it is flushed, which commits them together: the data of every new
// file is flushed first, then the commit journal (DURABLE_JOURNAL, the
// list of renames and removals) is written, flushed and renamed into
// place, and only then are the names changed.  A process killed before the
// journal took its name leaves the old state (its temporaries are swept);
// one killed after it leaves a journal that the next process to lock the
// directory carries out (recover_commit_journal).  Such a group takes the
// temporaries of every kind this process makes in its directory, under
// names of their own ("___" + pid in hex + "j" + a decimal counter), since
// a commit may hold thousands at once.  The directory's __Meta (its meta
// data) is part of the same commit.
constexpr const char *DURABLE_JOURNAL = "___commit";
//
// A flush per file waits for the disk each time, and one flush of the file
// system for whatever other programs have written; so such a commit, on
// any machine, copies the images of its small files into its journal
// instead, so that the one flush of the journal makes all of them durable.
// Most images its writers hand over in memory (image_room, take_image): the
// file is written only past the commit point, from the journal's copy,
// straight under its name where none was there (a replaced file still
// takes its name by a rename); images of files written whole and closed by
// their writers are read back.  While the files are written the journal is
// named DURABLE_WRITING_JOURNAL; found by the next lock (the commit was
// killed meanwhile), all its files are written again from it.  Once every
// name it lists is made it is renamed DURABLE_DATA_JOURNAL (a name older
// sessions do not read as a journal of theirs) and rests: while the system
// that wrote the files runs they are whole (in its cache if not yet on the
// disk), and nothing needs to flush them.  Found after the system
// restarted (its cache of unwritten data lost), the files are written
// again from it.  The next commit of images in the directory carries the
// resting journal's entries into its own journal, whose one flush makes
// both durable, while it is young (DURABLE_RESTING_CARRY_SECONDS) and the
// two fit in the journal's limit; otherwise, and before any name there
// changes out of a commit, the resting journal is retired: its files are
// flushed where they are (many, while the system holds little unwritten
// data, by one flush of the file system) and it is dropped.  A commit of
// fewer such files than DURABLE_DATA_JOURNAL_MIN flushes them.
constexpr const char *DURABLE_DATA_JOURNAL = "___commitd";
// A resting journal older than this is retired rather than carried: the
// system has most likely written its files to the disk by then, so that
// their flushes cost little.
constexpr long DURABLE_RESTING_CARRY_SECONDS = 60;
constexpr size_t DURABLE_DATA_JOURNAL_MIN = 2;
// The largest file whose image goes into the journal, and the most bytes
// of images one journal holds by default (settable: 0 keeps every file's
// own flush, so that the tests can take that road on any machine).
constexpr long DURABLE_JOURNAL_FILE_MAX = 64 * 1024;
long &durable_journal_data_limit();
constexpr const char *DURABLE_WRITING_JOURNAL = "___commitw";

// Below this many questions a reading of the directory costs more than a
// look at each file (a chapter may hold many thousands).
constexpr size_t DURABLE_LISTING_MIN = 16;

class durable_rename_group {
  public:
    // An empty directory makes an idle group.
    durable_rename_group(const std::string &dir, const std::string &prefix, bool all_or_nothing = false);
    // Applies what is pending (failures leave their temporaries).
    ~durable_rename_group();
    durable_rename_group(const durable_rename_group &) = delete;
    durable_rename_group &operator=(const durable_rename_group &) = delete;
    // The label of the renames asked from now on (an object's name).
    void label(const std::string &text);
    // Applies the pending renames and flushes the directory; false with
    // the first failure since the last flush when a rename or a file's
    // flush failed (the others are made), or when the one flush of many
    // files failed (none is made).
    bool flush(durable_rename_failure *failed);
    // Removes what is pending, renaming nothing.
    void drop();
    // The innermost group open on this thread, or null.
    static durable_rename_group *open_here();
    bool all_or_nothing() const { return all_or_nothing_; }
    // The most bytes of a file's image in dir the group takes in memory
    // now (see DURABLE_WRITING_JOURNAL); 0 when it takes none, as in a
    // commit announced (will_ask) with fewer than DURABLE_DATA_JOURNAL_MIN
    // objects.
    size_t image_room(const std::string &dir);
    // Takes the whole image of the file at path (at most image_room bytes),
    // in place of a temporary and its rename; replaces: a file may be
    // there.  Nothing is written before the commit.
    void take_image(const std::string &path, std::string image, bool replaces);
    // Whether a file named `name` may be in dir (one of the group's
    // directories) now.  From the DURABLE_LISTING_MIN-th question on, the
    // group reads the directory once and keeps it locked until the group
    // ends, so that no other session can add a name meanwhile; the names
    // this process gives in it are noted.  true when it cannot be told
    // (fewer questions, a directory that cannot be read or locked): the
    // caller looks at the file itself.  A name listed may have gone.
    bool may_exist(const std::string &dir, const std::string &name);
    // The caller is about to ask may_exist about n names of the group's
    // directory: when the questions will reach DURABLE_LISTING_MIN, the
    // first one reads the directory instead of leaving a look at each file
    // to the caller (a commit of many new objects then probes none).
    void will_ask(size_t n) { expected_questions_ = n; }
    // For the durable calls: path has just been given a name.
    void named(const std::string &path);
    // Whether path is a directory, looked at once in the group's life (the
    // backup directories a commit asks about for every object).
    bool is_directory_once(const std::string &path);

    // For the durable calls: whether the group takes this rename, or
    // skips this directory flush.
    bool defer_rename(const std::string &from, const std::string &to);
    bool defer_sync(int fd);
    bool take_temp(int fd, const std::string &path);
    // Applies what is pending when the group holds descriptors, so that a
    // process out of descriptors gets them back; whether any were held.
    bool give_back_descriptors();
    bool skip_dir_sync(const std::string &dir);
    bool defer_remove(const std::string &path);
    // Whether the temporaries made now in dir take the group's own names.
    bool names_temps(const std::string &dir, const std::string &prefix) const;
    void made_temp(const std::string &dir, const std::string &prefix, const std::string &path, int fd);

  private:
    struct temp {
        std::string path;
        int fd;
        bool sync = false;  // its flush waits for the group's flush
        int own = -1;       // the group's descriptor of the file, for that flush
        bool journaled = false;  // its image goes into the commit journal (data), unflushed
        std::string data;
    };
    struct pending {
        std::string from, to, label;  // from empty: a removal of to (unless at_name)
        bool sync;
        int own;
        bool journaled = false;
        std::string data;
        bool at_name = false;   // data is written at to past the commit point (no temporary)
        bool replaces = false;  // at_name: a file may be at to, replaced by a rename
    };
    // Gives each image taken in memory a temporary of its own, to be
    // flushed and renamed as those of the writers are; false on failure.
    bool write_temps_of_images();
    // Past the commit point of a writing journal: the images written, the
    // renames and removals made, in the journal's order; false on failure,
    // with the failing entry's index in *failed.
    bool write_at_names(size_t *failed);
    // The label of renames_[at], or of the first entry that has one (the
    // special-names file and the index carry none).
    std::string label_at(size_t at) const;
    // Whether the temporary, complete and handed over with fd, goes into
    // the commit journal instead of being flushed (see DURABLE_DATA_JOURNAL).
    bool take_into_journal(temp &t, int fd);
    // The entries of the data journal resting in the directory, as lines of
    // a journal, to go into this commit's (those of names this commit
    // changes left out), and their count; false when it is not to be
    // carried (see DURABLE_RESTING_CARRY_SECONDS).
    bool carry_resting_journal(std::string *carried, size_t *count);
    size_t journal_bytes_ = 0;  // bytes of images taken so far
    std::string dir_, prefix_, label_;
    std::string meta_;  // all-or-nothing: dir_ + "/__Meta", committed with dir_
    bool in_group_dir(const std::string &dir) const { return dir == dir_ || (!meta_.empty() && dir == meta_); }
    bool in_group_name(const std::string &path) const;
    std::vector<temp> temps_;
    bool defer(temp &t, int own);
    size_t waiting_for_flush() const;
    // Whether the file deferred now is to wait for one flush of the file
    // system (so the group keeps no descriptor of it).
    bool expect_one_flush();
    int one_flush_expected_ = -1;  // -1: not asked since the last apply
    size_t waiting_ = 0;           // temporaries and renames whose flush waits for the group's
    size_t held_ = 0;              // renames_ entries holding a descriptor (own >= 0)
    size_t batch_ = 0;             // the most files flushed together (and descriptors held)
    size_t expected_questions_ = 0;  // see will_ask
    bool flush_file_system(int *error);
    std::vector<pending> renames_;
    struct listing {
        std::string dir;
        std::unique_ptr<dir_lock> lock;
        std::unordered_set<std::string> names;
        bool known = false;  // read under the lock
        size_t asked = 0;
    };
    std::vector<listing> listings_;
    std::vector<std::pair<std::string, bool>> directories_;  // see is_directory_once
    durable_rename_failure failure_;
    bool dir_dirty_ = false;
    bool all_or_nothing_ = false;
    bool failed_ = false;  // all-or-nothing: a file's data could not be flushed, nothing will be committed
    // Flushes the data of the files waiting for it; flushed[i] false where
    // the file of renames_[i] is not on the disk.
    void flush_data(std::vector<bool> &flushed);
    void drop_all(int error);
    // Whether the directory was flushed after the names it changed.
    bool commit_all();
    void apply();
    durable_rename_group *outer_ = nullptr;
};

// Carries out the commit journal a process left in the directory, if any:
// each rename whose temporary is still there is made, each removal too,
// and the journal goes.  A journal that is not whole is dropped (its
// temporaries are swept as those of a dead process).  A resting data
// journal stays, unless retire asks for it to go (its files flushed).
// false when a journal is left that should have gone (it could not be
// carried out).  The directory lock calls it each time it takes the lock
// of the file system.
bool recover_commit_journal(const std::string &dir, bool retire = false);
// Whether a commit journal waits in dir, or (for a directory's __Meta) in
// the directory it belongs to: a commit is past its commit point there and
// its names are changing, or it was killed then (a resting data journal
// does not wait).
bool commit_journal_waiting(const std::string &dir);
// The id of the running system (changes at each start of it); empty when
// it cannot be told.  A data journal made under another id is carried out
// by writing its files again.
const std::string &durable_boot_id();
// Makes the directory whole before it is read: while a commit journal
// waits, the directory's lock is taken, which waits for a commit still
// running and carries out one a killed process left (nothing to do without
// a journal).  A reader that skipped this could see part of a task's
// objects new and the rest old.
void settle_commit_journal(const std::string &dir);

// ---- fault injection ------------------------------------------------------------

// For the tests: the nth call (from 1) from now of a step of the durable
// calls fails with the error, once; nth 0 turns it off.  Flushes of files
// and of directories are the sync step.
enum class durable_step { write, sync, rename, unlink };
void durable_fail_nth(durable_step step, long nth, int error);
// Whether the failure asked is still to come.
bool durable_failure_pending();

// ---- the directory lock ----------------------------------------------------------

// Removes the temporaries ("___" + pid in hex ...) that processes no longer
// running left in a directory; a temporary that may belong to a live
// process stays.  Returns the number removed.  The directory lock does it
// when it is taken (at most once a minute per directory).
long remove_dead_temporaries(const std::string &dir);

// An exclusive advisory lock (flock) of a directory for the life of the
// object.  Locks nest within the process (one descriptor per directory), so
// an update may call another that locks the same directory.  A directory
// that cannot be opened or locked is left unlocked: the lock is advisory.
class dir_lock {
  public:
    explicit dir_lock(const std::string &dir);
    ~dir_lock();
    dir_lock(const dir_lock &) = delete;
    dir_lock &operator=(const dir_lock &) = delete;
    bool held() const { return slot_ >= 0; }

  private:
    long slot_ = -1;  // entry of the process's lock table, or -1
};
