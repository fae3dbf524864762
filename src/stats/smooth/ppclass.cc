// Projection pursuit classification: class indicators fitted as responses
// with priors and costs folded into the response weights, and the class of
// one observation from its predicted values.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi.h"
#include "stats/smooth/ppreg.h"
#include "stats/smooth/smooth_state.h"

namespace {

// Only the first element is compared with it, so a single float of this size stands for a whole
// vector of priors or matrix of costs.
constexpr float absent = 1.0e20f;  // a first prior or cost at or above it: none given

// Length of the model vector pp_regression fills, and so the index at which smartc_ appends its q
// class factors and clsfy_ reads them back. With m = 2, p = 3, q = 2, n = 10 it is 2 * 25 + 9 =
// 59, so the factors sit at 59 and 60.
long header_size(long m, long p, long q, long n) { return m * (p + q + 2 * n) + q + 7; }

// Checks labels, priors and costs; normalises the priors in place.
int32_t check_classes(long q, long n, const float *y, float *pri, const float *cst) {
    // Written as a negated range test so that a NaN label is refused too.
    for (long j = 0; j < n; j++)
        if (!(y[j] >= 1 && y[j] <= float(q))) return PP_LABELS;
    if (pri[0] < absent) {
        double s = 0;
        for (long i = 0; i < q; i++) {
            if (pri[i] < 0) return PP_PRIORS;
            s += pri[i];
        }
        if (!(s > 0)) return PP_PRIORS;
        // A sum within 0.0001 of 1 is left alone; otherwise 2, 1, 1 becomes 0.5, 0.25, 0.25. This
        // happens before the costs are looked at, so a refused cost matrix still leaves the priors
        // rescaled.
        if (s < 0.9999 || s > 1.0001)
            for (long i = 0; i < q; i++) pri[i] = float(pri[i] / s);
    }
    // Row i is the true class and column k the chosen one: the diagonal must be exactly zero, the
    // rest not negative.
    if (cst[0] < absent)
        for (long i = 0; i < q; i++)
            for (long k = 0; k < q; k++)
                if (i == k ? cst[i + q * k] != 0 : cst[i + q * k] < 0) return PP_COSTS;
    return 0;
}

} // namespace

extern "C" {

void smartc_(const int32_t *m_, const int32_t *mu_, const int32_t *p_, const int32_t *q_,
             const int32_t *n_, const float *w, const float *x, const float *y, float *pri,
             const float *cst, float *smod, const int32_t *nsmod, float *sp, const int32_t *nsp,
             double *dp, const int32_t *ndp, const int32_t *optlevel, const float *span,
             const float *bass, int32_t *ierr) {
    const long m = *m_, mu = *mu_, p = *p_, q = *q_, n = *n_;
    // The settings go into the shared state first because the checks inside pp_regression read
    // span, bass and optlevel from there.
    smooth_st().pp = {*optlevel, *span, *bass, absent};
    if (q < 1 || n < 1) {
        *ierr = q < 1 ? PP_RESPONSES : PP_OBSERVATIONS;
        return;
    }
    if ((*ierr = check_classes(q, n, y, pri, cst))) return;
    const bool priors = pri[0] < absent, costs = cst[0] < absent;
    if (*nsmod < header_size(m, p, q, n) + (priors ? q : 0) || *nsp < (q + 15) * n + q + 3 * p + q) {
        *ierr = PP_WORKSPACE;
        return;
    }
    std::vector<float> ww(q, 1.0f), indicators(q * n, 0.0f);
    // The 0.1 keeps a label stored slightly low from truncating to the class below: 3 gives 3.1,
    // then 3, then row 2.
    for (long j = 0; j < n; j++) indicators[long(y[j] + 0.1f) - 1 + q * j] = 1;
    if (priors) {
        float *factor = smod + header_size(m, p, q, n);
        std::fill(factor, factor + q, 0.0f);
        for (long j = 0; j < n; j++) factor[long(y[j] + 0.1f) - 1] += w[j];
        double total = 0;
        for (long i = 0; i < q; i++) total += factor[i];
        for (long i = 0; i < q; i++)
            if (factor[i] > 0) {
                // Total weight times prior over the class's own weight. Class weights 30 and 10
                // with priors 0.5 each give 40 * 0.5 / 30 = 0.667 and 40 * 0.5 / 10 = 2. A class
                // without weight keeps factor 0 and response weight 1, which also avoids the
                // division by zero.
                factor[i] = float(total * pri[i] / factor[i]);
                ww[i] *= factor[i];
            }
    }
    if (costs)
        for (long i = 0; i < q; i++) {
            // A class that is dearer to misjudge gets a larger response weight: its weight is
            // multiplied by its row sum of costs.
            double s = 0;
            for (long k = 0; k < q; k++) s += cst[i + q * k];
            ww[i] = float(ww[i] * s);
        }
    // The per-size records are the fit's own; the classification keeps none.
    std::vector<float> allalpha(std::max(1L, m * p * m)), allbeta(std::max(1L, m * q * m)),
        esq(std::max(1L, m)), esqrsp(std::max(1L, q * m));
    *ierr = pp_regression(m, mu, p, q, n, w, x, indicators.data(), ww.data(), smod, *nsmod, sp, *nsp,
                          dp, *ndp, allalpha.data(), p, allbeta.data(), q, esq.data(), esqrsp.data());
}

// Shares check_classes with the fit, so it also normalises pri in place; the flag only says
// whether something was refused.
void diagc_(const int32_t *q, const int32_t *n, float *pri, const float *cst, const float *y,
            int32_t *flag) {
    *flag = check_classes(*q, *n, y, pri, cst) != 0 ? 1 : 0;
}

// Works in prob itself, which comes back scaled by the class factors, shifted and normalised to
// sum 1.
void clsfy_(const float *pri, const float *cst, float *prob, const float *smod, const int32_t *nsmod,
            int32_t *cls, float *risk) {
    auto whole = [](float v) { return long(v + 0.1f); };
    const long m = whole(smod[0]), p = whole(smod[1]), q = whole(smod[2]), n = whole(smod[3]);
    const bool priors = pri[0] < absent, costs = cst[0] < absent;
    if (*nsmod < 7 || m < 1 || p < 1 || q < 1 || n < 1 ||
        *nsmod < header_size(m, p, q, n) + (priors ? q : 0))
        rtl_abort("Error: clsfy: the model vector is damaged");
    if (priors)
        for (long i = 0; i < q; i++) prob[i] *= smod[header_size(m, p, q, n) + i];
    float mn = absent;
    for (long i = 0; i < q; i++) mn = std::min(mn, prob[i]);
    // Fitted values are not confined to 0..1, so a negative minimum is moved to zero: -0.1, 0.3,
    // 0.8 becomes 0, 0.4, 0.9 and, after division by 1.3, 0, 0.31, 0.69.
    if (mn < 0)
        for (long i = 0; i < q; i++) prob[i] -= mn;
    double s = 0;
    for (long i = 0; i < q; i++) s += prob[i];
    // Nothing to normalise by, or a NaN sum: class 1 is reported with the sentinel as its risk.
    if (!(s > 0)) {
        *risk = absent;
        *cls = 1;
        return;
    }
    for (long i = 0; i < q; i++) prob[i] = float(prob[i] / s);
    if (costs) {
        *risk = absent;
        // Picks the class with the smallest expected cost; the strict comparison gives a tie to
        // the lower class number.
        for (long k = 0; k < q; k++) {
            double r = 0;
            for (long i = 0; i < q; i++) r += double(prob[i]) * cst[i + q * k];
            if (r < *risk) {
                *risk = float(r);
                *cls = static_cast<int32_t>(k + 1);
            }
        }
        return;
    }
    long best = 0;
    for (long i = 1; i < q; i++)
        if (prob[i] > prob[best]) best = i;
    *cls = static_cast<int32_t>(best + 1);
    *risk = 1 - prob[best];
}
}
