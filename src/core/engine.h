// The engine record: the mutable state of one engine, in one record per
// folder that keeps any.  Threads of one engine share it (their own state is
// in their evaluator records); a second engine in one process gets a record
// of its own and S_engine is switched to it while it runs.
//
// Each folder's record is defined in that folder's <folder>_state.h, made on
// first use by its accessor with the folder's initial values, and dropped by
// drop_<folder>_state (the next use makes it anew: that is the reset the test
// fixtures call).  What is truly process-wide (the signal flags, the
// platform's process facts) is not here: see core/process_wide.h.
#pragma once

struct core_state;
struct storage_state;
struct io_state;
struct language_state;
struct eval_state;
struct db_state;
struct class_state;
struct builtin_state;
struct ffi_state;
struct elementary_state;
struct distributions_state;
struct linpack_state;
struct linear_algebra_state;
struct optimisation_state;
struct classic_state;
struct graphics_state;
struct plots_state;
struct devices_state;
struct commands_state;
struct models_state;
struct smooth_state;
struct robust_state;
struct cluster_state;
struct survival_state;
struct timeseries_state;
struct dates_state;
struct debugger_state;
struct session_state;
struct frontend_state;
struct transfer_state;
struct import_state;

struct engine_record {
    core_state *core = nullptr;          // built-in constants, error nesting
    storage_state *storage = nullptr;    // heaps, frames, names, class table
    io_state *io = nullptr;              // streams, connections, printing
    language_state *language = nullptr;  // lexer and parser tables
    eval_state *eval = nullptr;          // caches and flags of evaluation
    db_state *db = nullptr;              // attached databases, the commit
    class_state *classes = nullptr;      // class and method tables
    builtin_state *builtins = nullptr;   // the built-in routines' caches
    ffi_state *ffi = nullptr;            // load table, compiled-code services
    elementary_state *elementary = nullptr;  // the shared numerical kernels
    distributions_state *distributions = nullptr;  // random numbers and distributions
    linpack_state *linpack = nullptr;    // BLAS dispatch
    linear_algebra_state *linear_algebra = nullptr;  // numerical library
    optimisation_state *optimisation = nullptr;  // optimisers and solvers
    classic_state *classic = nullptr;    // classic statistics routines
    graphics_state *graphics = nullptr;  // device table, display lists, pictures
    plots_state *plots = nullptr;        // the traditional graphics library
    devices_state *devices = nullptr;    // the file devices (PostScript, PDF, metafiles)
    commands_state *commands = nullptr;  // the old-S graphics commands
    models_state *models = nullptr;      // formulas, model frames and matrices
    smooth_state *smooth = nullptr;      // smoothers and trees
    robust_state *robust = nullptr;      // robust and multivariate estimators
    cluster_state *cluster = nullptr;    // clustering routines
    survival_state *survival = nullptr;  // survival analysis routines
    timeseries_state *timeseries = nullptr;  // time-series routines
    dates_state *dates = nullptr;        // date and time routines
    debugger_state *debugger = nullptr;  // the inspection debugger
    session_state *session = nullptr;    // start-up, tasks, homes, events
    frontend_state *frontend = nullptr;  // front-end services
    transfer_state *transfer = nullptr;  // the data-transfer layer's environments
    import_state *import = nullptr;      // the open datasets of imports and exports
};

// The current engine; never null (it starts at the process's first engine).
extern engine_record *S_engine;

// Defines the accessor of one folder's record: made on first use.  The
// making is kept out of line so that the accessor stays a load and a test
// wherever it is inlined.
#define KELB_STATE_ACCESSOR(type, field, accessor)                       \
    [[gnu::noinline, gnu::cold]] inline type &accessor##_made() {        \
        S_engine->field = new type();                                    \
        return *S_engine->field;                                         \
    }                                                                    \
    [[gnu::always_inline]] inline type &accessor() {                     \
        type *record = S_engine->field;                                  \
        return __builtin_expect(record != nullptr, 1) ? *record : accessor##_made(); \
    }
