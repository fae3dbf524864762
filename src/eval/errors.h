// Errors and warnings: the interface every subsystem raises them through.
//
// Raising an error is three steps: format the text into the evaluator's
// error_message_stream, copy it into error_buf (set_error_buf), then call
// Recover, which never returns: it reports the error and throws the
// restart exception that only restart points catch.  s_error and
// s_warning do the three steps for a printf-style message.
#pragma once

#include "eval/evaluator.h"

#include <cstdarg>

// Thrown by Recover; caught only at task and frame restart points.
struct s_restart_exception {
    long target_frame;  // frame whose restart point is the target; 0 = the task
    int code;           // unwinding code (1 for an error)
};

extern "C" {
S_EXPORT [[noreturn]] void Recover(const char *message, s_object *call, evaluator_record *ev);
S_EXPORT void Warning(const char *message, s_object *call, evaluator_record *ev);
}

// Copies a message into the evaluator's error buffer, growing it as needed,
// and returns the buffer.
char *set_error_buf(const char *message, evaluator_record *ev);

// Formats a message and raises it as an error of no particular call.
[[noreturn]] void s_error(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
[[noreturn]] void s_error_call(s_object *call, evaluator_record *ev, const char *format, ...)
    S_PRINTF(3, 4);
// Formats a message and gives it as a warning.
void s_warning(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
