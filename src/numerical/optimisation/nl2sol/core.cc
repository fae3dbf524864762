// The NL2SOL iteration: a Gauss-Newton model (Levenberg-Marquardt steps
// on R and Q'r) and an augmented model (J'J plus a secant approximation S
// of the second-order term, trust-region steps), switching to whichever
// predicted the actual reduction better; at convergence it prepares the
// factor the covariance is computed from.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"

using port::packed;

namespace nl2sol {

next after_assessment(int32_t *iv_, double *v_, const int32_t *p_, double *y, const double *s,
                      const double *step) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t c = iv(29), nine = 9;
    if (iv(12) != 0) {
        // A step taken back: its saved figures return to v(1..9).
        iv(56) = -std::abs(iv(56));
        iv(64) += 2;
        dv7cpy_(&nine, v.at(1), v.at(iv(60)));
    }
    if (c <= 4) {
        // Switch models when the other one would have predicted the
        // actual reduction much better.
        const double e = v(7) - v(11);
        ds7lvm_(p_, y, s, step);
        double h = 0.5 * dd7tpr_(p_, step, y);
        if (iv(5) == 1) h = -h;
        if (std::fabs(e) > std::fabs(e + h) * v(45)) {
            iv(5) = 3 - iv(5);
            if (c >= 3) return next::accept;
            iv(56) = -std::abs(iv(56));
            iv(64) += 2;
            dv7cpy_(&nine, v.at(iv(60)), v.at(1));
            return next::limit;
        }
        if (c >= 2) return next::accept;
    }
    if (c <= 5) {
        v(8) = v(16) * v(2);
        return next::limit;
    }
    if (c == 6) {
        v(8) = v(36);
        return next::step;
    }
    if (c == 13) {
        iv(1) = 64;
        return next::stop;
    }
    if (c == 14) return next::secant;
    iv(55) = c - 4;
    if (v(10) < v(13) && iv(13) != 14) {
        iv(13) = 14;
        return next::accept;
    }
    return next::covariance;
}

void start_iteration(int32_t *iv_, double *v_, const int32_t *p_, const double *d, double *step,
                     double *x0, const double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t one = 1;
    const int32_t k = iv(31);
    iv(31) = k + 1;
    if (k != 0) {
        dv7vmp_(p_, step, step, d, &one);
        const double t = v(16) * dv2nrm_(p_, step);
        if (v(16) < 1 || t > v(8)) v(8) = t;
    }
    v(13) = v(10);
    iv(29) = 4;
    iv(56) = -std::abs(iv(56));  // the augmented Hessian goes stale
    iv(64) = iv(5);
    dv7cpy_(p_, x0, x);
}

}  // namespace nl2sol

extern "C" void dg7lit_(double *d, double *g, int32_t *iv_, const int32_t *liv,
                        const int32_t *lv, const int32_t *p_, const int32_t *nsec, double *v_,
                        double *x, double *y) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t one = 1, reg = 1;
    const double unit = 1.0, minus = -1.0;
    int32_t rr = 3, sm = 0, request = 0;
    auto L = [&] { return v.at(iv(42)); };
    auto S = [&] { return v.at(iv(62)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto STEP = [&] { return v.at(iv(40)); };
    auto SAVED = [&] { return v.at(iv(41)); };
    auto DG = [&] { return v.at(iv(37)); };
    auto W = [&] { return v.at(iv(65)); };
    auto H = [&] { return v.at(std::abs(iv(56))); };
    auto R = [&] { return v.at(iv(78)); };
    // out = A s, A the Gauss-Newton Hessian.
    auto times_a = [&](double *out, const double *s) {
        if (iv(71) > 0) {
            ds7lvm_(p_, out, v.at(iv(71)), s);
        } else {
            dl7tvm_(p_, out, R(), s);
            dl7vml_(p_, out, R(), out);
        }
    };
    auto stale = [&] { iv(56) = -std::abs(iv(56)); };

    switch (iv(1)) {
    case 1:
        if (iv(35) == 0) {
            rr = 3;
            goto assess;
        }
        if (iv(35) > 0) {
            iv(9) = 0;
            goto difference;
        }
        iv(1) = iv(2) != 0 ? 63 : 2;
        return;
    case 2:
        iv(34) = -1;
        iv(33) = -1;
        iv(74) = 0;
        if (iv(35) > 0) {
            iv(9) = 0;
            goto difference;
        }
        if (iv(2) != 0) {
            iv(1) = 65;
            return;
        }
        if (iv(71) <= 0 && iv(78) <= 0) {
            iv(1) = 1400;
            return;
        }
        for (int32_t k = 0; k < p; ++k) DG()[k] = g[k] / d[k];
        v(1) = dv2nrm_(p_, DG());
        if (iv(55) != 0) goto covariance;
        if (iv(35) == 0) goto secant;
        iv(35) = 0;
        if (iv(25) <= 2) goto iteration_limit;
        iv(13) = iv(15);
        iv(15) = iv(25) > 3 ? 1 : -1;
        iv(55) = 70;
        goto difference;
    default:
        break;
    }
    if (iv(1) == 12 || iv(1) == 13) iv(4) += p * (3 * p + 19) / 2 + 7;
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
    iv(40) = iv(43) + p;
    iv(41) = iv(40) + p;
    iv(37) = iv(41) + p;
    iv(65) = iv(37) + p;
    iv(56) = iv(65) + 4 * p + 7;
    iv(47) = iv(56) + pp;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

initialise:
    port::start_counts(iv, v);  // iv(5) is set below
    iv(53) = 0;
    iv(26) = 0;
    iv(52) = 0;
    iv(11) = 2;
    iv(9) = 0;
    iv(74) = 0;
    v(5) = 0;
    v(8) = v(35) / (v(21) + 1);
    iv(5) = iv(25) <= 1 ? 1 : 2;
    if (iv(25) == 0 || iv(25) > 2) std::fill(S(), S() + pp, 0.0);
    iv(1) = 1;
    if (iv(76) > 0)
        for (int32_t k = 1; k <= p; ++k) iv(iv(76) + k - 1) = k;
    return;

assess:
    v(17) = drldst_(p_, d, x, X0());
    da7sst_(iv_, liv, lv, v_);
    switch (iv(9)) {
    case 0: break;
    case 2: dv7cpy_(p_, SAVED(), STEP()); break;
    case 3:
        dv7cpy_(p_, STEP(), SAVED());
        dv2axy_(p_, x, &unit, STEP(), X0());
        v(17) = drldst_(p_, d, x, X0());
        iv(9) = rr;
        break;
    default: dv7cpy_(p_, x, X0()); break;
    }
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
        dl7mst_(d, g, iv.at(75), iv.at(iv(76)), iv.at(34), p_, v.at(iv(77)), R(), STEP(), v_,
                W());
        stale();
        iv(33) = -1;
    } else {
        const double t1 = iv(5) == 2 ? 1.0 : 0.0;
        if (iv(56) <= 0) {
            iv(56) = std::abs(iv(56));
            iv(74) = 0;
            const double *A = iv(71) > 0 ? v.at(iv(71)) : H();
            if (iv(71) <= 0) dl7sqr_(p_, H(), R());
            double *h = H();
            const double *s = S();
            for (int32_t i = 1; i <= p; ++i)
                for (int32_t k = 1; k <= i; ++k) {
                    long ik = packed(i, k) - 1;
                    h[ik] = (A[ik] + t1 * s[ik]) / (d[i - 1] * d[k - 1]);
                }
            iv(33) = -1;
        }
        dg7qts_(d, DG(), H(), iv.at(33), L(), p_, STEP(), v_, W());
        if (iv(34) > 0) iv(34) = 0;
    }
    if (port::assess_untried_step(iv, v, rr)) goto assess;
    dv2axy_(p_, x, &unit, STEP(), X0());
    iv(6) += 1;
    iv(1) = 1;
    return;

accept:
    iv(26) = 0;
    iv(67) = 0;
    if (iv(29) == 3) {
        times_a(SAVED(), STEP());
        if (sm != 1) {
            ds7lvm_(p_, W(), S(), STEP());
            dv2axy_(p_, SAVED(), &unit, W(), SAVED());
        }
    }
new_gradient:
    iv(30) += 1;
    dv7cpy_(p_, W(), g);
    iv(1) = 2;
    iv(2) = 0;
    return;

secant: {
    double *w = W();
    double *t = SAVED();
    dv2axy_(p_, w, &minus, w, g);  // w = g - w
    if (iv(29) == 3) {
        for (int32_t k = 0; k < p; ++k) t[k] = (t[k] - w[k]) / d[k];
        if (v(1) * v(29) >= dv2nrm_(p_, t) || dd7tpr_(p_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }
    dv2axy_(p_, y, &minus, y, g);  // y = g - y
    ds7lvm_(p_, t, S(), STEP());
    double a = std::fabs(dd7tpr_(p_, STEP(), t)), b = std::fabs(dd7tpr_(p_, STEP(), y));
    v(55) = b < a ? b / a : 1.0;
    times_a(w, STEP());
    dv2axy_(p_, w, &unit, y, w);
    ds7lup_(S(), v.at(47), nsec, v.at(55), STEP(), t, w, w, v.at(56), y);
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
        stale();
        if (iv(78) > 0) {
            dv7cpy_(&pp, L(), R());
            v(53) = 0;
            goto condition;
        }
        iv(74) = std::abs(iv(56));
        dv7cpy_(&pp, H(), v.at(iv(71)));
        goto factor;
    }
exit:
    iv(35) = 0;
    iv(1) = iv(55);
    iv(55) = 0;
    return;

difference:
    df7hes_(d, g, &request, iv_, liv, lv, p_, v_, x);
    switch (request) {
    case 2:
        iv(53) += 1;
        iv(30) += 1;
        iv(7) = iv(53) + iv(6);
        iv(1) = 2;
        return;
    case 3: goto factor;
    default:
        iv(52) += 1;
        iv(6) += 1;
        iv(1) = 1;
        return;
    }

factor:
    if (iv(74) <= 0) goto exit;
    if (iv(55) == 70) {
        iv(55) = 0;
        iv(35) = 0;
        iv(52) = 0;
        iv(53) = 0;
        iv(15) = iv(13);
        double *s = S();
        const double *h = v.at(iv(74));
        if (iv(71) > 0) {
            const double *A = v.at(iv(71));
            for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - A[i];
        } else {
            dl7sqr_(p_, s, R());
            for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - s[i];
        }
        iv(1) = 2;
        goto iteration_limit;
    }
    {
        int32_t irc = 0;
        dl7srt_(&one, p_, L(), v.at(iv(74)), &irc);
        iv(74) = -1;
        v(53) = 0;
        if (irc != 0) goto exit;
    }

condition: {
    iv(74) = -1;
    double t = dl7svn_(p_, L(), STEP(), W());
    if (t > 0) {
        double u = dl7svx_(p_, L(), STEP(), W());
        v(53) = t / u;
        const int32_t four = 4;
        iv(74) = t / u > dr7mdc_(&four) ? 1 : -1;
    }
    goto exit;
}
}
