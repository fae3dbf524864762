// The fit of a fractionally differenced ARIMA(p, d, q) model by approximate
// maximum likelihood: d by Brent's search over an interval, each trial d
// filtering the series and fitting the ARMA part of the filtered series by
// Levenberg-Marquardt least squares; the record and the caller's workspace
// keep what the Hessian and covariance routines need afterwards.
#include "stats/timeseries/fracdiff_fit.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/fracdiff_filter.h"
#include "stats/timeseries/fracdiff_lm.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" int intpr_(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length);

namespace {

KELB_ARG_SIGNATURES(ts_fracdiff_fit_signatures) = {
    {"fracdf",
     "x:real[n] n:int nterm:int[1] np:int nq:int tol:dbl[1] dlim:dbl[2] loglik:dbl[1] d:dbl[1] ar:dbl[np] "
     "ma:dbl[nq] w:dbl[lenw] lenw:int epsmax:dbl[1] flmin:dbl[1] flmax:dbl[1] epsdiv:int[1] info:int[1]"},
};

fracdiff_common &common() { return timeseries_st().fracdiff; }

void say(const char *text, const int32_t *values, int n) {
    const int whole = -1;
    intpr_(text, &whole, values, &n, std::strlen(text));
}

// w at a 1-based offset of the record.
double *area(double *w, int32_t offset) { return w + offset - 1; }

// Only errors count here. A warning in warn_lm or warn_gamma lets the search go on and shows up
// only in info at the end.
bool failed() {
    const fracdiff_common &c = common();
    return c.err_lm != 0 || c.err_gamma != 0;
}

} // namespace

void fracdiff_constants(fracdiff_common &c, double epsmax, double flmin, double flmax, int32_t epsdiv) {
    // With epsmax 2.2e-16 and epsdiv 2, eps_min is 1.1e-16, eps_p5 about 1.05e-8 and eps_p25 about
    // 1.03e-4. The tolerances in fracdf_ are built from these powers, so this must run before they
    // are set.
    c.eps_max = epsmax, c.fl_min = flmin, c.fl_max = flmax, c.eps_min = epsmax / epsdiv;
    c.eps_p5 = std::sqrt(c.eps_min), c.eps_p25 = std::sqrt(c.eps_p5);
    // The power 0.3 as single precision holds it: 0.30000001192092896.
    c.eps_p3 = std::pow(c.eps_min, static_cast<double>(0.3f)), c.eps_p75 = std::pow(c.eps_min, 0.75);
    // ajqp_ caps residuals and derivatives at this size, which keeps a wild trial coefficient from
    // overflowing the recursion.
    c.big = 1 / c.eps_min;
}

fracdiff_busy::fracdiff_busy(fracdiff_common &c) : c_(c) {
    // The test comes before the mark is set. A constructor that does not complete never runs its
    // destructor, so a refused call leaves the mark of the running one in place.
    if (c.busy) rtl_abort("Error: fracdiff: a fit or covariance computation is already running");
    c.busy = true;
}

fracdiff_busy::~fracdiff_busy() { c_.busy = false; }

extern "C" {

// Returns the negative log-likelihood at d, the value dopt_ minimises. The ARMA coefficients at
// the front of w are both the starting point and the result of the least-squares fit, so each
// trial d starts from what the previous one left.
double pqopt_(const float *x, const double *d, double *w) {
    fracdiff_common &c = common();
    // fracdf_ compares this with the d it returns to tell whether the workspace belongs to that d.
    c.last_d = *d;
    double slogv = 0;
    // y and pred share one area, as do mcoef and the later residuals. After this call only y may
    // be relied on, and the fit below overwrites mcoef.
    fdfilt_(x, d, area(w, c.off_y), &slogv, area(w, c.off_pred), area(w, c.off_mcoef), area(w, c.off_pvar),
            area(w, c.off_phi), area(w, c.off_piw));
    // For example, d = 0.5 makes the filter ask for gamma(0), which sets err_gamma. The largest
    // number is then returned as the worst possible value.
    if (c.err_gamma != 0) {
        c.innov_var = c.fl_max;
        c.loglik = -c.fl_max;
        return c.fl_max;
    }
    const double *y = area(w, c.off_y);
    const long n = c.n_obs;
    if (c.n_arma == 0) {
        double s = 0;
        for (long t = 0; t < n; t++) s += y[t] * y[t];
        c.innov_var = s / static_cast<double>(n);
        c.lm_nfev = 0, c.lm_njev = 0, c.lm_info = -1;
    } else {
        // k is both the number of residuals, n - max(p, q), and the leading dimension of the
        // Jacobian.
        const int32_t k = c.n_resid, s = c.n_arma, mode = 1;
        const double factor = 100;
        lmder1_(ajqp_, &k, &s, area(w, c.off_param), area(w, c.off_resid), area(w, c.off_jac), &k, &c.tol_f,
                &c.tol_x, &c.tol_g, &c.max_fev, area(w, c.off_diag), &mode, &factor, &c.lm_info, &c.lm_nfev,
                &c.lm_njev, reinterpret_cast<int32_t *>(area(w, c.off_ipvt)), area(w, c.off_qtf),
                area(w, c.off_wa1), area(w, c.off_wa2), area(w, c.off_wa3), area(w, c.off_wa4), y);
        if (c.lm_info == 0) {
            say("MINPACK : improper input parameters", nullptr, 0);
            c.err_lm = 10;
            c.innov_var = c.fl_max;
            c.loglik = -c.fl_max;
            return c.fl_max;
        }
        // In MINPACK's numbering 5 means the evaluation limit was reached and 6 to 8 that a
        // tolerance is too small. The coefficients are still used, so this is a warning.
        if (c.lm_info >= 5 && c.lm_info <= 8) c.warn_lm = c.lm_info;
        // Needs k of at least 2, which the length check in fracdf_ ensures.
        c.innov_var = c.lm_fnorm * c.lm_fnorm / static_cast<double>(k - 1);
    }
    const double F = 0.5 * (static_cast<double>(n) * (std::log(c.innov_var) + 2.8378) + slogv);
    c.loglik = -F;
    return F;
}

// Brent's minimisation on [a, b]: xb is the best point so far, x2 the second best and x3 the
// previous x2. Parabolic steps through these three alternate with golden-section steps. The
// workspace afterwards belongs to the last trial, not necessarily to the returned point.
double dopt_(const float *x, const double *dinit, const double *dlim, double *loglik, double *width, double *w) {
    fracdiff_common &c = common();
    constexpr double golden = 0.38196601125011;
    const double eps = std::sqrt(c.eps_max), tol3 = std::max(c.tol_d, 0.0) / 3;
    double a = dlim[0], b = dlim[1];
    // The caller's start is used only if it lies inside the interval by more than tol_d. For
    // limits 0 and 0.5 the fallback start is about 0.191.
    double xb = a + c.tol_d < *dinit && *dinit < b - c.tol_d ? *dinit : a + golden * (b - a);
    double x2 = xb, x3 = xb, e = 0, step = 0;
    c.n_evals = 1;
    double fx = pqopt_(x, &xb, w), f2 = fx, f3 = fx;
    if (failed()) {
        *loglik = c.fl_max;
        return xb;
    }
    for (;;) {
        // The 1 added to |xb| keeps the tolerance from vanishing when d is near 0.
        const double xm = (a + b) / 2, tol1 = eps * (std::fabs(xb) + 1) + tol3, tol2 = 2 * tol1;
        *width = std::fabs(xb - xm) + (b - a) / 2;
        // width is the distance from xb to the farther end: with a = 0, b = 0.5 and xb = 0.2 it is
        // 0.05 + 0.25 = 0.3.
        if (*width <= tol2 || c.n_evals >= c.max_evals) break;
        bool parabola = false;
        // e is the step before last. It starts at 0, so the first pass is a golden-section step.
        if (std::fabs(e) > tol1) {
            double r = (xb - x2) * (fx - f2), q = (xb - x3) * (fx - f3);
            double p = (xb - x3) * q - (xb - x2) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            else
                q = -q;
            r = e;
            e = step;
            // The parabola's step p / q must land inside (a, b) and be shorter than half the step
            // before last. q is not negative here, and q = 0 fails the first two tests together,
            // so the division is never by zero.
            if (p < q * (b - xb) && p > q * (a - xb) && std::fabs(p) < std::fabs(q * r / 2)) {
                parabola = true;
                step = p / q;
                const double u = xb + step;
                if (u - a < tol2 || b - u < tol2) step = xb < xm ? tol1 : -tol1;
            }
        }
        if (!parabola) {
            e = xb >= xm ? a - xb : b - xb;
            step = golden * e;
        }
        // A trial is never closer to xb than tol1, where the function values could hardly be told
        // apart.
        double u = std::fabs(step) >= tol1 ? xb + step : (step > 0 ? xb + tol1 : xb - tol1);
        c.n_evals++;
        const double fu = pqopt_(x, &u, w);
        if (failed()) {
            *loglik = c.fl_max;
            return u;
        }
        if (fu <= fx) {
            if (u >= xb)
                a = xb;
            else
                b = xb;
            // The order matters: each older point is saved before the newer one overwrites it.
            x3 = x2, f3 = f2, x2 = xb, f2 = fx, xb = u, fx = fu;
        } else {
            if (u < xb)
                a = u;
            else
                b = u;
            // The equality tests fill x2 and x3 while they still coincide with other points, as
            // all three do at the start.
            if (fu <= f2 || x2 == xb) {
                x3 = x2, f3 = f2, x2 = u, f2 = fu;
            } else if (fu <= f3 || x3 == xb || x3 == x2) {
                x3 = u, f3 = fu;
            }
        }
    }
    *loglik = c.loglik = -fx;
    return xb;
}

void fracdf_(const float *x, const int32_t *n, int32_t *nterm, const int32_t *np, const int32_t *nq, double *tol,
             const double *dlim, double *loglik, double *d, double *ar, double *ma, double *w, const int32_t *lenw,
             const double *epsmax, const double *flmin, const double *flmax, const int32_t *epsdiv, int32_t *info) {
    fracdiff_common &c = common();
    // What the filter and the residual variance assume of the input.
    if (*n < 2 || *n - std::max(*np, *nq) < 2) rtl_abort("Error: fracdf: the series is too short for the model");
    // Written as a negation so that a NaN limit is refused too.
    if (!(dlim[0] < dlim[1])) rtl_abort("Error: fracdf: the search interval for d is empty");
    fracdiff_busy busy(c);
    fracdiff_constants(c, *epsmax, *flmin, *flmax, *epsdiv);
    *info = 0;
    // The gamma routines set these codes but never clear them, so a code from an earlier call
    // would stop this fit.
    c.err_gamma = c.warn_gamma = c.err_lm = c.warn_lm = 0;
    if (*nterm <= 0) *nterm = 100;
    const int32_t p = *np, q = *nq;
    fracdiff_layout(c, *n, *nterm, p, q);
    c.max_fev = 100, c.max_evals = 100;
    if (*tol > 0.1) *tol = 0.1;
    if (*tol <= 0) {
        c.tol_d = c.eps_p25;
        c.tol_f = c.eps_p3;
    } else {
        // A tol of 0.01 gives tol_d 0.01 and tol_f 0.001. The floors stop a tiny tol from asking
        // for more than the precision can give.
        c.tol_d = std::max(*tol, c.eps_p5);
        c.tol_f = std::max(*tol / 10, c.eps_p75);
    }
    c.tol_x = c.tol_d, c.tol_g = c.tol_f;
    *tol = c.tol_d;
    c.lenw_given = *lenw;
    // lenw_needed is the first free 1-based position, so a value of 501 needs 500 elements. On
    // this return nterm and tol have already been updated, while d, ar and ma are untouched.
    if (c.lenw_needed > *lenw + 1) {
        const int32_t more = c.lenw_needed - *lenw;
        say("increase workspace length by at least", &more, 1);
        *info = 1;
        return;
    }
    // The ma coefficients go first, as ajqp_ expects: with q = 1 and p = 2, w holds ma[0], ar[0],
    // ar[1].
    for (int32_t j = 0; j < q; j++) w[j] = ma[j];
    for (int32_t j = 0; j < p; j++) w[q + j] = ar[j];
    c.n_evals = c.n_resid_calls = c.n_jac_calls = 0;
    double width = 0;
    *d = dopt_(x, d, dlim, loglik, &width, w);
    *info = c.n_evals >= c.max_evals ? 6 : 0;
    // The search's last evaluation need not be at the d it returns: the
    // model is evaluated there once more, so that d, the coefficients, the
    // likelihood and the workspace describe one model.
    if (!failed() && c.last_d != *d) {
        pqopt_(x, d, w);
        *loglik = c.loglik;
    }
    // Tested after the repeated evaluation, since that one can fail too.
    if (failed()) {
        *d = *loglik = c.fl_max;
        for (int32_t j = 0; j < p; j++) ar[j] = c.fl_max;
        for (int32_t j = 0; j < q; j++) ma[j] = c.fl_max;
    } else {
        for (int32_t j = 0; j < p; j++) ar[j] = w[q + j];
        for (int32_t j = 0; j < q; j++) ma[j] = w[j];
    }
    if (c.warn_lm != 0)
        *info = 5;
    else if (c.warn_gamma != 0)
        *info = 4;
    else if (c.err_lm != 0)
        *info = 3;
    else if (c.err_gamma != 0)
        *info = 2;
}

} // extern "C"
