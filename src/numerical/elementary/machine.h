// Machine constants of 32-bit integers and IEEE single and double arithmetic
// for numerical code with the by-reference convention, the missing-value
// constant and tests, and the allocation check of 2^n elements.
#pragma once

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT double r1mach_(const int32_t *i);
S_EXPORT double d1mach_(const int32_t *i);
S_EXPORT double D1MACH(const int32_t *i);
S_EXPORT void tmach_(const int32_t *i, double *x);
S_EXPORT double deps_();
S_EXPORT int32_t Largei_();
S_EXPORT double Precis_();
S_EXPORT int32_t Bigexp_();
S_EXPORT int32_t NACONS_();
S_EXPORT int32_t natst_(const int32_t *x);
S_EXPORT int32_t natsti_(const int32_t *x);
S_EXPORT int32_t chk2pr_(const int32_t *n);
}
