// The evaluator's standard streams.
#include "io/standard_streams.h"

#include "core/evaluator.h"
#include "io/streams.h"

// Stores the three shared stream pointers in the record, null ones where none exists.
void attach_standard_streams(evaluator_record *ev) {
    ev->stdin_stream = S_newio_stdin;
    ev->stdout_stream = S_newio_stdout;
    ev->stderr_stream = S_newio_stderr;
}
