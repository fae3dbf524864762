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
#pragma once

#include "core/core_state.h"
#include "core/errors.h"
#include "core/exit_actions.h"
#include "core/signals.h"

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
