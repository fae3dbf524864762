// Step assessment of the PORT trust-region drivers: after the function
// value at a trial point is known (or known to be unavailable) it decides
// whether the step is kept, whether an earlier step of the iteration comes
// back, how the radius changes and which stopping test holds.  It works on
// positions of iv and v only; the driver does the vector work it asks for.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" {

// Turns each trial step's outcome into the next move of a trust-region minimiser. The work is a
// state machine whose memory lies wholly in iv and v: the verdict left in iv(IV_IRC) by one call
// chooses where da7sst_ starts in the next. assess_untried_step first settles whether a computed
// step needs a function value, assess_step then measures the move, takes the verdict and shifts
// the vectors, and next_after_assess turns the verdict into a radius and a branch. start_counts
// and resume_at serve a fresh start and a re-entry.
void da7sst_(int32_t *iv_, const int32_t *, const int32_t *, double *v_) {
    ivec iv{iv_};
    dvec v{v_};
    int32_t ev = iv(IV_NFCALL);
    double q = 1.0;
    bool xok = true;
    double tr = 0.0, ts = 0.0;
    iv(IV_SWITCH) = 0;
    iv(IV_RESTOR) = 0;
    const int32_t code = iv(IV_IRC);
    if (code < 1 || code > 12) {
        iv(IV_IRC) = 13;
        return;
    }
    switch (code) {
    case 3:
    case 4:
        v(V_FLSTGD) = v(V_F0);
        iv(IV_STAGE) = 1;
        iv(IV_RADINC) = 0;
        if (iv(IV_TOOBIG) == 0) goto E;
        iv(IV_STAGE) = -1;
        iv(IV_XIRC) = code;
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
    if (iv(IV_MODEL) != iv(IV_MLSTGD)) goto code2;
    iv(IV_STAGE) = iv(IV_STGLIM);  // the old model with a smaller radius
    iv(IV_RADINC) = -1;
    goto E;
code2:
    iv(IV_STAGE) = iv(IV_STAGE) + 1;
code5:
    // A negative stage marks a trial point where f could not be computed. Once a shorter step
    // succeeds, the sign is undone and iv(IV_XIRC) leads back to the interrupted case.
    if (iv(IV_STAGE) > 0) goto G;
    if (iv(IV_TOOBIG) != 0) goto T;
    iv(IV_STAGE) = -iv(IV_STAGE);
    switch (iv(IV_XIRC)) {
    case 1: goto code1;
    case 2: goto code2;
    case 3:
    case 4: goto E;
    case 5: goto H;
    default: goto G;
    }

T:
    v(V_RADFAC) = v(V_DECFAC);
    iv(IV_RADINC) = iv(IV_RADINC) - 1;
    iv(IV_IRC) = 5;
    iv(IV_RESTOR) = 1;
    return;

G:
    if (iv(IV_TOOBIG) == 0) goto H;
    if (iv(IV_RADINC) > 0) goto I;
    iv(IV_STAGE) = -iv(IV_STAGE);
    iv(IV_XIRC) = iv(IV_IRC);
    goto T;

H:
    if (v(V_F) < v(V_FLSTGD)) goto E;
    if (iv(IV_MODEL) != iv(IV_MLSTGD)) {
        iv(IV_MODEL) = iv(IV_MLSTGD);
        iv(IV_SWITCH) = 1;
    }
I:
    if (v(V_FLSTGD) >= v(V_F0)) goto E;
    iv(IV_RESTOR) = 1;
    v(V_F) = v(V_FLSTGD);
    v(V_PREDUC) = v(V_PLSTGD);
    v(V_GTSTEP) = v(V_GTSLST);
    // q must be taken before v(V_DSTNRM) is overwritten. It makes the factor set at F relative to
    // the failed step: lengths 4 failed and 2 saved give q = 2, factor 0.5 * 2 = 1 and radius 1 *
    // 2, half the failed length.
    if (iv(IV_SWITCH) == 0) q = v(V_DSTNRM) / v(V_DSTSAV);
    v(V_DSTNRM) = v(V_DSTSAV);
    ev = iv(IV_NFGCAL);
    // v(V_RELDX) was measured for the step just dropped, so the x-convergence test at C must not
    // use it.
    xok = false;
E:
    v(V_FDIF) = v(V_F0) - v(V_F);
    if (v(V_FDIF) > v(V_TUNER2) * v(V_PREDUC) || iv(IV_RADINC) > 0) goto J;
    if (v(V_F) < v(V_F0)) {
        iv(IV_NFGCAL) = ev;
    } else {
        // The failed value is kept as the one to beat at H, while v(V_F) goes back to f0 together
        // with x.
        v(V_FLSTGD) = v(V_F);
        iv(IV_MLSTGD) = iv(IV_MODEL);
        v(V_F) = v(V_F0);
        iv(IV_RESTOR) = 1;
    }
    if (iv(IV_STAGE) >= iv(IV_STGLIM)) {
        iv(IV_IRC) = 5;
        iv(IV_RADINC) = iv(IV_RADINC) - 1;
    } else {
        iv(IV_IRC) = 1;
    }
    goto F;

J:
    iv(IV_NFGCAL) = ev;
    q = 1.0;
    v(V_DSTSAV) = v(V_DSTNRM);
    if (v(V_FDIF) > v(V_PREDUC) * v(V_TUNER1)) goto K;
    iv(IV_IRC) = iv(IV_STAGE) < iv(IV_STGLIM) ? 2 : 4;
F: {
    iv(IV_XIRC) = iv(IV_IRC);
    double e = v(V_GTSTEP) + v(V_FDIF);
    v(V_RADFAC) = 0.5 * q;
    // v(V_GTSTEP) is the negative slope along the step, so this branch means f rose. The quotient
    // is the minimiser of the parabola through both values and that slope: slope -1 and a rise of
    // 1 give e = -2 and 0.5 * -1 / -2 = 0.25, bounded below by v(V_RDFCMN).
    if (e < v(V_GTSTEP)) v(V_RADFAC) = q * std::max(v(V_RDFCMN), 0.5 * v(V_GTSTEP) / e);
}
L:
    if (v(V_RELDX) <= v(V_XFTOL)) {
        iv(IV_IRC) = 12;
        goto C;
    }
    iv(IV_IRC) = iv(IV_XIRC);
    if (v(V_F) < v(V_F0)) goto M;
    goto N;

K:
    if (v(V_FDIF) < -v(V_TUNER3) * v(V_GTSTEP) || iv(IV_RADINC) < 0 || iv(IV_RESTOR) == 1) goto P;
    v(V_RADFAC) = v(V_RDFCMX);
    // The same parabola limits growth. With slope -1, v(V_RDFCMX) = 4 and a decrease of 0.75,
    // which is below 0.875, the quotient is 0.5 / 0.25 = 2.
    if (v(V_FDIF) < (0.5 / v(V_RADFAC) - 1.0) * v(V_GTSTEP)) v(V_RADFAC) = std::max(v(V_INCFAC), 0.5 * v(V_GTSTEP) / (v(V_GTSTEP) + v(V_FDIF)));
    iv(IV_IRC) = 4;
    if (v(V_STPPAR) == 0.0) goto N;
    if (v(V_DST0) >= 0.0 && (v(V_DST0) < 2.0 * v(V_DSTNRM) || v(V_NREDUC) < 1.2 * v(V_FDIF))) goto N;
    // The good step is saved at M and a longer one is tried within the same iteration;
    // iv(IV_RADINC) > 0 records that a fallback exists.
    iv(IV_IRC) = 5;
    iv(IV_RADINC) = iv(IV_RADINC) + 1;
    goto M;

P:
    v(V_RADFAC) = 1.0;
    iv(IV_IRC) = 3;
    iv(IV_XIRC) = 3;
    goto C;

M:
    v(V_FLSTGD) = v(V_F);
    iv(IV_MLSTGD) = iv(IV_MODEL);
    if (iv(IV_RESTOR) != 1) iv(IV_RESTOR) = 2;
    iv(IV_NFGCAL) = ev;
    v(V_DSTSAV) = v(V_DSTNRM);
    v(V_PLSTGD) = v(V_PREDUC);
    v(V_GTSLST) = v(V_GTSTEP);
N:
    iv(IV_XIRC) = iv(IV_IRC);
    goto C;

R:
    iv(IV_IRC) = v(V_DSTSAV) < 0.0 ? 12 : iv(IV_XIRC);

C:
    if (iv(IV_RESTOR) == 1 && v(V_FLSTGD) < v(V_F0)) iv(IV_RESTOR) = 3;
    if (std::fabs(v(V_F)) < v(V_AFCTOL)) iv(IV_IRC) = 10;
    // A decrease of more than twice the prediction shows that the model is poor here, so tests
    // built on its predictions are skipped.
    if (0.5 * v(V_FDIF) > v(V_PREDUC)) return;
    tr = v(V_RFCTOL) * std::fabs(v(V_F0));
    ts = v(V_SCTOL) * std::fabs(v(V_F0));
    if (v(V_PREDUC) <= ts && (v(V_STPPAR) == 0.0 || v(V_DSTNRM) > v(V_LMAXS))) iv(IV_IRC) = 11;
    if (v(V_DST0) >= 0.0) {
        int k = ((v(V_NREDUC) > 0.0 && v(V_NREDUC) <= tr) || (v(V_NREDUC) == 0.0 && v(V_PREDUC) == 0.0)) ? 2 : 0;
        if (xok && v(V_STPPAR) == 0.0 && v(V_RELDX) <= v(V_XCTOL)) k += 1;
        // k = 1, 2 or 3 gives 7 (x), 8 (relative function) or 9 (both), replacing a 10 or 11 set
        // just above.
        if (k > 0) iv(IV_IRC) = k + 6;
    }
    if ((iv(IV_IRC) > 5 && iv(IV_IRC) != 12) || v(V_STPPAR) == 0.0) return;
    if (v(V_DSTNRM) <= v(V_LMAXS)) {
        if (v(V_PREDUC) >= ts) return;
        if (v(V_DST0) > 0.0 && 0.5 * v(V_DST0) <= v(V_LMAXS)) return;
    } else {
        if (0.5 * v(V_DSTNRM) <= v(V_LMAXS)) return;
        double rho = v(V_LMAXS) / v(V_DSTNRM);
        // Scales the prediction down to length v(V_LMAXS): for a step of 4 and a limit of 1, rho =
        // 0.25 and 0.4375 of the predicted reduction remains.
        if (rho * (2.0 - rho) * v(V_PREDUC) >= ts) return;
    }
    // U: ask for a step of length v(V_LMAXS) for the singular-convergence test.
    if (v(V_NREDUC) < 0.0) goto V;
    v(V_GTSLST) = v(V_GTSTEP);
    // The sign carries verdict 12 across the extra step; S and R read it back.
    v(V_DSTSAV) = iv(IV_IRC) == 12 ? -v(V_DSTNRM) : v(V_DSTNRM);
    v(V_PLSTGD) = v(V_PREDUC);
    iv(IV_RESTOR) = iv(IV_RESTOR) == 3 ? 0 : 2;
    iv(IV_IRC) = 6;
    return;

S:
    v(V_GTSTEP) = v(V_GTSLST);
    v(V_DSTNRM) = std::fabs(v(V_DSTSAV));
    iv(IV_IRC) = v(V_DSTSAV) <= 0.0 ? 12 : iv(IV_XIRC);
    // The prediction for the extra step is stored negated before v(V_PREDUC) is restored; a
    // negative v(V_NREDUC) then tells the test above V that this step has been computed.
    v(V_NREDUC) = -v(V_PREDUC);
    iv(IV_RESTOR) = 3;
    v(V_PREDUC) = v(V_PLSTGD);
V:
    if (-v(V_NREDUC) <= v(V_SCTOL) * std::fabs(v(V_F0))) iv(IV_IRC) = 11;
}

}  // extern "C"

namespace port {

after_assess next_after_assess(ivec iv, dvec v) {
    switch (iv(IV_IRC)) {
    case 2:
    case 3:
    case 4: return after_assess::accept;
    case 6:
        v(V_RADIUS) = v(V_LMAXS);
        return after_assess::retry;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        iv(IV_CNVCOD) = iv(IV_IRC) - 4;
        // A converged step that lowered f is accepted once more, with 14 as the mark, before the
        // run is wound up.
        if (v(V_F) >= v(V_F0) || iv(IV_XIRC) == 14) return after_assess::finish;
        iv(IV_XIRC) = 14;
        return after_assess::accept;
    case 13: iv(IV_STATUS) = 64; return after_assess::stop;
    case 14: return after_assess::update;
    default:
        // The factor applies to the length of the step, not to the old radius.
        v(V_RADIUS) = v(V_RADFAC) * v(V_DSTNRM);
        return after_assess::limit;
    }
}

void assess_step(int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_, const int32_t *n,
                 const double *d, double *x, double *saved, double *step, const double *x0,
                 int32_t r, bool projected) {
    ivec iv{iv_};
    dvec v{v_};
    const double unit = 1.0, m1 = -1.0;
    // Must precede da7sst_, whose x tests read it while x is still the trial point.
    v(V_RELDX) = drldst_(n, d, x, x0);
    da7sst_(iv_, liv, lv, v_);
    switch (iv(IV_RESTOR)) {
    case 1: dv7cpy_(n, x, x0); break;
    case 2: dv7cpy_(n, saved, projected ? x : step); break;
    case 3:
        if (projected) {
            dv7cpy_(n, x, saved);
            dv2axy_(n, step, &m1, x0, x);
        } else {
            dv7cpy_(n, step, saved);
            dv2axy_(n, x, &unit, step, x0);
        }
        // x has moved, so the relative change is measured again for the restored point.
        v(V_RELDX) = drldst_(n, d, x, x0);
        iv(IV_RESTOR) = r;
        break;
    default: break;
    }
}

void gradient_tests(dvec v, const int32_t *n, const double *d, const double *g, const double *y,
                    double *t, const double *step) {
    const double m1 = -1.0;
    const int32_t minus1 = -1;
    dv2axy_(n, t, &m1, y, t);
    dv7vmp_(n, t, t, d, &minus1);
    if (dv2nrm_(n, t) <= v(V_DGNORM) * v(V_TUNER4) ||
        dd7tpr_(n, g, step) < v(V_GTSTEP) * v(V_TUNER5))
        v(V_RADFAC) = v(V_INCFAC);
}

resume resume_at(ivec iv, dvec v) {
    const int32_t c = iv(IV_STATUS);
    if (c > 14) return resume::stop;
    if (c >= 3 && c <= 8) return resume::assess;
    if (c == 9 || c == 11) {
        if (v(V_F) >= v(V_F0)) return resume::limit;
        v(V_RADFAC) = 1.0;
        return resume::iterate;
    }
    if (c == 10) return resume::check_limit;
    if (c == 14) return resume::start;
    return resume::lay_out;
}

void start_counts(ivec iv, dvec v) {
    iv(IV_NITER) = 0;
    iv(IV_TOOBIG) = 0;
    iv(IV_NFCALL) = 1;
    iv(IV_NGCALL) = 1;
    iv(IV_CNVCOD) = 0;
    iv(IV_NFGCAL) = 1;
    iv(IV_RADINC) = 0;
    iv(IV_MODE) = -1;
    iv(IV_MODEL) = 1;
    // With a limit of 1 the first stage is also the last, so a failed step in da7sst_ gives 5
    // (shorter radius) rather than 1.
    iv(IV_STGLIM) = 1;
    v(V_RAD0) = 0.0;
}

bool assess_untried_step(ivec iv, dvec v, int32_t &r) {
    if (iv(IV_IRC) == 6) {
        // Verdict 6 needs only the model's prediction for the step, so no function value is spent
        // on it.
        r = iv(IV_RESTOR) == 2 ? 2 : 3;
        return true;
    }
    iv(IV_TOOBIG) = 0;
    if (v(V_DSTNRM) <= 0.0) {
        r = 3;
        return true;
    }
    // A longer step must promise over 20 per cent more than the decrease in hand: with 1.0 gained,
    // a prediction of 1.15 is not worth an evaluation.
    if (iv(IV_IRC) == 5 && v(V_RADFAC) > 1.0 && v(V_PREDUC) <= 1.2 * v(V_FDIF)) {
        r = iv(IV_RESTOR) == 2 ? 0 : 3;
        return true;
    }
    return false;
}

}  // namespace port
