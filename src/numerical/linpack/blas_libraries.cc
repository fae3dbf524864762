// Loading the reference and the optimised BLAS.  Both are opened by their
// real file paths: the system's alternatives may point the plain
// libblas.so.3 at the optimised library, which would make "reference" the
// vendor code.  The routines are found by their lower-case names; the
// libraries' own calls of xerbla_ reach the engine's (it is global).
#include "numerical/linpack/linpack.h"

#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "platform/platform.h"

#ifndef KELB_MULTIARCH
#define KELB_MULTIARCH "x86_64-linux-gnu"
#endif

constinit blas_tables s_blas = {};

namespace {

const char *const entry_names[] = {
#define KELB_BLAS_NAME(name) #name,
    KELB_BLAS_ENTRIES(KELB_BLAS_NAME)
#undef KELB_BLAS_NAME
};
static_assert(sizeof(entry_names) / sizeof(entry_names[0]) == static_cast<int>(blas_id::count));
static_assert(static_cast<int>(blas_id::count) == 92);

blas_tables &tables = s_blas;
void *&reference_handle = s_blas.reference_handle;
void *&vendor_handle = s_blas.vendor_handle;

void *open_library(const char *path) {
    return path ? QvDlOpen(path, qv_dl_now) : nullptr;
}

void close_library(void *&handle) {
    if (handle) QvDlClose(handle);
    handle = nullptr;
}

// OpenBLAS starts its worker threads when it is loaded (hence the load at
// the first BLAS call, not at start-up).  An idle worker polls for work,
// yielding the processor in a loop, for 2^n clock ticks after its start and
// after each threaded call before it sleeps; the library's n of 28 (about
// 0.1 s) kept all workers busy between the calls of an S loop and burnt
// several processors' time.  The engine's n of 22 (a few milliseconds) keeps
// them polling between calls that follow each other closely.  The setting is
// read when the library is loaded; a value the user gave is kept.
constexpr const char *THREAD_TIMEOUT_VARIABLE = "OPENBLAS_THREAD_TIMEOUT";
constexpr const char *THREAD_TIMEOUT_SETTING = "OPENBLAS_THREAD_TIMEOUT=22";

void *open_vendor(const char *path) {
    if (!path || std::getenv(THREAD_TIMEOUT_VARIABLE)) return open_library(path);
    QvPutenv(THREAD_TIMEOUT_SETTING);
    void *handle = open_library(path);
    QvPutenv(THREAD_TIMEOUT_VARIABLE);
    return handle;
}

// The vendor library's worker threads: its own OPENBLAS_NUM_THREADS when the
// user set it, else MKL_NPROCS (the start-up sets it to the number of
// processors), else one per processor.
void set_vendor_threads(void *handle) {
    if (std::getenv("OPENBLAS_NUM_THREADS")) return;
    auto set = reinterpret_cast<void (*)(int)>(QvDlSym(handle, "openblas_set_num_threads"));
    long threads = 0;
    if (const char *given = std::getenv("MKL_NPROCS")) threads = std::strtol(given, nullptr, 10);
    if (threads < 1) threads = QvProcessorCount();
    if (set && threads > 1) set(static_cast<int>(threads));
}

}  // namespace

const char *blas_reference_path() { return "/usr/lib/" KELB_MULTIARCH "/blas/libblas.so.3"; }

const char *blas_vendor_path() {
    return "/usr/lib/" KELB_MULTIARCH "/openblas-pthread/libopenblas.so.0";
}

blas_tables *blas_load_from(const char *reference_path, const char *vendor_path) {
    tables.loaded = false;
    close_library(reference_handle);
    close_library(vendor_handle);
    reference_handle = open_library(reference_path);
    vendor_handle = open_vendor(vendor_path);
    if (vendor_path && !vendor_handle)
        std::fprintf(stderr, "The optimised BLAS %s could not be loaded: using the reference BLAS\n",
                     vendor_path);
    if (vendor_handle) set_vendor_threads(vendor_handle);
    tables.get_threads =
        vendor_handle ? reinterpret_cast<int (*)()>(QvDlSym(vendor_handle, "openblas_get_num_threads")) : nullptr;
    tables.set_threads =
        vendor_handle ? reinterpret_cast<void (*)(int)>(QvDlSym(vendor_handle, "openblas_set_num_threads")) : nullptr;
    tables.vendor_loaded = vendor_handle != nullptr;
    for (int i = 0; i < static_cast<int>(blas_id::count); i++) {
        void *ref = reference_handle ? QvDlSym(reference_handle, entry_names[i]) : nullptr;
        void *opt = vendor_handle ? QvDlSym(vendor_handle, entry_names[i]) : nullptr;
        tables.routine[0][i] = ref ? ref : opt;
        tables.routine[1][i] = opt ? opt : tables.routine[0][i];
    }
    tables.loaded = true;
    return &tables;
}

blas_tables *blas_load() {
    if (tables.loaded) return &tables;
    return blas_load_from(blas_reference_path(), blas_vendor_path());
}

int blas_threads() {
    blas_tables *t = blas_load();
    if (!t->get_threads || !(ismkl_() & 1)) return 1;
    const int threads = t->get_threads();
    return threads > 1 ? threads : 1;
}

one_blas_thread::one_blas_thread() : saved_(blas_threads()) {
    if (saved_ > 1 && s_blas.set_threads) s_blas.set_threads(1);
    else saved_ = 0;
}

one_blas_thread::~one_blas_thread() {
    if (saved_ > 1) s_blas.set_threads(saved_);
}

void blas_missing(blas_id id) {
    s_error(S_evaluator, "The BLAS routine %s is in neither BLAS library",
            entry_names[static_cast<int>(id)]);
}
