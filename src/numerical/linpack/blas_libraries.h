// The two BLAS libraries behind the entry points: the reference BLAS and
// the optimised (vendor) BLAS, each loaded with dlopen by its real path, and
// the table of their routines in entry-point order.  A vendor library that
// cannot be loaded leaves both columns of the table on the reference BLAS.
#pragma once

#include "numerical/linpack/blas_entries.h"
#include "numerical/linpack/blas_switch.h"

// The libraries are the process's (opened once, shared by every engine), and
// so is their table.
struct blas_tables {
    void *routine[2][static_cast<int>(blas_id::count)];  // [0] reference, [1] optimised
    bool vendor_loaded;                                   // false: column 1 repeats column 0
    bool loaded;                                          // false until the first load
    void *reference_handle;                               // the libraries, null when not open
    void *vendor_handle;
    int (*get_threads)();                                 // the vendor library's thread count, or null
    void (*set_threads)(int);                             // and its setter
};
extern blas_tables s_blas;

// Loads the libraries once (the default paths) and returns the table.
blas_tables *blas_load();
// Loads the given libraries in place of the default ones (either may be
// null for none) and returns the table; for tests.
blas_tables *blas_load_from(const char *reference_path, const char *vendor_path);
// The default paths under the multiarch library directory.
const char *blas_reference_path();
const char *blas_vendor_path();

// The worker threads that a BLAS call may use now: the optimised library's
// while the switch is on, else 1.
int blas_threads();

// While one lives, the optimised library runs its calls on one thread: a
// small factorisation is done before the library's threads would have
// shared it out (and on a busy machine they may wait long for a processor).
class one_blas_thread {
  public:
    one_blas_thread();
    ~one_blas_thread();
    one_blas_thread(const one_blas_thread &) = delete;
    one_blas_thread &operator=(const one_blas_thread &) = delete;

  private:
    int saved_;  // the library's threads before, or 0 when not changed
};

// Raises an S error: the entry's routine is in neither library.
[[noreturn]] void blas_missing(blas_id id);

// The routine that an entry point calls now, as the switch says.
inline void *blas_routine(blas_id id) {
    blas_tables *t = &s_blas;
    if (!t->loaded) [[unlikely]] t = blas_load();
    void *f = t->routine[ismkl_() & 1][static_cast<int>(id)];
    if (!f) blas_missing(id);
    return f;
}
