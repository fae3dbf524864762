// The switch of the BLAS dispatch between the optimised and the reference
// BLAS.  The switch word itself is private to blas_switch.cc.
#pragma once

#include <S.h>

extern "C" {
// gfortran ABI: only the low bit of *flag counts (1 optimised, 0 reference).
S_EXPORT void setmkl_(int *flag);
}
