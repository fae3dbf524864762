// The bounded minimiser with the caller's Hessian, by reverse
// communication: the loop of drmngb_ with the bounded trust-region step of
// dg7qsb_ on D^-1 H D^-1, no secant factor, and the active set rebuilt from
// scratch at every gradient (free variables first, in increasing index).
#include <algorithm>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

extern "C" void drmnhb_(const double *b, double *d, const double *fx, const double *g, double *h,
                        int32_t *iv_, const int32_t *lh, const int32_t *liv, const int32_t *lv,
                        const int32_t *n_, double *v_, double *x) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const int32_t two = 2, one = 1, minus1 = -1;
    const double unit = 1.0, m1 = -1.0;
    int32_t r = 3;
    auto LF = [&] { return v.at(iv(42)); };
    auto SCALES = [&] { return v.at(iv(59)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto TRIAL = [&] { return v.at(iv(43)) + n; };
    auto STEP = [&] { return v.at(iv(40)); };
    auto SAVED = [&] { return v.at(iv(40)) + 2 * n; };  // also the predicted gradient
    auto SG = [&] { return v.at(iv(37)); };
    auto WORK = [&] { return v.at(iv(34)); };
    auto PERM = [&] { return iv.at(iv(58)); };

    switch (iv(1)) {
    case 1:
        v(10) = *fx;
        if (iv(35) >= 0) goto A;
        iv(1) = iv(2) != 0 ? 63 : 2;
        return;
    case 2: goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(1) == 12 || iv(1) == 13) {
        iv(3) += 3 * n;
        iv(4) += n * (n + 27) / 2 + 7;
    }
    dparck_(&two, d, iv_, liv, lv, n_, v_);
    if (iv(1) > 14) return;
    if (*lh < n * (n + 1) / 2) {
        iv(1) = 81;
        return;
    }
    switch (resume_at(iv, v)) {
    case resume::stop: return;
    case resume::assess: goto A;
    case resume::limit: goto E;
    case resume::iterate: goto W;
    case resume::check_limit: goto I;
    case resume::start: goto N0;
    case resume::lay_out: break;
    }
    iv(59) = iv(42) + n * (n + 1) / 2;
    iv(43) = iv(59) + 2 * n;
    iv(40) = iv(43) + 2 * n;
    iv(37) = iv(40) + 3 * n;
    iv(34) = iv(37) + 2 * n;
    iv(47) = iv(34) + 4 * n + 7;
    iv(46) = iv(58) + 3 * n;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    iv(48) = n;
    iv(41) = 0;
    v(5) = 0.0;
    if (!bounded::start_box(b, n, PERM(), iv_)) return;
    if (v(38) >= 0.0) dv7scp_(n_, d, v.at(38));
    if (v(39) > 0.0) dv7scp_(n_, SCALES(), v.at(39));
    if (v(40) > 0.0) dv7scp_(n_, SCALES() + n, v.at(40));
    bounded::project(b, n, x);
    iv(1) = 1;
    return;

G: {
    if (iv(2) != 0) {
        iv(1) = 65;
        return;
    }
    if (iv(16) > 0) {
        for (int32_t i = 1; i <= n; ++i) SG()[i - 1] = h[packed(i, i) - 1];
        dd7dup_(d, SG(), iv_, liv, lv, n_, v_);
    }
    dv7vmp_(n_, SG(), g, d, &minus1);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= i; ++j) h[packed(i, j) - 1] /= d[i - 1] * d[j - 1];
    // The active set, rebuilt: free variables from position 1 up, held
    // ones from n down.
    int32_t *perm = PERM(), *where = perm + n;
    i7pnvr_(n_, where, perm);
    const int32_t m = iv(48);
    int32_t nfree = 0, top = n;
    for (int32_t i = 1; i <= n; ++i) {
        const double lo = b[2 * (i - 1)], hi = b[2 * (i - 1) + 1], gi = g[i - 1], xi = x[i - 1];
        const bool held = lo >= hi || (gi > 0.0 && xi <= lo) || (gi < 0.0 && xi >= hi);
        if (held) {
            perm[--top] = i;
        } else {
            if (where[i - 1] > m) iv(55) = 0;  // freed since the last pass
            perm[nfree++] = i;
        }
    }
    iv(48) = nfree;
    ds7ipr_(n_, perm, h);
    dv7ipr_(n_, perm, SG());
    v(1) = nfree > 0 ? dv2nrm_(&nfree, SG()) : 0.0;
    if (iv(55) != 0) goto Z;
    if (iv(35) != 0) {
        iv(35) = 0;
        v(8) = v(35) / (1.0 + v(21));
        goto I;
    }
}

U:
    if (iv(29) == 3) {
        // Gradient tests: the new gradient against the model's prediction.
        double *t = SAVED();
        dv2axy_(n_, t, &m1, g, t);
        dv7vmp_(n_, t, t, d, &minus1);
        if (dv2nrm_(n_, t) <= v(1) * v(29) || dd7tpr_(n_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }

I:
    if (iv(31) >= iv(18)) {
        iv(1) = 10;
        return;
    }
W: {
    const int32_t k = iv(31);
    iv(31) = k + 1;
    if (k > 0) {
        dv7vmp_(n_, STEP(), STEP(), d, &one);
        const double t = v(16) * dv2nrm_(n_, STEP());
        if (v(16) < 1.0 || t > v(8)) v(8) = t;
    }
    v(13) = v(10);
    iv(29) = 4;
    iv(33) = -1;
    dv7cpy_(n_, X0(), x);
}

E:
    if (iv(6) >= iv(17)) {
        iv(1) = 9;
        if (v(10) >= v(13)) return;
        iv(55) = 9;
        goto Q;
    }

P:
    dg7qsb_(b, d, h, g, PERM(), PERM() + n, PERM() + 2 * n, &iv(33), LF(), lv, n_, &iv(41),
            &iv(48), STEP(), SG() + n, SG(), v_, WORK(), TRIAL(), X0());
    if (assess_untried_step(iv, v, r)) goto A;
    dv2axy_(n_, x, &unit, STEP(), X0());
    iv(6) += 1;
    bounded::project(b, n, x);
    iv(1) = 1;
    return;

A:
    bounded::assess_projected_step(iv_, liv, lv, v_, n_, d, x, SAVED(), STEP(), X0(), r);
    switch (next_after_assess(iv, v)) {
    case after_assess::accept: goto C;
    case after_assess::retry: goto P;
    case after_assess::finish: goto Z;
    case after_assess::stop: return;
    case after_assess::update: goto U;
    case after_assess::limit: goto E;
    }

C:
    dv2axy_(n_, STEP(), &m1, X0(), x);
    if (iv(29) == 3) {
        // The model's gradient at the new point, g + H s, for the tests.
        const int32_t *perm = PERM();
        double *w = WORK(), *y = TRIAL();
        for (int32_t k = 0; k < n; ++k) w[k] = d[perm[k] - 1] * STEP()[perm[k] - 1];
        ds7lvm_(n_, y, h, w);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t j = perm[k] - 1;
            SAVED()[j] = g[j] + d[j] * y[k];
        }
    }
Q:
    bounded::project(b, n, x);
    iv(30) += 1;
    iv(2) = 0;
    iv(1) = 2;
    return;

Z:
    iv(1) = iv(55);
    iv(55) = 0;
}

extern "C" void mnb2_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                      const double *g, const int32_t *lh, double *h, const int32_t *liv,
                      int32_t *iv, const int32_t *lv, double *v) {
    drmnhb_(b, d, fx, g, h, iv, lh, liv, lv, n, v, x);
}
