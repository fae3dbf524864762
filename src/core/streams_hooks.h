// The engine's diagnostic lines (table dumps, map traces) for the layers
// below the streams.  Once the stream layer is up, a line waits in the
// core's record beside the stream it is for (the evaluator's error stream,
// or the process's), and the stream layer writes it before its next output
// or flush, so that it keeps its place among everything the session
// writes.  Before, and in an engine without streams, it goes to stderr at
// once.
#pragma once

#include <S.h>

#include <string>
#include <vector>

struct evaluator_record;
struct S_newio_stream;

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
// The waiting lines written to stderr: a session that ends writes no more.
void write_diagnostics_to_stderr();
// The lines written to stderr, oldest first.
void write_lines_to_stderr(const std::vector<s_queued_diagnostic> &lines);
