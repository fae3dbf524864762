// The weighted M-estimate of location: the Huber and bisquare psi routines
// and S_location_m, which brackets the zero of the weighted psi sum by
// expanding steps and refines it with a Brent-style zero finder.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/location.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// Selector codes of S_location_m's psi argument.
enum : int32_t { PSI_HUBER = 1, PSI_BISQUARE = 2 };

extern "C" {
S_EXPORT double S_huber_loc(const double *x, const double *c);
S_EXPORT double S_bisq_loc(const double *x, const double *c);
// psi is a selector code (PSI_HUBER, PSI_BISQUARE); any other is an S error.
S_EXPORT void S_location_m(const int32_t *n, const double *x, const double *w, const int32_t *psi,
                           const double *c, const double *ftol, const double *xtol, const int32_t *maxit,
                           double *t, double *fval, double *dt, int32_t *iter, const double *eps);
}
