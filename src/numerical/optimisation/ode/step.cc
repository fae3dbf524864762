// One step of the Adams predictor-corrector method in modified divided
// differences (PECE with local extrapolation), with the choice of order and
// step size after each accepted step.  The step asks the driver's caller
// for f through the requests 3 (first step), 4 (predicted point) and 5
// (corrected point), and resumes the starting-step estimate for 6 to 8.
#include <cmath>

#include "numerical/optimisation/ode/ode.h"

using namespace kelb::ode;

namespace {

const double errconst[13] = {0.5,     0.0833,  0.0417,  0.0264,  0.0188,  0.0143, 0.0114,
                             0.00936, 0.00789, 0.00679, 0.00592, 0.00524, 0.00468};
// pow2[i - 1] = 2 to the power i.
const double pow2[13] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};

// The weighted 2-norm of column c of dif.
double weighted_norm(const double *col, const double *wgt, int32_t n) {
    double s = 0.0;
    for (int32_t l = 0; l < n; ++l) s += (col[l] / wgt[l]) * (col[l] / wgt[l]);
    return std::sqrt(s);
}

}  // namespace

extern "C" void stepab_(const int32_t *neq, double *ycur, double *xcur, double *h,
                        double *tolscale, const double *wgt, int32_t *starting, double *hprev,
                        int32_t *order, int32_t *orderprev, int32_t *toosmall, double *dif,
                        double *ypred, double *ypcur, double *hsum, double *hrat, double *dscal,
                        double *escal, double *vco, double *wco, double *gco, int32_t *raising,
                        int32_t *nsame, int32_t *plainsum, int32_t *nsteps, double *ycomm) {
    ivp_common &s = solver();
    const int32_t n = *neq;
    auto col = [&](int32_t i) { return dif + static_cast<int64_t>(i - 1) * n; };
    // 1-based views of the coefficient arrays
    double *HSUM = hsum - 1, *HRAT = hrat - 1, *DSCAL = dscal - 1, *ESCAL = escal - 1,
           *VCO = vco - 1, *WCO = wco - 1, *GCO = gco - 1;
    int32_t k, ns;

    switch (s.rcstate) {
        case 3: goto first_derivative;
        case 4: goto estimate;
        case 5: goto update;
        case 6:
        case 7:
        case 8: goto starting_step;
        default: break;
    }

    *toosmall = logical_true;
    if (std::fabs(*h) < s.uround2 * std::fabs(*xcur)) {
        *h = sgn(*h) * s.uround2 * std::fabs(*xcur);
        return;
    }
    s.halftol = 0.5 * *tolscale;
    s.rofflvl = s.uround4 * weighted_norm(ycur, wgt, n);
    if (s.halftol < s.rofflvl) {
        *tolscale = 2.0 * s.rofflvl * (1.0 + s.uround2);
        return;
    }
    *toosmall = 0;
    GCO[1] = 1.0;
    GCO[2] = 0.5;
    ESCAL[1] = 1.0;
    if (!is_true(*starting)) goto new_step;
    request(*xcur, ycur, n, ycomm, 3);
    return;

first_derivative:
    receive(ycomm, n, ypcur);
    for (int32_t l = 0; l < n; ++l) {
        col(1)[l] = ypcur[l];
        col(2)[l] = 0.0;
    }
starting_step: {
    const double b = *xcur + *h;
    const int32_t m = 1;
    hstrab_(neq, xcur, &b, ycur, ypcur, wgt, &m, col(3), col(4), col(5), col(6), ycomm, h);
    if (s.rcstate != 0) return;
    *hprev = 0.0;
    *order = 1;
    *orderprev = 0;
    *starting = 0;
    *raising = *plainsum = logical_true;
    if (s.halftol <= 100.0 * s.rofflvl) {
        *plainsum = 0;
        for (int32_t l = 0; l < n; ++l) col(15)[l] = 0.0;
    }
}
new_step:
    s.nfail = 0;

attempt:
    k = s.k = *order;
    if (*h != *hprev) *nsame = 0;
    if (*nsame <= *orderprev) *nsame += 1;
    ns = *nsame;
    if (k >= ns) {
        DSCAL[ns] = 1.0;
        HRAT[ns] = 1.0 / ns;
        double r = *h * ns;
        ESCAL[ns + 1] = 1.0;
        for (int32_t i = ns + 1; i <= k; ++i) {
            const double q = HSUM[i - 1];
            HSUM[i - 1] = r;
            DSCAL[i] = DSCAL[i - 1] * HSUM[i - 1] / q;
            r = q + *h;
            HRAT[i] = *h / r;
            ESCAL[i + 1] = i * HRAT[i] * ESCAL[i];
        }
        HSUM[k] = r;
        if (ns <= 1) {
            for (int32_t j = 1; j <= k; ++j) VCO[j] = WCO[j] = 1.0 / (j * (j + 1));
        } else {
            if (k > *orderprev) {
                VCO[k] = 1.0 / (k * (k + 1));
                for (int32_t j = 1; j <= ns - 2; ++j) VCO[k - j] -= HRAT[j + 1] * VCO[k - j + 1];
            }
            for (int32_t j = 1; j <= k + 1 - ns; ++j) {
                VCO[j] -= HRAT[ns] * VCO[j + 1];
                WCO[j] = VCO[j];
            }
            GCO[ns + 1] = WCO[1];
        }
        for (int32_t i = ns + 2; i <= k + 1; ++i) {
            for (int32_t j = 1; j <= k + 2 - i; ++j) WCO[j] -= HRAT[i - 1] * WCO[j + 1];
            GCO[i] = WCO[1];
        }
    }

    // prediction
    *nsteps += 1;
    for (int32_t i = ns + 1; i <= k; ++i)
        for (int32_t l = 0; l < n; ++l) col(i)[l] *= DSCAL[i];
    for (int32_t l = 0; l < n; ++l) {
        col(k + 2)[l] = col(k + 1)[l];
        col(k + 1)[l] = 0.0;
        ypred[l] = 0.0;
    }
    for (int32_t i = k; i >= 1; --i)
        for (int32_t l = 0; l < n; ++l) {
            ypred[l] += GCO[i] * col(i)[l];
            col(i)[l] += col(i + 1)[l];
        }
    for (int32_t l = 0; l < n; ++l) {
        if (is_true(*plainsum)) {
            ypred[l] = ycur[l] + *h * ypred[l];
        } else {
            const double tau = *h * ypred[l] - col(15)[l];
            ypred[l] = ycur[l] + tau;
            col(16)[l] = (ypred[l] - ycur[l]) - tau;
        }
    }
    s.xprev = *xcur;
    *xcur += *h;
    s.habs = std::fabs(*h);
    request(*xcur, ypred, n, ycomm, 4);
    return;

estimate: {
    receive(ycomm, n, ypcur);
    k = s.k;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    for (int32_t l = 0; l < n; ++l) {
        const double w = 1.0 / wgt[l], d = ypcur[l] - col(1)[l];
        s0 += (d * w) * (d * w);
        if (k - 2 > 0) s2 += ((col(k - 1)[l] + d) * w) * ((col(k - 1)[l] + d) * w);
        if (k - 2 >= 0) s1 += ((col(k)[l] + d) * w) * ((col(k)[l] + d) * w);
    }
    double e2 = 0.0;
    if (k - 2 > 0) e2 = s.habs * ESCAL[k - 1] * errconst[k - 3] * std::sqrt(s2);
    s.errkm1 = k - 2 >= 0 ? s.habs * ESCAL[k] * errconst[k - 2] * std::sqrt(s1) : 0.0;
    const double c = s.habs * std::sqrt(s0);
    const double err = c * (GCO[k] - GCO[k + 1]);
    s.errk = c * ESCAL[k + 1] * errconst[k - 1];
    s.ordernew = k;
    if (k - 2 > 0 && std::fmax(s.errkm1, e2) <= s.errk) s.ordernew = k - 1;
    if (k - 2 == 0 && s.errkm1 <= 0.5 * s.errk) s.ordernew = k - 1;
    if (!(err <= *tolscale)) {
        // rejected: restore the point, the differences and the step sums
        *raising = 0;
        *xcur = s.xprev;
        for (int32_t i = 1; i <= k; ++i) {
            const double inv = 1.0 / DSCAL[i];
            for (int32_t l = 0; l < n; ++l) col(i)[l] = inv * (col(i)[l] - col(i + 1)[l]);
        }
        for (int32_t i = 2; i <= k; ++i) HSUM[i - 1] = HSUM[i] - *h;
        s.nfail += 1;
        double f = 0.5;
        if (s.nfail >= 3) s.ordernew = 1;
        if (s.nfail >= 4 && s.halftol < 0.25 * s.errk) f = std::sqrt(s.halftol / s.errk);
        *h *= f;
        *order = s.ordernew;
        if (std::fabs(*h) >= s.uround2 * std::fabs(*xcur)) goto attempt;
        *toosmall = logical_true;
        *h = sgn(*h) * s.uround2 * std::fabs(*xcur);
        *tolscale *= 2.0;
        return;
    }
    *orderprev = k;
    *hprev = *h;
    const double g = *h * GCO[k + 1];
    for (int32_t l = 0; l < n; ++l) {
        if (is_true(*plainsum)) {
            ycur[l] = ypred[l] + g * (ypcur[l] - col(1)[l]);
        } else {
            const double rho = g * (ypcur[l] - col(1)[l]) - col(16)[l];
            ycur[l] = ypred[l] + rho;
            col(15)[l] = (ycur[l] - ypred[l]) - rho;
        }
    }
    request(*xcur, ycur, n, ycomm, 5);
    return;
}

update: {
    receive(ycomm, n, ypcur);
    k = s.k;
    for (int32_t l = 0; l < n; ++l) {
        col(k + 1)[l] = ypcur[l] - col(1)[l];
        col(k + 2)[l] = col(k + 1)[l] - col(k + 2)[l];
        for (int32_t i = 1; i <= k; ++i) col(i)[l] += col(k + 1)[l];
    }
    double eplus = 0.0;
    if (s.ordernew == k - 1 || k == 12) *raising = 0;
    enum { raise, lower, keep } choice = keep;
    if (is_true(*raising)) {
        choice = raise;
    } else if (s.ordernew == k - 1) {
        choice = lower;
    } else if (k + 1 > *nsame) {
        choice = keep;
    } else {
        eplus = s.habs * errconst[k] * weighted_norm(col(k + 2), wgt, n);
        if (k == 1) {
            choice = eplus < 0.5 * s.errk ? raise : keep;
        } else if (s.errkm1 <= std::fmin(s.errk, eplus)) {
            choice = lower;
        } else if (eplus < s.errk && k != 12) {
            choice = raise;
        }
    }
    if (choice == raise) {
        *order = k + 1;
        s.errk = eplus;
    } else if (choice == lower) {
        *order = k - 1;
        s.errk = s.errkm1;
    }
    const int32_t kn = *order;
    if (is_true(*raising)) {
        *h *= 2.0;
    } else if (s.halftol >= s.errk * pow2[kn]) {
        *h *= 2.0;
    } else if (s.halftol < s.errk) {
        const double r = std::pow(s.halftol / s.errk, 1.0 / (kn + 1));
        const double hnew = s.habs * std::fmax(0.5, std::fmin(0.9, r));
        *h = sgn(*h) * std::fmax(hnew, s.uround2 * std::fabs(*xcur));
    }
}
}
