// The compiled library "S.so" beside an attached chapter's .Data: opened
// when the chapter is attached for its functions, searched after the
// libraries opened from S, closed when the chapter is detached.  Attaching
// must not run code that others could have put there: the file must belong
// to the user and be writable by nobody else; a library already loaded in
// the process is found among the loaded ones rather than opened again.
// Every open and close is counted in the database state, where the load
// table sees that its cached addresses may be stale.
#include "db/chapter_libraries.h"

#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db_state.h"
#include "platform/platform.h"

// One per attached chapter with a library; the database record holds it.
struct opened_library {
    void *handle;      // from dlopen, never null
    std::string path;  // the library file
};

namespace {

// The library path: the directory's last component replaced by "S.so".
std::string library_beside(const char *directory) {
    std::string dir = directory ? directory : "";
    if (char *full = QvRealPath(dir.c_str())) {
        dir = full;
        std::free(full);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + "S.so";
}

// Whether the file may be opened: the user's own, writable only by its owner.
bool trusted_file(const std::string &path, evaluator_record *ev) {
    struct stat st;
    if (QvStat(path.c_str(), &st) != 0) return false;  // no library: nothing to say
    if (!S_ISREG(st.st_mode)) return false;
    if (st.st_uid != QvGeteuid()) {
        s_warning(ev, "Library \"%s\" not opened: it does not belong to you", path.c_str());
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        s_warning(ev, "Library \"%s\" not opened: others than its owner may write it", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

void init_library(void *handle, const char *initialiser, evaluator_record *ev) {
    void *routine = QvDlSymDefined(handle, initialiser);
    if (!routine) {
        if (std::string(initialiser) != "LibMain")
            s_warning(ev, "Initializer routine \"%s\" not found", initialiser);
        return;
    }
    if (reinterpret_cast<int (*)()>(routine)() == 0) {
        QvDlClose(handle);
        s_error(ev, "Library initializer routine returned FALSE");
    }
}

opened_library *dl_open_S_library(const char *directory, const char *initialiser,
                                     evaluator_record *ev) {
    std::string path = library_beside(directory);
    if (!trusted_file(path, ev)) return nullptr;
    void *handle = QvDlOpen(path.c_str(), qv_dl_now | qv_dl_noload);
    bool fresh = !handle;
    if (fresh) handle = QvDlOpen(path.c_str(), qv_dl_now);
    if (!handle) {
        const char *why = QvDlError();
        s_warning(ev, "%s: %s", path.c_str(), why ? why : "unknown error");
        return nullptr;
    }
    db_st().chapter_library_opens.fetch_add(1, std::memory_order_acq_rel);
    S_process.routine_generation.fetch_add(1, std::memory_order_acq_rel);
    if (fresh && initialiser && *initialiser && std::string(initialiser) != "*")
        init_library(handle, initialiser, ev);
    return new opened_library{handle, path};
}

void dl_close_library(opened_library *library, evaluator_record *) {
    if (!library) return;
    // Counted first: the load table drops what it found here before it
    // answers again.
    db_st().chapter_library_closes.fetch_add(1, std::memory_order_acq_rel);
    S_process.routine_generation.fetch_add(1, std::memory_order_acq_rel);
    QvDlClose(library->handle);
    delete library;
}

void *dl_get_entry(opened_library *library, const char *symbol, evaluator_record *) {
    return library ? QvDlSymDefined(library->handle, symbol) : nullptr;
}
