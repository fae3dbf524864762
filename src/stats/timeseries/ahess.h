// The asymptotic information matrix of the coefficients of an ARMA model
// whose AR and MA sides are each the product of up to two factors, for unit
// innovation variance, from the roots of the factors rather than sums of
// psi-weights.  Also returns the roots and weights in polar form.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/ahess.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// coef: four groups (AR factor 1, AR factor 2, MA factor 1, MA factor 2) of
// orders p[0..3]; s: the lag unit of factors 2 and 4 in units of 1 and 3.
// ier: 0; 1 or 2 the root finder failed; -1 a complex root without its
// conjugate; -2 repeated roots (a singular weight system).
S_EXPORT void ahess_(const double *coef, const int32_t *n, const int32_t *p, const int32_t *s,
                     double *rmod, double *rang, double *wmod, double *wang, double *info,
                     double *work, int32_t *iwork, int32_t *ier);

// The steps of ahess_, every argument by address.  A group is its four
// polar arrays (root moduli, root angles in degrees, weight moduli signed
// for real weights, weight angles) and its order p.

// One group from its coefficients c and the polar form of its roots: the
// roots sorted by modulus, each complex root checked to be followed by its
// conjugate, and the weights solved from W (p by p work) and iwork (2 p
// integers); ier 1 for a root without its conjugate, 2 for (nearly)
// repeated roots.
S_EXPORT void ahik_(const double *c, double *rmod, double *rang, double *wmod, double *wang,
                    const int32_t *p, double *W, int32_t *iwork, int32_t *ier);
// The pair terms A_a B_b / (1 - z_a^q w_b) of groups a and b in polar form:
// pa by pb moduli, then pa by pb angles (degrees), into out.
S_EXPORT void ahiw_(const double *rmod_a, const double *rang_a, const double *wmod_a,
                    const double *wang_a, const int32_t *pa, const double *rmod_b,
                    const double *rang_b, const double *wmod_b, const double *wang_b,
                    const int32_t *pb, const int32_t *q, double *out);
// The blocks of the n by n matrix info, rows from b_i and columns from b_j
// (1-based), each written with its mirror image; work holds 2 p_i p_j
// doubles.  ahtyp1_: a group with itself, its autocovariances.  ahtyp2_:
// two groups, the second with lag unit s times the first's, times sign
// (+1 on the same side of the model, -1 across).  ahtyp3_: groups of the
// two sides with one lag unit, negated.
S_EXPORT void ahtyp1_(double *info, const int32_t *n, const int32_t *bi, const double *rmod,
                      const double *rang, const double *wmod, const double *wang, const int32_t *p,
                      double *work);
S_EXPORT void ahtyp2_(double *info, const int32_t *n, const int32_t *bi, const int32_t *bj,
                      const int32_t *s, const int32_t *sign, const double *rmod_i,
                      const double *rang_i, const double *wmod_i, const double *wang_i,
                      const int32_t *p_i, const double *rmod_j, const double *rang_j,
                      const double *wmod_j, const double *wang_j, const int32_t *p_j, double *work);
S_EXPORT void ahtyp3_(double *info, const int32_t *n, const int32_t *bi, const int32_t *bj,
                      const double *rmod_i, const double *rang_i, const double *wmod_i,
                      const double *wang_i, const int32_t *p_i, const double *rmod_j,
                      const double *rang_j, const double *wmod_j, const double *wang_j,
                      const int32_t *p_j, double *work);
}
