// The bounded minimisers by reverse communication: drmngb_ with the
// caller's gradients (the core of drmng_, port/minimise_gradient.cc, on the
// box), drmnfb_ with difference gradients that stay inside the box.
#include <algorithm>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace bounded {

// b holds a (lower, upper) pair for each parameter, so with the pair (0, 1) an x of 1.5 becomes 1.
// Were a pair crossed, the upper bound would win.
void project(const double *b, int32_t n, double *x) {
    for (int32_t i = 0; i < n; ++i) x[i] = std::min(std::max(x[i], b[2 * i]), b[2 * i + 1]);
}

// Sets perm to the identity, then refuses a box with a crossed pair through status 82. Equal
// bounds pass and leave that parameter a single value.
bool start_box(const double *b, int32_t n, int32_t *perm, int32_t *iv) {
    for (int32_t i = 1; i <= n; ++i) perm[i - 1] = i;
    for (int32_t i = 0; i < n; ++i)
        if (b[2 * i] > b[2 * i + 1]) {
            iv[IV_STATUS - 1] = 82;
            return false;
        }
    return true;
}

// The norm of D^-1 g over the free parameters. perm must list those first, since only the leading
// nfree entries of the permuted dg are summed; with none free, dg is left untouched.
double free_gradient_norm(const int32_t *n, int32_t nfree, int32_t *perm, const double *g,
                          const double *d, double *dg) {
    if (nfree <= 0) return 0.0;
    const int32_t divide = -1;
    dv7vmp_(n, dg, g, d, &divide);
    dv7ipr_(n, perm, dg);
    return dv2nrm_(&nfree, dg);
}

}  // namespace bounded

extern "C" void drmngb_(const double *b, double *d, const double *fx, const double *g,
                        int32_t *iv, const int32_t *liv, const int32_t *lv, const int32_t *n,
                        double *v, double *x) {
    port::rmng(b, d, fx, g, iv, liv, lv, n, v, x, nullptr);
}

// Each return with status 1 or 2 wants *fx at x; iv and v carry the whole state between calls and
// must come back unchanged.
extern "C" void drmnfb_(const double *b, double *d, double *fx, int32_t *iv_, const int32_t *liv,
                        const int32_t *lv, const int32_t *n_, double *v_, double *x) {
    ivec iv{iv_};
    dvec v{v_};
    const int32_t n = *n_;
    if (!start_defaults(2, iv_, liv, lv, v_)) return;
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        // Room for the 6 work cells, hd and g, claimed before drmngb_ allocates. The gradient has
        // no place yet, so v_ stands in for it.
        iv(IV_VNEED) += 2 * n + 6;
        const bool storage_only = iv(IV_STATUS) == 13;
        iv(IV_STATUS) = 13;
        drmngb_(b, d, fx, v_, iv_, liv, lv, n_, v_, x);
        if (iv(IV_STATUS) != 14) return;
        // With n = 3 and the next free cell at 100, the work cells start at 100, hd at 106, g at
        // 109, and 112 is free next.
        iv(IV_G) = iv(IV_NEXTV) + n + 6;
        iv(IV_NEXTV) = iv(IV_G) + n;
        if (storage_only) return;
    } else if (iv(IV_STATUS) == 2 && iv(IV_TOOBIG) == 0) {
        goto D;
    }
    for (;;) {
        drmngb_(b, d, fx, v.at(iv(IV_G)), iv_, liv, lv, n_, v_, x);
        if (iv(IV_STATUS) != 2) return;
        {
            double *g = v.at(iv(IV_G)), *hd = g - n;
            if (iv(IV_NITER) == 0) std::fill(g, g + n, 0.0);
            // hd: the diagonal of L L^T, in natural order.
            const int32_t *perm = iv.at(iv(IV_IVFREE));
            // Row k of the packed L starts after k(k-1)/2 entries, and its dot product with itself
            // is diagonal entry k; perm takes it back to natural order.
            const double *l = v.at(iv(IV_LMAT));
            for (int32_t k = 1; k <= n; ++k) {
                const double *row = l + packed(k, 1) - 1;
                hd[perm[k - 1] - 1] = dd7tpr_(&k, row, row);
            }
            *fx = v(V_F);
            // The count goes by difference points instead: one off here, one added for each point
            // requested below.
            iv(IV_NGCALL) -= 1;
            iv(IV_FDSTATE) = 0;
        }
    D: {
        double *g = v.at(iv(IV_G)), *hd = g - n, *w = hd - 6;
        ds3grd_(hd, b, d, v.at(V_ETA0), fx, g, &iv(IV_FDSTATE), n_, w, x);
        // A state in 1..n asks for *fx at the changed x, 0 means g is complete, and above n the
        // gradient failed, which drmngb_ learns through IV_TOOBIG.
        if (iv(IV_FDSTATE) != 0 && iv(IV_FDSTATE) <= n) {
            iv(IV_NGCALL) += 1;
            iv(IV_STATUS) = 2;
            return;
        }
        if (iv(IV_FDSTATE) > n) iv(IV_TOOBIG) = 1;
        iv(IV_STATUS) = 2;
    }
    }
}

extern "C" void mnb1_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                      const double *g, const int32_t *liv, int32_t *iv, const int32_t *lv,
                      double *v) {
    drmngb_(b, d, fx, g, iv, liv, lv, n, v, x);
}

// fx is writable here, unlike in mnb1_, because drmnfb_ resets it to the current value before
// differencing.
extern "C" void mnb0_(const int32_t *n, double *x, double *d, const double *b, double *fx,
                      const int32_t *liv, int32_t *iv, const int32_t *lv, double *v) {
    drmnfb_(b, d, fx, iv, liv, lv, n, v, x);
}
