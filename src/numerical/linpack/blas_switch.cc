// The switch word of the BLAS dispatch, its three access routines, and the
// engine's argument-error hook of the BLAS.
#include "numerical/linpack/linpack.h"

#include <cstdint>
#include <string>

#include "core/core.h"
#include "numerical/linpack/linpack_state.h"

// The switch word is linpack_st().mkl_enabled; only the three routines
// below touch it.
extern "C" S_EXPORT int ismkl_() { return linpack_st().mkl_enabled ? -1 : 0; }

extern "C" S_EXPORT void getmkl_(int *flag) {
    if (flag) *flag = ismkl_();
}

extern "C" S_EXPORT void setmkl_(int *flag) {
    if (!flag) return;
    linpack_st().mkl_enabled = *flag & 1;
}

extern "C" S_EXPORT void xerbla_(const char *name, const int *info, size_t name_length) {
    std::string routine;
    for (size_t i = 0; name && i < name_length && name[i]; i++) routine += name[i];
    s_error(S_evaluator, " ** On entry to %-6s parameter number %2d had an illegal value",
            routine.c_str(), info ? *info : 0);
}
