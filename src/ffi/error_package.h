// The error-message package of numerical code (the XERROR design): reports
// with levels, print limits, a summary table and output units, routed by a
// control flag that follows the option warn until a routine sets it.  A
// fatal report ends in an S error; at control flag 0 what would go to the
// standard error unit becomes an S warning.  Also the integer machine
// constants i1mach_.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t j4save_(const int32_t *iwhich, const int32_t *ivalue, const int32_t *iset);
S_EXPORT void xerror_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, size_t messg_len);
S_EXPORT void XERROR(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                     const int32_t *level, size_t messg_len);
S_EXPORT void xerrwv_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, const int32_t *ni, const int32_t *i1, const int32_t *i2,
                      const int32_t *nr, const float *r1, const float *r2, size_t messg_len);
S_EXPORT void xersav_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, int32_t *icount, size_t messg_len);
S_EXPORT void xerprt_(const char *messg, const int32_t *nmessg, size_t messg_len);
[[noreturn]] S_EXPORT void xerabt_(const char *messg, const int32_t *nmessg, size_t messg_len);
S_EXPORT void xerctl_(const char *messg1, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, int32_t *kontrl, size_t messg1_len);
S_EXPORT void xerclr_();
S_EXPORT void xerdmp_();
S_EXPORT void xermax_(const int32_t *max);
S_EXPORT void xgetf_(int32_t *kontrl);
S_EXPORT void xsetf_(const int32_t *kontrl);
S_EXPORT void xgetua_(int32_t *iunita, int32_t *n);
S_EXPORT void xsetua_(const int32_t *iunita, const int32_t *n);
S_EXPORT void xgetun_(int32_t *iunit);
S_EXPORT void xsetun_(const int32_t *iunit);
S_EXPORT int32_t i1mach_(const int32_t *i);
}

// Sets the parameters and the summary table back to their initial values
// (unit tests).
void error_package_reset();
