// The interrupt test of the long numerical loops (eigen, transforms), whose
// Fortran-style entries take no evaluator: the session's one is used.  The
// loops call it once per column or iteration, O(n) to O(n^2) work apart.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/interrupts.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include "core/evaluator.h"
#include "core/core.h"

inline void linear_algebra_check_interrupt() { check_signals(S_evaluator); }
