// The starting step of the Adams solver (from bounds on the first and
// second derivative of the solution, with up to four derivative requests
// 6, 7 and 8), interpolation in the difference table of the last step, and
// the maximum norm.
#include <cmath>

#include "numerical/optimisation/ode/ode.h"

using namespace kelb::ode;

extern "C" {

double vnrmab_(const double *v, const int32_t *n) {
    double m = 0.0;
    for (int32_t i = 0; i < *n; ++i) {
        const double a = std::fabs(v[i]);
        if (a >= m) m = a;  // a NaN never becomes the maximum
    }
    return m;
}

void hstrab_(const int32_t *neq, const double *a, const double *b, const double *y0,
             const double *yp0, const double *tol, const int32_t *m, double *sref,
             double *pdiff, double *pdir, double *fshift, double *ycomm, double *h) {
    ivp_common &s = solver();
    const int32_t n = *neq;
    const double u = s.uround, big = s.bigroot;
    double d;
    switch (s.rcstate) {
        case 6: goto shifted_t;
        case 7:
        case 8: goto perturbed;
        default: break;
    }
    s.span = *b - *a;
    s.rpert = std::pow(u, 0.375);
    s.tshift = sgn(s.span) * std::fmax(std::fmin(s.rpert * std::fabs(*a), std::fabs(s.span)),
                                       100.0 * u * std::fabs(*a));
    if (s.tshift == 0.0) s.tshift = s.rpert * s.span;
    request(*a + s.tshift, y0, n, ycomm, 6);
    return;

shifted_t:
    receive(ycomm, n, fshift);
    for (int32_t j = 0; j < n; ++j) pdir[j] = fshift[j] - yp0[j];
    d = vnrmab_(pdir, neq);
    s.ftbound = d < big * std::fabs(s.tshift) ? d / std::fabs(s.tshift) : big;
    s.fbound = vnrmab_(fshift, neq);
    s.yshift = s.rpert * vnrmab_(y0, neq);
    if (s.yshift == 0.0) s.yshift = s.rpert;
    s.yshift = sgn(s.span) * std::fabs(s.yshift);
    d = vnrmab_(yp0, neq);
    s.fbound = std::fmax(s.fbound, d);
    if (d == 0.0) {
        for (int32_t j = 0; j < n; ++j) {
            sref[j] = 0.0;
            pdir[j] = 1.0;
        }
        d = vnrmab_(pdir, neq);
    } else {
        for (int32_t j = 0; j < n; ++j) sref[j] = pdir[j] = yp0[j];
    }
    s.lipest = 0.0;
    s.niter = n + 1 < 3 ? n + 1 : 3;
    s.iter = 1;

perturb:
    for (int32_t j = 0; j < n; ++j) pdiff[j] = y0[j] + s.yshift * (pdir[j] / d);
    if (s.iter == 2)
        request(*a + s.tshift, pdiff, n, ycomm, 8);
    else
        request(*a, pdiff, n, ycomm, 7);
    return;

perturbed: {
    const bool shifted = s.rcstate == 8;
    receive(ycomm, n, pdir);
    for (int32_t j = 0; j < n; ++j) pdiff[j] = pdir[j] - (shifted ? fshift[j] : yp0[j]);
    s.fbound = std::fmax(s.fbound, vnrmab_(pdir, neq));
    d = vnrmab_(pdiff, neq);
    if (d >= big * std::fabs(s.yshift)) {
        s.lipest = big;
        goto bound;
    }
    s.lipest = std::fmax(s.lipest, d / std::fabs(s.yshift));
    if (s.iter == s.niter) goto bound;
    if (d == 0.0) d = 1.0;
    for (int32_t j = 0; j < n; ++j) {
        double e;
        if (s.iter != 2)
            e = pdiff[j] != 0.0 ? std::fabs(pdiff[j]) : d;
        else
            e = y0[j] != 0.0 ? y0[j] : s.yshift / s.rpert;
        if (sref[j] == 0.0) sref[j] = pdir[j];
        if (sref[j] != 0.0) e = sgn(sref[j]) * std::fabs(e);
        pdir[j] = e;
    }
    d = vnrmab_(pdir, neq);
    s.iter += 1;
    if (s.iter <= s.niter) goto perturb;
    s.lipest = big;
}

bound: {
    const double y2 = s.ftbound + s.lipest * s.fbound;
    double lmin = big, lsum = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const double l = std::log10(tol[k]);
        lmin = std::fmin(lmin, l);
        lsum += l;
    }
    lmin = static_cast<float>(lmin);
    lsum = static_cast<float>(lsum);
    const double p = std::pow(10.0, 0.5 * (lsum / n + lmin) / (*m + 1));
    const double aspan = std::fabs(s.span);
    double hh = aspan;
    if (y2 == 0.0 && s.fbound == 0.0) {
        if (p < 1.0) hh = aspan * p;
    } else if (y2 == 0.0) {
        if (p < s.fbound * aspan) hh = p / s.fbound;
    } else {
        const double q = std::sqrt(0.5 * y2);
        if (p < q * aspan) hh = p / q;
    }
    if (s.lipest * hh > 1.0) hh = 1.0 / s.lipest;
    hh = std::fmax(hh, 100.0 * u * std::fabs(*a));
    if (hh == 0.0) hh = u * std::fabs(*b);
    *h = sgn(s.span) * std::fabs(hh);
}
}

void intpab_(const double *x, const double *y, const double *xout, double *yout, double *ypout,
             const int32_t *neq, const int32_t *kold, const double *dif, const double *hsum) {
    const int32_t n = *neq, kk = *kold + 1;
    const double hi = *xout - *x;
    double cwk[14], icoef[14], dcoef[14];  // 1-based
    icoef[1] = dcoef[1] = 1.0;
    for (int32_t i = 1; i <= kk; ++i) cwk[i] = 1.0 / i;
    double q = 0.0;
    for (int32_t j = 2; j <= kk; ++j) {
        const double p = hsum[j - 2];
        const double gamma = (hi + q) / p, eta = hi / p;
        for (int32_t i = 1; i <= kk + 1 - j; ++i) cwk[i] = gamma * cwk[i] - eta * cwk[i + 1];
        icoef[j] = cwk[1];
        dcoef[j] = gamma * dcoef[j - 1];
        q = p;
    }
    for (int32_t l = 0; l < n; ++l) yout[l] = ypout[l] = 0.0;
    for (int32_t i = kk; i >= 1; --i) {
        const double *c = dif + static_cast<int64_t>(i - 1) * n;
        for (int32_t l = 0; l < n; ++l) {
            yout[l] += icoef[i] * c[l];
            ypout[l] += dcoef[i] * c[l];
        }
    }
    for (int32_t l = 0; l < n; ++l) yout[l] = y[l] + hi * yout[l];
}

}  // extern "C"
