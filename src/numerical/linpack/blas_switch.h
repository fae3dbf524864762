// The switch of the BLAS dispatch between the optimised and the reference
// BLAS, and the argument-error hook of the BLAS.  The switch word itself is
// private to blas_switch.cc.
#pragma once

#include <S.h>

#include <cstddef>

extern "C" {
// -1 (true) while the optimised BLAS is on, else 0.
S_EXPORT int ismkl_();
// Stores -1 or 0 into *flag, as ismkl_ returns.
S_EXPORT void getmkl_(int *flag);
// Only the low bit of *flag counts (1 optimised, 0 reference).  The
// libraries are loaded by the first BLAS call, not here: the optimised
// library starts its worker threads when it is loaded.
S_EXPORT void setmkl_(int *flag);
// Called by both BLAS libraries on a bad argument: raises the S error
// " ** On entry to NAME   parameter number  N had an illegal value" and
// never returns, so a bad call never stops the process.
S_EXPORT void xerbla_(const char *name, const int *info, size_t name_length);
}
