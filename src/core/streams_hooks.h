// The engine's diagnostic lines (table dumps, map traces) for the layers
// below the streams: written through the stream layer's entry of the upcall
// table (core/upcalls.h) once it is filled, to stderr until then.
#pragma once

#include <S.h>

struct evaluator_record;

// One diagnostic line (the caller ends it with '\n') to the error stream.
void s_diagnostic(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
