// The face of the core: the small services every folder calls and the
// records they are about, as the rest of the engine uses them (the records
// callers name, the evaluator's, the options', the engine's, the process's
// and the class record, are in core/evaluator.h).  The headers beside it in
// src/core/ are the core's own.
//
// The lowest layer above the platform.  Raising errors and warnings (an
// error is thrown to the evaluator as an s_raised_error, a warning waits in
// the core's queue); the NA patterns, special values and machine constants;
// token codes and modes; the built-in constant objects and class records
// and the reserved names T, TRUE, F, FALSE, NA, NULL, NaN and Inf; the
// signals' safe point; the internal exit actions of frames; the native
// stack's margin; the diagnostic lines of the layers below the streams; the
// defaults of the options; the engine's version; and the upcall table,
// everything a lower layer asks of a layer above it, declared with
// forward-declared types only so that every folder may include this face.
#pragma once

#include <S.h>
#include <bit>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/evaluator.h"

struct S_newio_stream;
struct class_meta_db;
struct class_record;
struct index_table;
struct name_table;
struct s_object;

// ---- Built-in constants -----------------------------------------------------
// The built-in constant objects and class records that every subsystem
// reads: the objects are declared in S.h, the class records and the other
// constants here.  All are made once at start-up (classes_init and
// first_init_data of storage) in the constant frame -2 and are permanent.

// The seven classes numbered 1..7 in this order: ANY UNSET VIRTUAL UNKNOWN
// GENERIC missing CLASS.
inline constexpr int N_BASIC_CLASSES = 7;

// The 8-byte headers of stored-object files.
inline constexpr int DATA_HEADER_SIZE = 8;
inline constexpr char object_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'V', '4', '-', 'M', 3};
inline constexpr char data_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'd', 'a', 't', 'a', 1};
inline constexpr char delete_file_header[DATA_HEADER_SIZE] = {0, 'S', ' ', 'D', 'E', 'L', 'E', 1};

// ---- Raising errors and warnings --------------------------------------------
// Raising errors and warnings: the half of the error machinery that every
// subsystem calls.  An error's message is formatted, copied into the
// evaluator's error buffer and thrown as an s_raised_error, which the
// evaluator catches where the frames are still in place (the restart point
// of the frame being evaluated, or the task's) and recovers from there: the
// report, the error action and the unwinding to the restart point are the
// evaluator's (eval/errors.h).  A warning is queued in the core's record,
// with the frames it was raised in, for the evaluator to give at its next
// point (a built-in's return, a frame's exit, an error's report, the end of
// the task); under warn >= 2 it is raised as an error on the spot.

// Thrown by Recover; caught only at task and frame restart points.
struct s_restart_exception {
    long target_frame;  // frame whose restart point is the target; 0 = the task
    int code;           // unwinding code (1 for an error)
};

// An error raised below the evaluator, on its way to the evaluator's
// recovery: what the report needs, taken as it was when it was raised (the
// words that guards restore while the exception passes them).  It is a
// restart exception of the task, so that code which cleans up and goes on
// unwinding sees it as one.
//
// A signal found pending at a safe point below the evaluator travels the same
// way, as kind signal with the signal's number as the code: the evaluator
// acts on it where the frames are still in place (eval/errors.h).
struct s_raised_error : s_restart_exception {
    enum kind_t { error = 0, converted_warning = 1, termination = 2, signal = 3 };
    kind_t kind = error;
    std::string message;            // the text as raised (the check note added)
    s_object *call = nullptr;       // the call the report names; null: the current one
    evaluator_record *ev = nullptr; // the evaluator it was raised in (null: none)
    long alloc_frame = 0;           // the allocation frame then
    const char *subroutine = nullptr;  // the compiled routine .C was calling then
    long wrapper_frame = 0;         // the hidden wrapper whose reports name its caller
    evaluator_record *wrapper_ev = nullptr;
    int32_t check_before = 0;       // for a converted warning: the check option it turned off
    size_t warnings_before = 0;     // warnings waiting when it was raised (those after
                                    // came from clean-ups on the way)
};

// Raises the pending signal s (already taken from the process record) for
// the evaluator to act on.
[[noreturn]] void s_raise_signal(int s, evaluator_record *ev);
// Formats a message and raises it as an error of no particular call.
[[noreturn]] void s_error(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
// Raises a text already composed (it may be the error buffer itself).
[[noreturn]] void s_error_text(const char *message, evaluator_record *ev);
[[noreturn]] void s_error_call(s_object *call, evaluator_record *ev, const char *format, ...)
    S_PRINTF(3, 4);
// Formats a message and gives it as a warning.
void s_warning(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
void s_warning_call(s_object *call, evaluator_record *ev, const char *format, ...)
    S_PRINTF(3, 4);

// Copies a message into the evaluator's error buffer, growing it as needed,
// and returns the buffer.
char *set_error_buf(const char *message, evaluator_record *ev);
void set_error_buf_length(size_t n, evaluator_record *ev);
// Makes sure error_buf and message_buf exist (256 bytes at first).
void error_buffers_init(evaluator_record *ev);

// The text of a printf-style format and its arguments.
std::string vformat(const char *format, va_list ap);

extern "C" {
S_EXPORT int doing_error_message(void);
S_EXPORT int set_doing_error_message(void);
S_EXPORT int unset_doing_error_message(void);
S_EXPORT int stop_doing_error_message(void);
}
// Ends the session: thrown as an s_raised_error of kind termination, which
// the evaluator's recovery turns into the session's end.  While another
// exception unwinds (a guard's clean-up) there is no throwing: the message
// goes to stderr and the process aborts.
[[noreturn]] void s_terminate(const char *message);
// Queues a report (kind "Problem", "Parsing problem" ...) of a clean-up that
// runs while an error unwinds: the evaluator writes it once it has recovered
// from the error, after the error's own report.
void s_report(const char *kind, const char *message, s_object *call, const char *caller,
              S_newio_stream *stream, evaluator_record *ev);

// ---- What waits in the core's record for the evaluator ----
// A warning raised below the evaluator and the frames it was raised in.
struct s_queued_warning {
    std::string message;
    s_object *call = nullptr;        // the call it names; null: the frame's
    evaluator_record *ev = nullptr;
    long cur_frame = 0;              // the evaluation frame then
    long alloc_frame = 0;            // the allocation frame then
    long wrapper_frame = 0;          // as s_raised_error's
    evaluator_record *wrapper_ev = nullptr;
    const char *subroutine = nullptr; // as s_raised_error's
    int32_t warn = 0;                // the warn option then (below 2)
    s_object *quick_name = nullptr;  // the quick call's words then
    s_object *quick_call = nullptr;
    long quick_frame = 0;
};
// A report queued by s_report.
struct s_queued_report {
    std::string kind, message, caller;
    s_object *call = nullptr;
    S_newio_stream *stream = nullptr;
    evaluator_record *ev = nullptr;
    long alloc_frame = 0;
};

// Marks the span of session start-up: S_init calls set_in_startup(1) at its
// start and set_in_startup(0) when done.  Inside it an error ends the
// session and a warning is only printed.  (Kept apart from s_init_state so
// that engine code run without a session, as in unit tests, still raises
// errors normally.)
void set_in_startup(int on);
int in_startup();

// ---- Internal exit actions --------------------------------------------------
// Internal exit actions: compiled clean-ups that run when a frame is left,
// normally or by an error.  The actions of each frame are kept in a
// per-evaluator side table (function addresses are 64-bit); frame -2 is the
// session-wide list.  The evaluator's frame_exit and do_stop run them
// through do_C_stop exactly once.

typedef void (*s_exit_action)(evaluator_record *ev);

void add_exit(s_exit_action action, long frame, evaluator_record *ev);
// add_exit in the current frame; has_error tells whether it is set there;
// del_error takes it away again (a warning if it was not set).
void add_error(s_exit_action action, evaluator_record *ev);
int has_error(s_exit_action action, evaluator_record *ev);
void del_error(s_exit_action action, evaluator_record *ev);
// Runs and forgets the actions of a frame, last added first.
void do_C_stop(long frame, evaluator_record *ev);
void end_of_session_actions(evaluator_record *ev);
// Unwind actions: run by every stop of a task (an error or an interrupt
// unwinding it), first added first, and kept for the engine's life; an
// action added twice runs once.  A layer above the evaluator registers here
// what it must end when an operation of its own is cut short.
void add_unwind_action(s_exit_action action, evaluator_record *ev);
void run_unwind_actions(evaluator_record *ev);
// Forgets the actions of every frame (the frames are gone after an error
// jump).
void exit_actions_clear(evaluator_record *ev);

// ---- Diagnostic lines -------------------------------------------------------
// The engine's diagnostic lines (table dumps, map traces) for the layers
// below the streams.  Once the stream layer is up, a line waits in the
// core's record beside the stream it is for (the evaluator's error stream,
// or the process's), and the stream layer writes it before its next output
// or flush, so that it keeps its place among everything the session
// writes.  Before, and in an engine without streams, it goes to stderr at
// once.

// A diagnostic line waiting for the stream layer.
struct s_queued_diagnostic {
    S_newio_stream *stream;  // the evaluator's error stream then; null: the process's
    std::string text;        // the line, its '\n' included
};

// One diagnostic line (the caller ends it with '\n') for the error stream.
void s_diagnostic(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
// Whether lines wait: diagnostics_waiting (core/core_state.h).
// The waiting lines, oldest first; the queue is emptied.
std::vector<s_queued_diagnostic> take_diagnostics();

// ---- The core's engine record -----------------------------------------------
// The core's engine state: the mutable state of src/core/ that belongs to
// one engine, reached through core_st().  Every field carries its initial value;
// drop_core_state gives the record back (the next use makes it anew).

// Hash of the mode-name cache that also takes string_views, so that a
// lookup does not copy the name.
struct core_text_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The token tables, built by token_tables_init and emptied by its clean-up.
struct core_token_tables {
    long count = 0;                                     // codes 0 .. count-1
    std::vector<const char *> names;                    // mode-name array
    std::vector<std::unique_ptr<char[]>> made_names;    // "(token(N))" texts kept
    std::unordered_map<std::string, long, core_text_hash, std::equal_to<>>
        mode_cache;                                     // name -> code + 1
    std::unique_ptr<class_record *[]> classes;          // class of each code, or null
};

struct core_state {
    // ---- constants.cc: made once by the evaluator's start-up, permanent after
    class_record *s_ANY_class = nullptr;               // the seven basic classes ...
    class_record *s_UNSET_class = nullptr;
    class_record *s_virtual_class = nullptr;
    class_record *s_UNKNOWN_class = nullptr;
    class_record *s_GENERIC_class = nullptr;
    class_record *s_missing_class = nullptr;
    class_record *s_CLASS_class = nullptr;             // ... numbered 1..7
    class_record *s_name_class = nullptr;              // the numbered built-in classes
    class_record *s_function_class = nullptr;
    class_record *s_replace_class = nullptr;
    class_record *s_semanticMethod_class = nullptr;
    class_record *s_matrix_class = nullptr;
    class_record *s_array_class = nullptr;
    class_record *s_ts_class = nullptr;
    class_record *s_category_class = nullptr;
    class_record *s_named_class = nullptr;
    class_record *s_default_class = nullptr;
    class_record *s_vector_class = nullptr;
    class_record *s_class_rep_class = nullptr;
    class_record *s_methodsGeneric_class = nullptr;
    class_record *s_methodRef_class = nullptr;
    class_record *s_database_class = nullptr;
    class_record *s_attached_class = nullptr;
    class_record *s_quit_class = nullptr;
    class_record *s_regularExpression_class = nullptr;
    class_record *s_threadLock_class = nullptr;
    class_record *s_COMMON_class = nullptr;            // virtual, has validity, no number
    class_record *s_internal_symbol_class = nullptr;
    class_record *s_NULL_class = nullptr;              // the classes of the basic modes
    class_record *s_logical_class = nullptr;
    class_record *s_integer_class = nullptr;
    class_record *s_single_class = nullptr;
    class_record *s_numeric_class = nullptr;
    class_record *s_character_class = nullptr;
    class_record *s_list_class = nullptr;
    class_record *s_complex_class = nullptr;
    class_record *s_raw_class = nullptr;
    class_record *s_structure_class = nullptr;
    class_record *s_expression_class = nullptr;
    class_record *basic_classes[7] = {};                // ANY .. CLASS in their numbers' order
    s_object *default_class_value = nullptr;            // "default", tagged "class"
    s_object *empty_text_value = nullptr;               // one empty string
    s_object *none_name = nullptr;                      // the interned name "<none>"
    s_object *internal_class_value = nullptr;           // "INTERNAL", tagged "class"
    s_object *blt_in_empty = nullptr;                   // the empty list; made by the frames
    s_object *missing_arg = nullptr;                    // formal a call did not supply
    s_object *unset_variable = nullptr;                 // slot not yet computed

    // ---- na.cc
    int32_t na_generated = 0;   // a math routine made NA; the operator entry clears it
    int32_t inf_generated = 0;  // likewise for an infinity

    // ---- errors.cc
    int startup_flag = 0;                  // inside session start-up
    long error_nesting = 0;                // depth of errors being handled
    int doing_error_flag = 0;              // a report is being written
    const char *subroutine_name = nullptr; // compiled routine .C is calling
    long wrapper_frame = 0;                // frame whose reports name its caller; 0 none
    evaluator_record *wrapper_ev = nullptr; // the evaluator running that frame
    std::vector<s_queued_warning> warnings; // raised below the evaluator, not yet given
    std::vector<s_queued_report> reports;   // clean-ups' reports waiting for the recovery

    // ---- streams_hooks.cc
    std::vector<s_queued_diagnostic> diagnostics;  // lines waiting for the stream layer
    bool streams_started = false;  // the stream layer is up and writes them (S_newio_initialize)

    // ---- exit_actions.cc
    std::vector<s_exit_action> session_actions;  // exit actions of frame -2
    std::vector<s_exit_action> unwind_actions;   // run by every stop of a task

    // ---- tokens.cc
    core_token_tables tokens;              // empty until token_tables_init

    // ---- the session's start writes it, its end clears it
    std::string program_name;              // argv[0] of the session; empty when unset
};

KELB_STATE_ACCESSOR(core_state, core, core_st)

// True when diagnostic lines wait for the stream layer: one load, for the
// stream layer's every write (core/streams_hooks.h).
inline bool diagnostics_waiting() { return !core_st().diagnostics.empty(); }

// ---- The names the rest of the engine reads the fields by.  Each is one load
// through the engine record; hot loops take `auto &st = core_st();` once.

// Built-in class records (constants.cc).
inline class_record *&s_ANY_class() { return core_st().s_ANY_class; }
inline class_record *&s_UNSET_class() { return core_st().s_UNSET_class; }
inline class_record *&s_virtual_class() { return core_st().s_virtual_class; }
inline class_record *&s_UNKNOWN_class() { return core_st().s_UNKNOWN_class; }
inline class_record *&s_GENERIC_class() { return core_st().s_GENERIC_class; }
inline class_record *&s_missing_class() { return core_st().s_missing_class; }
inline class_record *&s_CLASS_class() { return core_st().s_CLASS_class; }
inline class_record *&s_name_class() { return core_st().s_name_class; }
inline class_record *&s_function_class() { return core_st().s_function_class; }
inline class_record *&s_replace_class() { return core_st().s_replace_class; }
inline class_record *&s_semanticMethod_class() { return core_st().s_semanticMethod_class; }
inline class_record *&s_matrix_class() { return core_st().s_matrix_class; }
inline class_record *&s_array_class() { return core_st().s_array_class; }
inline class_record *&s_ts_class() { return core_st().s_ts_class; }
inline class_record *&s_category_class() { return core_st().s_category_class; }
inline class_record *&s_named_class() { return core_st().s_named_class; }
inline class_record *&s_default_class() { return core_st().s_default_class; }
inline class_record *&s_vector_class() { return core_st().s_vector_class; }
inline class_record *&s_class_rep_class() { return core_st().s_class_rep_class; }
inline class_record *&s_methodsGeneric_class() { return core_st().s_methodsGeneric_class; }
inline class_record *&s_methodRef_class() { return core_st().s_methodRef_class; }
inline class_record *&s_database_class() { return core_st().s_database_class; }
inline class_record *&s_attached_class() { return core_st().s_attached_class; }
inline class_record *&s_quit_class() { return core_st().s_quit_class; }
inline class_record *&s_regularExpression_class() { return core_st().s_regularExpression_class; }
inline class_record *&s_threadLock_class() { return core_st().s_threadLock_class; }
inline class_record *&s_COMMON_class() { return core_st().s_COMMON_class; }
inline class_record *&s_internal_symbol_class() { return core_st().s_internal_symbol_class; }
inline class_record *&s_NULL_class() { return core_st().s_NULL_class; }
inline class_record *&s_logical_class() { return core_st().s_logical_class; }
inline class_record *&s_integer_class() { return core_st().s_integer_class; }
inline class_record *&s_single_class() { return core_st().s_single_class; }
inline class_record *&s_numeric_class() { return core_st().s_numeric_class; }
inline class_record *&s_character_class() { return core_st().s_character_class; }
inline class_record *&s_list_class() { return core_st().s_list_class; }
inline class_record *&s_complex_class() { return core_st().s_complex_class; }
inline class_record *&s_raw_class() { return core_st().s_raw_class; }
inline class_record *&s_structure_class() { return core_st().s_structure_class; }
inline class_record *&s_expression_class() { return core_st().s_expression_class; }
inline class_record **basic_classes() { return core_st().basic_classes; }
// Constant objects without exported names (constants.cc).
inline s_object *&default_class_value() { return core_st().default_class_value; }
inline s_object *&empty_text_value() { return core_st().empty_text_value; }
inline s_object *&none_name() { return core_st().none_name; }
inline s_object *&internal_class_value() { return core_st().internal_class_value; }
[[gnu::always_inline]] inline s_object *&blt_in_empty() { return core_st().blt_in_empty; }
[[gnu::always_inline]] inline s_object *&missing_arg() { return core_st().missing_arg; }
[[gnu::always_inline]] inline s_object *&unset_variable() { return core_st().unset_variable; }
// Set by the mathematical functions when they make NA or an infinity;
// cleared by the operator entry before each operator call (na.cc).
inline int32_t &na_generated() { return core_st().na_generated; }
inline int32_t &inf_generated() { return core_st().inf_generated; }
// Depth of errors being handled (0 outside error handling); the evaluator's
// reporting raises and resets it, the layers below only read it.
inline long &error_nesting() { return core_st().error_nesting; }
// 1 while a report is being written (the front end then holds its output).
inline int &doing_error_flag() { return core_st().doing_error_flag; }
// The compiled routine that .C or .Fortran is calling, or null: error and
// warning reports name it; the error unwind clears it.
inline const char *&subroutine_name() { return core_st().subroutine_name; }
// A hidden wrapper's frame (an old-S command's .X.command function) whose
// error and warning reports name the wrapper's caller, the user's call;
// set for the span of the command by wrapper_report_scope.
struct wrapper_report_scope {
    long frame;
    evaluator_record *ev;
    wrapper_report_scope(long f, evaluator_record *e)
        : frame(core_st().wrapper_frame), ev(core_st().wrapper_ev) {
        core_st().wrapper_frame = f;
        core_st().wrapper_ev = e;
    }
    ~wrapper_report_scope() {
        core_st().wrapper_frame = frame;
        core_st().wrapper_ev = ev;
    }
    wrapper_report_scope(const wrapper_report_scope &) = delete;
    wrapper_report_scope &operator=(const wrapper_report_scope &) = delete;
};
// Class records indexed by token code (null: none yet), made by token_tables_init.
[[gnu::always_inline]] inline class_record **tok_classes() { return core_st().tokens.classes.get(); }

// The name the session was started under (its argv[0]), or null before the
// start and after the end; the session sets it, the built-ins answer with it.
inline const char *program_name() {
    const std::string &name = core_st().program_name;
    return name.empty() ? nullptr : name.c_str();
}
inline void set_program_name(const char *name) { core_st().program_name = name ? name : ""; }

// Frees the engine's record of this folder (null leaves it alone).
void drop_core_state(engine_record &engine);

// ---- Missing and special values ---------------------------------------------
// Missing and special values: the NA bit patterns of every atomic mode, the
// element tests and setters for NA, NaN, infinities and signs, the special
// values and the machine constants of the arithmetic.
//
// The double NA is a signalling NaN: it is set and tested through its two
// 32-bit words (memcpy), never passed through floating-point arithmetic.

// The NA word of logical, integer and single; both halves of a double NA.
// Users' compiled code knows it as S_NA_WORD.
inline constexpr uint32_t na_pattern = S_NA_WORD;
// The integer NA, and the bits and value of the double NA (the word in both
// halves).  The double is a signalling NaN: copy it, never compute with it.
inline constexpr int32_t na_integer = static_cast<int32_t>(na_pattern);
inline constexpr uint64_t na_double_bits = (uint64_t{na_pattern} << 32) | na_pattern;
inline constexpr double na_double_value = std::bit_cast<double>(na_double_bits);

// Element classification codes of test_na.
enum : int {
    NA_CODE_NONE = 0,   // ordinary value (infinities included)
    NA_CODE_NA = 1,
    NA_CODE_NAN = 2,    // a NaN that is not NA (complex: real part)
    NA_CODE_NAN_IM = 8, // complex: imaginary part is a NaN
};

// Sign and infinity flag word of test_sign, test_inf and set_inf.
enum : int {
    INF_REAL = 4,             // real part infinite
    INF_IMAG = 0x10,          // imaginary part infinite
    SIGN_IMAG = 0x80,         // imaginary part negative
    SIGN_REAL = 0x100,        // value or real part negative
    INF_REAL_NEG = INF_REAL | SIGN_REAL,   // 260
    INF_IMAG_NEG = INF_IMAG | SIGN_IMAG,   // 144
};

// Special values.  The NaN is the one the hardware makes for 0/0 (sign bit
// set), so values computed at run time and these compare bit for bit.
inline constexpr double dPosInf = std::numeric_limits<double>::infinity();
inline constexpr double dNegInf = -dPosInf;
inline constexpr double dNaN = std::bit_cast<double>(uint64_t{0xfff8000000000000u});
inline constexpr float sPosInf = std::numeric_limits<float>::infinity();
inline constexpr float sNegInf = -sPosInf;
inline constexpr float sNaN = std::bit_cast<float>(uint32_t{0xffc00000u});

extern "C" {
S_EXPORT void set_na(void *p, int mode, struct evaluator_record *ev);
S_EXPORT void set_na3(void *p, int mode, int flags, struct evaluator_record *ev);
S_EXPORT int test_na(const void *p, int mode, struct evaluator_record *ev);
S_EXPORT int test_inf(const void *p, int mode);
S_EXPORT int test_sign(const void *p, int mode);
S_EXPORT void set_inf(void *p, int mode, int flags, struct evaluator_record *ev);
// The stored NA value of a mode (logical, integer, single, double, complex),
// or null.
S_EXPORT const void *na_value(int mode);
}

// The missing string: one shared permanent text "<NA>", recognised by
// identity only.
extern char *const na_string;
// The text a string is written out as (cat, paste) and counted as (nchar):
// "NA" for the missing string, else the string itself.
inline const char *written_text(const char *s) { return s == na_string ? "NA" : s; }

// Machine constants of the mathematical functions.  The exponential limits
// are log of the largest single and double, each shrunk by one ulp of its
// kind: log(3.4028234663852886e38) * 0.9999999403953552 and
// log(1.7976931348623157e308) * 0.9999999999999999.
inline constexpr double single_exp_limit = 0x1.62e42e88bf6fp+6;
inline constexpr double double_exp_limit = 0x1.62e42fefa39eep+9;
inline constexpr double single_trig_limit = 838860.8;
inline constexpr double double_trig_limit = 450359962737049.6;
namespace na_detail {
// The least k with 1/(k-1)! <= c: beyond it the gamma function overflows.
constexpr double gamma_limit(double c) {
    double x = 1, k = 1;
    while (x > c) {
        x /= k;
        k += 1;
    }
    return k;
}
}  // namespace na_detail
inline constexpr double single_gamma_limit = na_detail::gamma_limit(2.938736052218037e-38);
inline constexpr double double_gamma_limit = na_detail::gamma_limit(5.562684646268004e-308);

// ---- inline tests of the vector kernels ----
// A NaN whose low word (single: the word) is the NA word counts as NA, so a
// NA whose quiet bit was set by the hardware stays NA here.  test_na is
// stricter and needs both halves.

// 0 ordinary, 1 NA, 2 other NaN.
inline int kernel_na_code_single(const float *p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    if ((w & 0x7f800000u) != 0x7f800000u || (w & 0x007fffffu) == 0) return NA_CODE_NONE;
    return w == na_pattern ? NA_CODE_NA : NA_CODE_NAN;
}
inline int kernel_na_code_double(const double *p) {
    uint32_t w[2];  // little-endian: w[0] low word, w[1] high word
    std::memcpy(w, p, sizeof w);
    if ((w[1] & 0x7ff00000u) != 0x7ff00000u || ((w[1] & 0x000fffffu) == 0 && w[0] == 0))
        return NA_CODE_NONE;
    return w[0] == na_pattern ? NA_CODE_NA : NA_CODE_NAN;
}

// ---- Token codes and modes --------------------------------------------------
// Token codes and modes: one numbering for object modes (0..21) and the
// parser's token codes (257..322), their name tables, the flag word of each
// language mode and lookup of a code by name.  (The class object of each
// code is made by the language front end: language/token_classes.h.)

// Language codes; the basic modes are the S_MODE_* values of S.h.
enum token_code : int32_t {
    TOK_NAME = 257,
    TOK_STRING = 258,
    TOK_LITERAL = 259,
    TOK_COMPILED = 260,
    TOK_LPAREN = 261,           // "(": also a parenthesised expression
    TOK_RPAREN = 262,
    TOK_LBRACKET = 263,         // "["
    TOK_RBRACKET = 264,
    TOK_LBRACE = 265,           // "{": also a braced block
    TOK_RBRACE = 266,
    TOK_COMMA = 267,
    TOK_NOT = 268,
    TOK_COLON = 269,
    TOK_ADDOP = 270,            // + - ?
    TOK_MULOP = 271,            // * /
    TOK_DUMMY = 272,
    TOK_POWER = 273,            // ^ **
    TOK_MINUS = 274,
    TOK_DOLLAR = 275,
    TOK_COMPARE = 276,
    TOK_LOGOP = 277,            // & && | ||
    TOK_EQ_ASSIGN = 278,        // =
    TOK_ASSIGN = 279,           // <- _
    TOK_RIGHT_ASSIGN = 280,     // ->
    TOK_SPECIAL = 281,          // %...%
    TOK_AT = 282,
    TOK_REPEAT = 283,
    TOK_IF = 284,
    TOK_ELSE = 285,
    TOK_BREAK = 286,
    TOK_SEMICOLON = 287,
    TOK_NEXT = 288,
    TOK_WHILE = 289,
    TOK_FOR = 290,
    TOK_IN = 291,
    TOK_DOT_CALL = 292,         // .Call(...)
    TOK_RETURN = 293,
    TOK_ARGUMENT = 294,
    TOK_SYSTEM = 295,
    TOK_END_OF_FILE = 296,
    TOK_EXPRESSION = 297,
    TOK_SYSTEM_FUNCTION = 298,
    TOK_MISSING = 299,
    TOK_CALL = 300,
    TOK_FUNCTION = 301,
    TOK_QUESTION = 302,         // ? ending its line
    TOK_UNBALANCED = 303,
    TOK_LBB = 304,              // "[["
    TOK_UNKNOWN = 305,
    TOK_RBB = 306,
    TOK_QUIT = 307,
    TOK_CONTINUE = 308,
    TOK_OLD_COMMENT_EXPR = 309,
    TOK_VECTOR = 310,
    TOK_DOTS_CALL = 311,        // call with ...
    TOK_SUPER_ASSIGN = 312,     // <<-
    TOK_GRAPHICS = 313,
    TOK_COMMENT_EXPR = 314,
    TOK_INTERNAL = 315,
    TOK_S_CALL = 316,
    TOK_S_DATA = 317,
    TOK_TILDE = 318,
    TOK_OLD_COMMENT = 319,
    TOK_CONTINUE_STRING = 320,
    TOK_EVAL_FRAME = 321,
    TOK_DESTINATION = 322,
};

inline constexpr int32_t TOK_FIRST = 257;
inline constexpr int32_t TOK_LAST = 322;
inline constexpr int32_t N_LANGUAGE_CODES = TOK_LAST - TOK_FIRST + 1;  // 66
inline constexpr int32_t N_TOKEN_CODES = TOK_LAST + 1;                 // 323

// Flag bits of S_token_info.
enum : int32_t {
    TOKEN_IS_CODE = 1,      // evaluated language object
    TOKEN_IS_LEAF = 2,      // no vector of element objects
    TOKEN_IS_CALL = 4,      // call-like form
    TOKEN_NOT_A_MODE = 8,   // token only: no mode name, no prototype
};

extern "C" {
// Flag word of code c at S_token_info[c - TOK_FIRST], for 257 <= c <= 322.
S_EXPORT extern const int32_t S_token_info[N_LANGUAGE_CODES];
}

// Null-terminated names of codes 257..322, current and as Version 3 dumps
// wrote them (both indexed by code - 257).
extern const char *const token_names[N_LANGUAGE_CODES + 1];
extern const char *const old_token_names[N_LANGUAGE_CODES];

// Flag word of any code; 0 outside 257..322.
inline int32_t token_info(long code) {
    return code >= TOK_FIRST && code <= TOK_LAST ? S_token_info[code - TOK_FIRST] : 0;
}
// Language object that is evaluated (code in 257..322 with flag 1).
inline bool is_code_mode(long mode) { return (token_info(mode) & TOKEN_IS_CODE) != 0; }
// Language mode whose objects have no element vector.
inline bool is_leaf_language_mode(long mode) {
    return (token_info(mode) & TOKEN_IS_LEAF) != 0;
}

// Number of codes (323) once token_tables_init has run, else 0.
long token_code_count();

void token_tables_init(evaluator_record *ev);
void token_tables_initCleanup();

// Name of a code in the mode-name array; null for a code without one.
const char *token_base_name(long code);
// Name of a code; never null (unnamed codes get "(token(N))").
const char *token_name(long code, evaluator_record *ev);
const char *old_token_name(long code, evaluator_record *ev);

// Code of a mode name (aliases included); 305 when there is none.
long mode_lookup(const char *name, evaluator_record *ev);
long old_mode_lookup(const char *name, evaluator_record *ev);

// ---- The built-in constant names --------------------------------------------
// The built-in constant names (T, TRUE, F, FALSE, NA, NULL, NaN, Inf): no
// binding can hide them and no assignment may use them.

// The built-in constant named by the text, else null.  The names of the
// constants begin with a letter from F to T: any other text is answered
// inline (argument matching asks for every name argument of every call).
s_object *cons_object_of(const char *text, evaluator_record *ev);
inline s_object *cons_object(const char *text, evaluator_record *ev) {
    if (!text || static_cast<unsigned char>(text[0] - 'F') > 'T' - 'F') return nullptr;
    return cons_object_of(text, ev);
}

// ---- The native stack of the calling thread ---------------------------------
// The native stack of the calling thread: whether a recursion has come too
// close to its end.

// Takes the stack's bounds for the calling thread (done on first use too).
void native_stack_limit_init();
// True when the stack is used past its margin; while an error is handled
// half the margin is still available, so that the error action can run.
bool native_stack_exhausted_slow(bool handling_error);

// The usable low end of the calling thread's stack (0 until taken).
// Constinit: no dynamic initialisation, so a read needs no test of a
// thread-local wrapper first.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local uintptr_t native_stack_low;

// The common case inline: a frame well above the margin (then it is above
// the lower limit of error handling too).
[[gnu::always_inline]] inline bool native_stack_exhausted(bool handling_error = false) {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (native_stack_low && at >= native_stack_low) return false;
    return native_stack_exhausted_slow(handling_error);
}
// As above, handling an error while errors are being handled; the error
// depth is read only near the end of the stack.
[[gnu::always_inline]] inline bool native_stack_exhausted_in_errors() {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (native_stack_low && at >= native_stack_low) return false;
    return native_stack_exhausted_slow(error_nesting() > 0);
}

// ---- Signals at safe points -------------------------------------------------
// The safe-point test of the layers below the evaluator, over the signal
// the handler recorded (core/process_wide.h).  What a signal means to S is
// decided above: a safe point that finds one pending takes it and raises it
// (s_raise_signal), and the evaluator acts on it where it recovers, with the
// frames still in place.  While another exception unwinds nothing is
// raised: the signal stays pending for the next safe point.

// The signal table's row of this platform's signal number, or -1.
inline int signal_row_of(int native) {
    if (native <= 0) return -1;
    for (int i = 1; i < signal_rows; i++)
        if (S_process.signal_table[i].native == native) return i;
    return -1;
}

// Whether a signal waits that the safe-point test would act on.
inline bool signal_waiting() {
    const process_record &p = S_process;
    return p.pending_signal && p.signals_acted_on &&
           !(p.interrupt_deferred && p.pending_signal == SIGINT);
}

// Takes the pending signal (0 for none) and clears the count.
inline int take_pending_signal() {
    int s = S_process.pending_signal;
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    return s;
}

// Whether the table says a signal means nothing to S.
inline bool signal_ignored(int native) {
    int i = signal_row_of(native);
    return i >= 1 && (S_process.signal_table[i].action == SIG_ACT_IGNORE ||
                      S_process.signal_table[i].action == SIG_ACT_CLIENT);
}

// Safe-point test: raises a pending signal, if any.
inline void check_signals(evaluator_record *ev) {
    if (!signal_waiting() || std::uncaught_exceptions() > 0) return;
    int s = take_pending_signal();
    if (!signal_ignored(s)) s_raise_signal(s, ev);
}

// Ends the deferral, dropping an interrupt that came during it.
inline void release_deferred_interrupt() {
    if (!S_process.interrupt_deferred) return;
    S_process.interrupt_deferred = 0;
    if (S_process.pending_signal == SIGINT) {
        S_process.pending_signal = 0;
        S_process.signal_count = 0;
    }
}

// ---- The defaults of the options record -------------------------------------
// The defaults of the options record, the values options() starts from
// before the session reads its environment and its .Options.  Each default
// is written here once: the record's defaults, the session's options table
// (which makes the default .Options) and the readers that meet no record
// use these constants.

struct options_record;

namespace option_default {
constexpr int32_t width = 80;
constexpr int32_t length = 48;
constexpr int32_t keep = 301;  // functions are kept
constexpr int32_t object_size = 2147483647;
constexpr int32_t memory = 2147483647;
constexpr int32_t audit_size = 500000;
constexpr int32_t digits = 7;
constexpr int32_t show = 1;
constexpr int32_t compact = 100000;
constexpr int32_t scrap = 500;
constexpr int32_t expressions = 256;
}  // namespace option_default

// Clears the record and sets the option defaults above; the prompts stay
// empty until the default .Options is applied.
void set_default_options(options_record *options);

// ---- scoped_value -----------------------------------------------------------
// scoped_value: a variable's value saved when a scope is entered and given
// back when it is left, however it is left (an S error unwinding it too).

template <typename T>
class scoped_value {
  public:
    explicit scoped_value(T &place) : place_(place), saved_(place) {}
    // Saves the value and sets the variable to `now` for the scope.
    scoped_value(T &place, T now) : place_(place), saved_(place) { place_ = std::move(now); }
    ~scoped_value() { place_ = std::move(saved_); }
    scoped_value(const scoped_value &) = delete;
    scoped_value &operator=(const scoped_value &) = delete;

  private:
    T &place_;
    T saved_;
};

// ---- The upcall table -------------------------------------------------------
// The upcall table: everything a lower layer asks of a layer above it (a
// class coercion, an evaluation, a report, a session service) goes through
// this one record of function pointers, and through nothing else.
//
// The entries are grouped by the folder that fills them, one section each.
// Every owner writes its section through its installer, and wire_engine
// (session/wiring.cc) calls them all, checks every section entry by entry
// and publishes the record, first in both start-ups, before any object is
// made.  Until then every entry is empty.
//
// The types are forward-declared only, so that every folder can include
// this header without the headers of the folders above it.

struct s_upcalls {
    // ---- language: the deparser, for storage ----
    // The lines of the object's deparsed text (a character vector).
    s_object *(*deparse)(s_object *object, evaluator_record *ev);

    // ---- classes: the class system's coercions and tests, for storage ----
    // Reads a class's definition (find_class_rep).
    int (*find_class_rep)(class_record *cl, evaluator_record *ev);
    // 1 when class `object_class` is or extends class number `to`.
    int (*is_object_index)(s_object *object, int32_t to, class_record *object_class,
                           evaluator_record *ev);
    // The object as class cl (check: raise when it can't be), or null.
    s_object *(*as_class)(s_object *object, class_record *cl, int check, evaluator_record *ev);

    // ---- db: the meta databases for the class system ----
    // The object of a name in one meta database (by table index), or null.
    s_object *(*meta_read)(const char *name, long meta_db, evaluator_record *ev);
    // 1 when the name exists in the meta database.
    int (*meta_exists)(const char *name, long meta_db, evaluator_record *ev);
    // The regular database the meta database belongs to.
    class_meta_db (*meta_describe)(long meta_db, evaluator_record *ev);

    // ---- eval: evaluating, the frames, assignment, function objects, the
    // class system's method calls and the filing of warnings, for every
    // layer below ----
    // Evaluates the expression in the current frame.
    s_object *(*eval)(s_object *expression, evaluator_record *ev);
    // Eval itself: evaluates the expression with evaluation frame f made
    // current, without eval's protection of an unstored expression.
    s_object *(*eval_at)(s_object *expression, long f, evaluator_record *ev);
    // The value of the name in the current frame, or null; kind_out (when
    // given) tells an unevaluated argument from a value.
    s_object *(*find_local)(s_object *name, int *kind_out, evaluator_record *ev);
    // find_local in evaluating mode in frame f.
    s_object *(*find_in_frame)(s_object *name, long f, evaluator_record *ev);
    // Stores a value under the name: in frame 1 and the pending table when
    // permanent, else in the current frame (assign_obj).
    s_object *(*assign)(s_object *name, s_object *value, s_object *old, int permanent,
                        evaluator_record *ev);
    // The first function of the name: current frame, frame 1, session
    // database, generic functions, search list (find_function); outputs may be null.
    s_object *(*find_function)(s_object *name, s_object **body, s_object **method,
                               name_table **formals, evaluator_record *ev);
    // The object an internal symbol stands for (s_internal_symbol).
    s_object *(*internal_symbol)(s_object *x, long language, evaluator_record *ev);
    // The class system's calls of S methods: an is-test method on an object
    // (its first value as logical is the answer), a coerce method on an
    // object, and a replacement method as method(object, value).
    int (*class_test)(s_object *test, s_object *object, evaluator_record *ev);
    s_object *(*class_method)(s_object *method, s_object *object, evaluator_record *ev);
    s_object *(*class_replace)(s_object *method, s_object *object, s_object *value, evaluator_record *ev);
    // Files the queued warnings as "last.warning" in the working database.
    void (*save_last_warning)(evaluator_record *ev);

    // ---- ffi: the load table's routines by name ----
    // The address of a routine found by name in the load table (get_entry), or null.
    void *(*entry_address)(const char *symbol, evaluator_record *ev);

};

// The one instance; read it through upcalls().  A plain global rather than
// a field of an engine record: the entries are code, the same for every
// engine of the process, and the hot paths (mode_class for every vector
// made, the evaluator's task services) read them with one load.
extern s_upcalls upcall_table;

[[gnu::always_inline]] inline s_upcalls &upcalls() { return upcall_table; }

// ---- The engine's version ---------------------------------------------------
// The engine's version: the release and the dated version text that the
// audit file, version() and the start-up report show.

inline constexpr const char *S_RELEASE = "4-M";
inline constexpr const char *S_VERSION_TEXT = "S Tue Jul 20 14:46:24 2004";
