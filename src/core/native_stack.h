// The native stack of the calling thread: declared in the face, core/core.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/native_stack.h is private to src/core/: include core/core.h"
#endif

#include "core/core.h"

// The margin above the stack's usable low end.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local uintptr_t native_stack_margin;
