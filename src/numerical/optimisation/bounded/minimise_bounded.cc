// The bounded minimisers by reverse communication: drmngb_ with the
// caller's gradients, drmnfb_ with difference gradients that stay inside
// the box.  The free variables come first in the permutation perm (kept in
// iv from iv(IV_IVFREE)); the BFGS factor L, the scaled gradient and the step
// routine's vectors are held in that order, x, d, g, b, x0 and s in the
// natural one.  Every point handed out for a function value lies in the
// box.
#include <algorithm>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace bounded {

void project(const double *b, int32_t n, double *x) {
    for (int32_t i = 0; i < n; ++i) x[i] = std::min(std::max(x[i], b[2 * i]), b[2 * i + 1]);
}

bool start_box(const double *b, int32_t n, int32_t *perm, int32_t *iv) {
    for (int32_t i = 1; i <= n; ++i) perm[i - 1] = i;
    for (int32_t i = 0; i < n; ++i)
        if (b[2 * i] > b[2 * i + 1]) {
            iv[IV_STATUS - 1] = 82;
            return false;
        }
    return true;
}

}  // namespace bounded

extern "C" void drmngb_(const double *b, double *d, const double *fx, const double *g,
                        int32_t *iv_, const int32_t *liv, const int32_t *lv, const int32_t *n_,
                        double *v_, double *x) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const int32_t two = 2, minus1 = -1, no = 0;
    const double unit = 1.0, m1 = -1.0;
    int32_t r = 3;
    auto L = [&] { return v.at(iv(IV_LMAT)); };
    auto X0 = [&] { return v.at(iv(IV_X0)); };
    auto SCRATCH = [&] { return v.at(iv(IV_X0)) + n; };  // second half of the x0 block
    auto STEP = [&] { return v.at(iv(IV_STEP)); };
    auto SAVED = [&] { return v.at(iv(IV_STLSTG)); };
    auto NWT = [&] { return v.at(iv(IV_NWTSTP)); };
    auto G0 = [&] { return v.at(iv(IV_NWTSTP)) + n; };
    auto SG = [&] { return v.at(iv(IV_DG)); };
    auto PERM = [&] { return iv.at(iv(IV_IVFREE)); };

    switch (iv(IV_STATUS)) {
    case 1:
        v(V_F) = *fx;
        if (iv(IV_MODE) >= 0) goto A;
        iv(IV_STATUS) = iv(IV_TOOBIG) != 0 ? 63 : 2;
        return;
    case 2:
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = 65;
            return;
        }
        goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        iv(IV_IVNEED) += n;
        iv(IV_VNEED) += n * (n + 19) / 2;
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
    iv(IV_X0) = iv(IV_LMAT) + n * (n + 1) / 2;
    iv(IV_STEP) = iv(IV_X0) + 2 * n;
    iv(IV_STLSTG) = iv(IV_STEP) + 2 * n;
    iv(IV_NWTSTP) = iv(IV_STLSTG) + n;
    iv(IV_DG) = iv(IV_NWTSTP) + 2 * n;
    iv(IV_NEXTV) = iv(IV_DG) + 2 * n;
    iv(IV_NEXTIV) = iv(IV_IVFREE) + n;
    if (iv(IV_STATUS) == 13) {
        iv(IV_STATUS) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    iv(IV_NFREE) = n;
    if (!bounded::start_box(b, n, PERM(), iv_)) return;
    if (v(V_DINIT) >= 0.0) dv7scp_(n_, d, v.at(V_DINIT));
    if (iv(IV_INITH) == 1) {
        dvec l{L()};
        for (long i = 1; i <= packed(n, n); ++i) l(i) = 0.0;
        for (int32_t i = 1; i <= n; ++i) l(packed(i, i)) = d[i - 1] > 0.0 ? d[i - 1] : 1.0;
    }
    bounded::project(b, n, x);
    iv(IV_STATUS) = 1;
    return;

G: {
    // The active set at the new gradient: variables held at a bound move
    // behind the free ones, L following them.
    int32_t *perm = PERM();
    const int32_t m = iv(IV_NFREE);
    int32_t nfree = n;
    for (int32_t k = n; k >= 1; --k) {
        const int32_t j = perm[k - 1], c = n - k + 1;
        const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], gj = g[j - 1], xj = x[j - 1];
        const bool held = lo >= hi || (gj > 0.0 && xj <= lo) || (gj < 0.0 && xj >= hi);
        if (held) {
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
    v(V_DGNORM) = 0.0;
    if (nfree > 0) {
        dv7vmp_(n_, SG(), g, d, &minus1);
        dv7ipr_(n_, perm, SG());
        v(V_DGNORM) = dv2nrm_(&nfree, SG());
    }
    if (iv(IV_CNVCOD) != 0) goto Z;
    if (iv(IV_MODE) != 0) {
        v(V_RADIUS) = v(V_LMAX0);
        iv(IV_MODE) = 0;
        goto I;
    }
    goto U;
}

I:
    if (iv(IV_NITER) >= iv(IV_MXITER)) {
        iv(IV_STATUS) = 10;
        return;
    }
W: {
    const int32_t k = iv(IV_NITER);
    iv(IV_NITER) = k + 1;
    if (k > 0) {
        const double t = v(V_RADFAC) * v(V_DSTNRM);
        if (v(V_RADFAC) < 1.0 || t > v(V_RADIUS)) v(V_RADIUS) = t;
    }
    v(V_F0) = v(V_F);
    iv(IV_IRC) = 4;
    iv(IV_KAGQT) = -1;
    dv7cpy_(n_, X0(), x);
}

E:
    if (iv(IV_NFCALL) >= iv(IV_MXFCAL)) {
        iv(IV_STATUS) = 9;
        if (v(V_F) >= v(V_F0)) return;
        iv(IV_CNVCOD) = 9;
        goto Q;
    }

P:
    dd7dgb_(b, d, SG(), STEP() + n, g, PERM(), &iv(IV_KAGQT), L(), lv, n_, &iv(IV_NFREE), NWT(), STEP(),
            SCRATCH(), SG() + n, v_, G0(), X0());
    if (assess_untried_step(iv, v, r)) goto A;
    dv2axy_(n_, x, &unit, STEP(), X0());
    iv(IV_NFCALL) += 1;
    bounded::project(b, n, x);
    iv(IV_STATUS) = 1;
    return;

A:
    assess_step(iv_, liv, lv, v_, n_, d, x, SAVED(), STEP(), X0(), r, true);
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
    if (iv(IV_IRC) == 3) {
        // H s in natural order, for the gradient tests of the next update.
        double *t = SCRATCH();
        const int32_t *perm = PERM();
        dv7cpy_(n_, t, STEP());
        dv7ipr_(n_, PERM(), t);
        dl7tvm_(n_, t, L(), t);
        dl7vml_(n_, t, L(), t);
        for (int32_t k = 0; k < n; ++k) SAVED()[perm[k] - 1] = t[k];
    }
Q:
    dv7cpy_(n_, G0(), g);
    iv(IV_NGCALL) += 1;
    iv(IV_TOOBIG) = 0;
    iv(IV_STATUS) = 2;
    return;

Z:
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_CNVCOD) = 0;
    return;

U: {
    // The BFGS update of L, over all n variables in permuted order.
    dv2axy_(n_, G0(), &m1, G0(), g);  // y = g - g0
    if (iv(IV_IRC) == 3) gradient_tests(v, n_, d, g, G0(), SAVED(), STEP());
    dv7ipr_(n_, PERM(), STEP());
    dv7ipr_(n_, PERM(), G0());
    dw7zbf_(L(), n_, STEP(), NWT(), G0(), SCRATCH());
    dl7upd_(SAVED(), STEP(), L(), G0(), L(), n_, NWT(), SCRATCH());
    goto I;
}
}

extern "C" void drmnfb_(const double *b, double *d, double *fx, int32_t *iv_, const int32_t *liv,
                        const int32_t *lv, const int32_t *n_, double *v_, double *x) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        iv(IV_VNEED) += 2 * n + 6;
        const bool storage_only = iv(IV_STATUS) == 13;
        iv(IV_STATUS) = 13;
        drmngb_(b, d, fx, v_, iv_, liv, lv, n_, v_, x);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_G) = iv(IV_NEXTV) + n + 6;
        iv(IV_NEXTV) = iv(IV_G) + n;
        if (storage_only) return;
    } else if (iv(IV_STATUS) == 2 && iv(IV_TOOBIG) == 0) {
        goto D;
    }
    for (;;) {
        drmngb_(b, d, fx, v.at(iv(IV_G)), iv_, liv, lv, n_, v_, x);
        if (iv(IV_STATUS) != 2) return;
        {
            double *g = v.at(iv(IV_G)), *hd = g - n;
            if (iv(IV_NITER) == 0) std::fill(g, g + n, 0.0);
            // hd: the diagonal of L L^T, in natural order.
            const int32_t *perm = iv.at(iv(IV_IVFREE));
            const double *l = v.at(iv(IV_LMAT));
            for (int32_t k = 1; k <= n; ++k) {
                const double *row = l + packed(k, 1) - 1;
                hd[perm[k - 1] - 1] = dd7tpr_(&k, row, row);
            }
            *fx = v(V_F);
            iv(IV_NGCALL) -= 1;
            iv(IV_FDSTATE) = 0;
        }
    D: {
        double *g = v.at(iv(IV_G)), *hd = g - n, *w = hd - 6;
        ds3grd_(hd, b, d, v.at(V_ETA0), fx, g, &iv(IV_FDSTATE), n_, w, x);
        if (iv(IV_FDSTATE) != 0 && iv(IV_FDSTATE) <= n) {
            iv(IV_NGCALL) += 1;
            iv(IV_STATUS) = 2;
            return;
        }
        if (iv(IV_FDSTATE) > n) iv(IV_TOOBIG) = 1;
        iv(IV_STATUS) = 2;
    }
    }
}

extern "C" void mnb1_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                      const double *g, const int32_t *liv, int32_t *iv, const int32_t *lv,
                      double *v) {
    drmngb_(b, d, fx, g, iv, liv, lv, n, v, x);
}

extern "C" void mnb0_(const int32_t *n, double *x, double *d, const double *b, double *fx,
                      const int32_t *liv, int32_t *iv, const int32_t *lv, double *v) {
    drmnfb_(b, d, fx, iv, liv, lv, n, v, x);
}
