// One-compartment dosing models as model functions for nonlinear fits: the
// predicted concentration on every observation row of a dosing record (0
// on dose rows), the subject's dosing history kept while its rows run.
#include <S.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"

namespace {

// The identifier "before the first row": no real record uses it.
constexpr double no_subject = 0x1p-52;

// (e_e - e_a) ka / (ka - ke) for an elapsed time d, and its limit
// ka d e_e when the two rates are equal (the quotient is 0/0 there).
double absorbed(double ka, double ke, double d) {
    const double ee = std::exp(-ke * d);
    if (ka == ke) return ka * d * ee;
    return (ee - std::exp(-ka * d)) * ka / (ka - ke);
}

// The steady-state central amount for a dose D every tau, with its limit
// for equal rates.
double steady_central(double D, double tau, double V, double ka, double ke) {
    if (ka == ke) {
        const double e = std::exp(-ke * tau);
        return ka * D * tau * e / ((1 - e) * (1 - e) * V);
    }
    return (1 / (1 - std::exp(-ke * tau)) - 1 / (1 - std::exp(-ka * tau))) * ka * D / ((ka - ke) * V);
}

}  // namespace

KELB_ARG_SIGNATURES(dosing_signatures) = {
    {"nlme_one_comp_first", "n:int out:dbl[n] data:dbl[5*n]"},
    {"nlme_one_comp_open", "n:int out:dbl[n] data:dbl[8*n]"},
};

extern "C" {

S_EXPORT void nlme_one_comp_first(const int32_t *np, double *out, const double *data) {
    const long n = *np;
    const double *id = data, *t = data + n, *dose = data + 2 * n, *V = data + 3 * n, *Cl = data + 4 * n;
    std::vector<double> times, amounts;
    double previous = no_subject;
    for (long i = 0; i < n; ++i) {
        out[i] = 0;
        if (id[i] != previous) {
            if (std::isnan(dose[i])) s_error(S_evaluator, "First observation on an individual must have a dose");
            times.assign(1, t[i]);
            amounts.assign(1, dose[i]);
        } else if (!std::isnan(dose[i])) {
            times.push_back(t[i]);
            amounts.push_back(dose[i]);
        } else {
            double s = 0;
            for (size_t k = 0; k < times.size(); ++k) s += std::exp(-Cl[i] * (t[i] - times[k]) / V[i]) * amounts[k] / V[i];
            out[i] = s;
        }
        previous = id[i];
    }
}

S_EXPORT void nlme_one_comp_open(const int32_t *np, double *out, const double *data) {
    const long n = *np;
    const double *id = data, *t = data + n, *obs = data + 2 * n, *dose = data + 3 * n, *tau = data + 4 * n,
                 *V = data + 5 * n, *ka = data + 6 * n, *ke = data + 7 * n;
    double previous = no_subject, td = 0, A = 0, B = 0;
    for (long i = 0; i < n; ++i) {
        out[i] = 0;
        const double d = t[i] - td;
        const bool fresh = id[i] != previous;
        previous = id[i];
        if (!fresh && std::isnan(dose[i])) {
            if (!std::isnan(obs[i])) out[i] = absorbed(ka[i], ke[i], d) * B + std::exp(-ke[i] * d) * A;
            continue;
        }
        if (std::isnan(tau[i])) {
            if (fresh) {
                A = 0;
                B = dose[i] / V[i];
            } else {
                A = absorbed(ka[i], ke[i], d) * B + std::exp(-ke[i] * d) * A;
                B = std::exp(-ka[i] * d) * B + dose[i] / V[i];
            }
        } else {
            A = steady_central(dose[i], tau[i], V[i], ka[i], ke[i]);
            B = dose[i] / ((1 - std::exp(-ka[i] * tau[i])) * V[i]);
        }
        td = t[i];
    }
}

}  // extern "C"
