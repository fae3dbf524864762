// The censored-data library's three standard families (smallest extreme
// value, normal, logistic) behind the distribution codes 1-6: F, S, f, f',
// their logarithms and quantiles, with the range bounds past which the
// combined evaluator gives limiting values; the error-function kernel
// behind the normal family; the guarded exponential and logarithm.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_families.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

// Range bounds of the standardised value per distribution code 1..7.
double censored_lower_bound(int32_t kdist);
double censored_upper_bound(int32_t kdist);

void phiall_(double *F, double *S, double *f, double *fp, const double *z, const int32_t *kdist);
double phibf_(const double *z, const int32_t *kdist);
double phibl_(const double *z, const int32_t *kdist);
double fcdfml_(const double *z, const int32_t *kdist);
double fpdfl_(const double *z, const double *lsig, const int32_t *kdist);
double phin_(const double *x);
double fcdfn_(const double *x);
double dxerc_(const double *x);
void calerf_(const double *x, double *result, const int32_t *selector);
double quant_(const double *p, const int32_t *kdist);
double pinv_(const double *q);

// The scalar workers of the vector entries.
double phisl_(const double *z, const int32_t *kdist);
double phibm_(const double *z, const int32_t *kdist, const double *p);
double phibml_(const double *z, const int32_t *kdist, const double *p);

// Guarded e^x and log x; a positive site number raises the library's error
// indicator on an overflow (e^x) or an undefined logarithm.
double dexpc_(const int32_t *site, const double *x);
double dlogc_(const int32_t *site, const double *x);
void err_(const int32_t *code);
// The library's error indicator, cleared by each vector entry.
int32_t censored_error_indicator();
void censored_clear_error_indicator();

// Three routines of the library that nothing in it calls.
float svrgacos_(const float *x);
float qchis_(const float *a, const float *b);
void where_(const float *x);

// Vector entries for S: x is overwritten in place, element by element.
extern "C" S_EXPORT void squant_(double *x, const int32_t *n, const int32_t *kdist);
extern "C" S_EXPORT void sphibf_(double *x, const int32_t *n, const int32_t *kdist);
extern "C" S_EXPORT void sphisl_(double *x, const int32_t *n, const int32_t *kdist);
extern "C" S_EXPORT void sphibm_(double *x, const int32_t *n, const int32_t *kdist);
extern "C" S_EXPORT void sphbml_(double *x, const int32_t *n, const int32_t *kdist);
// Reads the error indicator that the last vector entry left, and clears it.
extern "C" S_EXPORT void cderr_(int32_t *ier);
