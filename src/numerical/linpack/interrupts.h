// The interrupt test of the long LINPACK loops (the singular value
// decomposition), whose by-reference entries take no evaluator: the
// session's one is used.  A loop calls it once per column or sweep, so
// that SIGINT stops a large decomposition within a fraction of a second.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINPACK
#error "numerical/linpack/interrupts.h is private to src/numerical/linpack/: include numerical/linpack/linpack.h"
#endif

#include "core/evaluator.h"
#include "core/core.h"

inline void linpack_check_interrupt() { check_signals(S_evaluator); }
