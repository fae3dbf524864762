// The entry of the Adams solver and its driver: the argument contract with
// S, the input checks and their printed messages, tolerances and error
// weights, output by interpolation or at the limit, the budget and the
// stiffness test, and the no-progress guard.
#include <cmath>
#include <cstring>

#include "numerical/linpack/linpack.h"
#include "numerical/optimisation/ode/ode.h"

namespace kelb::ode {

// Parks a question for the caller: ivpab_ hands treq back in tcomm, and the nonzero code tells the
// next call where to resume.
void request(double t, const double *vector, int32_t neq, double *ycomm, int32_t code) {
    const int one = 1;
    solver().treq = t;
    dcopy_(&neq, const_cast<double *>(vector), &one, ycomm, &one);
    solver().rcstate = code;
}

void receive(const double *ycomm, int32_t neq, double *target) {
    const int one = 1;
    dcopy_(&neq, const_cast<double *>(ycomm), &one, target, &one);
    solver().neval += 1;
    solver().rcstate = 0;
}

}  // namespace kelb::ode

using namespace kelb::ode;

// The print bridges of compiled code (ffi/bridges.cc).
extern "C" int dblepr_(const char *label, const int *nchar, const double *x, const int *n,
                       size_t length);
extern "C" int INTPR(const char *label, const int *nchar, const int32_t *x, const int *n,
                      size_t length);

namespace {

void message(const char *label) {
    const int nchar = -1, none = 0;
    const int32_t empty = 0;
    INTPR(label, &nchar, &empty, &none, std::strlen(label));
}

void message(const char *label, const int32_t value) {
    const int nchar = -1, one = 1;
    INTPR(label, &nchar, &value, &one, std::strlen(label));
}

void message(const char *label, const double *x, int n) {
    const int nchar = -1;
    dblepr_(label, &nchar, x, &n, std::strlen(label));
}

}  // namespace

extern "C" {

// Runs until there is an output, an error or a derivative request. A request returns through
// ivpab_ with rcstate set, and the switch of the next call jumps back to the place that asked.
// Whatever must survive such a return therefore lives in the record, work or iwork, not in locals.
void drivab_(const int32_t *neq, double *t, double *y, const int32_t *stepwise,
             const int32_t *overshoot, const int32_t *continuing, double *reltol, double *abstol,
             int32_t *status, double *ypcur, double *ycur, double *wgt, double *ypred,
             double *dif, double *hrat, double *dscal, double *hsum, double *vco, double *wco,
             double *escal, double *gco, double *h, double *tolscale, double *xcur,
             double *hprev, double *tlast, double *dirn, int32_t *starting, int32_t *raising,
             int32_t *plainsum, int32_t *stiffsus, int32_t *stepdone, int32_t *nsame,
             int32_t *order, int32_t *orderprev, int32_t *stage, int32_t *nsteps, int32_t *nlow,
             int32_t *badinput, double *ycomm) {
    ivp_common &s = solver();
    const int32_t n = *neq;
    const int one = 1;
    // Ends a call at the solver's own point: y, ycomm and t are taken at xcur. tlast must equal t
    // or the next continuation is refused, and clearing stepdone makes stepwise mode take a new
    // step first.
    auto stop_internal = [&] {
        dcopy_(&n, ycur, &one, y, &one);
        dcopy_(&n, ypcur, &one, ycomm, &one);
        *t = *tlast = *xcur;
        *stepdone = 0;
    };

    switch (s.rcstate) {
        case 2:
            // y was filled before this request was made, and the derivative stays in ycomm for the
            // caller, so the answer is only counted.
            s.rcstate = 0;
            *t = *tlast = s.ttarget;
            s.neval += 1;
            *status = 3;
            return;
        case 1:
            receive(ycomm, n, ypcur);
            // A target equal to t needs no step. stage stays 1, so a later continuation starts at
            // setup with the derivative already in ypcur.
            if (s.ttarget == *t) {
                *tlast = *t;
                *status = 2;
                return;
            }
            goto setup;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        // Requests 3 to 8 come from inside a step, so the resume goes straight back into stepab_
        // and does not redo the output tests, the cut of h or the weights in mid-step.
        case 8: goto take_step;
        default: break;
    }

    if (!is_true(*continuing)) {
        s.uround2 = 2.0 * s.uround;
        s.uround4 = 4.0 * s.uround;
        *badinput = 0;
        *stage = 0;
        *nsteps = 0;
        *nlow = 0;
        *stepdone = *stiffsus = 0;
        *starting = *raising = *plainsum = logical_true;
    }
    if (n < 1) {
        message("improper setting for neq", n);
        *status = -5;
    }
    {
        // The checks record status -5 and carry on, so one call can report several faults. The
        // negated comparisons catch NaN as well.
        bool rel_printed = false, abs_printed = false;
        for (int32_t i = 0; i < n && !(rel_printed && abs_printed); ++i) {
            if (!rel_printed && !(reltol[i] >= 0.0)) {
                message("negative relative error tolerance", reltol, n);
                rel_printed = true;
                *status = -5;
            }
            if (!abs_printed && !(abstol[i] >= 0.0)) {
                message("negative absolute error tolerance", abstol, n);
                abs_printed = true;
                *status = -5;
            }
        }
    }
    // With overshoot off the limit must lie on the target's side of t and no nearer than the
    // target: from t = 0 with target 5, the limits 3 and -6 both conflict, while 6 is accepted.
    if (!is_true(*overshoot) &&
        (std::fabs(s.ttarget - *t) > std::fabs(s.tlimit - *t) ||
         sgn(s.ttarget - *t) != sgn(s.tlimit - *t))) {
        message("conflicting stopping criteria");
        *status = -5;
    }
    if (*stage != 0) {
        if (*t == s.ttarget) {
            message("improper start for continuation");
            *status = -5;
        }
        if (*t != *tlast) {
            message("improper start for continuation");
            *status = -5;
        }
        if (*stage == 2 && (s.ttarget - *t) * *dirn < 0.0) {
            message("changed direction of integration");
            *status = -5;
        }
    }
    if (*status == -5) {
        if (*badinput == -5)
            message("invalid input");
        else
            *badinput = -5;
        return;
    }
    {
        bool raised = false;
        // Where both tolerances are zero, the raised value goes back in the caller's own reltol
        // with status -2, before any integration, and the call has to be repeated.
        for (int32_t l = 0; l < n; ++l)
            if (!(reltol[l] + abstol[l] > 0.0)) {
                reltol[l] = s.uround4;
                raised = true;
            }
        if (raised) {
            *status = -2;
            return;
        }
    }
    if (*stage == 0) {
        *stage = 1;
        request(*t, y, n, ycomm, 1);
        return;
    }
    if (*stage == 1) {
    setup:
        *xcur = *t;
        *stage = 2;
        dcopy_(&n, y, &one, ycur, &one);
        *dirn = sgn(s.ttarget - *t);
        *h = *dirn * std::fmax(std::fabs(s.ttarget - *xcur), s.uround4 * std::fabs(*xcur));
    }
    // Kept in the record because a resumed step enters the loop below without passing this line.
    s.tspan = std::fabs(s.ttarget - *t);

    for (;;) {
        // Steps may run beyond the target; the output is then interpolated and xcur stays ahead.
        // With t = 1 and xcur = 1.3, a continuation to 1.2 is answered without a step, since 0.3
        // >= 0.2.
        if (std::fabs(*xcur - *t) >= s.tspan) {
            intpab_(xcur, ycur, &s.ttarget, y, ycomm, neq, orderprev, dif, hsum);
            *status = 3;
            // After an exact hit, clearing stepdone keeps stepwise mode from reporting the same
            // point again.
            if (s.ttarget == *xcur) {
                *status = 2;
                *stepdone = 0;
            }
            *t = *tlast = s.ttarget;
            return;
        }
        if (!is_true(*overshoot) && std::fabs(s.tlimit - *xcur) < s.uround4 * std::fabs(*xcur)) {
            // The limit is too near for another step, so a straight line along ypcur covers the
            // rest, and request 2 asks only for the derivative at the target.
            for (int32_t l = 0; l < n; ++l) y[l] = ycur[l] + (s.ttarget - *xcur) * ypcur[l];
            request(s.ttarget, y, n, ycomm, 2);
            return;
        }
        if (is_true(*stepwise) && is_true(*stepdone)) {
            *status = 1;
            stop_internal();
            return;
        }
        // The budget is tested between steps, so a step under way can exceed it. Suspected
        // stiffness is reported only here, turning -1 into -4.
        if (s.neval >= s.maxeval) {
            *status = -1;
            *nsteps = 0;
            if (is_true(*stiffsus)) {
                *status = -4;
                *stiffsus = 0;
                *nlow = 0;
            }
            stop_internal();
            return;
        }
        if (!is_true(*overshoot)) {
            const double room = std::fabs(s.tlimit - *xcur);
            if (room < std::fabs(*h)) *h = sgn(*h) * room;
        }
        *tolscale = 1.0;
        for (int32_t l = 0; l < n; ++l) {
            wgt[l] = reltol[l] * std::fabs(ycur[l]) + abstol[l];
            if (wgt[l] <= 0.0) {
                *status = -3;
                stop_internal();
                return;
            }
        }
    take_step:
        stepab_(neq, ycur, xcur, h, tolscale, wgt, starting, hprev, order, orderprev,
                &s.toosmall, dif, ypred, ypcur, hsum, hrat, dscal, escal, vco, wco, gco, raising,
                nsame, plainsum, nsteps, ycomm);
        if (s.rcstate != 0) return;
        if (is_true(s.toosmall)) {
            *status = -2;
            for (int32_t l = 0; l < n; ++l) {
                reltol[l] *= *tolscale;
                abstol[l] *= *tolscale;
            }
            stop_internal();
            return;
        }
        *nlow = *orderprev <= 4 ? *nlow + 1 : 0;
        // Fifty steps in a row at order 4 or less raise the suspicion; 49 of them followed by one
        // at order 5 count from zero again. Once raised it stays until it is reported or a fresh
        // start clears it.
        if (*nlow >= 50) *stiffsus = logical_true;
        *stepdone = logical_true;
    }
}

// A nonzero status opens a logical call and carries its evaluation budget; status 0 resumes a
// pending request, with the derivative at (tcomm, ycomm) placed in ycomm. tcomm is the target on
// opening and the time of the request on return.
void ivpab_(const int32_t *neq, double *t, double *y, double *reltol, double *abstol,
            int32_t *status, double *work, int32_t *iwork, double *tcomm, double *ycomm) {
    ivp_common &s = solver();
    const int32_t n = *neq;
    double &tentry = work[5];  // t at the entry of the last call that did not resume a request
    if (*status != 0) {
        s.uround = work[0];
        s.bigroot = std::sqrt(work[1]);
        s.ttarget = *tcomm;
        if (iwork[1] == 0) s.tlimit = *tcomm;
        s.maxeval = *status;
        s.uround2 = 2.0 * s.uround;
        s.uround4 = 4.0 * s.uround;
        s.rcstate = 0;
        s.neval = 0;
        for (int i = 0; i < 8; ++i) s.flags[i] = iwork[i] != 0 ? logical_true : 0;
        // The no-progress count belongs to the problem it was counted on: a
        // new one (whose work(6) may well equal its t) starts from zero.
        if (iwork[2] == 0) s.nostall = 0;
    }
    if (s.rcstate == 0) {
        if (s.nostall >= 5 && *t == tentry) {
            message("infinite loop detected");
            return;
        }
        *status = 0;
        tentry = *t;
    }
    // The first 95 words of work have fixed uses; after them come four arrays of n words, and dif
    // takes the other 16 n.
    double *ypcur = work + 95, *ycur = ypcur + n, *wgt = ycur + n, *ypred = wgt + n,
           *dif = ypred + n;
    drivab_(neq, t, y, &s.flags[0], &s.flags[1], &s.flags[2], reltol, abstol, status, ypcur,
            ycur, wgt, ypred, dif, work + 9, work + 21, work + 33, work + 45, work + 57,
            work + 69, work + 82, work + 2, work + 3, work + 4, work + 6, work + 7, work + 8,
            &s.flags[3], &s.flags[4], &s.flags[5], &s.flags[6], &s.flags[7], iwork + 10,
            iwork + 11, iwork + 12, iwork + 13, iwork + 9, iwork + 14, iwork + 15, ycomm);
    // Status is still 0 here, which tells the caller to evaluate and call again. iwork(1..8) is
    // not refreshed on this path: the live flags stay in the record until the call completes.
    if (s.rcstate != 0) {
        *tcomm = s.treq;
        return;
    }
    if (*t == tentry) {
        // Status -2 is not counted, because repeating from the same t with larger tolerances is
        // expected. After five counted calls a further one from that t is refused.
        if (*status != -2) s.nostall += 1;
    } else {
        s.nostall = 0;
    }
    for (int i = 0; i < 8; ++i) iwork[i] = is_true(s.flags[i]) ? 1 : 0;
    iwork[8] = s.neval;
}

void ivpab_state_(double *s, int32_t *n, const int32_t *dir) {
    // Word by word, each 32-bit word as an exact double: the record holds
    // integers, whose pairs must not travel as (possibly NaN) doubles.
    constexpr int32_t size = sizeof(ivp_common) / sizeof(uint32_t);
    static_assert(sizeof(ivp_common) % sizeof(uint32_t) == 0);
    if (*n < size) {
        *n = -size;
        return;
    }
    uint32_t words[size];
    if (*dir == 0) {
        std::memcpy(words, &solver(), sizeof(ivp_common));
        // Every 32-bit value is exact as a double: a logical true of -1 travels as 4294967295 and
        // regains the same bits on the way back.
        for (int32_t i = 0; i < size; ++i) s[i] = words[i];
    } else {
        for (int32_t i = 0; i < size; ++i) words[i] = static_cast<uint32_t>(s[i]);
        std::memcpy(&solver(), words, sizeof(ivp_common));
    }
    *n = size;
}

}  // extern "C"
