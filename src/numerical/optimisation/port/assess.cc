// Step assessment of the PORT trust-region drivers: after the function
// value at a trial point is known (or known to be unavailable) it decides
// whether the step is kept, whether an earlier step of the iteration comes
// back, how the radius changes and which stopping test holds.  It works on
// positions of iv and v only; the driver does the vector work it asks for.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

extern "C" {

void da7sst_(int32_t *iv_, const int32_t *, const int32_t *, double *v_) {
    ivec iv{iv_};
    dvec v{v_};
    int32_t ev = iv(6);
    double q = 1.0;
    bool xok = true;
    double tr = 0.0, ts = 0.0;
    iv(12) = 0;
    iv(9) = 0;
    const int32_t code = iv(29);
    if (code < 1 || code > 12) {
        iv(29) = 13;
        return;
    }
    switch (code) {
    case 3:
    case 4:
        v(12) = v(13);
        iv(10) = 1;
        iv(8) = 0;
        if (iv(2) == 0) goto E;
        iv(10) = -1;
        iv(13) = code;
        goto T;
    case 1:
        goto code1;
    case 2:
        goto code2;
    case 5:
        goto code5;
    case 6:
        goto S;
    case 12:
        goto L;
    default:
        goto R;
    }

code1:
    if (iv(5) != iv(32)) goto code2;
    iv(10) = iv(11);  // the old model with a smaller radius
    iv(8) = -1;
    goto E;
code2:
    iv(10) = iv(10) + 1;
code5:
    if (iv(10) > 0) goto G;
    if (iv(2) != 0) goto T;
    iv(10) = -iv(10);
    switch (iv(13)) {
    case 1: goto code1;
    case 2: goto code2;
    case 3:
    case 4: goto E;
    case 5: goto H;
    default: goto G;
    }

T:
    v(16) = v(22);
    iv(8) = iv(8) - 1;
    iv(29) = 5;
    iv(9) = 1;
    return;

G:
    if (iv(2) == 0) goto H;
    if (iv(8) > 0) goto I;
    iv(10) = -iv(10);
    iv(13) = iv(29);
    goto T;

H:
    if (v(10) < v(12)) goto E;
    if (iv(5) != iv(32)) {
        iv(5) = iv(32);
        iv(12) = 1;
    }
I:
    if (v(12) >= v(13)) goto E;
    iv(9) = 1;
    v(10) = v(12);
    v(7) = v(15);
    v(4) = v(14);
    if (iv(12) == 0) q = v(2) / v(18);
    v(2) = v(18);
    ev = iv(7);
    xok = false;
E:
    v(11) = v(13) - v(10);
    if (v(11) > v(27) * v(7) || iv(8) > 0) goto J;
    if (v(10) < v(13)) {
        iv(7) = ev;
    } else {
        v(12) = v(10);
        iv(32) = iv(5);
        v(10) = v(13);
        iv(9) = 1;
    }
    if (iv(10) >= iv(11)) {
        iv(29) = 5;
        iv(8) = iv(8) - 1;
    } else {
        iv(29) = 1;
    }
    goto F;

J:
    iv(7) = ev;
    q = 1.0;
    v(18) = v(2);
    if (v(11) > v(7) * v(26)) goto K;
    iv(29) = iv(10) < iv(11) ? 2 : 4;
F: {
    iv(13) = iv(29);
    double e = v(4) + v(11);
    v(16) = 0.5 * q;
    if (e < v(4)) v(16) = q * std::max(v(24), 0.5 * v(4) / e);
}
L:
    if (v(17) <= v(34)) {
        iv(29) = 12;
        goto C;
    }
    iv(29) = iv(13);
    if (v(10) < v(13)) goto M;
    goto N;

K:
    if (v(11) < -v(28) * v(4) || iv(8) < 0 || iv(9) == 1) goto P;
    v(16) = v(25);
    if (v(11) < (0.5 / v(16) - 1.0) * v(4)) v(16) = std::max(v(23), 0.5 * v(4) / (v(4) + v(11)));
    iv(29) = 4;
    if (v(5) == 0.0) goto N;
    if (v(3) >= 0.0 && (v(3) < 2.0 * v(2) || v(6) < 1.2 * v(11))) goto N;
    iv(29) = 5;
    iv(8) = iv(8) + 1;
    goto M;

P:
    v(16) = 1.0;
    iv(29) = 3;
    iv(13) = 3;
    goto C;

M:
    v(12) = v(10);
    iv(32) = iv(5);
    if (iv(9) != 1) iv(9) = 2;
    iv(7) = ev;
    v(18) = v(2);
    v(15) = v(7);
    v(14) = v(4);
N:
    iv(13) = iv(29);
    goto C;

R:
    iv(29) = v(18) < 0.0 ? 12 : iv(13);

C:
    if (iv(9) == 1 && v(12) < v(13)) iv(9) = 3;
    if (std::fabs(v(10)) < v(31)) iv(29) = 10;
    if (0.5 * v(11) > v(7)) return;
    tr = v(32) * std::fabs(v(13));
    ts = v(37) * std::fabs(v(13));
    if (v(7) <= ts && (v(5) == 0.0 || v(2) > v(36))) iv(29) = 11;
    if (v(3) >= 0.0) {
        int k = ((v(6) > 0.0 && v(6) <= tr) || (v(6) == 0.0 && v(7) == 0.0)) ? 2 : 0;
        if (xok && v(5) == 0.0 && v(17) <= v(33)) k += 1;
        if (k > 0) iv(29) = k + 6;
    }
    if ((iv(29) > 5 && iv(29) != 12) || v(5) == 0.0) return;
    if (v(2) <= v(36)) {
        if (v(7) >= ts) return;
        if (v(3) > 0.0 && 0.5 * v(3) <= v(36)) return;
    } else {
        if (0.5 * v(2) <= v(36)) return;
        double rho = v(36) / v(2);
        if (rho * (2.0 - rho) * v(7) >= ts) return;
    }
    // U: ask for a step of length v(36) for the singular-convergence test.
    if (v(6) < 0.0) goto V;
    v(14) = v(4);
    v(18) = iv(29) == 12 ? -v(2) : v(2);
    v(15) = v(7);
    iv(9) = iv(9) == 3 ? 0 : 2;
    iv(29) = 6;
    return;

S:
    v(4) = v(14);
    v(2) = std::fabs(v(18));
    iv(29) = v(18) <= 0.0 ? 12 : iv(13);
    v(6) = -v(7);
    iv(9) = 3;
    v(7) = v(15);
V:
    if (-v(6) <= v(37) * std::fabs(v(13))) iv(29) = 11;
}

}  // extern "C"

namespace port {

after_assess next_after_assess(ivec iv, dvec v) {
    switch (iv(29)) {
    case 2:
    case 3:
    case 4: return after_assess::accept;
    case 6:
        v(8) = v(36);
        return after_assess::retry;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        iv(55) = iv(29) - 4;
        if (v(10) >= v(13) || iv(13) == 14) return after_assess::finish;
        iv(13) = 14;
        return after_assess::accept;
    case 13: iv(1) = 64; return after_assess::stop;
    case 14: return after_assess::update;
    default:
        v(8) = v(16) * v(2);
        return after_assess::limit;
    }
}

void assess_step(int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_, const int32_t *n,
                 const double *d, double *x, double *saved, double *step, const double *x0,
                 int32_t r) {
    ivec iv{iv_};
    dvec v{v_};
    const double unit = 1.0;
    v(17) = drldst_(n, d, x, x0);
    da7sst_(iv_, liv, lv, v_);
    switch (iv(9)) {
    case 1: dv7cpy_(n, x, x0); break;
    case 2: dv7cpy_(n, saved, step); break;
    case 3:
        dv7cpy_(n, step, saved);
        dv2axy_(n, x, &unit, step, x0);
        v(17) = drldst_(n, d, x, x0);
        iv(9) = r;
        break;
    default: break;
    }
}

resume resume_at(ivec iv, dvec v) {
    const int32_t c = iv(1);
    if (c > 14) return resume::stop;
    if (c >= 3 && c <= 8) return resume::assess;
    if (c == 9 || c == 11) {
        if (v(10) >= v(13)) return resume::limit;
        v(16) = 1.0;
        return resume::iterate;
    }
    if (c == 10) return resume::check_limit;
    if (c == 14) return resume::start;
    return resume::lay_out;
}

void start_counts(ivec iv, dvec v) {
    iv(31) = 0;
    iv(2) = 0;
    iv(6) = 1;
    iv(30) = 1;
    iv(55) = 0;
    iv(7) = 1;
    iv(8) = 0;
    iv(35) = -1;
    iv(5) = 1;
    iv(11) = 1;
    v(9) = 0.0;
}

bool assess_untried_step(ivec iv, dvec v, int32_t &r) {
    if (iv(29) == 6) {
        r = iv(9) == 2 ? 2 : 3;
        return true;
    }
    iv(2) = 0;
    if (v(2) <= 0.0) {
        r = 3;
        return true;
    }
    if (iv(29) == 5 && v(16) > 1.0 && v(7) <= 1.2 * v(11)) {
        r = iv(9) == 2 ? 0 : 3;
        return true;
    }
    return false;
}

}  // namespace port
