// Trimmed statistics in double precision: the partial sort at chosen
// positions, the trimmed mean and the normal-consistent trimmed variance of
// a vector sorted there, and the trimmed correlation built from the trimmed
// variances of the standardised sum and difference of two variables.
#include "stats/robust/trimmed.h"

#include <cmath>
#include <string>

#include "stats/distributions/distributions.h"
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/classic.h"

// Trimmed variance and correlation read order statistics by position, so a vector is partly sorted
// at its trimming points before dtrvar_ sees it. The correlation routines pass pairs of columns to
// one helper, which copies them into work, sorts, scales each by its trimmed spread, then compares
// the trimmed variances of the sum and the difference. That helper sorts twice, because the sums
// and differences are new vectors. The inputs x and y stay unchanged there, while dpsort_ reorders
// its argument.
KELB_ARG_SIGNATURES(robust_trimmed_signatures) = {
    {"dpsort_", "x:dbl[n] n:int ind:int[nind] nind:int"},
    {"dtrmean_", "x:dbl[n] n:int alpha:dbl[1]"},
    {"dtrvar_", "x:dbl[n] n:int alpha:dbl[1]"},
    {"dcorssd_", "x:dbl[n] y:dbl[n] n:int alpha:dbl[1] work:dbl[2*n]"},
    {"dcormts1_", "x:dbl[n*p] n:int p:int alpha:dbl[1] r:dbl[p*p] work:dbl[2*n]"},
    {"dcormts2_", "x:dbl[n*p] n:int p:int y:dbl[n*q] q:int alpha:dbl[1] r:dbl[p*q] work:dbl[2*n]"},
};

namespace {

// Positions k and n - k + 1 of x put in place, k = [n alpha] + 1.
void sort_at_trim(double *x, int32_t n, double alpha) {
    // With n = 10 and alpha = 0.25 the product 2.5 gives k = 3, so positions 3 and 8 are put in
    // place, the two that dtrvar_ counts in part.
    const int32_t k = static_cast<int32_t>(n * alpha + 1);
    const int32_t at[2] = {k, n - k + 1};
    // For n = 5 and alpha = 0.4 both positions are 3, and one is passed.
    const int32_t count = at[0] == at[1] ? 1 : 2;
    dpsort_(x, &n, at, &count);
}

// The trimmed correlation; errors name the routine the user called.
double trimmed_correlation(const char *routine, const double *x, const double *y, int32_t n, double alpha,
                           double *work) {
    if (n < 2) rtl_abort(("Error: " + std::string(routine) + ": too few points").c_str());
    // Written as a negated range so that a NaN alpha is refused too.
    if (!(alpha >= 0 && alpha < 0.5)) rtl_abort(("Error: " + std::string(routine) + ": trimming parameter invalid").c_str());
    double *u = work, *v = work + n;
    for (int32_t i = 0; i < n; i++) {
        u[i] = x[i];
        v[i] = y[i];
    }
    sort_at_trim(u, n, alpha);
    sort_at_trim(v, n, alpha);
    const double sx = std::sqrt(dtrvar_(u, &n, &alpha)), sy = std::sqrt(dtrvar_(v, &n, &alpha));
    // A column without trimmed spread cannot be standardised, so the result is a missing value
    // rather than a division by zero.
    if (sx == 0 || sy == 0) {
        double na;
        const int32_t mode = 4;
        setna2_(&na, &mode);
        return na;
    }
    // Built from x and y again, since sorting u and v separately has broken the pairing of
    // observations.
    for (int32_t i = 0; i < n; i++) {
        u[i] = x[i] / sx + y[i] / sy;
        v[i] = x[i] / sx - y[i] / sy;
    }
    sort_at_trim(u, n, alpha);
    sort_at_trim(v, n, alpha);
    const double plus = dtrvar_(u, &n, &alpha), minus = dtrvar_(v, &n, &alpha);
    // For standardised variables the two variances behave like 2(1 + r) and 2(1 - r), so the
    // quotient returns r: 3 and 1 give 0.5.
    return (plus - minus) / (plus + minus);
}

}  // namespace

extern "C" {

void dpsort_(double *x, const int32_t *n, const int32_t *ind, const int32_t *nind) {
    if (*n < 0 || *nind < 0) rtl_abort("Error: dpsort: number of items<0");
    const int32_t mode = 4;
    for (int32_t i = 0; i < *n; i++)
        if (nnatst_(x + i, &mode)) rtl_abort("Error: No NAs/NaNs allowed in dpsort");
    // The sort trusts its positions: out of order or out of range they
    // would reach past x.
    for (int32_t t = 0; t < *nind; t++)
        if (ind[t] < 1 || ind[t] > *n || (t > 0 && ind[t] < ind[t - 1]))
            rtl_abort("Error: dpsort: positions must be ascending and within 1..n");
    // Tested after the checks, so bad positions or missing values are reported even when there is
    // nothing to sort.
    if (*n < 2 || *nind == 0) return;
    psort8_(x, n, ind, nind);
}

double dtrmean_(const double *x, const int32_t *n, const double *alpha) {
    if (!(*alpha >= 0 && *alpha <= 0.5))
        rtl_abort("Error: dtrmean: Trimming parameter must be between 0 and .5 inclusive");
    if (*n < 1) rtl_abort("Error: dtrmean: Number of points not positive");
    return trmean8_(x, n, alpha);
}

double dtrvar_(const double *x, const int32_t *n, const double *alpha) {
    const double a = *alpha;
    if (!(a >= 0 && a < 0.5)) rtl_abort("Error: dtrvar: alpha must be positive and less than .5");
    if (*n < 1) rtl_abort("Error: dtrvar: must be at least 1 point");
    if (*n == 1) return 0;
    double c = 1;
    // Without trimming the factor stays 1, which also avoids the infinite quantile at probability
    // 1. For alpha = 0.25, q is about 0.674 and c about 0.143, so the variance of the central half
    // is enlarged about sevenfold.
    if (a > 0) {
        const double q = S_qnorm(1 - a);
        c = 1 - (0.7978845 / (1 - 2 * a)) * q * std::exp(-q * q / 2);
    }
    // g points are trimmed at each end, possibly a fraction. For n = 10 and alpha = 0.25, g = 2.5,
    // k = 7 and d = 4: positions 4 to 7 count fully. The 1e-6 keeps k from dropping by one when n
    // - g rounds just below an integer.
    const double m = dtrmean_(x, n, alpha), g = *n * a;
    const long k = static_cast<long>(*n - g + 1e-6), nn = *n;
    const double d = (nn - 2 * g) - 1;
    if (d <= 0) return 0;
    double s = 0;
    for (long i = nn - k + 1; i <= k; i++) s += (x[i - 1] - m) * (x[i - 1] - m);
    // The part of the boundary points still inside the trimmed sample, 0.5 each for positions 3
    // and 8 in that example. With alpha = 0, w is 0 and the test keeps x[k] from being read past
    // the end.
    const double w = (nn - k) - g;
    if (w > 1e-6) s += w * ((x[k] - m) * (x[k] - m) + (x[nn - k - 1] - m) * (x[nn - k - 1] - m));
    return (s / d) / c;
}

double dcorssd_(const double *x, const double *y, const int32_t *n, const double *alpha, double *work) {
    return trimmed_correlation("dcorssd", x, y, *n, *alpha, work);
}

void dcormts1_(const double *x, const int32_t *n, const int32_t *p, const double *alpha, double *r, double *work) {
    const long nn = *n, pp = *p;
    if (pp < 1) return;
    r[0] = 1;
    for (long j = 1; j < pp; j++) {
        // The diagonal is set without looking at the column, so a constant column has 1 here
        // although its other entries are missing.
        r[j + j * pp] = 1;
        for (long i = 0; i < j; i++)
            r[j + i * pp] = r[i + j * pp] = trimmed_correlation("dcormts1", x + j * nn, x + i * nn, *n, *alpha, work);
    }
}

void dcormts2_(const double *x, const int32_t *n, const int32_t *p, const double *y, const int32_t *q,
               const double *alpha, double *r, double *work) {
    const long nn = *n, pp = *p, qq = *q;
    for (long i = 0; i < pp; i++)
        for (long j = 0; j < qq; j++)
            r[i + j * pp] = trimmed_correlation("dcormts2", x + i * nn, y + j * nn, *n, *alpha, work);
}

}  // extern "C"
