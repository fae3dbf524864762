// What the layers below the streams need of them: the engine's diagnostic
// lines (table dumps, map traces) and the descriptor and closing of a stream
// that a memory map holds.  wire_engine fills it with the stream layer's
// entries first in both start-ups; until then diagnostics go to stderr.
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;

struct s_stream_hooks {
    // ---- io ----
    // Writes text to the evaluator's error stream (the process's when ev is null).
    void (*write_error)(const char *text, evaluator_record *ev);
    // The file descriptor of a stream.
    int (*descriptor)(S_newio_stream *stream);
    // The last map of the stream's file is gone: closes the stream unless
    // the descriptor is tagged as held elsewhere.
    void (*release_mapped)(S_newio_stream *stream, evaluator_record *ev);
};

s_stream_hooks *stream_hooks();

// One diagnostic line (the caller ends it with '\n') to the error stream.
void s_diagnostic(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
