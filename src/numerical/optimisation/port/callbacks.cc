// The callback drivers: dmnf_, dmng_, dmnh_ and their bounded twins loop
// over the reverse-communication minimisers and answer each request by
// calling the caller's routines, until a stop or error code.  Each driver
// keeps the function value in a cell of its own (optimisation_state): one
// minimisation per driver at a time.
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

// Runs complete minimisations by alternating between a minimiser, which returns whenever it needs
// a value, and the caller's routines, which supply it. One loop serves the drivers without
// derivatives and another those with a gradient or a gradient and Hessian; a null b selects the
// unbounded minimiser in both. iv(IV_STATUS) carries the request out, and the function value goes
// back through the driver's cell. A routine reports a point it cannot evaluate by setting its
// evaluation number to zero or less, which the loops pass on as iv(IV_TOOBIG).
port_trace_hook *port_trace() { return &optimisation_st().trace_hook; }

namespace port {

void mnf_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
                double *dpass, void *fpass, double &cell, port_trace_hook inner,
                port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    // Starts below the first iteration number, 0, so that the starting point is traced too.
    int32_t last = -1;
    for (;;) {
        if (b)
            drmnfb_(b, d, &cell, iv_, liv, lv, n, v_, x);
        else
            rmnf(d, &cell, iv_, liv, lv, n, v_, x, inner);
        // Requests 1 and 2 are both met with a function value, since without derivatives the
        // gradient is built from differences of f.
        if (iv(IV_STATUS) > 2) return;
        // A copy, so that the routine can clear it to signal failure without upsetting the count
        // in iv.
        int32_t nf = iv(IV_NFCALL);
        fnval(n, x, &nf, &cell, ipass, dpass, fpass);
        // Traces only the first evaluation seen after the iteration number rises, not every trial
        // point.
        if (trace && iv(IV_NITER) > last) {
            trace(d, v.at(iv(IV_G)), iv_, liv, lv, n, v_, x);
            last = iv(IV_NITER);
        }
        if (nf <= 0) iv(IV_TOOBIG) = 1;
    }
}

// The loop of the drivers with derivatives: h null for those with a
// gradient only.  The storage call (iv(IV_STATUS) = 13, answered by 14)
// lays out g, and h after it, past the minimiser's own blocks.
static void derivative_driver(const int32_t *n, double *d, double *x, const double *b,
                              port_fn_routine fnval, port_grad_routine fngrad,
                              port_gh_routine fngh, int32_t *iv_, const int32_t *liv,
                              const int32_t *lv, double *v_, int32_t *ipass, double *dpass,
                              void *fpass, double &cell, port_trace_hook inner,
                              port_trace_hook trace) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t nn = *n;
    const int32_t lh = nn * (nn + 1) / 2;
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    // Adds to what outer layers have already asked for, and only before storage is allotted. For n
    // = 3 the gradient takes 3 places and the packed Hessian 6, together 3 * 6 / 2 = 9.
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) iv(IV_VNEED) += fngh ? nn * (nn + 3) / 2 : nn;
    const int32_t c = iv(IV_STATUS);
    double *g = v_, *h = v_;
    if (c == 14 || (c >= 3 && c <= 11) || (b && c != 12 && c != 13)) {
        // The bounded drivers find g and h where they were laid out on any
        // resumption; the others only on one the protocol allows.
        g = v.at(iv(IV_G));
        if (fngh) h = v.at(iv(IV_H));
    }
    // A fresh start is turned into a storage request first; c keeps the caller's own code, so the
    // loop can tell the two apart when the answer comes.
    if (c == 12) iv(IV_STATUS) = 13;
    for (;;) {
        if (fngh) {
            rmnh(b, d, &cell, g, h, iv_, &lh, liv, lv, n, v_, x, b ? nullptr : inner);
        } else {
            rmng(b, d, &cell, g, iv_, liv, lv, n, v_, x, b ? nullptr : inner);
        }
        switch (iv(IV_STATUS)) {
        case 1: {
            int32_t nf = iv(IV_NFCALL);
            fnval(n, x, &nf, &cell, ipass, dpass, fpass);
            if (trace) trace(d, g, iv_, liv, lv, n, v_, x);
            if (nf <= 0) iv(IV_TOOBIG) = 1;
            break;
        }
        case 2: {
            // The derivatives belong to the point that was kept, which need not be the latest one
            // tried, hence iv(IV_NFGCAL) and not iv(IV_NFCALL).
            int32_t nf = iv(IV_NFGCAL);
            if (fngh)
                fngh(n, x, &nf, g, h, ipass, dpass, fpass);
            else
                fngrad(n, x, &nf, g, ipass, dpass, fpass);
            if (nf <= 0) iv(IV_TOOBIG) = 1;
            break;
        }
        case 14:
            // With n = 3 and the next free place at 100, g takes 100 to 102, h takes 103 to 108
            // and iv(IV_NEXTV) becomes 109.
            iv(IV_G) = iv(IV_NEXTV);
            g = v.at(iv(IV_G));
            if (fngh) {
                iv(IV_H) = iv(IV_G) + nn;
                iv(IV_NEXTV) = iv(IV_H) + lh;
                h = v.at(iv(IV_H));
            } else {
                iv(IV_NEXTV) = iv(IV_G) + nn;
            }
            // The caller asked for the layout alone; after a start with 12 the loop goes on to
            // minimise.
            if (c == 13) return;
            break;
        default: return;
        }
    }
}

void mng_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_grad_routine fngrad, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner, port_trace_hook trace) {
    // The null Hessian routine makes the loop choose rmng and leaves h unallotted.
    derivative_driver(n, d, x, b, fnval, fngrad, nullptr, iv, liv, lv, v, ipass, dpass, fpass,
                      cell, inner, trace);
}

void mnh_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_gh_routine fngh, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner) {
    // The null gradient routine is never called, because the loop tests fngh first; only inner can
    // trace here.
    derivative_driver(n, d, x, b, fnval, nullptr, fngh, iv, liv, lv, v, ipass, dpass, fpass,
                      cell, inner, nullptr);
}

}  // namespace port

extern "C" {

void dmnf_(const int32_t *n, double *d, double *x, port_fn_routine fnval, int32_t *iv,
           const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass, double *dpass,
           void *fpass) {
    // The hook is read once and passed by value, so replacing it during a run takes effect at the
    // next call.
    port::mnf_driver(n, d, x, nullptr, fnval, iv, liv, lv, v, ipass, dpass, fpass,
                     optimisation_st().dmnf_cell, nullptr, optimisation_st().trace_hook);
}

void dmng_(const int32_t *n, double *d, double *x, port_fn_routine fnval, port_grad_routine fngrad,
           int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
           double *dpass, void *fpass) {
    port::mng_driver(n, d, x, nullptr, fnval, fngrad, iv, liv, lv, v, ipass, dpass, fpass,
                     optimisation_st().dmng_cell, nullptr, optimisation_st().trace_hook);
}

// Passes no hook, so this driver runs untraced even when trace_hook is set.
void dmnh_(const int32_t *n, double *d, double *x, port_fn_routine fnval, port_gh_routine fngh,
           int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
           double *dpass, void *fpass) {
    port::mnh_driver(n, d, x, nullptr, fnval, fngh, iv, liv, lv, v, ipass, dpass, fpass,
                     optimisation_st().dmnh_cell, nullptr);
}

}  // extern "C"
