// What is the process's, not an engine's: declared in the types header, core/evaluator.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/process_wide.h is private to src/core/: include core/core.h"
#endif

#include "core/evaluator.h"
