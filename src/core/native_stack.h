// The native stack of the calling thread: whether a recursion has come too
// close to its end.
#pragma once

#include "core/core_state.h"

#include <cstdint>

// Takes the stack's bounds for the calling thread (done on first use too).
void native_stack_limit_init();
// True when the stack is used past its margin; while an error is handled
// half the margin is still available, so that the error action can run.
bool native_stack_exhausted_slow(bool handling_error);

// The usable low end of the calling thread's stack (0 until taken) and the
// margin above the end.  Constinit: no dynamic initialisation, so a read
// needs no test of a thread-local wrapper first.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local uintptr_t native_stack_low;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local uintptr_t native_stack_margin;

// The common case inline: a frame well above the margin (then it is above
// the lower limit of error handling too).
[[gnu::always_inline]] inline bool native_stack_exhausted(bool handling_error = false) {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (native_stack_low && at >= native_stack_low) return false;
    return native_stack_exhausted_slow(handling_error);
}
// As above, handling an error while errors are being handled; the error
// depth is read only near the end of the stack.
[[gnu::always_inline]] inline bool native_stack_exhausted_in_errors() {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (native_stack_low && at >= native_stack_low) return false;
    return native_stack_exhausted_slow(error_nesting() > 0);
}
