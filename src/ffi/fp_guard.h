// The floating-point guard: after each dynamic call, at level 1 or more, a
// routine's change to the exception masks, the rounding mode or the x87
// precision is undone (at level 2 or more with a warning naming the
// routine).  The engine's state: all exceptions masked, round to nearest.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/fp_guard.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <S.h>

struct evaluator_record;

// Makes the engine's reference state ready (start-up).
void fp_guard_record();
// Run by the dispatchers after a routine returned.
void check_fp_control_word(const char *symbol, evaluator_record *ev);
// Whether the control state differs from the engine's (status flags ignored);
// restores it when it does.
bool fp_restore_control_state();
