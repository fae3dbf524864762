// Raising errors and warnings: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/errors.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"

// realloc that ends the process when memory is gone (the error buffers
// cannot report their own failure).
void *checked_realloc(void *block, size_t bytes);
