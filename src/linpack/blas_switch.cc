// The switch word of the BLAS dispatch and the routine that sets it.
#include "linpack/blas_switch.h"

#include <cstdint>

namespace {
// 1: the optimised BLAS; 0 (at load): the reference BLAS.
int32_t mkl_enabled = 0;
}  // namespace

extern "C" S_EXPORT void setmkl_(int *flag) {
    if (flag) mkl_enabled = *flag & 1;
}
