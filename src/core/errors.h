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
#pragma once

#include "core/evaluator.h"

#include <cstdarg>
#include <cstddef>
#include <string>

struct S_newio_stream;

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
// realloc that ends the process when memory is gone (the error buffers
// cannot report their own failure).
void *checked_realloc(void *block, size_t bytes);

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

// error_nesting, doing_error_flag and subroutine_name live in the core's record.
#include "core/core_state.h"
