// S_survdiff2: observations contiguous by stratum, ascending time within a
// stratum.  Each stratum's runs of equal times are walked from the last
// back, so risk[g] counts the group's observations at or after the run.
#include "stats/survival/survdiff.h"

#include <cmath>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(survival_survdiff_signatures) = {
    {"S_survdiff2",
     "n:int ngroup:int nstrat:int rho:dbl[1] time:dbl[n] status:int[n] group:int[n]{1:ngroup} strata:int[n] "
     "obs:dbl[ngroup*nstrat] exp:dbl[ngroup*nstrat] var:dbl[ngroup*ngroup] risk:dbl[ngroup] kaplan:dbl[n]"},
};

void S_survdiff2(const int32_t *np, const int32_t *ngroup, const int32_t *nstrat, const double *rho,
                 const double *time, const int32_t *status, const int32_t *group, const int32_t *strata,
                 double *obs, double *exp, double *var, double *risk, double *kaplan) {
    const int32_t n = *np, k = *ngroup;
    for (int64_t i = 0; i < static_cast<int64_t>(k) * k; i++) var[i] = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(k) * *nstrat; i++) obs[i] = exp[i] = 0;
    // A 1 in strata ends a stratum (the last one may end with the data):
    // each has its block of obs and exp.
    int32_t blocks = 0;
    for (int32_t i = 0; i < n; i++)
        if (strata[i] == 1 || i == n - 1) blocks++;
    if (blocks > *nstrat) s_error(S_evaluator, "strata mark %d strata, more than nstrat (%d)", blocks, *nstrat);
    int64_t block = 0;
    for (int32_t first = 0; first < n; block += k) {
        int32_t end = first;
        while (end < n && strata[end] != 1) end++;
        end = end < n ? end + 1 : n;  // one past the stratum's last observation
        for (int32_t g = 0; g < k; g++) risk[g] = 0;
        if (*rho != 0) {
            double km = 1;
            for (int32_t i = first; i < end;) {
                int32_t j = i;
                double deaths = 0;
                for (; j < end && time[j] == time[i]; j++) {
                    kaplan[j] = km;
                    deaths += status[j];
                }
                km *= ((end - i) - deaths) / (end - i);
                i = j;
            }
        }
        for (int32_t i = end - 1; i >= first;) {
            const double w = *rho == 0 ? 1 : std::pow(kaplan[i], *rho);
            double deaths = 0;
            int32_t j = i;
            for (; j >= first && time[j] == time[i]; j--) {
                const int32_t g = group[j] - 1;
                deaths += status[j];
                risk[g] += 1;
                obs[block + g] += status[j] * w;
            }
            const double nr = end - (j + 1);
            if (deaths > 0) {
                for (int32_t g = 0; g < k; g++) exp[block + g] += w * deaths * risk[g] / nr;
                if (nr != 1) {
                    for (int32_t g1 = 0; g1 < k; g1++) {
                        const double q = w * w * deaths * risk[g1] * (nr - deaths) / (nr * (nr - 1));
                        var[g1 + static_cast<int64_t>(k) * g1] += q;
                        for (int32_t g2 = 0; g2 < k; g2++)
                            var[g1 + static_cast<int64_t>(k) * g2] -= q * risk[g2] / nr;
                    }
                }
            }
            i = j;
        }
        first = end;
    }
}
