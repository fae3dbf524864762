// The general minimisers with a Hessian, by reverse communication, free
// (drmnh_) and in a box (drmnhb_, in bounded/): each step is the
// trust-region step on the quadratic model with the caller's Hessian, in
// the metric of the scale d, which dd7dup_ can adapt to the Hessian's
// diagonal.  Assessment and stopping as for drmng_.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" {

void dd7dup_(double *d, const double *hdiag, const int32_t *iv_, const int32_t *, const int32_t *,
             const int32_t *n, const double *v_) {
    civec iv{iv_};
    cdvec v{v_};
    if (iv(IV_DTYPE) != 1 && iv(IV_NITER) > 0) return;
    const double *tol = v.at(iv(IV_DTOL)), *floor = v.at(iv(IV_DTOL) + *n);
    for (int32_t i = 0; i < *n; ++i) {
        double t = std::max(std::sqrt(std::fabs(hdiag[i])), v(V_DFAC) * d[i]);
        if (t < tol[i]) t = std::max(tol[i], floor[i]);
        d[i] = t;
    }
}

}  // extern "C"

namespace port {

// One core for drmnh_ and drmnhb_: with the box b (null: none) each step
// is dg7qsb_'s on D^-1 H D^-1 restricted to the free variables, the active
// set rebuilt from scratch at every gradient (free variables first, in
// increasing index), and every point handed out lies in the box.
void rmnh(const double *b, double *d, const double *fx, const double *g, double *h, int32_t *iv_,
          const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n_, double *v_,
          double *x, port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const bool box = b != nullptr;
    const int32_t two = 2, minus1 = -1, one = 1;
    const double unit = 1.0, m1 = -1.0;
    int32_t r = 3;
    auto LF = [&] { return v.at(iv(IV_LMAT)); };
    auto SCALES = [&] { return v.at(iv(IV_DTOL)); };
    auto X0 = [&] { return v.at(iv(IV_X0)); };
    auto TRIAL = [&] { return v.at(iv(IV_X0)) + n; };  // boxed only
    auto STEP = [&] { return v.at(iv(IV_STEP)); };
    // Boxed, the saved step also holds the predicted gradient.
    auto SAVED = [&] { return box ? v.at(iv(IV_STEP)) + 2 * n : v.at(iv(IV_STLSTG)); };
    auto SG = [&] { return v.at(iv(IV_DG)); };
    auto WORK = [&] { return v.at(iv(IV_NWTSTP)); };
    auto PERM = [&] { return iv.at(iv(IV_IVFREE)); };  // boxed only

    switch (iv(IV_STATUS)) {
    case 1: goto F;
    case 2: goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        if (box) {
            iv(IV_IVNEED) += 3 * n;
            iv(IV_VNEED) += n * (n + 27) / 2 + 7;
        } else {
            iv(IV_VNEED) += n * (n + 21) / 2 + 7;
        }
    }
    dparck_(&two, d, iv_, liv, lv, n_, v_);
    if (iv(IV_STATUS) > 14) return;
    if (*lh < n * (n + 1) / 2) {
        iv(IV_STATUS) = box ? 81 : 66;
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
    iv(IV_DTOL) = iv(IV_LMAT) + n * (n + 1) / 2;
    iv(IV_X0) = iv(IV_DTOL) + 2 * n;
    if (box) {
        iv(IV_STEP) = iv(IV_X0) + 2 * n;
        iv(IV_DG) = iv(IV_STEP) + 3 * n;
        iv(IV_NWTSTP) = iv(IV_DG) + 2 * n;
    } else {
        iv(IV_STEP) = iv(IV_X0) + n;
        iv(IV_STLSTG) = iv(IV_STEP) + n;
        iv(IV_DG) = iv(IV_STLSTG) + n;
        iv(IV_NWTSTP) = iv(IV_DG) + n;
    }
    iv(IV_NEXTV) = iv(IV_NWTSTP) + 4 * n + 7;
    if (box) iv(IV_NEXTIV) = iv(IV_IVFREE) + 3 * n;
    if (iv(IV_STATUS) == 13) {
        iv(IV_STATUS) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    if (box) {
        iv(IV_NFREE) = n;
        iv(IV_NFACT) = 0;
    }
    v(V_STPPAR) = 0.0;
    if (box && !bounded::start_box(b, n, PERM(), iv_)) return;
    if (v(V_DINIT) >= 0.0) dv7scp_(n_, d, v.at(V_DINIT));
    if (v(V_DTINIT) > 0.0) dv7scp_(n_, SCALES(), v.at(V_DTINIT));
    if (v(V_D0INIT) > 0.0) dv7scp_(n_, SCALES() + n, v.at(V_D0INIT));
    if (box) bounded::project(b, n, x);
    iv(IV_STATUS) = 1;
    return;

F:
    v(V_F) = *fx;
    if (iv(IV_MODE) >= 0) goto A;
    iv(IV_STATUS) = iv(IV_TOOBIG) != 0 ? 63 : 2;
    return;

G:
    if (iv(IV_TOOBIG) != 0) {
        iv(IV_STATUS) = 65;
        return;
    }
    if (iv(IV_DTYPE) > 0) {
        for (int32_t i = 1; i <= n; ++i) SG()[i - 1] = h[packed(i, i) - 1];
        dd7dup_(d, SG(), iv_, liv, lv, n_, v_);
    }
    dv7vmp_(n_, SG(), g, d, &minus1);
    if (!box) {
        v(V_DGNORM) = dv2nrm_(n_, SG());
        for (int32_t i = 1; i <= n; ++i) {
            const double di = 1.0 / d[i - 1];
            for (int32_t j = 1; j <= i; ++j) {
                double &hij = h[packed(i, j) - 1];
                hij = di * hij / d[j - 1];
            }
        }
    } else {
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= i; ++j) h[packed(i, j) - 1] /= d[i - 1] * d[j - 1];
        // The active set, rebuilt: free variables from position 1 up, held
        // ones from n down.
        int32_t *perm = PERM(), *where = perm + n;
        i7pnvr_(n_, where, perm);
        const int32_t m = iv(IV_NFREE);
        int32_t nfree = 0, top = n;
        for (int32_t i = 1; i <= n; ++i) {
            if (bounded::held(b, i, x, g)) {
                perm[--top] = i;
            } else {
                if (where[i - 1] > m) iv(IV_CNVCOD) = 0;  // freed since the last pass
                perm[nfree++] = i;
            }
        }
        iv(IV_NFREE) = nfree;
        ds7ipr_(n_, perm, h);
        dv7ipr_(n_, perm, SG());
        v(V_DGNORM) = nfree > 0 ? dv2nrm_(&nfree, SG()) : 0.0;
    }
    if (iv(IV_CNVCOD) != 0) goto Z;
    if (iv(IV_MODE) != 0) {
        iv(IV_MODE) = 0;
        v(V_RADIUS) = v(V_LMAX0) / (1.0 + v(V_PHMXFC));
        goto I;
    }

U:
    // Gradient tests: the new gradient against the model's prediction.
    if (!box) iv(IV_STATUS) = 2;
    if (iv(IV_IRC) == 3) gradient_tests(v, n_, d, g, g, SAVED(), STEP());

I:
    if (trace) trace(d, g, iv_, liv, lv, n_, v_, x);
    if (iv(IV_NITER) >= iv(IV_MXITER)) {
        iv(IV_STATUS) = 10;
        return;
    }
W: {
    const int32_t k = iv(IV_NITER);
    iv(IV_NITER) = k + 1;
    // The radius from the last step; boxed, it only grows by the factor.
    if (k > 0) {
        dv7vmp_(n_, STEP(), STEP(), d, &one);
        const double t = v(V_RADFAC) * dv2nrm_(n_, STEP());
        if (!box || v(V_RADFAC) < 1.0 || t > v(V_RADIUS)) v(V_RADIUS) = t;
    }
    v(V_F0) = v(V_F);
    iv(IV_IRC) = 4;
    iv(IV_KAGQT) = -1;
    dv7cpy_(n_, X0(), x);
}

E:
    if (iv(IV_NFCALL) < iv(IV_MXFCAL)) goto P;
    iv(IV_STATUS) = 9;
    if (v(V_F) >= v(V_F0)) return;
    iv(IV_CNVCOD) = 9;
    goto Q;

P:
    if (box)
        dg7qsb_(b, d, h, g, PERM(), PERM() + n, PERM() + 2 * n, &iv(IV_KAGQT), LF(), lv, n_,
                &iv(IV_NFACT), &iv(IV_NFREE), STEP(), SG() + n, SG(), v_, WORK(), TRIAL(), X0());
    else
        dg7qts_(d, SG(), h, iv.at(IV_KAGQT), LF(), n_, STEP(), v_, WORK());
    if (assess_untried_step(iv, v, r)) goto A;
    dv2axy_(n_, x, &unit, STEP(), X0());
    iv(IV_NFCALL) += 1;
    if (box) bounded::project(b, n, x);
    iv(IV_STATUS) = 1;
    return;

A:
    assess_step(iv_, liv, lv, v_, n_, d, x, SAVED(), STEP(), X0(), r, box);
    switch (next_after_assess(iv, v)) {
    case after_assess::accept: goto C;
    case after_assess::retry: goto P;
    case after_assess::finish: goto Z;
    case after_assess::stop: return;
    case after_assess::update: goto U;
    case after_assess::limit: goto E;
    }

C:
    if (box) dv2axy_(n_, STEP(), &m1, X0(), x);
    if (iv(IV_IRC) == 3 && !box) {
        // H step + g(x0) in the unscaled variables, for the gradient tests.
        dv7vmp_(n_, X0(), STEP(), d, &one);
        ds7lvm_(n_, SAVED(), h, X0());
        for (int32_t i = 0; i < n; ++i) SAVED()[i] = d[i] * SAVED()[i] + g[i];
    } else if (iv(IV_IRC) == 3) {
        // The model's gradient at the new point, g + H s, with H in the
        // permuted order of the free variables.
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
    if (box) bounded::project(b, n, x);
    iv(IV_NGCALL) += 1;
    iv(IV_TOOBIG) = 0;
    iv(IV_STATUS) = 2;
    return;

Z:
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_CNVCOD) = 0;
}

}  // namespace port

extern "C" {

void drmnh_(double *d, const double *fx, const double *g, double *h, int32_t *iv,
            const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
            double *x) {
    port::rmnh(nullptr, d, fx, g, h, iv, lh, liv, lv, n, v, x, nullptr);
}

}  // extern "C"
