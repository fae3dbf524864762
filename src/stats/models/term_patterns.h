// The small .C routines on term codes and expressions: the best-fitting
// earlier term of an interaction, abbreviations, expected-mean-square
// coefficients and bit-coded terms over at most 26 factors.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/term_patterns.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {

S_EXPORT void good_fit(int32_t *candidates, int32_t *n, int32_t *pattern, int32_t *scores, int32_t *len);
S_EXPORT void un_abbrev(s_object **expression, char **abbreviations, char **full_names, int32_t *n);
S_EXPORT void ems_coef(double *coefficients, int32_t *terms, double *weights, int32_t *n);
S_EXPORT void bit_xpd(int32_t *terms, int32_t *n, int32_t *positions, int32_t *nbits);
S_EXPORT void bit_generate(int32_t *patterns, int32_t *capacity, int32_t *nfactors, int32_t *max_order);

}  // extern "C"
