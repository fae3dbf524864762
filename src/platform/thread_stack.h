// The calling thread's native stack as the system reports it: its bounds
// from the thread library and the process's stack limit.
#pragma once

#include <cstddef>

// The lowest address and size of the calling thread's stack; false when the
// thread library cannot tell.
bool QvThreadStackBounds(void **low_out, size_t *size_out);
// The soft limit of the process's stack in bytes; 0 when unlimited or unknown.
size_t QvStackLimit();
