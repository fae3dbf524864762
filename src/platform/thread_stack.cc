// The thread library's and the resource limits' view of the stack.
#include "platform/platform.h"

#include <pthread.h>
#include <sys/resource.h>

// Asks the pthread library for the calling thread's stack and getrlimit for the soft stack limit,
// turning a failed query into a plain result, false or 0.
bool QvThreadStackBounds(void **low_out, size_t *size_out) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void *addr = nullptr;
    size_t size = 0;
    bool known = pthread_attr_getstack(&attr, &addr, &size) == 0 && addr;
    // Destroyed on both paths, before the early return.
    pthread_attr_destroy(&attr);
    if (!known) return false;
    *low_out = addr;
    *size_out = size;
    return true;
}

size_t QvStackLimit() {
    rlimit rl{};
    if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<size_t>(rl.rlim_cur);
}
