// The reverse-communication iteration of the second minimiser and its scale
// update.  All state is in iv, v, d, x and g between the calls.
#include <cmath>

#include "numerical/optimisation/second/second.h"

// Advances the minimisation until it needs a function value or gradient, then returns with iv(1) =
// 1 or 2 and picks up there on the next call. An iteration computes a dogleg step, has assess_
// judge it, retries with another radius or accepts it, then asks for the gradient and updates the
// factor. The work vectors in v are reused as scratch once their contents are spent, so the order
// of the stages matters.
#define IV(k) iv[(k) - 1]
#define V(k) v[(k) - 1]

using kelb::second::vectors_start;

extern "C" {

void dupdtu_(double *d, const double *h, const int32_t *iv, const int32_t *n, const double *v) {
    // Unless iv(16) is 1, the scales are set before the first iteration and then left alone.
    if (IV(16) != 1 && IV(31) > 0) return;
    const double *dtol = v + vectors_start(*n) - 1;
    const double *fallback = dtol + *n;
    for (int32_t i = 0; i < *n; ++i) {
        // v(41) limits how fast a scale may fall: with v(41) = 0.6, d = 10 and h = 4 the result is
        // max(2, 6) = 6.
        double s = std::fmax(std::sqrt(std::fabs(h[i])), V(41) * d[i]);
        if (s < dtol[i]) s = std::fmax(dtol[i], fallback[i]);
        d[i] = s;
    }
}

void sumitr_(double *d, const double *fx, double *g, int32_t *iv, const int32_t *n, double *v,
             double *x) {
    const int32_t nn = *n;
    const int32_t one = 1, minus_one = -1;
    double *l = v + 67;
    const int32_t a = vectors_start(nn);
    double *x0, *g0, *step, *u, *nw, *t;
    auto locate = [&] {
        x0 = v + IV(37) - 1;
        g0 = v + IV(26) - 1;
        step = v + IV(35) - 1;
        u = v + IV(36) - 1;
        nw = v + IV(32) - 1;
        t = v + IV(38) - 1;
    };
    auto print = [&] { itsumu_(d, g, iv, n, v, x); };

    if (IV(1) == 1) {
        locate();
        goto function_value;
    }
    if (IV(1) == 2) {
        locate();
        if (IV(7) == 0) {
            IV(1) = 15;
            print();
            return;
        }
        goto gradient;
    }
    parcku_(d, iv, n, v);
    if (IV(1) > 12) return;
    if (IV(1) == 12) goto start;
    if (IV(1) < 3) {  // not reachable after the check; refuse as an invalid entry code
        IV(1) = 50;
        return;
    }
    locate();
    if (IV(1) == 9 || IV(1) == 11) goto resume;
    if (IV(1) == 10) goto limit_check;
    goto assessment;

start:
    IV(2) = 0;
    IV(31) = 0;
    IV(25) = 0;
    IV(6) = 1;
    IV(8) = 0;
    IV(30) = 1;
    IV(7) = 1;
    // -1 says no iteration has begun, so the first value skips assess_ and the first gradient
    // skips the factor update.
    IV(28) = -1;
    IV(5) = 1;
    IV(11) = 1;
    if (V(39) > 0.0) vscopy_(n, v + a - 1, &V(39));
    if (V(37) > 0.0) vscopy_(n, v + a + nn - 1, &V(37));
    IV(37) = a + 2 * nn;
    IV(35) = a + 3 * nn;
    IV(36) = a + 4 * nn;
    IV(26) = a + 5 * nn;
    IV(32) = a + 6 * nn;
    IV(38) = a + 7 * nn;
    locate();
    if (V(38) >= 0.0) vscopy_(n, d, &V(38));
    if (IV(14) == 1) {
        for (int32_t k = 0; k < nn * (nn + 1) / 2; ++k) l[k] = 0.0;
        for (int32_t i = 1; i <= nn; ++i) l[i * (i + 1) / 2 - 1] = d[i - 1] > 0.0 ? d[i - 1] : 1.0;
    }

function_value:
    V(10) = *fx;
    if (IV(28) >= 0) goto assessment;
    if (IV(2) != 0) {
        IV(1) = 13;
        print();
        return;
    }

gradient:
    if (IV(16) > 0) {
        for (int32_t i = 1; i <= nn; ++i) {
            const double *row = l + i * (i - 1) / 2;
            double s = 0.0;
            for (int32_t j = 0; j < i; ++j) s += row[j] * row[j];
            t[i - 1] = s;
        }
        dupdtu_(d, t, iv, n, v);
    }
    vvmulp_(n, t, g, d, &minus_one);
    V(1) = v2norm_(n, t);
    // A stop code waiting in iv(25) means this gradient was wanted only to match the final x, so
    // the run ends here.
    if (IV(25) != 0) {
        IV(1) = IV(25);
        IV(25) = 0;
        print();
        return;
    }
    if (IV(28) == 0) goto update;
    // With v(2) = 1 the product formed in next_iteration makes v(35) the first radius.
    V(16) = V(35);
    IV(28) = 0;
    V(2) = 1.0;
    print();
    goto limit_check;

update: {
    const double minus = -1.0;
    vaxpy_(n, g0, &minus, g0, g);  // g0 is now the gradient change y
    if (IV(3) == 3) {
        // After code 3, u holds the old Hessian times the step. If it predicted the gradient
        // change well, or the slope along the step has dropped enough, the radius grows. This has
        // to come before lupdat_, which overwrites u and step.
        for (int32_t i = 0; i < nn; ++i) u[i] = (g0[i] - u[i]) / d[i];
        if (v2norm_(n, u) <= V(29) * V(1) || dotprd_(n, g, step) < V(30) * V(4)) V(16) = V(23);
    }
    // nw and x0 can serve as scratch because the next iteration copies x0 afresh and iv(27) = -1
    // forces nw to be rebuilt.
    wzbfgs_(l, n, step, nw, g0, x0);
    lupdat_(u, step, l, g0, l, n, nw, x0);
    IV(1) = 2;
    print();
}

limit_check:
    if (IV(31) >= IV(18)) {
        IV(1) = 10;
        print();
        return;
    }

next_iteration:
    IV(31) = IV(31) + 1;
    V(8) = V(16) * V(2);
    V(13) = V(10);
    IV(3) = 4;
    IV(27) = -1;
    vcopy_(n, x0, x);
    vcopy_(n, g0, g);

interrupt_check:
    if (stopx_(&one)) {
        IV(1) = 11;
        goto limit_stop;
    }
eval_limit_check:
    if (IV(6) >= IV(17)) {
        IV(1) = 9;
        goto limit_stop;
    }

step:
    // This part depends on the factor and gradient but not on the radius, so it runs once per
    // iteration. Repeating it on a retry would divide t by d again.
    if (IV(27) < 0) {
        livmul_(n, nw, l, g);
        litvmu_(n, nw, l, nw);
        vvmulp_(n, step, d, nw, &one);
        V(3) = v2norm_(n, step);
        vvmulp_(n, t, t, d, &minus_one);
        ltvmul_(n, step, l, t);
        V(42) = v2norm_(n, step);
        IV(27) = 0;
    }
    dbldog_(t, g, n, nw, step, v);
    // The test step for singular convergence needs just its predicted decrease, so x stays put and
    // no evaluation is counted.
    if (IV(3) == 6) goto assessment;
    {
        const double plus = 1.0;
        vaxpy_(n, x, &plus, step, x0);
    }
    IV(6) = IV(6) + 1;
    IV(1) = 1;
    IV(2) = 0;
    return;

assessment:
    assess_(d, iv, n, step, u, v, x, x0);
    switch (IV(3)) {
        case 1:
        case 5: V(8) = V(16) * V(2); goto interrupt_check;
        case 2:
        case 3:
        case 4:
            if (IV(3) == 3) {
                // u was the saved step of assess_, no longer needed once the step is accepted; it
                // now receives L times its transpose times step for the test in update.
                ltvmul_(n, u, l, step);
                lvmul_(n, u, l, u);
            }
            goto gradient_request;
        case 6: V(8) = V(35); goto step;
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            // Codes 7 to 12 become stop codes 3 to 8. If x has moved, its gradient is fetched
            // first, and 14 in iv(13) keeps that from being asked twice.
            IV(25) = IV(3) - 4;
            if (V(10) < V(13) && IV(13) != 14) {
                IV(13) = 14;
                goto gradient_request;
            }
            goto converged_stop;
        default:
            IV(1) = 14;
            print();
            return;
    }

gradient_request:
    IV(30) = IV(30) + 1;
    IV(1) = 2;
    return;

converged_stop:
    IV(1) = IV(25);
    IV(25) = 0;
    print();
    return;

limit_stop:
    if (V(10) < V(13)) {
        // The stop code is parked because gradient_request overwrites iv(1).
        IV(25) = IV(1);
        goto gradient_request;
    }
    print();
    return;

resume:
    // Without a decrease the interrupted iteration carries on with its radius. Otherwise x is a
    // new point whose gradient was fetched before stopping, so a new iteration starts from it with
    // the factor unchanged.
    if (V(10) >= V(13)) goto eval_limit_check;
    V(16) = 1.0;
    goto next_iteration;
}

}  // extern "C"
