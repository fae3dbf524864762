// The face of the evaluator: Eval and its branches, the evaluation frames,
// errors and warnings, assignment and replacement, method dispatch, the
// monitors and frame 1 of a task, as the rest of the engine uses them (the
// types callers name are in eval/eval_state.h).  The headers beside it in
// src/eval/ are the evaluator's own.
//
// The evaluator: Eval and its branches (names, control flow, calls,
// .Internal and .Call forms), lazy arguments and local lookup, function
// lookup, substitution, and the evaluator's own .Internal routines.
//
// Jumps (break, next, return) are per-frame words of the evaluator record
// tested after each step; only errors and S-level restarts unwind, as the
// restart exception of errors.h.
#pragma once

#include <S.h>
#include <cstdint>
#include <memory>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"  // function_and_body
#include "io/io.h"
#include "storage/storage.h"
#include "eval/eval_state.h"

struct evaluator_record;
struct name_table;
struct entry_point;

// The .Internal routine interface.
typedef s_object *(*internal_routine)(s_object *call, s_object *arglist, evaluator_record *ev);

// ---- Eval ---------------------------------------------------------------------

// The value of expression evaluated with frame_number current; on return the
// entry frame is current again and the value belongs to it.
s_object *Eval(s_object *expression, long frame_number, evaluator_record *ev);
// The value of expression in the current frame, as Eval gives it, without
// Eval's entry protocol when the frame has its restart point already (the
// Eval the expression is part of) and the checks and the storage trace
// are off: for operands and statements.  It counts as a level of Eval
// towards the nesting limits (Eval reports a level past them).
s_object *eval_here(s_object *expression, evaluator_record *ev);
// The value of a name in the current frame, Eval's own branch for names
// (an argument forced, a default evaluated, a free variable looked up):
// for callers evaluating within an Eval of the current frame with the
// checks and the storage trace off, which count its level themselves
// (eval_level in eval_internal.h).
s_object *eval_name(s_object *name, evaluator_record *ev);
// Code: a language mode with the evaluated flag (only code is evaluated).
inline bool is_code(const s_object *x) { return x && is_code_mode(x->mode); }
// A value that is not null, S_void or of mode missing.
bool is_real_value(const s_object *x);
// Writes "#~time %g %g" to the storage-trace stream.
void log_eval_time();

// ---- lazy arguments and local lookup -------------------------------------------

// The object bound to an interned name in the current frame, or null.  With
// kind_out null an unevaluated slot is evaluated and stored; with kind_out it
// is returned unevaluated: *kind_out = 0 value, 1 actual argument, 2 default.
s_object *find_local(s_object *name, int *kind_out, evaluator_record *ev);
// find_local in evaluate mode with frame_number made current meanwhile.
s_object *find_in_frame(s_object *name, long frame_number, evaluator_record *ev);

// ---- calls ------------------------------------------------------------------------

// The function definition an evaluated object stands for (and its body), or null.
s_object *function_for_call(s_object *object, s_object **body, evaluator_record *ev);
// The first function of the name: current frame, frame 1, session database,
// working chapter, generic functions, search list.  Outputs may be null.
s_object *find_function(s_object *name, s_object **body, s_object **method, name_table **formals,
                        evaluator_record *ev);
// The value of a call whose function is named: the generic function of that
// name, whatever a frame or database holds under it (the top level shows
// values through the generic show even when the user has a show of his
// own); without such a generic, the call as Eval evaluates it.  The call
// is made from the current frame.
s_object *eval_generic_call(s_object *call, evaluator_record *ev);
// The generic function of the name (its definition), or null.
s_object *find_generic_function(s_object *name, s_object **body, s_object **method,
                                name_table **formals, evaluator_record *ev);

// ---- .Internal ----------------------------------------------------------------------

// The quick road: the routine's value, or null when the call must take the
// ordinary road.  name: the function's name for messages (null: from the call).
// given: values of the first actuals the caller evaluated already (null
// entries and the actuals past them are evaluated here as usual); with any
// given the call never falls back to the ordinary road once it has begun.
s_object *eval_internal_call(s_object *call, s_object *function, s_object *body, const char *name,
                             evaluator_record *ev, s_object *const *given = nullptr,
                             long n_given = 0);
// Old-style dispatch before an internal routine: a method's value or null.
s_object *internal_dispatch(s_object *call, s_object *arglist, void *routine, s_object *function,
                            const char *name, s_object *dots_call, int replace,
                            evaluator_record *ev);

// ---- substitution --------------------------------------------------------------------

s_object *substitute_expr(s_object *expression, s_object *list, long frame, name_table *table,
                          evaluator_record *ev);

// ---- debugging ------------------------------------------------------------------------

// Counts the occurrences of object inside container (1 at the first with stop).
// The value of browser().
s_object *B_(evaluator_record *ev);

// ---- auto-printing ------------------------------------------------------------------

// How the top level would show the value of an expression of the mode
// (Data_mode of the expression; S_MODE_MISSING for none): 0 not at all (an
// assignment, a loop, a missing or quit value), 1 as a name, 2 as a value.
int shown_kind(long expression_mode, s_object *value, evaluator_record *ev);

extern "C" {
// TRUE when the top level would show the value of the expression.
S_EXPORT s_object *S_ShouldAutoPrint(s_object *expression, s_object *value);
// The routines behind the S functions missing, Recall, on.exit, eval, Quote,
// nargs, restart, stop, warning, &&, ||, substitute, frame moves ... (by index).
S_EXPORT s_object *S_dummy(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_switch(s_object *call, s_object *arglist, evaluator_record *ev);
// Argument match reports: index 0 a list per formal, 1 the call with full names.
S_EXPORT s_object *S_amatch(s_object *call, s_object *arglist, evaluator_record *ev);
// Substitution from a list: (expression, list).
S_EXPORT s_object *S_substitute(s_object *call, s_object *arglist, evaluator_record *ev);
// .Call: the .Call expression with the arguments of an evaluation frame substituted.
S_EXPORT s_object *S_c_inline_frame(s_object *expression, s_object *frame);
// .Call: function lookup for S code.
S_EXPORT s_object *s_c_find_fun(s_object *name, s_object *generic, s_object *must);
S_EXPORT s_object *s_c_exists_fun(s_object *name, s_object *generic);
// Frame dump on the error stream.
S_EXPORT void DFRAME(long f);
S_EXPORT s_object *s_debug_frame(s_object *frame);

// Behaviour switches: *value >= 0 sets, the previous setting comes back.
S_EXPORT void s_set_use_new_while(int *value);
S_EXPORT void s_set_use_new_for(int *value);
S_EXPORT void s_set_fix_bug18805(int *value);
S_EXPORT void s_set_fix_bug28203(int *value);
S_EXPORT void s_set_on_stop_use_cur_frame(int *value);
S_EXPORT void S_free_pop_frame_void(int *value);
S_EXPORT void set_use_args_table(int *value);
S_EXPORT void s_trace_dot_call(int *value);
S_EXPORT void S_set_copy_autoprint(int *value);
// The no_quick list: flag in 0 takes the routine out, 1 puts it in; flag out
// says whether it was in.
S_EXPORT void s_set_noquick(char **name, int *flag);
}

// ---- Argument value conversions
// Argument value conversions: the scalar reads of storage/scalars.h, and the
// three-valued condition of && and ||, which evaluates its operand.

extern "C" {
// 0, 1 or the NA word: the condition of && and ||.
S_EXPORT int32_t condition_value(s_object *expr, s_object *call, evaluator_record *ev);
}

// ---- Assignment
// Assignment: storing an assignment's value in the current frame, permanent
// (top-level, <<-) assignments with the pending-assignment table that the
// database layer commits at the end of the task, and the routine behind
// assign().

struct evaluator_record;

// Stores value under the interned name: in frame 1 and the pending table
// when permanent, else in the current frame.  old is the object the name
// had (or null).  Returns the stored object (null for a null value).
s_object *assign_obj(s_object *name, s_object *value, s_object *old, int permanent,
                     evaluator_record *ev);
// unset_variable for a pending removal, else the object of the name in frame
// 1 when it is pending; 0 otherwise.
s_object *get_from_asgn_table(s_object *name, evaluator_record *ev);
int was_set_for_perm_assign(s_object *name, evaluator_record *ev);
// A replacement at the top level of name, bound in frame 1, is permanent
// all the same: the old rule (s_set_reset_for_perm_assign) is on and name
// is not pending yet.
bool top_replacement_permanent(s_object *name, evaluator_record *ev);
// Creates (or empties) the pending table; eval_init calls it.
void init_assign(evaluator_record *ev);
void init_assignCleanup(evaluator_record *ev);

// The evaluator branches: <- and = (mode 278, 279) and <<- (312).  With
// dropped (the caller drops the value, as a loop's statement), a
// replacement gives back the value's header it made or was handed as a
// temporary, and the value is S_void.
s_object *eval_assign(s_object *node, evaluator_record *ev, bool dropped = false);
// name <- operator(a, b) in a function's frame by the direct road of the
// operators (eval/direct_ops.h): the stored object, or null when the
// assignment is to be evaluated.  Loops try it before evaluating a body.
s_object *direct_assign(s_object *node, evaluator_record *ev);
// The value a replacement was handed as its own (a header made for it, or
// a temporary), once the statement that assigned it drops it: the header
// goes back, and the block too when nothing counts it.
void release_own_value(s_object *v, long f, evaluator_record *ev);
s_object *eval_super_assign(s_object *node, evaluator_record *ev);

extern "C" {
// .Internal: assign(name, value, frame, meta).
S_EXPORT s_object *S_assign(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT void s_set_reset_for_perm_assign(int *value);
}

// ---- Calls back into S from compiled code
// Calls back into S from compiled code (call_S, cleanup_call_S, Eprintf in
// S.h): the evaluator's, so the compiled code of any layer that may use the
// evaluator calls S through them.

struct evaluator_record;

// ---- The classes of the modes
// The classes of the modes put back in the token tables.  The class records
// and the constant objects are made by storage (storage/builtin_classes.h,
// storage/constant_objects.h), completed by the class system
// (classes/builtin_class_reset.h).

struct evaluator_record;

// number_mode_classes, and after start-up the class of names put back in
// the token tables.
void set_mode_classes(evaluator_record *ev);

// ---- Method dispatch
// Method dispatch glue: old-style methods (UseMethod, NextMethod and the
// calling of a method with a given call), the evaluator's side of
// signature dispatch (select_method and the .Call entries of the classes
// layer), and the evaluator's side of .Call (COPY=, CLASSES=, tracing).

struct evaluator_record;
struct entry_point;
struct s_upcalls;

// ---- old-style methods ----

// Runs method for call in a new frame; arguments (already evaluated) fill
// the slots still unset; dots passes the rest as ..i.
s_object *call_method(s_object *call, s_object *method, s_object *arguments, int dots,
                      evaluator_record *ev);

// ---- signature dispatch ----

// Fills the evaluator's calls of class methods (is-tests, coerce and
// replacement methods) in the upcall table (wire_engine).
void install_method_services(s_upcalls &up);

// The method body for a call of the generic, or 0; *opened: a frame was
// opened for the generic (in), or here (out).
s_object *select_method(s_object *name, s_object *call, int *opened, evaluator_record *ev);

// A built-in function called with its arguments evaluated (an operator
// on operands of defined classes): when the name is a generic with a
// method other than the default for the arguments' classes, the value of
// that method's call (.Generic and .Signature set in its frame); else null.
s_object *call_signature_method(const char *name, s_object *call, s_object *arguments,
                                evaluator_record *ev);

// ---- .Call ----

// Evaluates the .Call node (mode 292) in the current frame.
s_object *eval_dot_call(s_object *node, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_method(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_c_use_method(s_object *name);
S_EXPORT s_object *S_c_select_method(s_object *name, s_object *classes, s_object *inherited);
S_EXPORT s_object *S_c_select_method_sig(s_object *name, s_object *classes);
S_EXPORT s_object *S_c_eval_method_sig(s_object *name, s_object *classes, s_object *arguments,
                                       s_object *call);
S_EXPORT s_object *S_c_frame_method(s_object *name, s_object *arguments, s_object *call);
S_EXPORT s_object *s_find_this_method(s_object *frame, s_object *want_method, s_object *deflt);
S_EXPORT s_object *S_c_eval_in_frame(s_object *expression, s_object *arguments);
S_EXPORT s_object *S_c_fun_args(s_object *function, s_object *call);
S_EXPORT s_object *S_do_dotCall(s_object *call);
}

// ---- Errors and warnings
// Errors and warnings: the evaluator's reporting half (the raising half that
// every subsystem calls is core/errors.h).
//
// Raising an error is three steps: format the text into the evaluator's
// error_message_stream, copy it into error_buf (set_error_buf), then call
// Recover, which never returns: it reports the error and throws the
// restart exception that only restart points catch.  s_error and
// s_warning do the three steps for a printf-style message.
//
// Recover unwinds the evaluation frames before it throws: each frame above
// the target is left through the evaluator's frame_exit hook (which must
// run do_C_stop for the frame), so by the time the exception travels the
// frames' exit actions have run exactly once and the error level is back
// at 0.  Code between the throw and the restart point must not run them
// again.

struct S_newio_stream;
struct s_upcalls;

extern "C" {
S_EXPORT S_NORETURN void Recover(const char *message, s_object *call, evaluator_record *ev);
S_EXPORT void Warning(const char *message, s_object *call, evaluator_record *ev);
}

// Copies the text formatted into the evaluator's error_message_stream into
// the error buffer and rewinds the stream; returns the buffer.
char *set_error_buf(evaluator_record *ev);

// ---- global state of the error machinery ----
extern long session_errors;     // errors of the session
extern long session_warnings;   // warnings of the session
extern int terminating;         // set by the first S_terminate
extern long stop_code;          // 1000 error, signal number, quit argument
extern int restart_clear;       // set by restart(): errors reaching it skip doErrorAction
extern long warning_nesting;    // depth of Warning calls in progress
extern long saved_check;        // the check option while a warning is handled

// ---- services of the evaluator and the session ----
// The error machinery reaches frames and the session's error action through
// the evaluator's entries of the upcall table (core/upcalls.h); a null
// entry has a plain fallback (named in each comment).  The end of the
// session is thrown to the session (s_session_end below).
// ---- errors raised below the evaluator (core/errors.h) ----
// Recovers from a raised error as Recover does where it was raised: the
// report names the frames and routine the error found, the queued warnings
// are given first and the clean-ups' queued reports after; a termination
// ends the session (S_terminate).  Never returns.
[[noreturn]] void recover_raised(const s_raised_error &e);
// ---- signals (signal_actions.cc) ----
// Acts on signal s, taken from the process record: its message and the
// error action as for an error of the task (do_stop), the end of the
// session (marked in the process record's end_signal; with no task running
// the caller is unwound at once), or nothing when the table ignores it.
// Returns when the error action reset the error level or no task runs.
void act_on_signal(int s, evaluator_record *ev);
// Acts on a signal raised below the evaluator (s_raise_signal) where it is
// caught; never returns.
[[noreturn]] void recover_signal(const s_raised_error &e);
// The evaluator's own safe point: a pending signal is acted on in place, so
// that an error action which resets the error level lets the evaluation go on.
inline void eval_check_signals(evaluator_record *ev) {
    if (signal_waiting()) act_on_signal(take_pending_signal(), ev);
}
// The same in a loop over the arguments of one call, which may be
// millions: every 2^14 items.
inline void check_signals_every(long i, evaluator_record *ev) {
    if ((i & 0x3fff) == 0x3fff) eval_check_signals(ev);
}
// Recover with the report naming the function of frame (the allocation
// frame when the error was raised).
[[noreturn]] void recover_in_frame(const char *message, s_object *call, long frame, evaluator_record *ev);
// Runs body; a raised error on its way out is recovered from here.  The
// restart points of the frames use it, and the session's points that catch
// what no frame caught.
template <typename F>
decltype(auto) recovering(F &&body) {
    try {
        return body();
    } catch (const s_raised_error &e) {
        if (e.kind == s_raised_error::signal) recover_signal(e);
        recover_raised(e);
    }
}

// ---- the error action ----
// The call doErrorAction(message, code): the message without its final
// newline, in a call built once and filled anew for each use; null when the
// library has no doErrorAction.
s_object *error_action_call(const char *message, long code, evaluator_record *ev);
// Evaluates the error action in the current frame (frame 1 when none);
// the action may reset error_nesting to 0.  Without one the report stays
// unconsumed, to be printed as it is.  The errors of a task run it while
// eval_st().error_action_on is set.
void run_error_action(const char *message, long code, evaluator_record *ev);

// ---- an error while no task runs ----
// With the session's error action on and one of its points that take such
// an error open (eval_st().idle_error_points), do_stop leaves the error to
// that point: its code and report wait in the evaluator's state.  The
// point, once it has caught the error, runs the action as a task between
// resume_idle_error (0 when none waits; else the report back in the
// message buffer, given to the action, and one error being handled, so that
// a failure inside the action is one during the wrap-up; returns the code)
// and give_idle_error_report (the report unless the action took it), writes
// the prompt again, and calls end_idle_error (the error level back at 0).
long resume_idle_error(evaluator_record *ev);
void give_idle_error_report(evaluator_record *ev);
void end_idle_error(evaluator_record *ev);
// The report not yet shown by an error action, ended with a newline.
void print_message_buffer(evaluator_record *ev);

// ---- errors ----
// Unwinds to the restart point; returns only when the error level was reset
// during an interrupt (the interrupted evaluation goes on) or when the
// evaluator is idle.
void do_stop(long code, evaluator_record *ev);
void do_error_message(const char *kind, const char *message, s_object *call,
                      const char *caller, S_newio_stream *stream, evaluator_record *ev);
// do_error_message naming the function of the given allocation frame.
void report_from_frame(const char *kind, const char *message, s_object *call, const char *caller,
                       S_newio_stream *stream, long frame, evaluator_record *ev);
[[noreturn]] void s_exit(int status, evaluator_record *ev);
// The frame a report from frame names: the caller's frame for a hidden
// wrapper (wrapper_report_scope), else the frame itself.
long report_frame(long frame, evaluator_record *ev);

// ---- warnings ----
// The evaluator's own warnings, given at once (Warning) where they arise.
void eval_warning(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
void eval_warning_call(s_object *call, evaluator_record *ev, const char *format, ...) S_PRINTF(3, 4);
// Gives the warnings queued below the evaluator (core/errors.h), oldest
// first, each as Warning would have where it was raised.
void give_queued_warnings(evaluator_record *ev);
// give_queued_warnings when any wait: the evaluator's points call it after
// a built-in returns and before a frame is left.
inline void give_warnings_waiting(evaluator_record *ev) {
    if (!core_st().warnings.empty()) [[unlikely]] give_queued_warnings(ev);
}

// Warning's steps for a warning that warn >= 2 turned into an error before
// it is recovered from: counted, logged, the check option kept.
void warning_turned_error(int32_t check_before, evaluator_record *ev);
// Warning with the frames given: the evaluation frame the warning names
// and the allocation frame it was raised in.
void warning_in_frames(const char *message, s_object *call, long frame, long alloc_frame,
                       evaluator_record *ev);
void warn_message(evaluator_record *ev);
int warn_title(long count, long unused, char *buffer, size_t buffer_size);
// The queued warnings' formatted entries, one text per warning (the
// warnings waiting below the evaluator are given first).
long queued_warning_count(evaluator_record *ev);
const char *queued_warning_message(long i, evaluator_record *ev);  // 0-based
// Empties the queue (eval_init calls it at the start of each task).
void clear_warnings(evaluator_record *ev);
s_object *S_do_options_expression(const char *name, evaluator_record *ev);

// ---- the last message ----
void get_last_message(char **text);
void get_last_message2(char **text, int consumed);

// ---- the end of the session ----
// Thrown by S_terminate to the session's innermost open end point
// (evaluator_record::end_points), which carries the end out there, once
// the native frames between are gone: the wrap-up, the last commit and the
// exit with the status.  It is no restart exception: no restart point
// takes it.  S_terminate throws it only when a point is open and no other
// exception unwinds; else it flushes the streams and exits itself.  The end
// stays asked for in the record (end_asked, end_status) until a point
// takes it, so that a clean-up which swallowed it does not lose it.
struct s_session_end {
    int status;
};

extern "C" {
[[noreturn]] S_EXPORT void S_terminate(const char *message);
S_EXPORT long S_incr_n_session_errors(void);
S_EXPORT void S_n_problems(long *errors, long *warnings);
S_EXPORT void S_report_problem_summary(S_newio_stream *stream);
S_EXPORT int audit_print_buf(void);
// S access to the last report: a character vector of length 1.
S_EXPORT s_object *s_get_last_message2(s_object *message, s_object *strip, s_object *keep);
S_EXPORT s_object *s_get_last_message(s_object *message, s_object *strip);
S_EXPORT s_object *s_do_terminate(s_object *message);
}

// The queued warnings as the list filed as "last.warning": one copy of each
// warning's call (NULL when none) carrying the message as its name.
s_object *warnings_list(evaluator_record *ev);
// A warnings list (as filed in "last.warning") formatted as warn_message
// prints the queue, one string per warning (the form the S function showing
// saved warnings uses); s_warn_format is its S entry.
s_object *warn_format_strings(s_object *list, evaluator_record *ev);
extern "C" S_EXPORT s_object *s_warn_format(s_object *list);

// ---- Evaluation frames
// Evaluation frames: the per-frame lists of the evaluator record, opening a
// frame (new_frame) and matching a call's arguments into it, switching and
// leaving frames, the expansion of "...", frames made from lists, frame
// attributes, and the small frame accessors the rest of the engine uses.
//
// Frame numbers run from 1 (the top level of the task); frame f owns storage
// frame f.  The S lists of the record (Frames, calls, f_args, ...) keep
// element f-1 for frame f; Frames->length is the number of frames in use.
// The lists grow when a frame is opened: hold frame numbers, never pointers
// into the lists, across anything that can open a frame.

struct evaluator_record;
struct name_table;
struct s_upcalls;

// ---- markers (made once by frames_init of the main evaluator, permanent) ----

// (missing_arg, the formal a call did not supply, is in core/constants.h.)
extern s_object *blt_in_Dots;     // the name "..."

// Creates the per-frame lists of a record; with no parent, also the markers
// and the evaluator's interned names.  Installs the evaluator's services of
// the error and frame layers.  Leaves frame 1 as the current frame number
// (no frame is open until new_frame).
void frames_init(evaluator_record *record, evaluator_record *parent = nullptr);
// Fills the evaluator's entries of the upcall table: evaluating, frames,
// assignment, function objects (wire_engine).
void eval_install_services(s_upcalls &up);
// Gives the layers below the evaluator's filing of the warnings (wire_engine).
void eval_install_error_hooks(s_upcalls &up);
// ---- the frames as an error unwinds them and a report names them ----
// A record whose frame lists are not of the evaluator's making (frames_init)
// has plain frames: each one active, with no exit actions but the native
// ones and no storage to clear, named by fun_names.
// Frame f made current as an error unwinds to it: set_frame for an open
// frame of the evaluator's own lists, else the number alone.
void set_unwound_frame(long f, evaluator_record *ev);
// Whether frame f is an active evaluation frame.
int unwound_frame_active(long f, evaluator_record *ev);
// Frame f's exit actions as an error leaves it: frame_exit, or the native
// ones (do_C_stop) of a plain frame.
void unwound_frame_exit(long f, evaluator_record *ev);
// The frame's storage cleared as an error leaves it.
void clear_unwound_frame(long f, evaluator_record *ev);
// The function name of frame f (cur_fun_name(f, deparse)); null or "" for none.
const char *reported_fun_name(long f, int deparse, evaluator_record *ev);
// Frees the plain per-frame arrays (fun_names, restart_points, parents view).
void frames_initCleanup(evaluator_record *record);
// Frees the evaluator's replacement-function cache and matching scratch.
void EvalCleanup(evaluator_record *record);

// ---- opening, switching and leaving frames ----------------------------------

// Opens a new frame (number of frames + 1, parent the current frame; frame 1
// with parent 1 when none is current) and makes it current and allocating.
// Without a name table the elements of arglist become the frame's locals.
// Returns the new frame number.
long new_frame(s_object *arglist, s_object *call, name_table *table, evaluator_record *ev);
// Opens a frame for calling function with call and fills its argument slots
// (exact, partial, positional, "..."); keep_names asks for matched_names.
// table: the function's formals table (copied into the new frame) or null.
// Returns the new frame number.
long match_call_args(s_object *function, s_object *call, int keep_names, name_table *table,
                     evaluator_record *ev);
// match_call_args for a call of function by the evaluator (names not kept,
// no table given), with function as the frame's fun_stack entry.  name:
// the call's function name when it is a name, else null.
long open_call_frame(s_object *function, s_object *call, const char *name, evaluator_record *ev);
// True when list is frame f's pooled f_args list (permanent: lengthen it
// with lengthen_pooled_f_args, never with append_data).
bool is_pooled_f_args(long f, const s_object *list, evaluator_record *ev);
// Frame f's pooled f_args list lengthened to n elements, the new ones
// missing_arg: in place within its room, else moved to a pooled list of
// at least twice the room, which the later frames of the number keep.
s_object *lengthen_pooled_f_args(long f, long n, evaluator_record *ev);
// The value of an actual argument expression e in its frame `parent`: a
// name that frame holds as a value is read there at once, anything else is
// evaluated there.
s_object *argument_value(s_object *e, long parent, evaluator_record *ev);
// Eval of a lazy argument or a default in frame f, which leaves the
// visibility of the value being made as it was: invisible() in an argument
// hides the argument's value, not that of the call using it.
s_object *eval_lazily(s_object *e, long f, evaluator_record *ev);
// The visibility of an assignment's value: hidden when the assignment is
// made at the top level (frame 1), shown inside a function.
inline void assigned_visibility(evaluator_record *ev) { ev->visible = ev->cur_frame != 1; }
// Forces the lazy formal at 0-based slot i of the current frame, whose
// actual argument is the name e, when the caller's frame holds e as a value:
// that value is bound in the slot (evaluated once: later changes in the
// caller are not seen) and its slot header returned.  Null, with nothing
// done, when the general road must force it (find_local).
s_object *force_name_argument(long i, s_object *e, evaluator_record *ev);
// The value the parent of the current frame, a function's frame in use
// with the checks off, holds for the name e, as force_name_argument reads
// it; null when that frame holds no value for it there.
s_object *caller_held_value(s_object *e, evaluator_record *ev);
// The same for the slot of a local read by the direct operator road: the
// slot header once forced, or null (the road evaluates the name).
s_object *force_argument_slot(long slot, evaluator_record *ev);
// Makes frame n current and allocating.
void set_frame(long n, evaluator_record *ev);
// Runs the frame's on.exit expression and internal exit actions and marks it
// left; 1 when an on.exit expression ran.
int frame_exit(long f, evaluator_record *ev);
// Leaves the current frame: exit actions, the parent becomes current, the
// value moves into the parent's storage.  Returns the moved value.
s_object *pop_frame(s_object *value, evaluator_record *ev);

// ---- "..." --------------------------------------------------------------------

// The call with every "..." argument replaced by the current frame's extra
// arguments (as ..i names when they are unevaluated expressions).
s_object *expand_dots(s_object *call, evaluator_record *ev);
// Creates the locals ..1 .. ..n of the current frame from its "..." list.
void make_dot_locals(s_object *dots, evaluator_record *ev);
// What each argument of a call image made by dots_image stands for: the
// caller's expression of its ..i (null for the others), and room for the
// value the expression gave.
struct dots_sources {
    static constexpr long AT_HAND = 16;
    s_object *expr_at_hand[AT_HAND];
    s_object *value_at_hand[AT_HAND];
    std::unique_ptr<s_object *[]> more;
    s_object **expr = expr_at_hand;   // by argument of the image, from 0
    s_object **value = value_at_hand;
};
// The image expand_dots makes of call, without the ..i locals: the caller
// evaluates the expressions in sources itself.  Null where that could
// evaluate an argument twice ("..." no formal list, named twice in the call,
// or its ..i locals made already): expand_dots then.
s_object *dots_image(s_object *call, dots_sources &sources, evaluator_record *ev);
// Whether the current frame has made its ..i locals.
bool dot_locals_made(evaluator_record *ev);
// The interned name ..i.
s_object *dot_name(long i, evaluator_record *ev);
// Forgets the prepared ..N names (at the clean-up).
void dot_namesCleanup();
// A built-in constant for its name, a non-code object itself, else null.
s_object *constant_value(s_object *x, evaluator_record *ev);

// ---- accessors ------------------------------------------------------------------

// (frames_in_use, frame_parent, caller_frame, frame_active, frame_object_of
// and frame_list_entry are inline in core/evaluator.h.)
void set_frame_parent(long f, long parent, evaluator_record *ev);
long frame_arg_slots(long f, evaluator_record *ev);
void set_frame_arg_slots(long f, long n, evaluator_record *ev);

// The call of frame f: the quick .Internal call in progress there, else calls[f].
s_object *cur_call(long f, evaluator_record *ev);
// The function name of frame f ("" for none); with deparse, the first line of
// the deparsed call.  Null for f < 1.
const char *cur_fun_name(long f, int deparse, evaluator_record *ev);

// ---- evaluation in frames ---------------------------------------------------------

// Eval in the current frame; an idle evaluator first opens a task context.
s_object *eval(s_object *expression, evaluator_record *ev);
// Evaluation in frame f, allocating there; the value is moved back.
s_object *Eval_in_frame(s_object *expression, long f, evaluator_record *ev);
// Restores the special names of frame f (merged with those of g) at its end.
void frame_restore(long f, long g, evaluator_record *ev);

// ---- frames from lists, frame attributes, frame calls --------------------------------

// Opens a frame whose locals are the components of a list; returns its
// number, the current frame is unchanged.
long make_frame(s_object *list, evaluator_record *ev);
// The frame's bound objects (a new list named by the frame's names, in slot
// order, values shared with the frame; unforced and missing arguments left
// out) with the frame's attributes (.Frame.attrs) as a structure, the list
// itself without them, blt_in_empty for an inactive frame.
s_object *frame_with_attrs(long f, evaluator_record *ev);
// Makes calls[f] name the function recorded for the frame.
void fix_frame_call(long f, evaluator_record *ev);

extern "C" {
// .Internal: frame.attr(which, frame) <- value.
S_EXPORT s_object *S_frame_attr(s_object *call, s_object *arglist, evaluator_record *ev);
// .Internal: frame inquiry by internal_index (sys.calls, sys.frames, ...).
S_EXPORT s_object *S_debug(s_object *call, s_object *arglist, evaluator_record *ev);
}

// ---- The event loop's monitors
// The event loop's monitors (timers), kept by the evaluator: the session
// sets, resets and drops them, and the evaluator runs the first one when it
// is due, as a task inside the running one, at its safe points (a frame
// entered).  The session's loop runs them the same way between tasks.
//
// The table is eval_st().monitors, sorted by due time; a monitor whose task
// runs has due time 0 and is eval_st().running_monitor.  Whether one is set
// at all is eval_st().monitors_waiting, the one word the poll reads.

struct evaluator_record;
struct s_object;

// The process clock in ms, noted as the last monitor check's.
long monitor_clock_ms(evaluator_record *ev);
// Puts the monitor in its place by due time.
void insert_monitor(const event_monitor &m);
// Brings monitors_waiting (and the I/O layer's word) in line with the table.
void note_monitors();

// The first monitor's call when it is due and may run now (no monitor's
// task runs, no reader is served unless sub-events are on), with the
// monitor marked running (due 0) and its serial in *serial; else null.
s_object *start_due_monitor(long *serial, evaluator_record *ev);
// After the task of monitor `serial`: no monitor runs any more, and the
// monitor is removed unless its task reset it.  True when it was removed,
// with its end expression (or null) in *end, to be run as a task.
bool end_running_monitor(long serial, s_object **end, evaluator_record *ev);

// Runs the first monitor when it is due: its call as a task, by
// run_task(call, serial), then, unless that task reset the monitor, the
// monitor removed and its end expression run by run_task(end, -1).  1 when
// a monitor ran.  The evaluator's poll below runs the tasks inside the
// running one; the session's loop runs them as tasks of its own.
template <typename RunTask>
int run_due_monitor(RunTask &&run_task, evaluator_record *ev) {
    long serial = 0;
    s_object *call = start_due_monitor(&serial, ev);
    if (!call) return 0;
    run_task(call, serial);
    s_object *end = nullptr;
    if (end_running_monitor(serial, &end, ev)) {
        if (end && end->length >= 1) run_task(end, -1L);
        no_more_events_check();
    }
    return 1;
}

// The timer poll at the evaluator's safe points (eval_st().monitors_waiting
// set): a due monitor's tasks run inside the running task.
int run_due_monitor(evaluator_record *ev);

// ---- Replacement calls
// Replacement calls f(x, ...) <- value: the call form and the plan of
// nested replacements (temporaries .A0, .A1, ...), the table of built-in
// replacement functions, the cache of user replacement functions,
// do_replace, and the short road of one element.

struct evaluator_record;
struct name_table;

// At most this many nested replacements (and temporaries .A0 .. .A63).
inline constexpr long MAX_NESTED_REPLACEMENTS = 64;
// Kinds from 18 on take no object (a database or frame number instead).
inline constexpr long FIRST_OBJECTLESS_KIND = 18;

// Start-up: the kind table, the template calls and the temporaries.
void init_replace(evaluator_record *ev);
void init_replaceCleanup();
void init_o_names(long n, evaluator_record *ev);
// The interned "value" and the template calls `[<-`(x, ..., value) ...
extern s_object *value_name;
// The cache of replacement names (100 names).
void reset_replace_functions(evaluator_record *ev);

// The target of an assignment: the name, a new call form f(x, ..., <value>),
// or the nested-replacement plan (an expression).
s_object *replacement_call(s_object *assignment, evaluator_record *ev);
// The assignment itself, or the nested-replacement plan.
s_object *replace_expression(s_object *assignment, evaluator_record *ev);
// 1 .. 20 for the built-in replacement functions, 0 for others.
long replace_kind(s_object *call, evaluator_record *ev);
// The replaced object.  value: the evaluated right side (in/out).
s_object *do_replace(s_object *assignment, s_object *object, s_object *call, int permanent,
                     s_object **value, s_object *name, long kind, evaluator_record *ev);
// name[i] <- value and name[[i]] <- value in a function's frame or frame 1,
// name bound there: the assignment's value, or null (nothing evaluated)
// when the general road must take the assignment.  With dropped (the caller drops
// the value, as a loop's statement), the header made for the value goes
// back at once and the value is S_void.
s_object *assign_one_element(s_object *node, evaluator_record *ev, bool dropped = false);
// The shape assign_one_element looks at first: a call with two arguments on
// the left (checked inline, so that other assignments pay nothing more).
inline bool element_assignment_shape(const s_object *node) {
    const s_object *lhs = node->length >= 2 ? node->value.tree[0] : nullptr;
    return lhs && lhs->mode == TOK_CALL && lhs->length == 3;
}
// Carries out a nested-replacement plan in the current frame; the value assigned.
s_object *eval_nested_replacement(s_object *plan, s_object *assignment, int top_level,
                                  evaluator_record *ev);

// ---- Frame 1 of a task
// Frame 1 of a task: the evaluator's own opening and closing of the frames,
// storage and queues around one task.  The session calls them around its
// tasks and does its own work (the event loop's records, the reload, the
// front end's callback) after the close; the evaluator calls them itself
// around an evaluation asked of it while idle, when its record lets it.

struct evaluator_record;
struct s_object;

// Opens frame 1 and empties the task's queues and lists (a second call
// while a task runs only warns).
void eval_init(evaluator_record *ev);
// Closes the task eval_init opened: its pending data committed (restart
// code 0) or dropped, frame 1's exit actions run, the task's storage
// freed.  False when no task was open to close (a bad call with a restart
// code; with code 0 that is an error).
bool eval_close(long restart_code, evaluator_record *ev);

// ---- the pieces of a task that the session and the monitors share ----

// Evaluates a task's expression: each element of an expression object in
// turn (the value is the last one's), else the expression itself.
s_object *evaluate_task_body(s_object *expression, evaluator_record *ev);
// Keeps the task's value as .Last.value's session copy (S_void for none),
// and the task's warnings with it when savewarns.
void keep_task_value(s_object *value, bool savewarns, evaluator_record *ev);
// True when the value is of the quit class (the task asks to end the session).
bool is_quit_value(s_object *value, evaluator_record *ev);
// The name table's consistency check at a task's end, when options(check) is on.
void check_task_names(evaluator_record *ev);

// A task run inside the running one: frame 1 current while it runs, then
// the visibility of the value being made outside and the frame as they
// were.  An error in it unwinds to the enclosing task.
struct inner_task {
    long frame;   // the current frame before the task
    int visible;  // the visibility before it
};
// Counts the task (unless it keeps its warnings) and makes frame 1 current.
inner_task begin_inner_task(bool savewarns, evaluator_record *ev);
// The value kept and a quit noted (as a top-level task's), the pending
// data committed, then the frame and the visibility restored.
void end_inner_task(const inner_task &task, s_object *value, bool savewarns, evaluator_record *ev);
// The steps of one: begun, its body (which evaluates the task and gives
// its value) run with the frames' recovery, ended.  The session's do_task
// runs a task while another runs through it, with a body that runs the
// default program when the task has no expression.
template <typename Body>
void run_inner_task_body(Body &&body, bool savewarns, evaluator_record *ev) {
    inner_task task = begin_inner_task(savewarns, ev);
    s_object *value = recovering(body);
    end_inner_task(task, value, savewarns, ev);
}
// A task's last step when it did not fail: the name table checked, the
// count of errors in a row back at its start.
void task_succeeded(evaluator_record *ev);
// The whole of a task inside the running one that evaluates an expression,
// as the monitors run theirs.
void run_inner_task(s_object *expression, evaluator_record *ev);

// ---- Internal-symbol objects
// Internal-symbol objects: the routine records that .Internal and .Call
// nodes carry, made from a routine name or an object naming one.

struct evaluator_record;

// A new object of class "internal_symbol" whose value is the entry-point
// record of the routine for the language (0 .Internal, 3 .Call) and whose
// name is the routine name.
s_object *s_internal_symbol(s_object *x, long language, evaluator_record *ev);
// The routine name an object gives: its name, its text or its string.
const char *internal_routine_text(s_object *x, evaluator_record *ev);

// ---- Internals the session releases

// Frees the frame pool and the formals cache of the record.
void frame_poolCleanup(evaluator_record *ev);
