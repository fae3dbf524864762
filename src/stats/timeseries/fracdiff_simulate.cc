// Simulation of a fractionally differenced ARIMA series from the caller's
// innovations: exact fractional noise by the Durbin-Levinson recursion, then
// the ARMA filter (the first q noise values as the MA part's pre-sample),
// then the mean.
#include "stats/timeseries/fracdiff_covariance.h"

#include "ffi/ffi_types.h"
#include "stats/timeseries/fracdiff_gamma.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>
#include <cmath>

namespace {

KELB_ARG_SIGNATURES(ts_fracdiff_simulate_signatures) = {
    {"fdsim", "n:int np:int nq:int ar:dbl[np] ma:dbl[nq] d:dbl[1] mu:dbl[1] y:dbl[n+nq] s:dbl[n+nq]"},
};

} // namespace

extern "C" {

void fdsim_(const int32_t *n_, const int32_t *np, const int32_t *nq, const double *ar, const double *ma,
            const double *d_, const double *mu, double *y, double *s) {
    fracdiff_common &c = timeseries_st().fracdiff;
    c.err_gamma = c.warn_gamma = 0;
    const long n = *n_, p = *np, q = *nq, total = n + q;
    const double d = *d_, one_d = 1 - d, one_2d = 1 - 2 * d;
    if (total < 2) {
        // Too short for the recursion's first two values: the innovations
        // scaled by the noise's standard deviation, and the mean.
        const double g = dgamr_(&one_d), v = g * g * dgamma_(&one_2d);
        for (long t = 0; t < n; t++) s[t] = c.err_gamma ? 0 : std::sqrt(v) * y[t] + *mu;
        return;
    }
    const double g = dgamr_(&one_d);
    double v = c.err_gamma ? 0 : g * g * dgamma_(&one_2d);
    if (c.err_gamma != 0) {
        std::fill(s, s + n, 0.0);
        return;
    }
    double *phi = s;
    y[0] *= std::sqrt(v);
    const double t1 = d / (1 - d);
    phi[0] = t1;
    v *= 1 - t1 * t1;
    y[1] = std::sqrt(v) * y[1] + t1 * y[0];
    for (long k = 2; k <= total - 1; k++) {
        for (long j = 1; j <= k - 1; j++) phi[j - 1] *= static_cast<double>(k) * (k - j - d) / ((k - d) * (k - j));
        phi[k - 1] = d / (k - d);
        v *= 1 - phi[k - 1] * phi[k - 1];
        double sum = 0;
        for (long j = 1; j <= k; j++) sum += phi[j - 1] * y[k - j];
        y[k] = std::sqrt(v) * y[k] + sum;
    }
    for (long t = 0; t < n; t++) {
        double value = y[t + q];
        for (long j = 1; j <= p && j <= t; j++) value += ar[j - 1] * s[t - j];
        for (long j = 1; j <= q; j++) value -= ma[j - 1] * y[t + q - j];
        s[t] = value;
    }
    for (long t = 0; t < n; t++) s[t] += *mu;
}

} // extern "C"
