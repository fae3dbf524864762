// The general minimiser with a gradient, by reverse communication: a
// Cholesky factor L of a BFGS approximation H = L L^T of the Hessian,
// double-dogleg trust-region steps in the metric of the scale d, the step
// assessment's stopping tests.  Each return asks for f(x) (iv(1) = 1) or
// the gradient at x (iv(1) = 2), or reports a stop or error code.
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace port {

void rmng(double *d, const double *fx, const double *g, int32_t *iv_, const int32_t *liv,
          const int32_t *lv, const int32_t *n_, double *v_, double *x, port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    const int32_t two = 2, one = 1, minus1 = -1;
    const double unit = 1.0;
    int32_t r = 3, k = 0;
    // The blocks, once laid out.
    auto L = [&] { return v.at(iv(42)); };
    auto X0 = [&] { return v.at(iv(43)); };
    auto STEP = [&] { return v.at(iv(40)); };
    auto SAVED = [&] { return v.at(iv(41)); };
    auto G0 = [&] { return v.at(iv(48)); };
    auto NWT = [&] { return v.at(iv(34)); };
    auto SG = [&] { return v.at(iv(37)); };

    switch (iv(1)) {
    case 1: goto F;
    case 2: goto G;
    default: break;
    }
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(1) == 12 || iv(1) == 13) iv(4) += n * (n + 13) / 2;
    dparck_(&two, d, iv_, liv, lv, n_, v_);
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
    // Storage.
    iv(43) = iv(42) + n * (n + 1) / 2;
    iv(40) = iv(43) + n;
    iv(41) = iv(40) + n;
    iv(48) = iv(41) + n;
    iv(34) = iv(48) + n;
    iv(37) = iv(34) + n;
    iv(47) = iv(37) + n;
    if (iv(1) == 13) {
        iv(1) = 14;
        return;
    }

N0:
    start_counts(iv, v);
    if (v(38) >= 0.0) dv7scp_(n_, d, v.at(38));
    if (iv(25) == 1) {
        dvec l{L()};
        for (long i = 1; i <= packed(n, n); ++i) l(i) = 0.0;
        for (int32_t i = 1; i <= n; ++i) l(packed(i, i)) = d[i - 1] > 0.0 ? d[i - 1] : 1.0;
    }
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
    dv7vmp_(n_, SG(), g, d, &minus1);
    v(1) = dv2nrm_(n_, SG());
    if (iv(55) != 0) goto Z;
    if (iv(35) == 0) goto U;
    v(8) = v(35);
    iv(35) = 0;

I:
    if (trace) trace(d, g, iv_, liv, lv, n_, v_, x);
    k = iv(31);
    if (k >= iv(18)) {
        iv(1) = 10;
        return;
    }
W:
    iv(31) = k + 1;
    if (k > 0) v(8) = v(16) * v(2);
    v(13) = v(10);
    iv(29) = 4;
    iv(33) = -1;
    dv7cpy_(n_, X0(), x);
    dv7cpy_(n_, G0(), g);

E:
    if (iv(6) < iv(17)) goto P;
    iv(1) = 9;
    if (v(10) >= v(13)) return;
    iv(55) = 9;
    goto Q;

P:
    if (iv(33) < 0) {
        // First step of the iteration: the Newton vector H^-1 g and the
        // lengths the dogleg needs.
        dl7ivm_(n_, NWT(), L(), g);
        v(6) = 0.5 * dd7tpr_(n_, NWT(), NWT());
        dl7itv_(n_, NWT(), L(), NWT());
        dv7vmp_(n_, STEP(), NWT(), d, &one);
        v(3) = dv2nrm_(n_, STEP());
        dv7vmp_(n_, SG(), SG(), d, &minus1);
        dl7tvm_(n_, STEP(), L(), SG());
        v(44) = dv2nrm_(n_, STEP());
        iv(33) = 0;
    }
    dd7dog_(SG(), lv, n_, NWT(), STEP(), v_);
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
        // H step, for the gradient tests at U.
        dl7tvm_(n_, SAVED(), L(), STEP());
        dl7vml_(n_, SAVED(), L(), SAVED());
    }
Q:
    iv(30) += 1;
    iv(1) = 2;
    return;

Z:
    iv(1) = iv(55);
    iv(55) = 0;
    return;

U: {
    const double m1 = -1.0;
    dv2axy_(n_, G0(), &m1, G0(), g);  // y = g - g0
    if (iv(29) == 3) {
        dv2axy_(n_, SAVED(), &m1, G0(), SAVED());
        dv7vmp_(n_, SAVED(), SAVED(), d, &minus1);
        if (dv2nrm_(n_, SAVED()) <= v(1) * v(29) || dd7tpr_(n_, g, STEP()) < v(4) * v(30))
            v(16) = v(23);
    }
    dw7zbf_(L(), n_, STEP(), NWT(), G0(), X0());
    dl7upd_(SAVED(), STEP(), L(), G0(), L(), n_, NWT(), X0());
    iv(1) = 2;
    goto I;
}
}

}  // namespace port

extern "C" {

void drmng_(double *d, const double *fx, const double *g, int32_t *iv, const int32_t *liv,
            const int32_t *lv, const int32_t *n, double *v, double *x) {
    port::rmng(d, fx, g, iv, liv, lv, n, v, x, nullptr);
}

}  // extern "C"
