// Dynamic libraries opened from S: dyn.load and dyn.unload through the
// .Internal routine S_dynload (0 open, 1 close, 2 look up), with the
// library's initialiser run once on opening.  Libraries are opened with
// every symbol resolved at once, kept local, and listed in the load table, newest first.
#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/entry_points.h"
#include "ffi/libraries.h"
#include "storage/storage.h"
#include "io/io.h"
#include "platform/platform.h"

void *Unix_lib_open(const char *path, evaluator_record *ev) {
    if (!path || (path[0] == '/' && QvAccess(path, 0) != 0)) return nullptr;  // silently
    void *handle = QvDlOpen(path, qv_dl_now);
    if (!handle) {
        const char *why = QvDlError();
        if (ev && ev->stderr_stream)
            S_newio_fprintf(ev->stderr_stream, "%s: %s\n", path, why ? why : "unknown error");
    }
    return handle;
}

namespace {

bool open_library(const char *path, const char *initialiser, evaluator_record *ev) {
    if (find_opened_library(path)) return true;
    void *handle = Unix_lib_open(path, ev);
    if (!handle) return false;
    if (initialiser && *initialiser && std::string(initialiser) != "*")
        init_library(handle, initialiser, ev);
    if (!open_library_handle(handle, path)) QvDlClose(handle);
    return true;
}

}  // namespace

void *dyn_open(const char *path, evaluator_record *ev) {
    return path && open_library(path, nullptr, ev) ? find_opened_library(path) : nullptr;
}

int dyn_close(void *handle) {
    if (!handle || !close_library_handle(handle)) return 0;
    QvDlClose(handle);
    return 1;
}

extern "C" S_EXPORT s_object *S_dynload(s_object *, s_object *args, evaluator_record *ev) {
    long op = ev->internal_index;
    if (op < 0 || op > 2) s_error(ev, "Invalid .Internal index (%d) to S_dynload", static_cast<int>(op));
    s_object *names = coevec(args->value.tree[0], S_MODE_CHAR, 0, 1, ev);
    s_object *second = args->length > 1 ? args->value.tree[1] : nullptr;
    if (op == 0) {
        const char *initialiser = second ? string_value(second, ev) : nullptr;
        for (long i = 0; i < names->length; i++)
            if (!open_library(names->value.String[i], initialiser, ev))
                s_warning(ev, "\"%s\" can't be opened as a %s; check how it was loaded",
                          names->value.String[i], "DLL");
        return names;
    }
    if (op == 1) {
        for (long i = 0; i < names->length; i++) {
            void *handle = find_opened_library(names->value.String[i]);
            if (!handle) {
                s_warning(ev, "Library \"%s\" has not been opened", names->value.String[i]);
                continue;
            }
            close_library_handle(handle);
            QvDlClose(handle);
        }
        return names;
    }
    // Look-up: addresses travel as doubles (exact below 2^53), never as S
    // integers, which cannot hold them.
    s_object *out = alcvec(S_MODE_DOUBLE, names->length, ev);
    void *library = nullptr;
    if (second && second->length > 0 && second->mode == S_MODE_CHAR) {
        library = find_opened_library(second->value.String[0]);
        if (!library) s_error(ev, "Library \"%s\" should be opened first", second->value.String[0]);
    }
    for (long i = 0; i < names->length; i++) {
        const char *name = names->value.String[i];
        void *a = library ? symbol_defined_in(library, name) : get_entry(name, ev);
        if (!a && !library) a = get_entry(ftn_symbol(name, ev), ev);
        out->value.Double[i] = static_cast<double>(reinterpret_cast<uintptr_t>(a));
    }
    return out;
}
