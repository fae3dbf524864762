// The error distributions of parametric survival regression and the
// per-observation log-likelihood terms they give for exact, right-, left-
// and interval-censored responses.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survreg_dist.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "stats/survival/survival_callbacks.h"

// A distribution's values at z.  Mode 1 (density): ans[1] = f,
// ans[2] = f'/f, ans[3] = f''/f.  Mode 2 (probability): ans[0] = F,
// ans[1] = 1 - F, ans[2] = f, ans[3] = f'.
using survreg_dist = void (*)(double z, double *ans, int32_t mode);

// The built-in distribution of a code: 1 extreme value (smallest), 2
// logistic, 3 Gaussian, 4 Cauchy; null for any other code.
survreg_dist survreg_distribution(int32_t code);

// Status codes of the response.
enum : int32_t { sr_right = 0, sr_exact = 1, sr_left = 2, sr_interval = 3 };

// The six terms of one observation: g, dg/d eta, d2g/d eta2, dg/d log sigma,
// d2g/d (log sigma)2, d2g/d eta d log sigma.  z (and z2 for an interval)
// are standardised, r = y - eta.  With degenerate, a probability or
// density at or below 0 (or not a number) gives the degenerate row, whose
// g is the value given; otherwise the terms are formed as they come (a
// zero probability gives an infinite g).  The scale terms of statuses other
// than the interval are formed only with scale_terms.  Returns false for a
// status outside 0..3, leaving out alone.
bool survreg_terms(survreg_dist dist, int32_t status, double z, double z2, double sigma, double *out,
                   bool degenerate, double degenerate_g, bool scale_terms);
// The same from a user distribution's values: at_z (and at_z2 for an
// interval) point at the row of a five-column block (F, 1 - F, f, f'/f,
// f''/f) whose columns lie stride apart.
bool survreg_terms_given(const double *at_z, const double *at_z2, int64_t stride, int32_t status, double z,
                         double z2, double sigma, double *out, bool degenerate, double degenerate_g,
                         bool scale_terms);

// Makes rows ready for the user distribution registered with
// S_init_survcall: refuses a nested fit and a registration for another
// count of z values (an S error naming entry), and allocates z and the
// values in the current storage frame.
struct survreg_rows;
void survreg_user_rows(survreg_rows &rows, const char *entry, evaluator_record *ev);

// The rows of a fit and the distribution that gives their terms: a
// built-in routine, or (res set) the user's values at every z of a pass,
// z of each row then z2 of each interval (mz values, five columns).
struct survreg_rows {
    int32_t n = 0;
    const double *time = nullptr, *time2 = nullptr, *status = nullptr;
    survreg_dist dist = nullptr;
    double *zv = nullptr, *res = nullptr;
    int32_t mz = 0;

    // The user's values for the pass: sigma(i) and eta(i) of each row.
    template <class Sigma, class Eta>
    void user_values(Sigma sigma, Eta eta) {
        for (int32_t i = 0, j = n; i < n; i++) {
            const double s = sigma(i), e = eta(i);
            zv[i] = (time[i] - e) / s;
            if (status[i] == 3) zv[j++] = (time2[i] - e) / s;
        }
        S_surv_callback(zv, res);
    }
    // The weighted log-likelihood over the rows at sigma(i) and eta(i)
    // (degenerate rows at degenerate_g), each row's terms then handed to
    // row(i, terms, weight).
    template <class Sigma, class Eta, class Row>
    double walk(const double *wt, Sigma sigma, Eta eta, double degenerate_g, Row row) {
        if (res) user_values(sigma, eta);
        double loglik = 0, out[6];
        for (int32_t i = 0, iv = n; i < n; i++) {
            terms(i, iv, sigma(i), eta(i), degenerate_g, out);
            loglik += out[0] * wt[i];
            row(i, out, wt[i]);
        }
        return loglik;
    }
    // Row i's six terms (degenerate rows at -degenerate_g); iv counts the
    // intervals met so far from n, rows taken in order.
    void terms(int32_t i, int32_t &iv, double sigma, double eta, double degenerate_g, double *out) const {
        const int32_t st = static_cast<int32_t>(status[i]);
        if (res) {
            const int32_t j2 = st == sr_interval ? iv++ : i;
            survreg_terms_given(res + i, res + j2, mz, st, zv[i], zv[j2], sigma, out, true, degenerate_g, true);
        } else {
            const double z = (time[i] - eta) / sigma;
            const double z2 = st == sr_interval ? (time2[i] - eta) / sigma : 0;
            survreg_terms(dist, st, z, z2, sigma, out, true, degenerate_g, true);
        }
    }
};

// One halving of a trial point toward the accepted one (halving counts
// them since the last accepted point): on the first, no log scale (nstrat
// of them from first_scale) falls by more than 1.1.
inline void survreg_halve(double *trial, const double *accepted, int32_t count, int32_t first_scale, int32_t nstrat,
                          int32_t halving) {
    for (int32_t a = 0; a < count; a++) trial[a] = (trial[a] + accepted[a]) / 2;
    if (halving == 1)
        for (int32_t k = first_scale; k < first_scale + nstrat; k++)
            if (accepted[k] - trial[k] > 1.1) trial[k] = accepted[k] - 1.1;
}
