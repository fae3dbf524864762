// The device-independent primitives: every plot reaches a device through
// them.  With the option show on they call the current device's operation
// and record it in its display list; with show off they append calls to
// the picture being built.  Every argument by address; a character
// argument has a hidden length after all the pointers (as .Fortran passes it).
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/primitives.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/engine/engine.h"

struct evaluator_record;

extern "C" {
S_EXPORT void zhookz_(const int32_t *code, float *values, int32_t *n, float *results,
                      int32_t *n_results);
S_EXPORT void zlengz_(const char *s, float *result, size_t s_len);
S_EXPORT void zintrz_();
S_EXPORT void S_set_graphics_ask(int32_t *flag);
S_EXPORT int32_t S_do_high_level_axis(int32_t *flag);
}

// Raises "Inactive device or unimplemented device primitive" unless the
// current device is usable and has the operation.
void require_operation(bool present, evaluator_record *ev);
