// Log-gamma and gamma: the real log-gamma with the sign word of gamma, the
// complex log-gamma and gamma, and the decimal digit conversion used by the
// significant-digit rounding.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// log |gamma(x)|; sets elementary_st().gamma_sign to the sign of gamma there
// (1, or -1 where gamma < 0).  Poles (0 and the negative integers)
// and a NaN argument give the largest double.
S_EXPORT double S_lgamma(double x);
// S_lgamma for compiled code passing by reference.
S_EXPORT double vexallgamma_(double *x);
// Replace *z by log gamma(z) (imaginary part in (-pi, pi]) / by gamma(z).
S_EXPORT void cx_lgamma(s_complex *z);
S_EXPORT void cx_gamma(s_complex *z);

// The decimal digits of value rounded to ndigit significant digits (1 to
// 17), with the position of the decimal point and the sign flag: the ecvt
// contract.  The text lives in a buffer overwritten by the next call.
S_EXPORT char *S_ecvt(double value, int ndigit, int *decpt, int *sign);
}
