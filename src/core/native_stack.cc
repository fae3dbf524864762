// The native stack of the calling thread: its usable low end with a margin
// (an eighth of the stack, at least 256 KB), so that deep recursions over
// objects and trees stop with an S error before the stack is gone.
#include "core/native_stack.h"

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

// Initial-exec: every Eval reads these, and the library is loaded with the
// program, so the reads need no __tls_get_addr call.
[[gnu::tls_model("initial-exec")]] constinit thread_local uintptr_t native_stack_low = 0;
[[gnu::tls_model("initial-exec")]] constinit thread_local uintptr_t native_stack_margin = 0;

namespace {

uintptr_t here() {
    volatile char marker = 0;
    return reinterpret_cast<uintptr_t>(&marker);
}

constexpr size_t MIN_MARGIN = 256 * 1024;

void take_stack_limit() {
    uintptr_t top = here();
    size_t size = 0;
    void *addr = nullptr;
    if (QvThreadStackBounds(&addr, &size)) {
        uintptr_t low = reinterpret_cast<uintptr_t>(addr);
        if (top > low) size = top - low;
    }
    if (size == 0) {
        size = QvStackLimit();
        if (size == 0) size = static_cast<size_t>(8) * 1024 * 1024;
    }
    size_t margin = size / 8 > MIN_MARGIN ? size / 8 : MIN_MARGIN;
    if (margin * 2 > size) margin = size / 2;
    native_stack_margin = margin;
    native_stack_low = top > size ? top - size + margin : 0;
}

}  // namespace

void native_stack_limit_init() { take_stack_limit(); }

bool native_stack_exhausted_slow(bool handling_error) {
    if (!native_stack_low) take_stack_limit();
    uintptr_t limit = handling_error ? native_stack_low - native_stack_margin / 2 : native_stack_low;
    return here() < limit;
}
