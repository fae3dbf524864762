// The censored-data likelihood's work on blocks of rows, where a fit spends
// its time: the locations, the standardised values with their limits, and
// e^x and e^x - 1 (within a unit or two of the last place of the C
// library's functions; arguments beyond +-700 are taken as +-700).  No
// multiply-add is fused, so every processor gets the same values, and the
// locations and standardised values are those of the one-row formulas.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_kernels.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstddef>
#include <cstdint>

namespace censored_kernels {

inline constexpr int block = 256;  // the most values per call

// out[i] = e^x[i] (e^x[i] - 1) for i < n <= block, in groups of four: both
// arrays must hold n rounded up to a multiple of 4.
void exp_block(const double *x, double *out, int n);
void expm1_block(const double *x, double *out, int n);

// mu[k] = sum_j xnew(k, j) gam(j) - shift for k < n, over nter columns of
// nrow values each starting at xnew.
void location_block(const double *xnew, size_t nrow, int nter, const double *gam, double shift, double *mu, int n);

// The limits of a standardised value: hard, and the soft ones that bend
// values beyond them towards twice their size.
struct z_limits {
    double hard_lo, hard_hi, soft_lo, soft_hi;
};

// One value: the soft limits when soft is set, else the hard ones.
inline double bounded(double z, const z_limits &l, bool soft) {
    if (soft) {
        if (z > l.soft_hi) return l.soft_hi + (z - l.soft_hi) / (1 + (z - l.soft_hi) / l.soft_hi);
        if (z <= l.soft_lo) return l.soft_lo + (z - l.soft_lo) / (1 + (z - l.soft_lo) / l.soft_lo);
    }
    if (z > l.hard_hi) return l.hard_hi;
    if (z < l.hard_lo) return l.hard_lo;
    return z;
}

// z[k] = bounded((v[k] - mu[k]) / sigma) for k < n.
void standard_block(const float *v, const double *mu, double sigma, const z_limits &l, bool soft, double *z, int n);
void standard_block(const double *v, const double *mu, double sigma, const z_limits &l, bool soft, double *z,
                    int n);

// The smallest extreme value family's terms by observation code c[k]:
// 1 exact, z - e^z - lsig, less y when even (the log scale's Jacobian);
// 2 right-censored, -e^z; 4 interval, lp[k]; any other code 0.  Each term
// times w[k]; t holds e^z.
void extreme_terms(const int32_t *c, const double *z, const double *t, const double *lp, const float *y, bool even,
                   const float *w, double lsig, double *term, int n);
void extreme_terms(const int32_t *c, const double *z, const double *t, const double *lp, const double *y, bool even,
                   const float *w, double lsig, double *term, int n);

// The sum of x[0..n), taken in four interleaved parts.
double lane_sum(const double *x, int n);

}  // namespace censored_kernels
