// The general minimiser with a Hessian, by reverse communication: each
// step is the trust-region step of dg7qts_ on the quadratic model with the
// caller's Hessian, in the metric of the scale d, which dd7dup_ can adapt
// to the Hessian's diagonal.  Assessment and stopping as for drmng_.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

extern "C" {

void dd7dup_(double *d, const double *hdiag, const int32_t *iv_, const int32_t *, const int32_t *,
             const int32_t *n, const double *v_) {
    civec iv{iv_};
    cdvec v{v_};
    if (iv(16) != 1 && iv(31) > 0) return;
    const double *tol = v.at(iv(59)), *floor = v.at(iv(59) + *n);
    for (int32_t i = 0; i < *n; ++i) {
        double t = std::max(std::sqrt(std::fabs(hdiag[i])), v(41) * d[i]);
        if (t < tol[i]) t = std::max(tol[i], floor[i]);
        d[i] = t;
    }
}

}  // extern "C"

namespace port {

void rmnh(double *d, const double *fx, const double *g, double *h, int32_t *iv_, const int32_t *lh,
          const int32_t *liv, const int32_t *lv, const int32_t *n_, double *v_, double *x,
          port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const int32_t two = 2, minus1 = -1, one = 1;
    const double unit = 1.0;
    int32_t r = 3, k = 0;
    auto LF = [&] { return v.at(iv(42)); };
    auto BOUNDS = [&] { return v.at(iv(59)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto STEP = [&] { return v.at(iv(40)); };
    auto SAVED = [&] { return v.at(iv(41)); };
    auto SG = [&] { return v.at(iv(37)); };
    auto WORK = [&] { return v.at(iv(34)); };

    switch (iv(1)) {
    case 1: goto F;
    case 2: goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(1) == 12 || iv(1) == 13) iv(4) += n * (n + 21) / 2 + 7;
    dparck_(&two, d, iv_, liv, lv, n_, v_);
    if (iv(1) > 14) return;
    if (*lh < n * (n + 1) / 2) {
        iv(1) = 66;
        return;
    }
    switch (resume_at(iv, v)) {
    case resume::stop: return;
    case resume::assess: goto A;
    case resume::limit: goto E;
    case resume::iterate:
        k = iv(31);
        goto W;
    case resume::check_limit: goto I;
    case resume::start: goto N0;
    case resume::lay_out: break;
    }
    iv(59) = iv(42) + n * (n + 1) / 2;
    iv(43) = iv(59) + 2 * n;
    iv(40) = iv(43) + n;
    iv(41) = iv(40) + n;
    iv(37) = iv(41) + n;
    iv(34) = iv(37) + n;
    iv(47) = iv(34) + 4 * n + 7;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    v(5) = 0.0;
    if (v(38) >= 0.0) dv7scp_(n_, d, v.at(38));
    if (v(39) > 0.0) dv7scp_(n_, BOUNDS(), v.at(39));
    if (v(40) > 0.0) dv7scp_(n_, BOUNDS() + n, v.at(40));
    iv(1) = 1;
    return;

F:
    v(10) = *fx;
    if (iv(35) >= 0) goto A;
    iv(1) = iv(2) != 0 ? 63 : 2;
    return;

G:
    if (iv(2) != 0) {
        iv(1) = 65;
        return;
    }
    if (iv(16) > 0) {
        for (int32_t i = 1; i <= n; ++i) SG()[i - 1] = h[packed(i, i) - 1];
        dd7dup_(d, SG(), iv_, liv, lv, n_, v_);
    }
    dv7vmp_(n_, SG(), g, d, &minus1);
    v(1) = dv2nrm_(n_, SG());
    for (int32_t i = 1; i <= n; ++i) {
        const double di = 1.0 / d[i - 1];
        for (int32_t j = 1; j <= i; ++j) {
            double &hij = h[packed(i, j) - 1];
            hij = di * hij / d[j - 1];
        }
    }
    if (iv(55) != 0) goto Z;
    if (iv(35) == 0) goto U;
    iv(35) = 0;
    v(8) = v(35) / (1.0 + v(21));
    goto I;

U:
    iv(1) = 2;
    if (iv(29) == 3) {
        const double m1 = -1.0;
        dv2axy_(n_, SAVED(), &m1, g, SAVED());
        dv7vmp_(n_, SAVED(), SAVED(), d, &minus1);
        if (dv2nrm_(n_, SAVED()) <= v(1) * v(29) || dd7tpr_(n_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }

I:
    if (trace) trace(d, g, iv_, liv, lv, n_, v_, x);
    k = iv(31);
    if (k >= iv(18)) {
        iv(1) = 10;
        return;
    }
W:
    iv(31) = k + 1;
    v(13) = v(10);
    iv(29) = 4;
    iv(33) = -1;
    dv7cpy_(n_, X0(), x);
    if (k > 0) {
        dv7vmp_(n_, STEP(), STEP(), d, &one);
        v(8) = v(16) * dv2nrm_(n_, STEP());
    }

E:
    if (iv(6) < iv(17)) goto P;
    iv(1) = 9;
    if (v(10) >= v(13)) return;
    iv(55) = 9;
    goto Q;

P:
    dg7qts_(d, SG(), h, iv.at(33), LF(), n_, STEP(), v_, WORK());
    if (assess_untried_step(iv, v, r)) goto A;
    dv2axy_(n_, x, &unit, STEP(), X0());
    iv(6) += 1;
    iv(1) = 1;
    return;

A:
    assess_step(iv_, liv, lv, v_, n_, d, x, SAVED(), STEP(), X0(), r);
    switch (next_after_assess(iv, v)) {
    case after_assess::accept: goto C;
    case after_assess::retry: goto P;
    case after_assess::finish: goto Z;
    case after_assess::stop: return;
    case after_assess::update: goto U;
    case after_assess::limit: goto E;
    }

C:
    if (iv(29) == 3) {
        // H step + g(x0) in the unscaled variables, for the gradient tests.
        dv7vmp_(n_, X0(), STEP(), d, &one);
        ds7lvm_(n_, SAVED(), h, X0());
        for (int32_t i = 0; i < n; ++i) SAVED()[i] = d[i] * SAVED()[i] + g[i];
    }
Q:
    iv(30) += 1;
    iv(2) = 0;
    iv(1) = 2;
    return;

Z:
    iv(1) = iv(55);
    iv(55) = 0;
}

}  // namespace port

extern "C" {

void drmnh_(double *d, const double *fx, const double *g, double *h, int32_t *iv,
            const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
            double *x) {
    port::rmnh(d, fx, g, h, iv, lh, liv, lv, n, v, x, nullptr);
}

}  // extern "C"
