// The fractionally differenced ARIMA code's workspace layout; the
// fractional differencing filter (exact Durbin-Levinson predictions for the
// first terms, then the truncated AR(infinity) form with a tail correction,
// the mean by generalised least squares and the log prediction variances);
// and the conditional ARMA residuals with their Jacobians for the
// least-squares fit of the ARMA part.
#include "stats/timeseries/fracdiff_filter.h"

#include "ffi/ffi_types.h"
#include "stats/timeseries/fracdiff_gamma.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>
#include <cmath>

namespace {

// fdfilt's and the residual routines' sizes come from the record set by
// the fit, not from their arguments: they are checked for one value here
// and reached with data through the fit.
KELB_ARG_SIGNATURES(ts_fracdiff_filter_signatures) = {
    {"fdfilt",
     "x:real[1] d:dbl[1] y:dbl[1] slogv:dbl[1] pred:dbl[1] mcoef:dbl[1] pvar:dbl[2] phi:dbl[1] piw:dbl[1]"},
    {"ajqp", "beta:dbl resid:dbl jac:dbl ldjac:int[1] iflag:int[1] y:dbl"},
    {"ajq", "beta:dbl resid:dbl jac:dbl ldjac:int[1] iflag:int[1] y:dbl"},
    {"ajp", "beta:dbl resid:dbl jac:dbl ldjac:int[1] iflag:int[1] y:dbl"},
};

fracdiff_common &common() { return timeseries_st().fracdiff; }

double capped(double v, bool cap, double big) {
    if (!cap || std::fabs(v) <= big) return v;
    return std::copysign(big, v);
}

// The ARMA residuals of y (pre-sample innovations zero) and, on the
// Jacobian pass, their derivatives: rows i = 1 .. k at time offset + i,
// ar coefficients phi[0 .. p-1], ma coefficients theta[0 .. q-1].
void arma_pass(const double *theta, int32_t q, const double *phi, int32_t p, long k, long offset, double *a,
               double *jac, long ld, int32_t flag, const double *y, bool cap) {
    const double big = common().big;
    if (flag == 1) {
        for (long i = 0; i < k; i++) {
            const long t = offset + i;
            double v = y[t];
            for (int32_t j = 1; j <= p; j++) v -= phi[j - 1] * y[t - j];
            for (int32_t j = 1; j <= q && j <= i; j++) v += theta[j - 1] * a[i - j];
            a[i] = capped(v, cap, big);
        }
        return;
    }
    for (int32_t m = 1; m <= q + p; m++) {
        double *J = jac + (m - 1) * ld;
        for (long i = 0; i < k; i++) {
            const long t = offset + i;
            double v = m <= q ? (i >= m ? a[i - m] : 0) : -y[t - (m - q)];
            for (int32_t j = 1; j <= q && j <= i; j++) v += theta[j - 1] * J[i - j];
            J[i] = capped(v, cap, big);
        }
    }
}

} // namespace

void fracdiff_layout(fracdiff_common &c, int32_t n, int32_t m, int32_t p, int32_t q) {
    c.n_obs = n, c.n_terms = m, c.n_ar = p, c.n_ma = q, c.n_arma = p + q, c.n_par = p + q + 1;
    c.max_arma = std::max(p, q), c.max_arma1 = c.max_arma + 1, c.n_resid = n - c.max_arma;
    const long s = p + q, r = std::min(p, q), k = c.n_resid;
    c.off_param = 1;
    c.off_y = c.off_pred = static_cast<int32_t>(s + 1);
    c.off_mcoef = c.off_resid = static_cast<int32_t>(s + 1 + n);
    c.off_phi = c.off_piw = static_cast<int32_t>(s + 1 + 2L * n);
    c.off_pvar = static_cast<int32_t>(c.off_phi + m);
    c.off_jac = static_cast<int32_t>(s + 1 + 2L * n - r);
    const long jac = std::max({(n - static_cast<long>(p)) * p, (n - static_cast<long>(q)) * q, k * s});
    c.off_ipvt = static_cast<int32_t>(c.off_jac + jac);
    c.off_diag = static_cast<int32_t>(c.off_ipvt + s + 1);
    c.off_qtf = static_cast<int32_t>(c.off_diag + s);
    c.off_wa1 = static_cast<int32_t>(c.off_qtf + s);
    c.off_wa2 = static_cast<int32_t>(c.off_wa1 + s);
    c.off_wa3 = static_cast<int32_t>(c.off_wa2 + s);
    c.off_wa4 = static_cast<int32_t>(c.off_wa3 + s);
    c.lenw_needed = static_cast<int32_t>(std::max(static_cast<long>(c.off_pvar) + m, c.off_wa4 + n - r));
}

extern "C" {

void fdfilt_(const float *x, const double *dp, double *y, double *slogv, double *pred, double *mcoef, double *v,
             double *phi, double *piw) {
    fracdiff_common &c = common();
    const long n = c.n_obs, mm = std::min<long>(c.n_terms, n);
    if (n < 2 || mm < 2) return;  // the recursion starts with two values
    const double d = *dp;
    pred[0] = 0, mcoef[0] = 1;
    const double t1 = d / (1 - d);
    pred[1] = t1 * x[0], mcoef[1] = 1 - t1, phi[0] = t1;
    const double one_d = 1 - d, one_2d = 1 - 2 * d;
    const double g = dgamr_(&one_d);
    if (c.err_gamma != 0) return;
    const double gamma_2d = dgamma_(&one_2d);
    if (c.err_gamma != 0) return;
    v[0] = g * g * gamma_2d;
    v[1] = v[0] * (1 - t1 * t1);
    // Durbin-Levinson: phi holds the k partial regression coefficients.
    for (long k = 2; k <= mm - 1; k++) {
        for (long j = 1; j <= k - 1; j++)
            phi[j - 1] *= static_cast<double>(k) * (k - j - d) / ((k - d) * (k - j));
        const double tk = d / (k - d);
        phi[k - 1] = tk;
        v[k] = v[k - 1] * (1 - tk * tk);
        double s = 0, sum_phi = 0;
        for (long j = 1; j <= k; j++) {
            s += phi[j - 1] * x[k - j];
            sum_phi += phi[j - 1];
        }
        pred[k] = s;
        mcoef[k] = 1 - sum_phi;
    }
    if (mm < n) {
        // The AR(infinity) weights truncated after mm, observations beyond
        // lag mm replaced by their running mean.
        piw[0] = d;
        for (long j = 2; j <= mm; j++) piw[j - 1] = piw[j - 2] * (j - 1 - d) / j;
        double P = 0;
        for (long j = 0; j < mm; j++) P += piw[j];
        const double C = static_cast<double>(mm) * piw[mm - 1];
        double R = 0;
        for (long t = mm + 1; t <= n; t++) {
            if (t >= mm + 2) R += x[t - mm - 2];
            double s = 0;
            for (long j = 1; j <= mm; j++) s += piw[j - 1] * x[t - j - 1];
            if (R == 0) {
                pred[t - 1] = s;
                mcoef[t - 1] = 1 - P;
            } else {
                const double u = (1 - std::pow(static_cast<double>(mm) / t, d)) * C / d;
                pred[t - 1] = s + u * R / (t - mm - 1);
                mcoef[t - 1] = (1 - P) - u;
            }
        }
    }
    double num = 0, den = 0;
    for (long t = 0; t < n; t++) {
        const double vt = t < mm ? v[t] : 1;
        num += mcoef[t] * (x[t] - pred[t]) / vt;
        den += mcoef[t] * mcoef[t] / vt;
    }
    c.mu_hat = num / den;
    double logs = 0;
    for (long t = 0; t < mm; t++) logs += std::log(v[t]);
    *slogv = logs;
    for (long t = 0; t < n; t++) {
        // pred and y may share storage: pred(t) is read before y(t) is written.
        const double e = x[t] - pred[t] - c.mu_hat * mcoef[t];
        y[t] = t < mm ? e / std::sqrt(v[t]) : e;
    }
    if (c.n_arma != 0) {
        // The ARMA fit has no mean of its own: the errors are centred.
        double sum = 0;
        for (long t = 0; t < n; t++) sum += y[t];
        for (long t = 0; t < n; t++) y[t] -= sum / static_cast<double>(n);
    }
}

void ajqp_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
           const double *y) {
    fracdiff_common &c = common();
    if (*iflag != 1 && *iflag != 2) return;
    arma_pass(beta, c.n_ma, beta + c.n_ma, c.n_ar, c.n_resid, c.max_arma, resid, jac, *ldjac, *iflag, y, true);
    (*iflag == 1 ? c.n_resid_calls : c.n_jac_calls)++;
}

void ajq_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
          const double *y) {
    fracdiff_common &c = common();
    if ((*iflag != 1 && *iflag != 2) || (*iflag == 1 && c.n_ma == 0)) return;
    arma_pass(beta, c.n_ma, beta + c.n_ma, c.n_ar, c.n_resid, c.max_arma, resid, jac, *ldjac, *iflag, y, false);
    (*iflag == 1 ? c.n_resid_calls : c.n_jac_calls)++;
}

void ajp_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
          const double *y) {
    fracdiff_common &c = common();
    if ((*iflag != 1 && *iflag != 2) || (*iflag == 1 && c.n_ar == 0)) return;
    arma_pass(nullptr, 0, beta, c.n_ar, c.n_obs - c.n_ar, c.n_ar, resid, jac, *ldjac, *iflag, y, false);
}

} // extern "C"
