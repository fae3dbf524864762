// The high-breakdown start of MM regression: the S-estimate over exact (or
// least-squares) fits to subsets of observations, the fit whose M-scale of
// all residuals is least, searched by resampling, by enumeration of every
// subset, or by the genetic search.  Every argument by reference.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_sestimate.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// ierr of s_hsesmm_.
enum : int32_t {
    MM_SEARCH_FOUND = 0,      // the least scale found, in smin
    MM_SEARCH_EXACT = 1,      // a subset fits the data exactly (scale at or below tols)
    MM_SEARCH_NO_SUBSET = 2,  // no subset of full rank, or no degrees of freedom: theta unset
};

extern "C" {
S_EXPORT void s_hsesmm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *nq,
                        const int32_t *mdx, const int32_t *, const int32_t *, const int32_t *isamp,
                        const int32_t *intch, const int32_t *nrep, const double *tols, const double *tolr,
                        const double *tau, const int32_t *maxs1, int32_t *iseed, int32_t *ierr, double *smin,
                        double *theta, double *rs, int32_t *it1, double *work, int32_t *iwork, const int32_t *ipsi,
                        const double *c, const double *b, const double *bet0);
S_EXPORT void s_hse2mm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *nq,
                        const int32_t *mdx, const int32_t *isamp, const int32_t *intch, const int32_t *nrep,
                        const double *tols, const double *tolr, const double *tau, const int32_t *maxs1, int32_t *iseed,
                        int32_t *ierr, double *smin, double *theta, double *rs, int32_t *it1, double *xx, double *yy,
                        double *fit, double *sf, double *sg, double *sh, double *sz, int32_t *ip, int32_t *it,
                        const int32_t *ipsi, const double *c, const double *b, const double *bet0);
// The generator of the resampling: a congruential stream through a
// shuffle table kept between calls; a seed other than the last one
// returned rebuilds the table.
S_EXPORT void s_rndmm_(int32_t *iseed, double *u);
S_EXPORT void s_ncommm_(const int32_t *n, const int32_t *nq, int32_t *it);
S_EXPORT void s_genemm_(const double *x, const double *y, const int32_t *n, const int32_t *np, const int32_t *npop,
                        const double *prob, const int32_t *nimm, const int32_t *ngen, int32_t *pop, const int32_t *hi,
                        double *obj, int32_t *flags, int32_t *size, const int32_t *nstart, const double *csel,
                        const int32_t *intch, const double *tolr, const double *tau, const int32_t *maxs1, double *smin,
                        double *theta, double *rs, double *sz, int32_t *ip, double *sg, double *sf, double *fit,
                        double *yy, double *sh, double *xx, int32_t *cand, const int32_t *ipsi, const double *c,
                        const double *b, const double *bet0);
S_EXPORT void s_gen2mm_(const double *x, const double *y, const int32_t *ind, const int32_t *m, const int32_t *n,
                        const int32_t *np, const int32_t *hi, double *xx, double *yy, double *fit, double *rs,
                        double *sigma, double *sf, double *sg, double *sh, int32_t *ip, double *sz,
                        const int32_t *intch, const double *tolr, const double *tau, const int32_t *maxs1,
                        const int32_t *itype, const int32_t *ipsi, const double *c, const double *b,
                        const double *bet0);
S_EXPORT void s_gmaxmm_(double *gmax, int32_t *imax, const int32_t *n, const double *g);
}

// The number of subsets of nq out of n, saturated at INT64_MAX.
int64_t mm_subset_count(int64_t n, int64_t nq);
