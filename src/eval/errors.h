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

#include "core/errors.h"
#include "core/exit_actions.h"

struct S_newio_stream;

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


// ---- services of the evaluator, the deparser and the session ----
// The error machinery reaches frames, deparsing and the session end through
// these hooks; wire_engine fills them first in both start-ups.  A null hook
// has a plain fallback (named in each comment): an engine alone leaves the
// session's entries empty, and the session's end empties its error action.
struct s_error_hooks {
    // ---- eval ----
    // cur_fun_name(frame, deparse); null or "" = no name.  Fallback: fun_names[frame].
    const char *(*cur_fun_name)(long frame, int deparse, evaluator_record *ev);
    // The call a report names for a given call: the user's call in place of
    // a library function's .Internal call image.  Fallback: the call itself.
    s_object *(*reported_call)(s_object *call, evaluator_record *ev);
    // Whether frame f is an active evaluation frame.  Fallback: 1.
    int (*frame_active)(long frame, evaluator_record *ev);
    // frame_exit(f): on.exit expressions and do_C_stop(f).  Fallback: do_C_stop(f).
    int (*frame_exit)(long frame, evaluator_record *ev);
    // clear_alloc(f) of the frame's storage.  Fallback: nothing.
    void (*clear_frame_storage)(long frame, evaluator_record *ev);
    // flush_data(discard).  Fallback: nothing.
    void (*flush_data)(long discard, evaluator_record *ev);
    // Files the queued warnings as "last.warning" in the working database.
    void (*save_last_warning)(evaluator_record *ev);
    // Evaluates the expression option named (S_do_options_expression); 0
    // when none.  Nothing fills it: the fallback is "none".
    s_object *(*options_expression)(const char *name, evaluator_record *ev);
    // ---- session ----
    // Deparsed text of a call: all lines joined by newlines, or only the
    // first line.  Fallback: no text.
    const char *(*deparse_call)(s_object *call, int first_line_only, evaluator_record *ev);
    // Evaluates the call doErrorAction(message, code) in the current frame;
    // the action may reset error_nesting to 0.  Fallback: nothing.
    void (*error_action)(const char *message, long code, evaluator_record *ev);
    // Runs the error action as a task when the evaluator is idle.  Fallback: error_action.
    void (*error_action_task)(const char *message, long code, evaluator_record *ev);
    // quit_session(status): ends the process.  Fallback: flush and exit(status).
    void (*quit_session)(int status, evaluator_record *ev);
    // Writes a line to the session log (S_write_log_line).  Fallback: nothing.
    void (*write_log_line)(const char *kind, const char *text, evaluator_record *ev);
    // Resets the lexer and writes the prompt again after an idle-time error.
    void (*reset_prompt)(evaluator_record *ev);
};
// The hooks in effect (never null); change fields to install services.
s_error_hooks *error_hooks();
// Gives the raising half of the machinery (core/errors.h) its reporters (wire_engine).
void eval_install_raise_hooks(s_raise_hooks &reporters);

// ---- errors ----
// Unwinds to the restart point; returns only when the error level was reset
// during an interrupt (the interrupted evaluation goes on) or when the
// evaluator is idle.
void do_stop(long code, evaluator_record *ev);
void do_error_message(const char *kind, const char *message, s_object *call,
                      const char *caller, S_newio_stream *stream, evaluator_record *ev);
[[noreturn]] void s_exit(int status, evaluator_record *ev);

// ---- warnings ----
void warn_message(evaluator_record *ev);
int warn_title(long count, long unused, char *buffer, size_t buffer_size);
// The queued warnings' formatted entries, one text per warning.
long queued_warning_count(evaluator_record *ev);
const char *queued_warning_message(long i, evaluator_record *ev);  // 0-based
// Empties the queue (eval_init calls it at the start of each task).
void clear_warnings(evaluator_record *ev);
s_object *S_do_options_expression(const char *name, evaluator_record *ev);

// ---- the last message ----
void get_last_message(char **text);
void get_last_message2(char **text, int consumed);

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
