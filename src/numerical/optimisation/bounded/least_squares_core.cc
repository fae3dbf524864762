// The NL2SOL iteration with simple bounds: the Gauss-Newton and augmented
// models of dg7lit_, with an active set rebuilt at every gradient (kept as
// a column permutation of R, free parameters first), steps restricted to
// the box and every point handed to the caller projected into it.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"

extern "C" void dg7itb_(const double *b, const double *d, double *g, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *p_,
                        const int32_t *nsec, double *v_, double *x, double *y) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t reg = 1, minus1 = -1;
    const double unit = 1.0, minus = -1.0;
    int32_t sm = 0, request = 0;
    auto L = [&] { return v.at(iv(42)); };
    auto S = [&] { return v.at(iv(62)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto SAVED = [&] { return v.at(iv(43)) + p; };
    auto STEP = [&] { return v.at(iv(40)); };
    auto T = [&] { return v.at(iv(40)) + p; };
    auto GPERM = [&] { return v.at(iv(37)); };
    auto DPERM = [&] { return v.at(iv(37)) + p; };
    auto W = [&] { return v.at(iv(65)); };
    auto H = [&] { return v.at(std::abs(iv(56))); };
    auto R = [&] { return v.at(iv(78)); };
    auto QTR = [&] { return v.at(iv(77)); };
    auto TPERM = [&] { return iv.at(iv(58)); };
    auto SHUFFLE = [&] { return iv.at(iv(58)) + p; };
    auto ORIGIN = [&] { return iv.at(iv(58)) + 2 * p; };
    auto PERM = [&] { return iv.at(iv(76)); };
    auto fixed = [&](int32_t j) { return b[2 * (j - 1)] >= b[2 * (j - 1) + 1]; };
    auto stale = [&] { iv(56) = -std::abs(iv(56)); };
    auto project = [&] {
        bounded::project(b, p, x);
        iv(2) = 0;
    };
    // out = A s in natural order, A = R'R with R in the order of perm.
    auto times_a = [&](double *out, const double *s) {
        if (iv(71) > 0) {
            ds7lvm_(p_, out, v.at(iv(71)), s);
            return;
        }
        std::copy(s, s + p, out);
        dv7ipr_(p_, PERM(), out);
        dl7tvm_(p_, out, R(), out);
        dl7vml_(p_, out, R(), out);
        i7pnvr_(p_, SHUFFLE(), PERM());
        dv7ipr_(p_, SHUFFLE(), out);
    };

    switch (iv(1)) {
    case 1:
        if (iv(35) == 0) goto assess;
        if (iv(35) > 0) {
            iv(9) = 0;
            goto difference;
        }
        if (iv(2) != 0) {
            iv(1) = 63;
            return;
        }
        goto request_gradient;
    case 2:
        if (iv(2) != 0) {
            iv(1) = 65;
            return;
        }
        iv(34) = -1;
        iv(33) = -1;
        iv(74) = 0;
        if (iv(35) > 0) {
            iv(9) = 0;
            goto difference;
        }
        if (iv(71) <= 0 && iv(78) <= 0) {
            iv(1) = 1400;
            return;
        }
        goto active_set;
    default:
        break;
    }
    if (iv(1) == 12 || iv(1) == 13) {
        iv(3) += 4 * p;
        iv(4) += p * (3 * p + 25) / 2 + 7;
    }
    dparck_(&reg, d, iv_, liv, lv, p_, v_);
    switch (port::resume_at(iv, v)) {
    case port::resume::stop: return;
    case port::resume::assess: goto assess;
    case port::resume::limit: goto evaluation_limit;
    case port::resume::iterate: goto new_iteration;
    case port::resume::check_limit: goto iteration_limit;
    case port::resume::start: goto initialise;
    case port::resume::lay_out: break;
    }
    iv(62) = iv(42) + pp;
    iv(43) = iv(62) + pp;
    iv(40) = iv(43) + 2 * p;
    iv(37) = iv(40) + 3 * p;
    iv(65) = iv(37) + 2 * p;
    iv(56) = iv(65) + 4 * p + 7;
    iv(47) = iv(56) + pp;
    iv(76) = iv(58) + 3 * p;
    iv(46) = iv(76) + p;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

initialise:
    port::start_counts(iv, v);  // iv(5) is set below
    iv(26) = 0;
    iv(52) = 0;
    iv(53) = 0;
    iv(41) = p;
    iv(11) = 2;
    v(5) = 0;
    v(8) = v(35) / (v(21) + 1);
    for (int32_t k = 1; k <= p; ++k) {
        PERM()[k - 1] = k;
        if (b[2 * (k - 1)] > b[2 * (k - 1) + 1]) {
            iv(1) = 82;
            return;
        }
    }
    iv(5) = iv(25) <= 1 ? 1 : 2;
    if (iv(25) == 0 || iv(25) > 2) std::fill(S(), S() + pp, 0.0);
    iv(1) = 1;
    project();
    return;

active_set: {
    // Parameters held at a bound move behind the free ones, R and Q'r
    // following them; w(1..p) keeps the old gradient for the secant update.
    int32_t *perm = PERM();
    const int32_t *previous = TPERM();  // inverse of the previous pass's perm
    const int32_t m = iv(41), with_qtr = iv(77) > 0 ? -1 : 0;
    int32_t nfree = p;
    for (int32_t k = p; k >= 1; --k) {
        const int32_t j = perm[k - 1];
        const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], xj = x[j - 1], gj = g[j - 1];
        if (lo >= hi || (gj > 0 && xj <= lo) || (gj < 0 && xj >= hi)) {
            if (k < nfree) {
                i7shft_(&nfree, &k, perm);
                if (iv(78) > 0) dq7rsh_(&k, &nfree, &with_qtr, QTR(), R(), W() + p);
            }
            --nfree;
        } else if (previous[j - 1] > m) {
            iv(55) = 0;  // freed since the last pass: a held-back stop is withdrawn
        }
    }
    iv(41) = nfree;
    v(1) = 0;
    if (nfree > 0) {
        dv7vmp_(p_, GPERM(), g, d, &minus1);
        dv7ipr_(p_, perm, GPERM());
        v(1) = dv2nrm_(&nfree, GPERM());
    }
    if (iv(55) != 0) goto covariance;
    if (iv(35) == 0) goto secant;
    v(13) = v(10);
    iv(35) = 0;
    if (iv(25) <= 2) {
        iv(1) = 2;
        goto iteration_limit;
    }
    iv(13) = iv(15);
    iv(15) = iv(25) >= 4 ? 1 : -1;
    iv(55) = 70;
    goto difference;
}

assess:
    v(17) = drldst_(p_, d, x, X0());
    da7sst_(iv_, liv, lv, v_);
    switch (iv(9)) {
    case 0: break;
    case 1: dv7cpy_(p_, x, X0()); break;
    case 2: dv7cpy_(p_, SAVED(), STEP()); break;
    case 3:
        dv7cpy_(p_, STEP(), SAVED());
        dv2axy_(p_, x, &unit, STEP(), X0());
        v(17) = drldst_(p_, d, x, X0());
        break;
    default: dv7cpy_(p_, x, X0()); break;
    }
    dv2axy_(p_, STEP(), &minus, X0(), x);  // the step to the projected point
    sm = iv(5);
    switch (nl2sol::after_assessment(iv_, v_, p_, y, S(), STEP())) {
    case nl2sol::next::accept: goto accept;
    case nl2sol::next::limit: goto evaluation_limit;
    case nl2sol::next::step: goto step;
    case nl2sol::next::stop: return;
    case nl2sol::next::secant: goto secant;
    case nl2sol::next::covariance: goto covariance;
    }

evaluation_limit:
    if (iv(6) < iv(52) + iv(17)) goto step;
    iv(1) = 9;
    if (v(10) >= v(13)) return;
    iv(55) = 9;
    goto new_gradient;

step:
    if (iv(5) != 2 && iv(78) > 0 && iv(77) > 0) {
        dl7msb_(b, d, g, iv.at(75), PERM(), SHUFFLE(), ORIGIN(), iv.at(34), L(), lv, p_,
                iv.at(48), iv.at(41), QTR(), R(), STEP(), DPERM(), GPERM(), v_, W(), W() + p, x,
                X0());
        stale();
        iv(33) = -1;
    } else {
        int32_t nfree = iv(41);
        if (iv(56) <= 0) {
            iv(56) = std::abs(iv(56));
            iv(74) = 0;
            if (nfree > 0) {
                i7copy_(p_, TPERM(), PERM());
                double *h = H();
                if (iv(71) > 0) {
                    dv7cpy_(&pp, h, v.at(iv(71)));
                    ds7ipr_(p_, TPERM(), h);
                } else {
                    dl7sqr_(&nfree, h, R());
                }
                if (iv(5) != 1) {
                    dv7cpy_(&pp, L(), S());
                    ds7ipr_(p_, TPERM(), L());
                    const int32_t q = nfree * (nfree + 1) / 2;
                    dv2axy_(&q, h, &unit, L(), h);
                }
                std::copy(d, d + p, DPERM());
                dv7ipr_(p_, PERM(), DPERM());
                ds7dmp_(&nfree, h, h, DPERM(), &minus1);
                iv(33) = -1;
            }
        }
        dg7qsb_(b, d, H(), g, TPERM(), SHUFFLE(), ORIGIN(), iv.at(33), L(), lv, p_, iv.at(48),
                &nfree, STEP(), DPERM(), GPERM(), v_, W(), x, X0());
        if (iv(34) > 0) iv(34) = 0;
    }
    if (int32_t r = 0; port::assess_untried_step(iv, v, r)) goto assess;  // r: unused here
    dv2axy_(p_, x, &unit, STEP(), X0());
    iv(6) += 1;
    iv(1) = 1;
    project();
    return;

accept:
    iv(26) = 0;
    iv(67) = 0;
    if (iv(29) == 3) {
        times_a(T(), STEP());
        if (sm != 1) {
            ds7lvm_(nsec, W(), S(), STEP());
            dv2axy_(nsec, T(), &unit, W(), T());
        }
    }
new_gradient:
    iv(30) += 1;
    dv7cpy_(p_, W(), g);

request_gradient:
    iv(1) = 2;
    i7pnvr_(p_, TPERM(), PERM());
    for (int32_t k = 1; k <= p; ++k) PERM()[k - 1] = k;
    project();
    return;

secant: {
    double *w = W();
    double *t = T();
    dv2axy_(p_, w, &minus, w, g);  // w = g - w
    if (iv(29) == 3) {
        for (int32_t k = 0; k < p; ++k) t[k] = (t[k] - w[k]) / d[k];
        if (dv2nrm_(p_, t) <= v(1) * v(29) || dd7tpr_(p_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }
    dv2axy_(nsec, y, &minus, y, g);  // y = g - y
    ds7lvm_(nsec, t, S(), STEP());
    double c1 = std::fabs(dd7tpr_(nsec, STEP(), t)), c2 = std::fabs(dd7tpr_(nsec, STEP(), y));
    v(55) = c2 < c1 ? c2 / c1 : 1.0;
    times_a(w, STEP());
    dv2axy_(nsec, w, &unit, y, w);
    ds7lup_(S(), v.at(47), nsec, v.at(55), STEP(), t, X0(), w, v.at(56), y);
    iv(1) = 2;
}

iteration_limit:
    if (iv(31) >= iv(18)) {
        iv(1) = 10;
        return;
    }

new_iteration:
    nl2sol::start_iteration(iv_, v_, p_, d, STEP(), X0(), x);
    goto evaluation_limit;

covariance:
    if (iv(57) != 0 && iv(74) == 0 && iv(55) < 7 && iv(67) <= 0 && iv(26) <= 0) {
        if (std::abs(iv(15)) < 3) {
            if (iv(9) == 0) iv(9) = 2;
            goto difference;
        }
        iv(74) = std::abs(iv(56));
        stale();
        if (iv(71) > 0)
            dv7cpy_(&pp, H(), v.at(iv(71)));
        else
            dl7sqr_(p_, H(), R());
    }
exit:
    iv(35) = 0;
    iv(1) = iv(55);
    iv(55) = 0;
    return;

difference:
    df7dhb_(b, d, g, &request, iv_, liv, lv, p_, v_, x);
    switch (request) {
    case 2:
        // The gradient at a difference point: perm keeps the order of R,
        // so that J'J below is brought back to natural order correctly.
        iv(53) += 1;
        iv(30) += 1;
        iv(7) = iv(6) + iv(53);
        iv(1) = 2;
        project();
        return;
    case 3: break;
    default:
        iv(52) += 1;
        iv(6) += 1;
        iv(1) = 1;
        project();
        return;
    }
    if (iv(55) != 70 || iv(74) <= 0) goto exit;
    {
        iv(55) = 0;
        iv(35) = 0;
        iv(52) = 0;
        iv(53) = 0;
        iv(15) = iv(13);
        double *a = L();
        if (iv(71) > 0) {
            dv7cpy_(&pp, a, v.at(iv(71)));
        } else {
            dl7sqr_(p_, a, R());
            i7pnvr_(p_, SHUFFLE(), PERM());
            ds7ipr_(p_, SHUFFLE(), a);
        }
        double *s = S();
        const double *h = v.at(iv(74));
        for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - a[i];
        for (int32_t i = 1; i <= p; ++i) {
            if (!fixed(i)) continue;
            for (int32_t k = 1; k <= p; ++k) s[port::packed(std::max(i, k), std::min(i, k)) - 1] = 0;
        }
        iv(1) = 2;
        goto iteration_limit;
    }
}
