// Internal exit actions: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/exit_actions.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"

// Releases the table of exit actions.
void exit_actions_free(evaluator_record *ev);
