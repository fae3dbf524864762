// Opening the reference LAPACK and finding its routines by name.
#include "numlib/lapack.h"

#include <mutex>

#include "core/errors.h"
#include "platform/dynamic_loading.h"

#ifndef KELB_MULTIARCH
#define KELB_MULTIARCH "x86_64-linux-gnu"
#endif

namespace lapack {

void *routine(const char *name) {
    static void *handle = nullptr;
    static std::once_flag opened;
    static const char path[] = "/usr/lib/" KELB_MULTIARCH "/lapack/liblapack.so.3";
    // call_once keeps racing threads from opening the library twice. A failed open also counts as
    // done: handle stays null, and later calls raise the same error without trying again.
    std::call_once(opened, [] { handle = QvDlOpen(path, qv_dl_now); });
    if (!handle) s_error(S_evaluator, "LAPACK could not be loaded from %s", path);
    void *f = QvDlSym(handle, name);
    if (!f) s_error(S_evaluator, "LAPACK routine %s not found in %s", name, path);
    return f;
}

}  // namespace lapack
