// Helpers of the database tests: temporary chapters on disk, the database
// layer brought up without the standard libraries, files as bytes, and a
// reset of the search list and the database table after each test.  The
// fixtures stand on the layer fixture (db_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../builtins/structure_objects.h"
#include "faults/call_faults.h"
#include "db/attach.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/filenames.h"
#include "db/frame_names.h"
#include "db/listing.h"
#include "db/search.h"
#include "db/object_reader.h"
#include "db/store_format.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace db_test {

using structure_test::error_of;
using structure_test::warning_of;

// The C library calls a test can make fail (support/faults/call_faults.h).
using call_faults::FAULT_KILL;
using call_faults::FAULT_KILL_STATUS;
using call_faults::FAULT_SHORT;
using call_faults::FAULT_TORN_KILL;
using call_faults::failing_call;
using call_faults::flushes_skipped;
using call_faults::libc_call;
using call_faults::syncfs_error;

using bytes = std::vector<unsigned char>;

// While it lives, the flushes of files to the disk do nothing.
struct skipped_flushes {
    skipped_flushes() { flushes_skipped = true; }
    ~skipped_flushes() { flushes_skipped = false; }
    skipped_flushes(const skipped_flushes &) = delete;
    skipped_flushes &operator=(const skipped_flushes &) = delete;
};
// While one lives, the flush of a whole file system fails with the error
// given, and a group of many files takes that flush whatever the system has
// not yet written, unless a limit is given.
struct failing_syncfs {
    explicit failing_syncfs(int error, long limit_kb = LONG_MAX) : saved_(durable_unwritten_limit_kb()) {
        syncfs_error = error;
        durable_unwritten_limit_kb() = limit_kb;
    }
    ~failing_syncfs() {
        syncfs_error = 0;
        durable_unwritten_limit_kb() = saved_;
    }
    failing_syncfs(const failing_syncfs &) = delete;
    failing_syncfs &operator=(const failing_syncfs &) = delete;

  private:
    long saved_;
};

inline bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string &path, const bytes &b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> list_dir(const std::string &dir) {
    std::vector<std::string> names;
    if (qv_dir *d = QvOpenDir(dir.c_str())) {
        while (const char *e = QvReadDir(d))
            if (std::strcmp(e, ".") && std::strcmp(e, "..")) names.emplace_back(e);
        QvCloseDir(d);
    }
    return names;
}

// Runs work in a child process that ends, as a kill would, at its step
// kill_at: the kill_at-th of its calls that change files (opens, writes,
// renames, removals ...) on a path holding `where`, before it (FAULT_KILL)
// or half-way through it when it is a write (FAULT_TORN_KILL).  kill_at 0:
// the work runs whole, and *steps is the count of those calls it made.
// The child never returns into the test program; *child is its id.
inline void work_killed_at(const std::string &where, long kill_at, int how, const std::function<void()> &work,
                           long *steps = nullptr, pid_t *child = nullptr) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(told[0]);
        long made = 0;
        try {
            failing_call step({libc_call::open, libc_call::write, libc_call::pwrite, libc_call::ftruncate,
                               libc_call::rename, libc_call::link, libc_call::unlink, libc_call::mkdir},
                              kill_at > 0 ? kill_at : LONG_MAX, how, where);
            work();
            made = step.seen();
        } catch (...) {
            _exit(1);
        }
        _exit(::write(told[1], &made, sizeof made) == sizeof made ? 0 : 2);
    }
    if (child) *child = pid;
    ::close(told[1]);
    long made = 0;
    ssize_t got = ::read(told[0], &made, sizeof made);
    ::close(told[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // A kill must land where it was asked: the work reached the step.
    ASSERT_EQ(WEXITSTATUS(status), kill_at > 0 ? FAULT_KILL_STATUS : 0) << "step " << kill_at;
    if (kill_at == 0) {
        ASSERT_EQ(got, ssize_t(sizeof made));
        if (steps) *steps = made;
    }
}

// Whether the process comes to wait for the lock of the directory (within
// a minute), as the system's table of locks shows the waits.  Without that
// table the process is given a while to come to it.
inline bool waits_for_lock(const std::string &dir, pid_t pid) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ", who = " " + std::to_string(pid) + " ";
    for (int tries = 0; tries < 60000; tries++) {
        std::ifstream locks("/proc/locks");
        if (!locks) {
            ::usleep(300000);
            return true;
        }
        for (std::string line; std::getline(locks, line);)
            if (line.find("-> FLOCK") != std::string::npos && line.find(who) != std::string::npos &&
                line.find(inode) != std::string::npos)
                return true;
        ::usleep(1000);
    }
    return false;
}

// The objects handed to the index writer (write_objects_index through
// set_objects_source), in order: a test fills the queue, the source takes.
inline std::vector<std::pair<std::string, s_object *>> &queued_objects() {
    static std::vector<std::pair<std::string, s_object *>> queue;
    return queue;
}
inline s_object *next_queued_object(char **name, evaluator_record *) {
    auto &queue = queued_objects();
    if (queue.empty()) return nullptr;
    static std::string held;
    held = queue.front().first;
    s_object *o = queue.front().second;
    queue.erase(queue.begin());
    *name = held.data();
    return o;
}

// A fresh temporary directory, removed (with its contents) when the object goes.
struct temp_dir {
    std::string path;
    explicit temp_dir(const std::string &under = "/tmp") {
        std::string pattern = under + "/kelb_db_XXXXXX";
        char *made = ::mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~temp_dir() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    // A chapter: path/name/.Data (with __Meta when asked).
    std::string chapter(const std::string &name, bool meta = true) const {
        std::string c = path + "/" + name;
        QvMkdir(c.c_str(), 0777);
        QvMkdir((c + "/.Data").c_str(), 0777);
        if (meta) QvMkdir((c + "/.Data/__Meta").c_str(), 0777);
        return c;
    }
};

template <typename Base>
class DbTestOn : public Base {
  protected:
    using Base::chr;
    using Base::enter_frame;
    using Base::ev;
    using Base::list;
    using Base::name;

    void SetUp() override {
        Base::SetUp();
        // Frames opened by hand are lists (the evaluator's own start as NULL).
        {
            scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
            for (long f = 1; f <= 3 && f <= ev->Frames->nalloc; f++) {
                ev->Frames->value.tree[f - 1] = alcvec(S_MODE_LIST, 0, ev);
                if (ev->f_tables) ev->f_tables[f] = nullptr;
            }
        }
        enter_frame(1);
        ev->running = 1;
        if (!Random_seed_name) init_C_specials(ev);
        ensure_db_table(ev);
        reset_search_list();
    }
    void TearDown() override {
        if (ev && blt_in_NULL) {
            reset_search_list();
            ev->notify_state = 0;
            db_object_name() = nullptr;
        }
        Base::TearDown();
    }

    // Empties the search list and releases every database but the session pair.
    void reset_search_list() {
        while (ev->n_search > 0) delete_search_index(ev->n_search - 1, ev);
        for (long db = 1; db < db_slot_count(); db++) {
            db_record *r = db_at(db);
            if (!r || r->kind == DB_UNUSED) continue;
            r->required = 0;
            r->search_refs = 0;
            unregister_db_names(r, db, ev);
            release_db_slot(db, ev);
        }
        if (ev->perm_assign_table) name_table_clear(ev->perm_assign_table);
    }

    s_object *text(const char *t) { return chr({t}); }

    // Attaches a chapter at the 1-based search position; returns its index.
    long attach_chapter(const std::string &chapter, long position, const char *name = nullptr) {
        long pair[2];
        attach_with_meta(text(chapter.c_str()), name, position - 1, "", 0, nullptr, pair, ev);
        insert_search_index(position - 1, pair, ev);
        return pair[0];
    }

    // Reads the object stored in a file and gives it to take while the file
    // is open; false when the file is missing or not a whole image.
    template <typename F>
    bool read_stored(const std::string &path, F take) {
        object_reader in(nullptr, ev);
        if (!exists(path) || !in.open(path.c_str(), "rb")) return false;
        s_object *object = New_vector(ev);
        object->frame = nullptr;
        std::string problem = error_of(ev, [&] {
            if (const char *message = read_header(in, object, ev)) s_error(ev, "%s", message);
            read_values(in, object, 1, ev);
        });
        if (problem != "(no error)") return false;
        take(object);
        return true;
    }
    // The first double of the object stored in a file, or -1 when the
    // file is missing or not a whole image.
    double stored_value(const std::string &path) {
        double v = -1;
        read_stored(path, [&](s_object *x) { v = x->length > 0 ? x->value.Double[0] : -1; });
        return v;
    }

    // A named list of the given elements.
    s_object *named(std::vector<s_object *> elements, std::vector<const char *> names) {
        return list(std::move(elements), std::move(names));
    }

    // The pending-assignment table of a task, made when missing.
    name_table *pending() {
        if (!ev->perm_assign_table) ev->perm_assign_table = name_table_alloc(20, 2.5, CONSTANT_FRAME, ev);
        return ev->perm_assign_table;
    }
    // A top-level assignment as the evaluator makes it: bound in frame 1 and pending.
    void assign_top(const char *name_text, s_object *value) {
        set_in_frame(1, value, name(name_text), ev);
        name_enter(name(name_text), pending(), -1, reinterpret_cast<long>(value), ev);
    }
};

// A test with the chapter "work" on disk (not attached).
template <typename Base>
class ChapterTestOn : public DbTestOn<Base> {
  protected:
    void SetUp() override {
        DbTestOn<Base>::SetUp();
        if (this->IsSkipped()) return;
        chapter = dir.chapter("work");
        data = chapter + "/.Data";
    }
    temp_dir dir;
    std::string chapter, data;
};

// A test with the chapter "work" attached at position 1 as "w".
template <typename Base>
class AttachedChapterTestOn : public ChapterTestOn<Base> {
  protected:
    void SetUp() override {
        ChapterTestOn<Base>::SetUp();
        if (this->IsSkipped()) return;
        work = this->attach_chapter(this->chapter, 1, "w");
    }
    long work = -3;  // its database
};

}  // namespace db_test
