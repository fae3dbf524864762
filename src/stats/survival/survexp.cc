// S_survexp2: a subject's hazard is the days spent in each age group times
// that group's rate.  The period of an age group is fixed by the date the
// subject reaches the group's lower age bound, and the open last group is
// treated like the others, so a subject who enters already in it still
// gets the period of its dates rather than the table's first.  A sex index
// outside 1..G gives that subject NaN.  The output holds nt times ncurve
// values: in subject mode nt is the number of subjects (their follow-up
// times) and ncurve 1; per-subject grid curves need ncurve = n.  Counts
// out of that shape leave the output NaN.
#include "stats/survival/survexp.h"

#include <cmath>

#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(survival_survexp_signatures) = {
    {"S_survexp2",
     "nt:int times:int[nt] dims:int[3] agecut:int[dims] yearcut:int[dims@3] rates:real[dims*dims@2*dims@3] n:int "
     "entry:int[n] birth:int[n] sex:int[n] work:dbl[nt] ncurve:int mode:int surv:dbl[nt*ncurve]"},
};

namespace {

// The rate table walk of one subject: the period advances (never back)
// to the last one begun by the date the subject reaches age group a.
struct rate_walk {
    const int32_t *agecut, *yearcut;
    const float *rates;
    int32_t A, G, P;
    int32_t y = 0;
    double rate(int32_t a, int32_t sexoff, int32_t birth) {
        while (y + 1 < P && yearcut[y + 1] <= birth + agecut[a]) y++;
        return rates[a + sexoff + static_cast<int64_t>(A) * G * y];
    }
};

// Days as single precision, times a single-precision rate, in double.
inline double piece(double days, double rate) { return static_cast<double>(static_cast<float>(days)) * rate; }

}  // namespace

void S_survexp2(const int32_t *ntp, const int32_t *times, const int32_t *dims, const int32_t *agecut,
                const int32_t *yearcut, const float *rates, const int32_t *np, const int32_t *entry,
                const int32_t *birth, const int32_t *sex, double *work, const int32_t *ncurve, const int32_t *mode,
                double *surv) {
    const int32_t nt = *ntp, n = *np, A = dims[0], G = dims[1], P = dims[2];
    const bool grid = *mode == 0, average = *ncurve == 1;
    if (grid ? !average && *ncurve != n : nt != n) {
        for (int64_t q = 0; q < static_cast<int64_t>(nt) * *ncurve; q++) surv[q] = NAN;
        return;
    }
    if (grid)
        for (int64_t q = 0; q < static_cast<int64_t>(nt) * (average ? 1 : n); q++) surv[q] = 0;
    for (int32_t i = 0; i < n; i++) {
        const int32_t x = entry[i] - birth[i];
        const int64_t base = grid && !average ? static_cast<int64_t>(nt) * i : 0;
        if (sex[i] < 1 || sex[i] > G) {
            if (grid)
                for (int32_t q = 0; q < nt; q++) surv[base + q] = NAN;
            else
                surv[i] = NAN;
            continue;
        }
        const int32_t sexoff = A * (sex[i] - 1);
        rate_walk walk{agecut, yearcut, rates, A, G, P};
        // the first age group the subject is in at entry
        int32_t a0 = 0;
        while (a0 + 1 < A && agecut[a0 + 1] - x <= 0) a0++;
        if (grid) {
            for (int32_t q = 0; q < nt; q++) work[q] = 0;
            double v = 0;
            int32_t q = 0;
            for (int32_t a = a0; a < A && q < nt; a++) {
                const double rho = walk.rate(a, sexoff, birth[i]);
                const bool open = a == A - 1;
                const double b = open ? 0 : agecut[a + 1] - x;
                for (; q < nt; q++) {
                    if (!open && b < times[q]) {
                        work[q] += piece(b - v, rho);
                        v = b;
                        break;
                    }
                    work[q] += piece(times[q] - v, rho);
                    v = times[q];
                }
            }
            double H = 0;
            for (int32_t q2 = 0; q2 < nt; q2++) {
                H += work[q2];
                surv[base + q2] += std::exp(-H);
            }
        } else {
            const double T = times[i];
            double H = 0, v = 0;
            for (int32_t a = a0; a < A; a++) {
                const double rho = walk.rate(a, sexoff, birth[i]);
                const bool open = a == A - 1;
                const double b = open ? 0 : agecut[a + 1] - x;
                if (open || T <= b) {
                    H += piece(T - v, rho);
                    break;
                }
                H += piece(b - v, rho);
                v = b;
            }
            surv[i] = std::exp(-H);
        }
    }
    if (grid && average && n > 0)
        for (int32_t q = 0; q < nt; q++) surv[q] /= n;
}
