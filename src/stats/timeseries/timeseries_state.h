// The time-series routines' state: what the folder keeps from one call to the next
// for the engine, reached through timeseries_st().  Every field carries its initial
// value; drop_timeseries_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/timeseries_state.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include "core/evaluator.h"
#include "stats/timeseries/timeseries.h"

#include <cstdint>

// The fractionally differenced ARIMA code's record: dimensions, tolerances,
// counters and status words of the fit in progress, the offsets of the
// areas of the caller's workspace (1-based), and the results of the last
// likelihood evaluation.  One fit or covariance computation at a time.
struct fracdiff_common {
    int32_t n_obs = 0, n_terms = 0;          // series length, filter terms
    int32_t n_ar = 0, n_ma = 0, n_arma = 0;  // p, q, p + q
    int32_t n_par = 0;                       // p + q + 1
    int32_t max_arma = 0, max_arma1 = 0;     // max(p, q) and one more
    int32_t n_resid = 0;                     // n - max(p, q)
    double tol_d = 0, tol_f = 0, tol_x = 0, tol_g = 0;
    int32_t max_evals = 100, max_fev = 100;  // of the search, of one fit
    int32_t n_evals = 0, n_resid_calls = 0, n_jac_calls = 0;
    int32_t lm_nfev = 0, lm_njev = 0, lm_info = 0;
    double lm_fnorm = 0;
    int32_t err_lm = 0, warn_lm = 0;
    int32_t err_gamma = 0, warn_gamma = 0;   // the gamma routines' codes
    int32_t svd_fail = 0, rank_def = 0;
    double eps_max = 0, eps_min = 0, fl_min = 0, fl_max = 0;
    double eps_p25 = 0, eps_p3 = 0, eps_p5 = 0, eps_p75 = 0;
    double big = 0;                          // 1 / eps_min
    double mu_hat = 0, innov_var = 0, loglik = 0;
    int32_t lenw_given = 0, lenw_needed = 0;
    int32_t off_param = 0, off_y = 0, off_pred = 0, off_mcoef = 0, off_resid = 0, off_pvar = 0,
            off_phi = 0, off_piw = 0, off_jac = 0, off_ipvt = 0, off_diag = 0, off_qtf = 0,
            off_wa1 = 0, off_wa2 = 0, off_wa3 = 0, off_wa4 = 0;
    double lm_delta = 0, lm_gnorm = 0;
    double last_d = 0;   // d of the latest likelihood evaluation
    bool busy = false;   // a fit or covariance computation is running
};

// The gamma routines' values made on first use (zero until then).
struct gamma_constants {
    int32_t ngam = 0;                     // terms of gamcs used
    double xmin = 0, xmax = 0;            // where gamma underflows, overflows
    double xsml = 0, dxrel = 0;
    int32_t nalgm = 0;                    // terms of algmcs used
    double lgmc_xbig = 0, lgmc_xmax = 0;  // of the Stirling correction
    double lngam_xmax = 0, lngam_dxrel = 0;
};

struct timeseries_state {
    fracdiff_common fracdiff;
    gamma_constants gamma;
    // The seasonal adjustment's status word and what its stages keep.
    int32_t sabl_status = 0;
    float holiday_weights[7] = {1, 0, 1, 1, 0, 0, 1};  // those of the latest call
    int32_t sabl_revision_start[2] = {-1, -1};             // period and year of the span
    float sabl_criteria[7] = {};                           // of the candidate powers
    float sabl_calendar_coef[8] = {};                      // weekday and Easter effects
    float sabl_calendar_stat = 0;                          // the calendar fit's statistic
    // The robust commands' names as last called, for the clean-up calls.
    int32_t chb_name = 0, argm_name = 0, acm_name = 0;
};

KELB_STATE_ACCESSOR(timeseries_state, timeseries, timeseries_st)
