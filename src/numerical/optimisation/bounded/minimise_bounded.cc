// The bounded minimisers by reverse communication: drmngb_ with the
// caller's gradients, drmnfb_ with difference gradients that stay inside
// the box.  The free variables come first in the permutation perm (kept in
// iv from iv(58)); the BFGS factor L, the scaled gradient and the step
// routine's vectors are held in that order, x, d, g, b, x0 and s in the
// natural one.  Every point handed out for a function value lies in the
// box.
#include <algorithm>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace bounded {

void project(const double *b, int32_t n, double *x) {
    for (int32_t i = 0; i < n; ++i) x[i] = std::min(std::max(x[i], b[2 * i]), b[2 * i + 1]);
}

bool start_box(const double *b, int32_t n, int32_t *perm, int32_t *iv) {
    for (int32_t i = 1; i <= n; ++i) perm[i - 1] = i;
    for (int32_t i = 0; i < n; ++i)
        if (b[2 * i] > b[2 * i + 1]) {
            iv[0] = 82;
            return false;
        }
    return true;
}

void assess_projected_step(int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_,
                           const int32_t *n_, const double *d, double *x, double *saved,
                           double *step, const double *x0, int32_t r) {
    ivec iv{iv_};
    dvec v{v_};
    const double m1 = -1.0;
    v(17) = drldst_(n_, d, x, x0);
    da7sst_(iv_, liv, lv, v_);
    switch (iv(9)) {
    case 0: break;
    case 2: dv7cpy_(n_, saved, x); break;
    case 3:
        dv7cpy_(n_, x, saved);
        dv2axy_(n_, step, &m1, x0, x);
        v(17) = drldst_(n_, d, x, x0);
        iv(9) = r;
        break;
    default: dv7cpy_(n_, x, x0); break;
    }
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
    auto L = [&] { return v.at(iv(42)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto SCRATCH = [&] { return v.at(iv(43)) + n; };  // second half of the x0 block
    auto STEP = [&] { return v.at(iv(40)); };
    auto SAVED = [&] { return v.at(iv(41)); };
    auto NWT = [&] { return v.at(iv(34)); };
    auto G0 = [&] { return v.at(iv(34)) + n; };
    auto SG = [&] { return v.at(iv(37)); };
    auto PERM = [&] { return iv.at(iv(58)); };

    switch (iv(1)) {
    case 1:
        v(10) = *fx;
        if (iv(35) >= 0) goto A;
        iv(1) = iv(2) != 0 ? 63 : 2;
        return;
    case 2:
        if (iv(2) != 0) {
            iv(1) = 65;
            return;
        }
        goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(1) == 12 || iv(1) == 13) {
        iv(3) += n;
        iv(4) += n * (n + 19) / 2;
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
    iv(43) = iv(42) + n * (n + 1) / 2;
    iv(40) = iv(43) + 2 * n;
    iv(41) = iv(40) + 2 * n;
    iv(34) = iv(41) + n;
    iv(37) = iv(34) + 2 * n;
    iv(47) = iv(37) + 2 * n;
    iv(46) = iv(58) + n;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    iv(48) = n;
    if (!bounded::start_box(b, n, PERM(), iv_)) return;
    if (v(38) >= 0.0) dv7scp_(n_, d, v.at(38));
    if (iv(25) == 1) {
        dvec l{L()};
        for (long i = 1; i <= packed(n, n); ++i) l(i) = 0.0;
        for (int32_t i = 1; i <= n; ++i) l(packed(i, i)) = d[i - 1] > 0.0 ? d[i - 1] : 1.0;
    }
    bounded::project(b, n, x);
    iv(1) = 1;
    return;

G: {
    // The active set at the new gradient: variables held at a bound move
    // behind the free ones, L following them.
    int32_t *perm = PERM();
    const int32_t m = iv(48);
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
            iv(55) = 0;  // a variable freed since the last pass withdraws a held-back stop
        }
    }
    iv(48) = nfree;
    v(1) = 0.0;
    if (nfree > 0) {
        dv7vmp_(n_, SG(), g, d, &minus1);
        dv7ipr_(n_, perm, SG());
        v(1) = dv2nrm_(&nfree, SG());
    }
    if (iv(55) != 0) goto Z;
    if (iv(35) != 0) {
        v(8) = v(35);
        iv(35) = 0;
        goto I;
    }
    goto U;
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
        const double t = v(16) * v(2);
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
    dd7dgb_(b, d, SG(), STEP() + n, g, PERM(), &iv(33), L(), lv, n_, &iv(48), NWT(), STEP(),
            SCRATCH(), SG() + n, v_, G0(), X0());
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
    iv(30) += 1;
    iv(2) = 0;
    iv(1) = 2;
    return;

Z:
    iv(1) = iv(55);
    iv(55) = 0;
    return;

U: {
    // The BFGS update of L, over all n variables in permuted order.
    dv2axy_(n_, G0(), &m1, G0(), g);  // y = g - g0
    if (iv(29) == 3) {
        dv2axy_(n_, SAVED(), &m1, G0(), SAVED());
        dv7vmp_(n_, SAVED(), SAVED(), d, &minus1);
        if (dv2nrm_(n_, SAVED()) <= v(1) * v(29) || dd7tpr_(n_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }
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
    if (iv(1) == 12 || iv(1) == 13) {
        iv(4) += 2 * n + 6;
        const bool storage_only = iv(1) == 13;
        iv(1) = 13;
        drmngb_(b, d, fx, v_, iv_, liv, lv, n_, v_, x);
        if (iv(1) != 14) return;
        iv(28) = iv(47) + n + 6;
        iv(47) = iv(28) + n;
        if (storage_only) return;
    } else if (iv(1) == 2 && iv(2) == 0) {
        goto D;
    }
    for (;;) {
        drmngb_(b, d, fx, v.at(iv(28)), iv_, liv, lv, n_, v_, x);
        if (iv(1) != 2) return;
        {
            double *g = v.at(iv(28)), *hd = g - n;
            if (iv(31) == 0) std::fill(g, g + n, 0.0);
            // hd: the diagonal of L L^T, in natural order.
            const int32_t *perm = iv.at(iv(58));
            const double *l = v.at(iv(42));
            for (int32_t k = 1; k <= n; ++k) {
                const double *row = l + packed(k, 1) - 1;
                hd[perm[k - 1] - 1] = dd7tpr_(&k, row, row);
            }
            *fx = v(10);
            iv(30) -= 1;
            iv(57) = 0;
        }
    D: {
        double *g = v.at(iv(28)), *hd = g - n, *w = hd - 6;
        ds3grd_(hd, b, d, v.at(42), fx, g, &iv(57), n_, w, x);
        if (iv(57) != 0 && iv(57) <= n) {
            iv(30) += 1;
            iv(1) = 2;
            return;
        }
        if (iv(57) > n) iv(2) = 1;
        iv(1) = 2;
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
