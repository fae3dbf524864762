// Opening the reference LAPACK and finding its routines by name.
#include "numerical/linear_algebra/lapack.h"

#include <mutex>

#include "core/core.h"
#include "numerical/linpack/linpack.h"
#include "platform/platform.h"

#ifndef KELB_MULTIARCH
#define KELB_MULTIARCH "x86_64-linux-gnu"
#endif

namespace lapack {

namespace {

constexpr char path[] = "/usr/lib/" KELB_MULTIARCH "/lapack/liblapack.so.3";

// The library is the process's: opened once, by whichever engine asks
// first.  The fast routines' addresses in both libraries are its too.
struct opened_library {
    std::once_flag once;
    void *handle = nullptr;
    static constexpr int fast_count = static_cast<int>(fast::count);
    void *reference[fast_count] = {};  // the reference LAPACK's
    void *vendor[fast_count] = {};     // the optimised library's, null when it has none
    bool looked[fast_count] = {};
};

opened_library &the_library() {
    static opened_library library;
    return library;
}

const char *const fast_names[] = {"dgetrf_", "dgetrs_", "dgecon_", "dpotrf_"};
static_assert(sizeof fast_names / sizeof fast_names[0] == opened_library::fast_count);

}  // namespace

void *routine(const char *name) {
    evaluator_record *ev = S_evaluator;
    opened_library &library = the_library();
    std::call_once(library.once, [&library] { library.handle = QvDlOpen(path, qv_dl_now); });
    void *handle = library.handle;
    if (!handle) s_error(ev, "LAPACK could not be loaded from %s", path);
    void *f = QvDlSym(handle, name);
    if (!f) s_error(ev, "LAPACK routine %s not found in %s", name, path);
    return f;
}

// The reference LAPACK is opened only when a routine is wanted from it:
// with the optimised library on, opening it (and binding its thousands of
// routines) took longer than the first factorisation of a 1000 by 1000
// matrix.
void *fast_routine(fast id) {
    opened_library &library = the_library();
    const int k = static_cast<int>(id);
    if (!library.looked[k]) {
        blas_tables *t = blas_load();
        library.vendor[k] = t->vendor_handle ? QvDlSym(t->vendor_handle, fast_names[k]) : nullptr;
        library.looked[k] = true;
    }
    if (library.vendor[k] && (ismkl_() & 1)) return library.vendor[k];
    if (!library.reference[k]) library.reference[k] = routine(fast_names[k]);
    return library.reference[k];
}

}  // namespace lapack
