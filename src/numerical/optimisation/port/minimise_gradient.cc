// The general minimisers with a gradient, by reverse communication, free
// (drmng_) and in a box (drmngb_, in bounded/): a Cholesky factor L of a
// BFGS approximation H = L L^T of the Hessian, double-dogleg trust-region
// steps in the metric of the scale d, the step assessment's stopping tests.
// In the box the free variables come first in the permutation perm (kept
// in iv from iv(IV_IVFREE)); L, the scaled gradient and the step routine's
// vectors are held in that order, x, d, g, b, x0 and s in the natural one,
// and every point handed out for a function value lies in the box.  Each return asks for f(x) (iv(IV_STATUS) = 1) or
// the gradient at x (iv(IV_STATUS) = 2), or reports a stop or error code.
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace port {

void rmng(const double *b, double *d, const double *fx, const double *g, int32_t *iv_,
          const int32_t *liv, const int32_t *lv, const int32_t *n_, double *v_, double *x,
          port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const bool box = b != nullptr;
    const int32_t two = 2, one = 1, minus1 = -1, no = 0;
    const double unit = 1.0, m1 = -1.0;
    int32_t r = 3;
    // The blocks, once laid out.
    auto L = [&] { return v.at(iv(IV_LMAT)); };
    auto X0 = [&] { return v.at(iv(IV_X0)); };
    auto SCRATCH = [&] { return v.at(iv(IV_X0)) + n; };  // boxed: second half of the x0 block
    auto STEP = [&] { return v.at(iv(IV_STEP)); };
    auto SAVED = [&] { return v.at(iv(IV_STLSTG)); };
    auto NWT = [&] { return v.at(iv(IV_NWTSTP)); };
    auto G0 = [&] { return box ? v.at(iv(IV_NWTSTP)) + n : v.at(iv(IV_G0)); };
    auto SG = [&] { return v.at(iv(IV_DG)); };
    auto PERM = [&] { return iv.at(iv(IV_IVFREE)); };  // boxed only

    switch (iv(IV_STATUS)) {
    case 1: goto F;
    case 2: goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        if (box) {
            iv(IV_IVNEED) += n;
            iv(IV_VNEED) += n * (n + 19) / 2;
        } else {
            iv(IV_VNEED) += n * (n + 13) / 2;
        }
    }
    dparck_(&two, d, iv_, liv, lv, n_, v_);
    switch (resume_at(iv, v)) {
    case resume::stop: return;
    case resume::assess: goto A;
    case resume::limit: goto E;
    case resume::iterate: goto W;
    case resume::check_limit: goto I;
    case resume::start: goto N0;
    case resume::lay_out: break;
    }
    // Storage; boxed, x0, the step, the Newton step and the scaled
    // gradient have a second half of working space.
    iv(IV_X0) = iv(IV_LMAT) + n * (n + 1) / 2;
    if (box) {
        iv(IV_STEP) = iv(IV_X0) + 2 * n;
        iv(IV_STLSTG) = iv(IV_STEP) + 2 * n;
        iv(IV_NWTSTP) = iv(IV_STLSTG) + n;
        iv(IV_DG) = iv(IV_NWTSTP) + 2 * n;
        iv(IV_NEXTV) = iv(IV_DG) + 2 * n;
        iv(IV_NEXTIV) = iv(IV_IVFREE) + n;
    } else {
        iv(IV_STEP) = iv(IV_X0) + n;
        iv(IV_STLSTG) = iv(IV_STEP) + n;
        iv(IV_G0) = iv(IV_STLSTG) + n;
        iv(IV_NWTSTP) = iv(IV_G0) + n;
        iv(IV_DG) = iv(IV_NWTSTP) + n;
        iv(IV_NEXTV) = iv(IV_DG) + n;
    }
    if (iv(IV_STATUS) == 13) {
        iv(IV_STATUS) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    if (box) {
        iv(IV_NFREE) = n;
        if (!bounded::start_box(b, n, PERM(), iv_)) return;
    }
    if (v(V_DINIT) >= 0.0) dv7scp_(n_, d, v.at(V_DINIT));
    if (iv(IV_INITH) == 1) {
        dvec l{L()};
        for (long i = 1; i <= packed(n, n); ++i) l(i) = 0.0;
        for (int32_t i = 1; i <= n; ++i) l(packed(i, i)) = d[i - 1] > 0.0 ? d[i - 1] : 1.0;
    }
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
    if (!box) {
        dv7vmp_(n_, SG(), g, d, &minus1);
        v(V_DGNORM) = dv2nrm_(n_, SG());
    } else {
        // The active set at the new gradient: variables held at a bound
        // move behind the free ones, L following them.
        int32_t *perm = PERM();
        const int32_t m = iv(IV_NFREE);
        int32_t nfree = n;
        for (int32_t k = n; k >= 1; --k) {
            const int32_t j = perm[k - 1], c = n - k + 1;
            if (bounded::held(b, j, x, g)) {
                if (k < nfree) {
                    i7shft_(&nfree, &k, perm);
                    dq7rsh_(&k, &nfree, &no, NWT(), L(), NWT());
                }
                --nfree;
            } else if (c <= n - m) {
                iv(IV_CNVCOD) = 0;  // a variable freed since the last pass withdraws a held-back stop
            }
        }
        iv(IV_NFREE) = nfree;
        v(V_DGNORM) = bounded::free_gradient_norm(n_, nfree, perm, g, d, SG());
    }
    if (iv(IV_CNVCOD) != 0) goto Z;
    if (iv(IV_MODE) == 0) goto U;
    v(V_RADIUS) = v(V_LMAX0);
    iv(IV_MODE) = 0;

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
        const double t = v(V_RADFAC) * v(V_DSTNRM);
        if (!box || v(V_RADFAC) < 1.0 || t > v(V_RADIUS)) v(V_RADIUS) = t;
    }
    v(V_F0) = v(V_F);
    iv(IV_IRC) = 4;
    iv(IV_KAGQT) = -1;
    dv7cpy_(n_, X0(), x);
    if (!box) dv7cpy_(n_, G0(), g);
}

E:
    if (iv(IV_NFCALL) < iv(IV_MXFCAL)) goto P;
    iv(IV_STATUS) = 9;
    if (v(V_F) >= v(V_F0)) return;
    iv(IV_CNVCOD) = 9;
    goto Q;

P:
    if (box) {
        dd7dgb_(b, d, SG(), STEP() + n, g, PERM(), &iv(IV_KAGQT), L(), lv, n_, &iv(IV_NFREE),
                NWT(), STEP(), SCRATCH(), SG() + n, v_, G0(), X0());
    } else {
        if (iv(IV_KAGQT) < 0) {
            // First step of the iteration: the Newton vector H^-1 g and the
            // lengths the dogleg needs.
            dl7ivm_(n_, NWT(), L(), g);
            v(V_NREDUC) = 0.5 * dd7tpr_(n_, NWT(), NWT());
            dl7itv_(n_, NWT(), L(), NWT());
            dv7vmp_(n_, STEP(), NWT(), d, &one);
            v(V_DST0) = dv2nrm_(n_, STEP());
            dv7vmp_(n_, SG(), SG(), d, &minus1);
            dl7tvm_(n_, STEP(), L(), SG());
            v(V_GTHG) = dv2nrm_(n_, STEP());
            iv(IV_KAGQT) = 0;
        }
        dd7dog_(SG(), lv, n_, NWT(), STEP(), v_);
    }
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
        // H step, for the gradient tests at U.
        dl7tvm_(n_, SAVED(), L(), STEP());
        dl7vml_(n_, SAVED(), L(), SAVED());
    } else if (iv(IV_IRC) == 3) {
        // H s in natural order, L being in the permuted one.
        double *t = SCRATCH();
        const int32_t *perm = PERM();
        dv7cpy_(n_, t, STEP());
        dv7ipr_(n_, PERM(), t);
        dl7tvm_(n_, t, L(), t);
        dl7vml_(n_, t, L(), t);
        for (int32_t k = 0; k < n; ++k) SAVED()[perm[k] - 1] = t[k];
    }
Q:
    if (box) {
        dv7cpy_(n_, G0(), g);
        iv(IV_TOOBIG) = 0;
    }
    iv(IV_NGCALL) += 1;
    iv(IV_STATUS) = 2;
    return;

Z:
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_CNVCOD) = 0;
    return;

U: {
    // The BFGS update of L; boxed, over all n variables in permuted order.
    dv2axy_(n_, G0(), &m1, G0(), g);  // y = g - g0
    if (iv(IV_IRC) == 3) gradient_tests(v, n_, d, g, G0(), SAVED(), STEP());
    if (box) {
        dv7ipr_(n_, PERM(), STEP());
        dv7ipr_(n_, PERM(), G0());
    }
    double *work = box ? SCRATCH() : X0();
    dw7zbf_(L(), n_, STEP(), NWT(), G0(), work);
    dl7upd_(SAVED(), STEP(), L(), G0(), L(), n_, NWT(), work);
    if (!box) iv(IV_STATUS) = 2;
    goto I;
}
}

}  // namespace port

extern "C" {

void drmng_(double *d, const double *fx, const double *g, int32_t *iv, const int32_t *liv,
            const int32_t *lv, const int32_t *n, double *v, double *x) {
    port::rmng(nullptr, d, fx, g, iv, liv, lv, n, v, x, nullptr);
}

}  // extern "C"
