// The bounded callback drivers: dmngb_ and dmnfb_ loop over drmngb_ and
// drmnfb_ and answer each request with the caller's routines, until a stop
// or error code.  Each keeps the function value in a cell of its own: one
// minimisation per driver at a time.
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" void dmngb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, port_grad_routine fngrad, int32_t *iv_,
                       const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
                       double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    ivec iv{iv_};
    dvec v{v_};
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    const int32_t c = iv(IV_STATUS);
    if (c == 12 || c == 13) {
        iv(IV_STATUS) = 13;
        iv(IV_VNEED) += *n;
        drmngb_(b, d, &fx, v_, iv_, liv, lv, n, v_, x);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_G) = iv(IV_NEXTV);
        iv(IV_NEXTV) += *n;
        if (c == 13) return;
    }
    for (;;) {
        double *g = v.at(iv(IV_G));
        drmngb_(b, d, &fx, g, iv_, liv, lv, n, v_, x);
        int32_t nf;
        if (iv(IV_STATUS) == 1) {
            nf = iv(IV_NFCALL);
            fnval(n, x, &nf, &fx, ipass, dpass, fpass);
        } else if (iv(IV_STATUS) == 2) {
            nf = iv(IV_NFGCAL);
            fngrad(n, x, &nf, g, ipass, dpass, fpass);
        } else {
            return;
        }
        if (nf <= 0) iv(IV_TOOBIG) = 1;
    }
}

extern "C" void dmnfb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, int32_t *iv_, const int32_t *liv, const int32_t *lv,
                       double *v_, int32_t *ipass, double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    ivec iv{iv_};
    for (;;) {
        drmnfb_(b, d, &fx, iv_, liv, lv, n, v_, x);
        if (iv(IV_STATUS) > 2) return;
        int32_t nf = iv(IV_NFCALL);
        fnval(n, x, &nf, &fx, ipass, dpass, fpass);
        if (nf <= 0) iv(IV_TOOBIG) = 1;
    }
}

extern "C" void dmnhb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, port_gh_routine fngh, int32_t *iv_,
                       const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
                       double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    ivec iv{iv_};
    dvec v{v_};
    const int32_t lh = *n * (*n + 1) / 2;
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    const int32_t c = iv(IV_STATUS);
    if (c == 12 || c == 13) {
        iv(IV_STATUS) = 13;
        iv(IV_VNEED) += *n * (*n + 3) / 2;
        drmnhb_(b, d, &fx, v_, v_, iv_, &lh, liv, lv, n, v_, x);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_G) = iv(IV_NEXTV);
        iv(IV_H) = iv(IV_G) + *n;
        iv(IV_NEXTV) = iv(IV_H) + lh;
        if (c == 13) return;
    }
    for (;;) {
        double *g = v.at(iv(IV_G)), *h = v.at(iv(IV_H));
        drmnhb_(b, d, &fx, g, h, iv_, &lh, liv, lv, n, v_, x);
        int32_t nf;
        if (iv(IV_STATUS) == 1) {
            nf = iv(IV_NFCALL);
            fnval(n, x, &nf, &fx, ipass, dpass, fpass);
        } else if (iv(IV_STATUS) == 2) {
            nf = iv(IV_NFGCAL);
            fngh(n, x, &nf, g, h, ipass, dpass, fpass);
        } else {
            return;
        }
        if (nf <= 0) iv(IV_TOOBIG) = 1;
    }
}
