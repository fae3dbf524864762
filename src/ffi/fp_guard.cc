// The floating-point guard over the x86-64 control state: the control bits
// of MXCSR (masks, rounding, flush-to-zero, denormals-are-zero, not the
// status flags) and the x87 control word.  Restoring goes through the fenv
// functions and keeps the status flags the routine raised.
#include "ffi/fp_guard.h"
#include "ffi/ffi_state.h"

#include <atomic>
#include <cfenv>
#include <cstdint>

#include "core/core.h"
#include "ffi/entry_points.h"

namespace {

std::atomic<int> &check_level() { return ffi_st().fp_check_level; }

struct control_state {
    uint32_t mxcsr;
    uint16_t x87;
    bool operator==(const control_state &) const = default;
};

constexpr uint32_t MXCSR_FLAGS = 0x3F;  // the six sticky status bits

control_state current_state() {
    control_state s{};
#if defined(__x86_64__)
    uint32_t m;
    uint16_t c;
    __asm__ volatile("stmxcsr %0" : "=m"(m));
    __asm__ volatile("fnstcw %0" : "=m"(c));
    s.mxcsr = m & ~MXCSR_FLAGS;
    s.x87 = c;
#else
    s.mxcsr = static_cast<uint32_t>(fegetround()) | (static_cast<uint32_t>(fegetexcept()) << 8);
#endif
    return s;
}

struct engine_state {
    fenv_t env;
    control_state control;
};
// The engine's state is the default environment: every exception masked,
// round to nearest.  It is made from FE_DFL_ENV rather than read at some
// moment, so that no routine's change can become the reference.
const engine_state &engine() {
    static const engine_state e = [] {
        engine_state s{};
        fenv_t now;
        fegetenv(&now);
        fesetenv(FE_DFL_ENV);
        fegetenv(&s.env);
        s.control = current_state();
        fesetenv(&now);
        return s;
    }();
    return e;
}

}  // namespace

void fp_guard_record() { (void)engine(); }

bool fp_restore_control_state() {
    const engine_state &e = engine();
    if (current_state() == e.control) return false;
    fexcept_t flags;
    fegetexceptflag(&flags, FE_ALL_EXCEPT);
    fesetenv(&e.env);
    fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return true;
}

void check_fp_control_word(const char *symbol, evaluator_record *ev) {
    int level = check_level().load(std::memory_order_relaxed);
    if (level == 0) return;
    bool changed = fp_restore_control_state();
    if (changed && level > 1)
        s_warning(ev, "Floating point control word was altered in or before call to C/Fortran function \"%s\"",
                  symbol ? symbol : "");
}

extern "C" S_EXPORT int S_reset_floating_point_control_word_after_C_call(int *value) {
    int previous = check_level().load(std::memory_order_relaxed);
    if (!value) return previous;
    if (*value >= 0) check_level().store(*value, std::memory_order_relaxed);
    *value = previous;
    return previous;
}
