// Step assessment of the second minimiser: accepts or rejects a trial step,
// chooses the next trust radius factor and runs the convergence tests,
// asking for one hypothetical step when singular convergence must be
// decided.  The decision goes back in iv(3), the radius factor in v(16).
#include <cmath>

#include "numerical/optimisation/second/second.h"

// Judges the step just tried by its actual and predicted decrease in f, and leaves in iv(3) a code
// that also picks the entry point of the next call. Between calls the best step of the iteration
// stays in saved, with its value in v(12) and its length, slope and predicted decrease in v(18),
// v(14) and v(15), so that a worse later try can be undone. Steps with a function value then run
// into shared convergence tests, which may ask for a test step that needs no new f.
#define IV(k) iv[(k) - 1]
#define V(k) v[(k) - 1]

extern "C" void assess_(const double *d, int32_t *iv, const int32_t *n, double *step,
                        double *saved, double *v, double *x, const double *x0) {
    bool good = true;  // x is the point to keep
    double r = 1.0;
    int32_t c = IV(6);
    IV(12) = 0;
    IV(9) = 0;
    double q = 0.0;
    switch (IV(3)) {
        case 1: goto smaller_radius;
        case 2: goto new_model;
        case 3:
        case 4: goto new_iteration;
        case 5: goto same_model;
        case 6: goto test_step;
        case 7:
        case 8:
        case 9:
        case 10:
        case 11: goto restart;
        case 12: goto false_convergence;
        default: IV(3) = 13; return;
    }

new_iteration:
    V(12) = V(13);
    IV(10) = 1;
    IV(8) = 0;
    if (IV(2) == 0) goto evaluate;
    IV(10) = -1;
    IV(13) = IV(3);
    goto oversize;

smaller_radius:
    if (IV(5) == IV(4)) {
        IV(10) = IV(11);
        IV(8) = -1;
        goto evaluate;
    }
new_model:
    IV(10) = IV(10) + 1;
same_model:
    // A negative iv(10) marks an iteration whose last step had no function value. Once a step can
    // be evaluated the sign is turned back and iv(13) resumes the interrupted decision.
    if (IV(10) > 0) goto check_oversize;
    if (IV(2) != 0) goto oversize;
    IV(10) = -IV(10);
    switch (IV(13)) {
        case 1: goto smaller_radius;
        case 2: goto new_model;
        case 3:
        case 4: goto evaluate;
        case 5: goto compare;
        default: goto check_oversize;
    }

check_oversize:
    if (IV(2) == 0) goto compare;
    // A positive iv(8) means the radius was being enlarged from a step that had already succeeded,
    // so that step is brought back instead of shrinking again.
    if (IV(8) > 0) goto restore;
    IV(10) = -IV(10);
    IV(13) = IV(3);
oversize:
    V(16) = V(22);
    IV(8) = IV(8) - 1;
    IV(3) = 5;
    return;

compare:
    if (V(10) < V(12)) goto evaluate;
    if (IV(5) != IV(4)) {
        IV(5) = IV(4);
        IV(12) = 1;
    }
restore:
    if (V(12) >= V(13)) goto evaluate;
    IV(9) = 1;
    V(10) = V(12);
    V(7) = V(15);
    V(4) = V(14);
    // The caller multiplies v(16) by v(2), which is about to become the restored length; r keeps
    // the cut relative to the step that failed.
    if (IV(12) == 0) r = V(2) / V(18);
    V(2) = V(18);
    c = IV(7);
    good = false;

evaluate:
    q = reldst_(n, d, x, x0);
    if (!good) {
        const double one = 1.0;
        vcopy_(n, step, saved);
        vaxpy_(n, x, &one, step, x0);
    }
    V(11) = V(13) - V(10);
    if (V(11) > V(27) * V(7)) goto good_decrease;
    V(17) = q;
    if (V(10) < V(13)) {
        IV(7) = c;
    } else {
        V(12) = V(10);
        IV(4) = IV(5);
        V(10) = V(13);
        vcopy_(n, x, x0);
        IV(9) = 1;
    }
    IV(3) = 1;
    if (IV(10) >= IV(11)) {
        IV(3) = 5;
        IV(8) = IV(8) - 1;
    }
    goto radius_factor;

good_decrease:
    IV(7) = c;
    r = 1.0;
    if (good) V(17) = q;
    V(18) = V(2);
    if (V(11) > V(26) * V(7)) goto very_good;
    IV(3) = IV(10) < IV(11) ? 2 : 4;

radius_factor: {
    IV(13) = IV(3);
    double e = V(4) + V(11);
    V(16) = 0.5 * r;
    // When f rose, the factor is the minimiser of the parabola through both values with slope
    // v(4): v(4) = -1 and v(11) = -1 give e = -2 and 0.5 * -1 / -2 = 0.25, with v(24) as the
    // floor.
    if (e < V(4)) V(16) = r * std::fmax(V(24), 0.5 * V(4) / e);
}
false_convergence:
    if (V(17) <= V(34)) {
        IV(3) = 12;
        goto convergence;
    }
    IV(3) = IV(13);
    if (V(10) < V(13)) goto save;
    goto record;

very_good:
    if (V(11) < -V(28) * V(4) || IV(8) < 0 || IV(9) == 1) goto keep_radius;
    V(16) = V(25);
    // The same parabola limits growth. With v(25) = 4 and v(4) = -1 the threshold is 0.875, so
    // v(11) = 0.75 gives 0.5 / 0.25 = 2, or v(23) if that is larger.
    if (V(11) < (0.5 / V(16) - 1.0) * V(4)) V(16) = std::fmax(V(23), 0.5 * V(4) / (V(4) + V(11)));
    IV(3) = 4;
    if (V(5) == 0.0) goto record;
    IV(3) = 5;
    IV(8) = IV(8) + 1;
save:
    V(12) = V(10);
    IV(4) = IV(5);
    vcopy_(n, saved, step);
    V(18) = V(2);
    IV(7) = c;
    V(15) = V(7);
    V(14) = V(4);
    goto record;

keep_radius:
    V(16) = 1.0;
    IV(3) = 3;
record:
    IV(13) = IV(3);
    goto convergence;

restart:
    IV(3) = V(18) >= 0.0 ? IV(13) : 12;

convergence: {
    if (std::fabs(V(10)) < V(31)) IV(3) = 10;
    if (0.5 * V(11) > V(7)) return;
    const double e = V(32) * std::fabs(V(13));
    if (V(7) <= e && V(2) > V(35)) IV(3) = 11;
    if (!(V(3) < 0.0)) {
        int32_t k = 0;
        if ((V(6) == 0.0 && V(7) == 0.0) || (V(6) > 0.0 && V(6) <= e)) k = 2;
        if (IV(9) == 0 && V(5) == 0.0 && V(17) <= V(33)) k = k + 1;
        if (k > 0) IV(3) = k + 6;
    }
    if (IV(3) != 2 && IV(3) != 3 && IV(3) != 4 && IV(3) != 12) return;
    if (V(2) > V(35)) {
        if (0.5 * V(2) <= V(35)) return;
        const double t = V(35) / V(2);
        if (t * (2.0 - t) * V(7) >= e) return;
    } else {
        if (V(7) >= e) return;
        if (V(3) >= 0.0 && 0.5 * V(3) <= V(35)) return;
    }
    if (V(6) < 0.0) goto singular;
    V(14) = V(4);
    // The sign carries the false convergence verdict through the test step: a negative v(18)
    // brings back code 12, a positive one the code in iv(13).
    V(18) = IV(3) == 12 ? -V(2) : V(2);
    V(15) = V(7);
    IV(3) = 6;
    vcopy_(n, saved, step);
    return;
}

test_step:
    V(4) = V(14);
    V(2) = std::fabs(V(18));
    vcopy_(n, step, saved);
    IV(3) = V(18) > 0.0 ? IV(13) : 12;
    V(6) = -V(7);
    V(7) = V(15);
singular:
    if (-V(6) <= V(32) * std::fabs(V(13))) IV(3) = 11;
}
