// Raising errors and warnings: the half of the error machinery that every
// subsystem calls.  A message is formatted, copied into the evaluator's
// error buffer and handed to the evaluator's reporter (Recover for an
// error, Warning for a warning) through its entries of the upcall table
// (core/upcalls.h); the report,
// the error action and the unwinding to the restart point are the
// evaluator's (eval/errors.h).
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
// Ends the session through the evaluator's terminate (a message on stderr
// and abort before the evaluator is loaded).
[[noreturn]] void s_terminate(const char *message);
// Writes a report through the evaluator's reporter (the message alone on
// stderr before the evaluator is loaded).
void s_report(const char *kind, const char *message, s_object *call, const char *caller,
              S_newio_stream *stream, evaluator_record *ev);


// Marks the span of session start-up: S_init calls set_in_startup(1) at its
// start and set_in_startup(0) when done.  Inside it an error ends the
// session and a warning is only printed.  (Kept apart from s_init_state so
// that engine code run without a session, as in unit tests, still raises
// errors normally.)
void set_in_startup(int on);
int in_startup();

// error_nesting, doing_error_flag and subroutine_name live in the core's record.
#include "core/core_state.h"
