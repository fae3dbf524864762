// Diagnostic lines: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/streams_hooks.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"

// The waiting lines written to stderr: a session that ends writes no more.
void write_diagnostics_to_stderr();
// The lines written to stderr, oldest first.
void write_lines_to_stderr(const std::vector<s_queued_diagnostic> &lines);
