// The evaluator's standard streams: the process's stdin, stdout and stderr
// streams, once S_newio_initialize has made them.
#pragma once

struct evaluator_record;

void attach_standard_streams(evaluator_record *ev);
