// Opening the reference LAPACK and finding its routines by name.
#include "numerical/linear_algebra/lapack.h"

#include <mutex>

#include "core/errors.h"
#include "platform/dynamic_loading.h"

#ifndef KELB_MULTIARCH
#define KELB_MULTIARCH "x86_64-linux-gnu"
#endif

namespace lapack {

namespace {

constexpr char path[] = "/usr/lib/" KELB_MULTIARCH "/lapack/liblapack.so.3";

// The library is the process's: opened once, by whichever engine asks first.
struct opened_library {
    std::once_flag once;
    void *handle = nullptr;
};

}  // namespace

void *routine(const char *name) {
    static opened_library library;
    std::call_once(library.once, [] { library.handle = QvDlOpen(path, qv_dl_now); });
    void *handle = library.handle;
    if (!handle) s_error(S_evaluator, "LAPACK could not be loaded from %s", path);
    void *f = QvDlSym(handle, name);
    if (!f) s_error(S_evaluator, "LAPACK routine %s not found in %s", name, path);
    return f;
}

}  // namespace lapack
