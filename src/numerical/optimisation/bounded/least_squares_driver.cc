// The bounded NL2SOL iteration dg7itb_ (the core of dg7lit_,
// nl2sol/core.cc, on the box); the bounded nonlinear least-squares driver
// drn2gb_ (the row-block driver of drn2g_ around it, without a covariance
// pass); its layer that forms Jacobians by differences inside the box; and
// the entries S calls once per round with all rows in one block.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

extern "C" void dg7itb_(const double *b, const double *d, double *g, int32_t *iv,
                        const int32_t *liv, const int32_t *lv, const int32_t *p,
                        const int32_t *nsec, double *v, double *x, double *y) {
    nl2sol::g7lit(b, d, g, iv, liv, lv, p, nsec, v, x, y);
}

extern "C" void drn2gb_(const double *b, double *d, double *jac, int32_t *iv,
                        const int32_t *liv, const int32_t *lv, const int32_t *n,
                        const int32_t *ldj, int32_t *first_row, int32_t *last_row,
                        const int32_t *p, double *r, double *rdiag, double *v, double *x) {
    nl2sol::drive_rows(true, b, d, jac, iv, liv, lv, n, ldj, first_row, last_row, p, r, rdiag, v,
                       x);
}

// ---- Difference Jacobians inside the box --------------------------------


extern "C" void drn2fb_(const double *b, double *d, double *jac, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *n_,
                        const int32_t *ldj, int32_t *first_row, int32_t *last_row,
                        const int32_t *p_, double *r, double *rdiag, double *v_, double *x,
                        int32_t *col) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    difference_state &fd = optimisation_st().fd;
    const int32_t n = *n_, p = *p_;
    int32_t j = 0;
    *col = 0;
    if (iv(IV_STATUS) > 2 || iv(IV_STATUS) == 0) fd = difference_state{};  // a start or continuation
    if (fd.want_r) {
        fd.want_r = false;
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = fd.answer;
            goto driver;
        }
        goto jacobian;
    }
    if (fd.column > 0) {
        j = fd.column;
        fd.column = 0;
        x[j - 1] = fd.saved;
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = fd.answer;
            goto driver;
        }
        fd.count += 1;
        iv(IV_NGCALL) = fd.count;
        double *cj = jac + static_cast<long>(j - 1) * n;
        for (int32_t i = 0; i < n; ++i) cj[i] = (cj[i] - r[i]) / fd.step;
        goto columns;
    }

driver:
    for (;;) {
        drn2gb_(b, d, jac, iv_, liv, lv, n_, ldj, first_row, last_row, p_, r, rdiag, v_, x);
        fd.answer = iv(IV_STATUS);
        if (fd.answer == -1) {
            // A gradient at a difference point of the Hessian: the residuals
            // there come first, the Jacobian is formed about them.
            iv(IV_NGCOV) -= 1;
            fd.want_r = true;
            iv(IV_STATUS) = 1;
            return;
        }
        if (fd.answer != 2) return;
    jacobian:
        if (iv(IV_MODE) < 0 && v(V_DINIT) == 0) std::fill(d, d + p, 1.0);
        fd.count = iv(IV_NGCALL) - 1;
        j = 0;
    columns:
        for (++j; j <= p; ++j) {
            const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], xj = x[j - 1];
            double *cj = jac + static_cast<long>(j - 1) * n;
            if (lo >= hi) {
                std::fill(cj, cj + n, 0.0);
                continue;
            }
            const double h0 = v(V_DLTFDJ) * std::max(std::fabs(xj), 1.0 / d[j - 1]);
            double h;
            if (xj + h0 <= hi)
                h = h0;
            else if (xj - h0 >= lo)
                h = -h0;
            else
                break;  // no room for a difference between the bounds
            fd.column = j;
            fd.saved = xj;
            fd.step = h;
            x[j - 1] = xj + h;
            *col = j;
            iv(IV_STATUS) = 2;
            return;
        }
        iv(IV_NGCALL) = fd.count;
        if (j <= p) iv(IV_TOOBIG) = 1;
        iv(IV_STATUS) = fd.answer;
    }
}

// ---- Entries for S ------------------------------------------------------

extern "C" void n2b1_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                      double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                      const int32_t *lv, double *v) {
    int32_t first = 1, last = *n;
    drn2gb_(b, d, jac, iv, liv, lv, n, n, &first, &last, p, r, rdiag, v, x);
}

extern "C" void n2b0_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                      double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                      const int32_t *lv, double *v, int32_t *col) {
    int32_t first = 1, last = *n;
    drn2fb_(b, d, jac, iv, liv, lv, n, n, &first, &last, p, r, rdiag, v, x, col);
}
