// The records callers of the core name (its types header; the face is
// core/core.h): the evaluator record and the options record, the class
// record, the engine record and what is the process's.
//
// All state of one evaluating thread lives in one evaluator_record; nearly
// every engine function takes it as its last argument and S_evaluator points
// to the current one.  The options_record holds the option values the engine
// reads on every path.  Subsystems that own a group of fields keep them in
// the group marked with their name; add fields only inside your own group.
#pragma once

#include <S.h>

#include <atomic>
#include <cassert>
#include <csignal>
#include <cstddef>
#include <cstdint>

struct S_newio_stream;
struct s_connection;
struct sink_stack_entry;
struct name_table;
struct index_table;
struct S_arena;
struct header_bucket;
struct restart_point;
struct f_def_entry;

// ---- The class record -------------------------------------------------------
// The class record: one per class name of the session.  Its fields are read
// everywhere objects are (an object's Class points to one); the class system
// that makes and fills the records is classes/classes.h.

// One per class name, zeroed in the long-lived heap, never freed before the
// session ends.  Invariants: `name` is interned text; `number` never changes
// once given; `meta_name` null means the definition was never looked for.
struct class_record {
    char *name;                   // class name (text of the interned name)
    int32_t name_length;          // bytes of the name
    char *meta_name;              // "C#<name>" heap string; null until looked for
    int32_t number;               // class number, 1 and up; 0 = not numbered
    name_table *slot_table;       // slot name -> 1-based position; null without slots
    int32_t slot_count;           // number of slots
    class_record **slot_classes;  // one record per slot
    s_object *slot_names;         // permanent character vector of slot names
    s_object *prototype;          // prototype object; null = none
    int32_t first_path;           // 1-based head of the is-relation chain; 0 = none
    s_object *validity;           // validity method; null = none
    s_object *access;             // access information
    s_object *name_vector;        // permanent one-string vector of the name
    int32_t db_index;             // meta database of the definition; -1 = none
    uint8_t is_virtual;           // 1 virtual; 2 while its prototype is computed
    uint8_t read;                 // 1 definition read; 2 class was unset
    uint8_t has_validity;         // a V#<name> meta-object exists
    index_table *coerce_via;      // target number -> class coerced through
};

// Maximum class count: keys combining two numbers are from + (to - 1) * N.
inline constexpr int32_t S_MAX_CLASSES = 10000;

// True when the class has slots.
inline bool class_has_slots(const class_record *cl) {
    return cl && cl->slot_table && cl->slot_count > 0;
}

// ---- The engine record ------------------------------------------------------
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

// ---- What is the process's, not an engine's ---------------------------------
// What is the process's, not an engine's: the flags the signal handler
// writes, the dispositions and stack it runs with, and the process's own
// facts.  Every engine in the process shares these; nothing else is shared
// on purpose (each engine's state is in its engine record, core/engine.h).
// All are fields of the one process record S_process (core/process_wide.cc).
// The platform layer's own tables (its heap tally, the command pipes it
// opened, the trace sink, the library search list) are the process's too; they stay inside src/platform/, and so
// do the durable writes' directory locks, temporaries' counters and process
// id text (one record in db/durable.cc: flock locks are held per process).

// The signal table's rows: the native numbers are chosen by the signal's
// meaning, never by its number.
enum { SIG_ACT_ERROR = 0, SIG_ACT_TERMINATE = 1, SIG_ACT_IGNORE = 2, SIG_ACT_CLIENT = 3 };
struct signal_row {
    const char *message;
    int action;  // SIG_ACT_*
    int native;  // this platform's number, 0 when it has none
};
inline constexpr int signal_rows = 20;

// Linux numbers differ from the table's: 17 is SIGCHLD here.
#define SIGNAL_ROWS                                                   \
    {{"Signal: no signal 0", SIG_ACT_TERMINATE, 0},                   \
     {"Signal: hangup", SIG_ACT_TERMINATE, SIGHUP},                   \
     {"Interrupt", SIG_ACT_ERROR, SIGINT},                            \
     {"Signal: quit", SIG_ACT_TERMINATE, SIGQUIT},                    \
     {"Signal: illegal instruction", SIG_ACT_TERMINATE, SIGILL},      \
     {"Signal: trace trap", SIG_ACT_TERMINATE, SIGTRAP},              \
     {"Signal: iot", SIG_ACT_TERMINATE, SIGABRT},                     \
     {"Signal: emt instr.", SIG_ACT_TERMINATE, 0},                    \
     {"Signal: floating point exception", SIG_ACT_ERROR, SIGFPE},     \
     {"Signal: kill", SIG_ACT_ERROR, SIGKILL},                        \
     {"Signal: bus error", SIG_ACT_TERMINATE, SIGBUS},                \
     {"Signal: bad address", SIG_ACT_TERMINATE, SIGSEGV},             \
     {"Signal: bad system call", SIG_ACT_TERMINATE, SIGSYS},          \
     {"Signal: pipe error", SIG_ACT_ERROR, SIGPIPE},                  \
     {"Signal: alarm clock", SIG_ACT_IGNORE, SIGALRM},                \
     {"Signal: software signal", SIG_ACT_ERROR, SIGTERM},             \
     {"Signal: code 16", SIG_ACT_ERROR, SIGUSR1},                     \
     {"Signal: code 17", SIG_ACT_ERROR, SIGUSR2},                     \
     {"Signal: code 18", SIG_ACT_CLIENT, SIGCHLD}, /* a child's exit is never an S error */ \
     {"Signal: code 19", SIG_ACT_TERMINATE, SIGPWR}}

struct saved_disposition {
    int native;
    struct sigaction old;
};

inline constexpr unsigned long fault_stack_size = 64 * 1024;

// Every field carries its initial value; the record is never reset (a second
// engine in the process finds the signal set-up as the first left it).
struct process_record {
    // ---- written by the signal handler
    // The recorded signal (0 for none) and the signals recorded since the
    // last processing.
    volatile sig_atomic_t pending_signal = 0;
    volatile sig_atomic_t signal_count = 0;
    // Termination requests counted by the handler, not yet processed.
    volatile sig_atomic_t term_signals = 0;
    // Broken pipes met while a file driver wrote to a command under its
    // guard (graphics/devices/file_output.h); guards compare it with their start.
    volatile sig_atomic_t pipe_breaks = 0;

    // ---- the handler's set-up (one per process)
    // Set while the session's handler is in place: only then is a recorded
    // signal acted on at the safe points (an engine alone leaves it pending).
    int signals_acted_on = 0;
    // Set once the end-of-task commit has passed its commit point: an
    // interrupt can no longer undo the task, so it waits, and the task's
    // close drops it (release_deferred_interrupt): the task is reported
    // completed.  It guards the pending signal, so it is the process's too.
    int interrupt_deferred = 0;
    // What each signal means to S, read by the handler; the session's signal
    // set-up changes the actions (signals.cc of the session).
    signal_row signal_table[signal_rows] = SIGNAL_ROWS;
    // The dispositions the handler replaced, given back at the session's end.
    saved_disposition saved_dispositions[signal_rows + 1] = {};
    int saved_disposition_count = 0;
    // The stack the fault handler runs on: a fault from running out of stack
    // leaves none to run on.
    alignas(16) char fault_stack[fault_stack_size] = {};
    bool fault_stack_set = false;

    // ---- the termination rules, kept by whoever acts on a signal
    // SIGTERMs acted on in the current task (the session's end of each
    // task starts the count again) and the signal that ends the session
    // once the task has unwound (0: none).
    long term_in_task = 0;
    int end_signal = 0;

    // ---- the addresses of compiled routines
    // Changes whenever a cached address may have become stale: a library
    // opened or closed (the load table's or an attached chapter's), a
    // routine registered.  Process-wide, not per engine: callers' caches
    // outlive an engine's record, so a number once given is never given
    // again (ffi/load_table.h).
    std::atomic<long> routine_generation{1};
    // Set once the process writes the diagnostic lines that still wait when
    // it exits (core/streams_hooks.h).
    bool diagnostics_at_exit = false;

    // ---- the process's facts
    long process_id = 0;          // taken at start-up
    long process_start_heap = 0;  // the heap's end at start-up (growth counts from it)
};

extern process_record S_process;

// The option values read directly by the engine, in their fixed order.
struct options_record {
    int32_t echo;              // echo input lines on the echo connection
    char prompt[80];           // first prompt
    char continue_prompt[80];  // continuation prompt ("continue")
    int32_t width;             // page width; top bit set = automatic
    int32_t length;            // page length; top bit set = automatic
    int32_t keep;              // objects kept from databases: 301 functions, 11 any, 0 none
    int32_t object_size;       // largest object in bytes
    int32_t memory;            // largest total memory in bytes
    int32_t audit_size;        // audit size that triggers the truncation warning
    int32_t check;             // consistency checking
    int32_t error;             // 1 while an error action expression is set
    int32_t digits;            // printing digits
    int32_t show;              // read by the graphics layer
    int32_t compact;           // compaction threshold
    int32_t scrap;             // largest piece taken from a standard arena
    int32_t scrap8;            // scrap / 8
    int32_t free;              // stored only
    int32_t warn;              // warning level
    int32_t expressions;       // nesting limit of expressions, at least 64
    int32_t core_dump;         // end the session with a core dump
    int32_t verify;            // read by the class and database layers
    int32_t object_depth;      // depth limit of copies, checks, deparsing; 0 = none
    int32_t audit;             // audit level: below 0 the audit file is off
    int32_t conflicts_ok;      // read by function look-up and classes
    int32_t completions;       // complete partial argument names in stored calls
    s_object *indentation;     // character vector of deparse indentation strings
    int32_t immediate;         // commit top-level assignments at once
    int32_t warning_expression;  // 1 while the option warning.expression holds a value
};

// Engine-wide start-up state: 0 until S_init has finished, then 1; 2 while
// the initialisation file runs.
extern int s_init_state;

// A function found by name beyond the current frame (eval/lookup.cc).
struct function_cache_entry {
    const char *name;        // interned text; null when empty
    unsigned long epoch;     // shared_names_epoch when found
    s_object *frame1;        // frame 1 object consulted, or null
    long session_db;
    // An answer of the search list holds while its function table stands.
    bool searched;           // the search list gave it
    unsigned long functions; // f_def_generation when found there
    s_object *function, *body, *method;
};
inline constexpr int FUNCTION_CACHE_SIZE = 64;

// A name that no function lookup beyond the current frame found (a method
// "generic.class" not defined, say): the answer holds while frame 1, the
// session database, the function table and every database's contents are
// as they were when it was given (eval/lookup.cc).
struct function_miss_entry {
    const char *name;        // interned text; null when empty
    unsigned long epoch;     // shared_names_epoch when searched
    s_object *frame1;        // frame 1 object consulted, or null
    long session_db;
    unsigned long functions; // f_def_generation when searched
    unsigned long stores;    // db_stores when searched
};
inline constexpr int FUNCTION_MISS_SIZE = 32;

// The function and operator caches are kept in sets of two ways, found from
// the text's address: names interned one after another lie a fixed distance
// apart, and with one way two names of the same inner loop (fib and -, +
// and <) could take each other's slot in one process and not in the next.
inline constexpr int CACHE_WAYS = 2;
inline size_t cache_set_of(const char *text, int sets) {
    uint64_t p = reinterpret_cast<uintptr_t>(text) >> 4;
    // The high bits of a Fibonacci product mix every bit of the address.
    return static_cast<size_t>((p * 0x9E3779B97F4A7C15ull) >> 32) % static_cast<size_t>(sets);
}
// The way holding text in the set at `ways` (and it becomes the one used
// last), else the way not used last, which a new answer fills.
template <class Entry>
inline Entry &cache_way(Entry *ways, uint8_t &last, const char *text) {
    if (ways[0].name == text) {
        last = 0;
        return ways[0];
    }
    if (ways[1].name == text) {
        last = 1;
        return ways[1];
    }
    return ways[(last ^ 1) & 1];
}

// An operator name and what the function look-up gives for it
// (eval/direct_ops.cc): valid while the stamps are those of the look-up.
struct operator_cache_entry {
    const char *name;          // interned text; null when empty
    unsigned long epoch;       // shared_names_epoch when found
    s_object *frame1;          // frame 1 object consulted, or null
    long session_db;
    long routines;             // entry_registry_generation() when found (a change
                               // of the no-quick list moves the epoch)
    s_object *generic, *generic_body;  // what the generic functions gave
    unsigned long functions;   // f_def_generation when found
    long entry;                // the function cache entry it came from, or 0
    s_object *function, *body; // that entry's definition and its body
    int code;                  // the built-in operator's code; 0: the general road
};
inline constexpr int OPERATOR_CACHE_SIZE = 32;

struct evaluator_record {
    // ---- frames and per-frame lists (evaluation frames) ----
    s_object *Frames;            // list of frame objects; length = frames in use
    long cur_frame;              // current evaluation frame number (0 when idle)
    s_object *cur_frame_obj;     // frame object of the current frame
    s_object *calls, *f_args, *fun_stack, *matched_names, *parents, *return_values,
        *break_flags, *next_flags, *on_exit, *internal_exit_actions, *special_names;
    int32_t *parents_view;       // 1-based pointer into the data of parents
    s_object *arg_slots;
    char **fun_names;            // per-frame arrays of (frames + 1) entries
    restart_point **restart_points;
    name_table **f_tables;
    s_object **f_args_view;      // 1-based data pointer of f_args
    s_object **return_values_view;  // 1-based data pointer of return_values
    s_object **special_names_view;  // 0-based data pointer of special_names
    int32_t *break_flags_view;   // 1-based data pointer of break_flags
    int32_t *next_flags_view;    // 1-based data pointer of next_flags

    // ---- task state ----
    int running;                 // 0 idle, 1 in a task, 2 while the task is closed
    int idle_tasks;              // 1: an evaluation asked while idle runs in a task of its own (else refused)
    long eval_depth;             // nesting depth of Eval
    int interrupt_set;           // 1 while options(interrupt) holds an expression
    s_object *quick_name;        // the quick .Internal call in progress
    long quick_frame, quick_arg_frame;
    s_object *quick_call;
    long internal_index;         // index argument of the .Internal call being made
    long restart_frame;          // frame marked by restart()
    restart_point *task_restart; // restart point of the task
    long errors_in_a_row;        // starts at 20
    // The end of the session asked for below the session (S_terminate):
    // the session's points that carry it out, open now (the evaluator
    // throws an s_session_end to the innermost; with none open it flushes
    // and exits itself), and the end asked for, with its exit status, until
    // a point takes it.
    int end_points;
    int end_asked, end_status;
    s_object *pending_matched_names;
    options_record *options;
    long session_frame;          // storage frame of the session data (-2 for the main evaluator)

    // ---- storage (allocation state) ----
    long alloc_frame;            // current allocation frame
    S_arena **storage;           // arena chain heads, frames 0 .. n_storage_frames-1
    header_bucket **buckets;     // bucket chain heads
    S_arena *cur_arena;          // head of the allocation frame's arena chain
    header_bucket *cur_bucket;
    char *cur_block;             // first data byte of cur_arena
    size_t cur_used;             // bytes used in cur_arena
    void *match_scratch;         // scratch of argument matching
    size_t match_scratch_size;
    struct frame_pool *frame_pool;  // per-frame records reused from call to call (frame_storage.cc)
    void **frame_maps;           // memory-map tables per frame
    long n_storage_frames;

    int quit_flag;

    // ---- databases and search list ----
    long *meta_db_index;         // meta database index per search position
    long *db_index;              // database index per search position
    long n_search;
    long search_capacity;
    long session_db, session_meta_db;  // table indices of the session databases
    index_table *db_index_table;
    name_table *perm_assign_table;     // pending top-level assignments
    name_table *thread_globals;
    s_object *thread_global_drops;

    int interactive;
    long deref_frame_number;
    s_object *deref_frame_object;

    // ---- look-up and dispatch ----
    name_table *method_table;    // old-style methods, made on first use
    name_table *generics;        // generic name -> its method table (0 until built)
    char *method_name;
    s_object *def_formals;
    long def_analysed;
    long last_slot;
    s_object *cached_generic;
    char *cached_generic_name;
    function_cache_entry function_cache[FUNCTION_CACHE_SIZE];
    uint8_t function_cache_last[FUNCTION_CACHE_SIZE / CACHE_WAYS];  // way of each set used last
    function_miss_entry function_misses[FUNCTION_MISS_SIZE];
    uint8_t function_misses_last[FUNCTION_MISS_SIZE / CACHE_WAYS];
    operator_cache_entry operator_cache[OPERATOR_CACHE_SIZE];
    uint8_t operator_cache_last[OPERATOR_CACHE_SIZE / CACHE_WAYS];
    struct old_method_context *method_context;  // values of the last old-style dispatch for the
                                                // method's frame (eval/old_dispatch.cc); 0 until used
    long popping_frame, dots_position;
    int no_positional_shortcut;
    long saved_error_option, saved_interrupt;
    // Whether the value last produced is shown when it reaches the top
    // level: a property of that value, not of the task.  invisible() clears
    // it; a constant, a name, an assignment and a built-in's value set it;
    // a function's value keeps what its body's value had; a lazy argument
    // leaves it as it was.  visibility_given is set by a routine whose value
    // is the value of S code it evaluated (eval, the dispatchers, switch)
    // and read at once by its caller.
    int visible, visibility_given;
    int eval_visible;            // visible as the last eval() left it

    // ---- errors, warnings and messages ----
    s_object *warnings;          // queued warnings
    char *last_message;          // text of the last raised message
    char *error_buf, *message_buf;  // text buffers of error_buf_length bytes
    size_t error_buf_length;
    int message_consumed;
    S_newio_stream *error_message_stream;  // scratch stream messages are formatted into
    struct exit_action_table *exit_actions;  // internal exit actions per frame (errors.cc)
    struct warning_queue *warning_queue;     // queued warnings of the task (warnings.cc)
    name_table *replace_functions;         // replacement function cache (100 names)

    // ---- current streams, connections and sinks ----
    S_newio_stream *stdin_stream, *stdout_stream, *stderr_stream;
    s_connection *stdin_connection, *stdout_connection, *stderr_connection;
    sink_stack_entry *stdin_sinks, *stdout_sinks, *stderr_sinks;

    name_table *work_name_table; // filled by the expression-name walker

    // ---- function-definition cache ----
    index_table *f_def_index;
    name_table *f_def_names;
    f_def_entry *f_def_entries;
    long f_def_count, f_def_capacity;
    unsigned long f_def_generation;  // changes whenever an entry is made, refilled or invalidated
    unsigned long db_stores;         // changes with every object stored on a database

    s_object *last_value;        // last task value
    int db_list_lock;            // set and cleared by lock_db_list / unlock_db_list
    int notify_state;            // database-change notification state
    s_object *full_buckets;      // per-frame flags: no bucket of the frame has a free slot
};

// options(check) is on, for an evaluator known to hold its options record:
// one with a frame open or being left (every evaluator is given the record
// before it opens a frame).  Where that is not known, s_check_on.
inline bool check_option_on(const evaluator_record *ev) {
    assert(ev && ev->options);
    return ev->options->check;
}

// 1 <= f <= n, for a count n >= 0 (a capacity, a number of frames), in one
// comparison: the accessors below run several times per call.
inline bool frame_number_within(long f, long n) {
    return static_cast<unsigned long>(f - 1) < static_cast<unsigned long>(n);
}

// The number of evaluation frames in use (0 before the frame lists exist).
inline long frames_in_use(const evaluator_record *ev) {
    return ev && ev->Frames ? ev->Frames->length : 0;
}

// The frame that frame f was called from (its entry in the parents list;
// 0 outside the frames in use).
inline long frame_parent(long f, const evaluator_record *ev) {
    const s_object *list = ev->parents;
    return list && list->value.Long && frame_number_within(f, list->nalloc) ? list->value.Long[f - 1] : 0;
}

// Entries of the per-frame S lists for frame f (null, or 0, outside the
// lists).  Inline: the call road reads them several times per call.
inline s_object *frame_list_entry(s_object *list, long f) {
    return list && list->value.tree && frame_number_within(f, list->nalloc) ? list->value.tree[f - 1]
                                                                            : nullptr;
}
inline void set_frame_list_entry(s_object *list, long f, s_object *value) {
    if (list && list->value.tree && frame_number_within(f, list->nalloc)) list->value.tree[f - 1] = value;
}
inline int32_t frame_int_entry(const s_object *list, long f) {
    return list && list->value.Long && frame_number_within(f, list->nalloc) ? list->value.Long[f - 1] : 0;
}
inline void set_frame_int_entry(s_object *list, long f, int32_t v) {
    if (list && list->value.Long && frame_number_within(f, list->nalloc)) list->value.Long[f - 1] = v;
}
// The same for 1 <= f <= the capacity of Frames, a number the caller has
// checked (a frame in use is one): every list of the record has that
// capacity, so only a missing list is tested.  The capacity never shrinks.
inline s_object *frame_entry_within(const s_object *list, long f) {
    return list ? list->value.tree[f - 1] : nullptr;
}
inline void set_frame_entry_within(s_object *list, long f, s_object *value) {
    if (list) list->value.tree[f - 1] = value;
}
inline int32_t frame_int_within(const s_object *list, long f) { return list ? list->value.Long[f - 1] : 0; }
inline void set_frame_int_within(s_object *list, long f, int32_t v) {
    if (list) list->value.Long[f - 1] = v;
}

// The frame object of frame f (null when none).
inline s_object *frame_object_of(long f, evaluator_record *ev) {
    return frame_list_entry(ev->Frames, f);
}
// 1 while frame f, within the lists (see frame_entry_within), is open.
[[gnu::always_inline]] inline int frame_active_within(long f, const evaluator_record *ev) {
    const s_object *fo = ev->Frames->value.tree[f - 1];
    return fo && fo->mode == S_MODE_LIST && fo->value.Ptr && frame_int_within(ev->parents, f) != 0;
}
// 1 while frame f (1 .. count) is open.
[[gnu::always_inline]] inline int frame_active(long f, evaluator_record *ev) {
    // The frames in use lie within the capacity of Frames.
    return frame_number_within(f, frames_in_use(ev)) && frame_active_within(f, ev);
}
// A return value is pending in frame f.
inline bool return_pending(long f, evaluator_record *ev) {
    s_object *r = frame_list_entry(ev->return_values, f);
    return r && r != S_void;
}
inline s_object *return_value_of(long f, evaluator_record *ev) {
    return frame_list_entry(ev->return_values, f);
}
inline void set_return_value(long f, s_object *value, evaluator_record *ev) {
    set_frame_list_entry(ev->return_values, f, value);
}
inline int32_t break_flag(long f, evaluator_record *ev) { return frame_int_entry(ev->break_flags, f); }
inline void set_break_flag(long f, int32_t v, evaluator_record *ev) {
    set_frame_int_entry(ev->break_flags, f, v);
}
inline int32_t next_flag(long f, evaluator_record *ev) { return frame_int_entry(ev->next_flags, f); }
inline void set_next_flag(long f, int32_t v, evaluator_record *ev) {
    set_frame_int_entry(ev->next_flags, f, v);
}
// The words above for a frame f within the lists (see frame_entry_within:
// a frame in use, the current frame of a function), without the range tests.
inline long frame_parent_within(long f, const evaluator_record *ev) {
    return frame_int_within(ev->parents, f);
}
inline bool return_pending_within(long f, const evaluator_record *ev) {
    const s_object *r = frame_entry_within(ev->return_values, f);
    return r && r != S_void;
}
inline int32_t break_flag_within(long f, const evaluator_record *ev) {
    return frame_int_within(ev->break_flags, f);
}
inline int32_t next_flag_within(long f, const evaluator_record *ev) {
    return frame_int_within(ev->next_flags, f);
}
// The name table of frame f within the lists (the record's f_tables is made
// with them).
inline name_table *frame_names_within(long f, const evaluator_record *ev) { return ev->f_tables[f]; }

// The name table of frame f (null when none).
inline name_table *frame_names(long f, evaluator_record *ev) {
    return ev->f_tables && frame_number_within(f + 1, ev->Frames->nalloc + 1L) ? ev->f_tables[f] : nullptr;
}
inline void set_frame_names(long f, name_table *t, evaluator_record *ev) {
    if (ev->f_tables && frame_number_within(f + 1, ev->Frames->nalloc + 1L)) ev->f_tables[f] = t;
}

// The call of frame f: the quick .Internal call in progress in it, else the
// call its frame was opened for (null outside the frames in use).  Read by
// the layers below the evaluator straight from the record.
inline s_object *frame_call_of(long f, const evaluator_record *ev) {
    if (ev->quick_name && ev->quick_frame == f) return ev->quick_call;
    return frame_list_entry(ev->calls, f);
}

// The frame a frame-inquiry routine called from the current frame refers to:
// the current frame for a quick .Internal call in progress in it, else its parent.
inline long caller_frame(const evaluator_record *ev) {
    if (ev->quick_name && ev->quick_frame == ev->cur_frame) return ev->cur_frame;
    long p = frame_parent(ev->cur_frame, ev);
    return p >= 1 ? p : 1;
}
