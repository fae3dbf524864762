// The native stack of the calling thread: whether a recursion has come too
// close to its end.
#pragma once

// Takes the stack's bounds for the calling thread (done on first use too).
void native_stack_limit_init();
// True when the stack is used past its margin; while an error is handled
// half the margin is still available, so that the error action can run.
bool native_stack_exhausted(bool handling_error = false);
