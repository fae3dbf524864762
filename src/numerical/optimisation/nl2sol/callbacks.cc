// The least-squares callback drivers: loops over drn2g_ that call the
// caller's residual and Jacobian routines (dn2g_), form the Jacobian by
// forward differences of the residuals (dn2f_), both with all rows in one
// block, or ask the caller's routines for blocks of rows (dn2p_).  Their
// start, which lays out the blocks, also serves the bounded twins.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

namespace {

// The block cells drn2g_ sets, one pair per driver.
struct rows {
    int32_t first = 0, last = 0;
};

}  // namespace

namespace nl2sol {

bool lay_out_callback_blocks(const double *b, const int32_t *n, const int32_t *nb,
                             const int32_t *p, double *x, int32_t *iv_, const int32_t *liv,
                             const int32_t *lv, double *v_, int32_t *first_row,
                             int32_t *last_row, bool difference) {
    port::ivec iv{iv_};
    const int32_t regression = 1;
    if (iv(IV_STATUS) == 0) divset_(&regression, iv_, liv, lv, v_);
    if (difference) iv(IV_COVREQ) = b ? 0 : -std::abs(iv(IV_COVREQ));
    const int32_t c = iv(IV_STATUS);
    if (c == 14 || (c >= 3 && c <= 11)) return true;
    if (!(c == 12 || c == 13 || c > 14)) return false;  // outside the protocol
    // rdiag also keeps the saved residuals when all rows fit in one block.
    const int32_t diag = (*nb >= *n || (!b && iv(IV_RDREQ) >= 2)) ? *n : 0;
    if (c == 12) iv(IV_STATUS) = 13;
    if (iv(IV_STATUS) == 13) iv(IV_VNEED) += (*p + 1) * *nb + *p + diag;
    if (b)
        drn2gb_(b, v_, v_, iv_, liv, lv, n, nb, first_row, last_row, p, v_, v_, v_, x);
    else
        drn2g_(v_, v_, iv_, liv, lv, n, nb, first_row, last_row, p, v_, v_, v_, x);
    if (iv(IV_STATUS) != 14) return false;
    iv(IV_D) = iv(IV_NEXTV);
    iv(IV_RESID) = iv(IV_D) + *p;
    iv(IV_RDIAG) = iv(IV_RESID) + *nb;
    iv(IV_J) = iv(IV_RDIAG) + diag;
    iv(IV_NEXTV) = iv(IV_J) + *nb * *p;
    return c != 13;
}

}  // namespace nl2sol

namespace {

// The difference Jacobian about xj, whose residuals are r0, into jac.
// False when a column failed at all four trial steps.
bool difference_jacobian(const int32_t *n, const int32_t *p, double *xj, const double *r0,
                         double *jac, const double *d, nl2_res_routine fnres, int32_t *iv_,
                         double *v_, int32_t *ipass, double *dpass, void *fpass) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    int32_t cnt = iv(IV_NGCALL) - 1;
    if (iv(IV_STATUS) == -1) iv(IV_NGCOV) -= 1;
    for (int32_t k = 0; k < *p; ++k) {
        const double xk = xj[k];
        const double h0 = v(V_DLTFDJ) * std::max(std::fabs(xk), 1.0 / d[k]);
        double h = h0;
        double *col = jac + static_cast<long>(k) * *n;
        for (;;) {
            int32_t nf = iv(IV_NFGCAL);
            xj[k] = xk + h;
            fnres(n, p, xj, &nf, col, ipass, dpass, fpass);
            ++cnt;
            if (nf > 0) break;
            h = -h / 2;
            if (std::fabs(h / h0) < 0.1) {
                iv(IV_TOOBIG) = 1;
                iv(IV_NGCALL) = cnt;
                return false;
            }
        }
        iv(IV_NGCALL) = cnt;
        xj[k] = xk;
        for (int32_t i = 0; i < *n; ++i) col[i] = (col[i] - r0[i]) / h;
    }
    return true;
}

void run(const int32_t *n, const int32_t *p, double *x, nl2_res_routine fnres,
         nl2_jac_routine fnjac, int32_t *iv_, const int32_t *liv, const int32_t *lv, double *v_,
         int32_t *ipass, double *dpass, void *fpass, rows &cells) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    if (!nl2sol::lay_out_callback_blocks(nullptr, n, n, p, x, iv_, liv, lv, v_, &cells.first,
                                         &cells.last, fnjac == nullptr))
        return;
    double *d = v.at(iv(IV_D)), *r = v.at(iv(IV_RESID)), *rdiag = v.at(iv(IV_RDIAG)), *jac = v.at(iv(IV_J));
    std::vector<double> x0, r0;
    // The Jacobian at xj with evaluation number cell; r0 the residuals there.
    auto jacobian = [&](double *xj, int32_t &cell, const double *rj) {
        if (fnjac) {
            fnjac(n, p, xj, &cell, jac, ipass, dpass, fpass);
            if (cell == 0) iv(IV_TOOBIG) = 1;
            return;
        }
        if (iv(IV_MODE) < 0 && v(V_DINIT) == 0) std::fill(d, d + *p, 1.0);
        difference_jacobian(n, p, xj, rj, jac, d, fnres, iv_, v_, ipass, dpass, fpass);
    };
    for (;;) {
        drn2g_(d, jac, iv_, liv, lv, n, n, &cells.first, &cells.last, p, r, rdiag, v_, x);
        const int32_t c = iv(IV_STATUS);
        if (c > 2) {
            if (iv(IV_REGD) > 0) iv(IV_REGD) = iv(IV_RDIAG);
            return;
        }
        if (c == 2) {
            jacobian(x, iv(IV_NFGCAL), r);
            continue;
        }
        int32_t nf = iv(IV_NFCALL);
        fnres(n, p, x, &nf, r, ipass, dpass, fpass);
        if (nf <= 0) {
            iv(IV_TOOBIG) = 1;
            continue;
        }
        if (c == -1 || c == -3) {
            jacobian(x, iv(IV_NFGCAL), r);
        } else if (c == -2) {
            // The Jacobian at the previous iterate, with its own residuals
            // when it is formed by differences.
            x0.assign(v.at(iv(IV_X0)), v.at(iv(IV_X0)) + *p);
            if (!fnjac) {
                r0.resize(*n);
                int32_t nf0 = iv(IV_NFJAC);
                fnres(n, p, x0.data(), &nf0, r0.data(), ipass, dpass, fpass);
                if (nf0 <= 0) {
                    iv(IV_TOOBIG) = 1;
                    continue;
                }
            }
            jacobian(x0.data(), iv(IV_NFJAC), r0.data());
            if (fnjac && iv(IV_NFJAC) <= 0) iv(IV_TOOBIG) = 1;
        }
    }
}

// The loop of dn2p_: blocks of at most nb rows; the diagnostics of each
// block of the final pass land at its rows of rdiag.
void run_blocks(const int32_t *n, const int32_t *maxrows, const int32_t *p, double *x,
                nl2_block_res_routine fnres, nl2_block_jac_routine fnjac, int32_t *iv_,
                const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass, double *dpass,
                void *fpass, rows &cells) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t nb = std::min(*n, *maxrows);
    if (!nl2sol::lay_out_callback_blocks(nullptr, n, &nb, p, x, iv_, liv, lv, v_, &cells.first,
                                         &cells.last, false))
        return;
    double *d = v.at(iv(IV_D)), *r = v.at(iv(IV_RESID)), *jac = v.at(iv(IV_J));
    int32_t rdpos = iv(IV_RDIAG);
    auto jacobian = [&] {
        fnjac(n, &nb, &cells.first, &cells.last, p, x, &iv(IV_NFGCAL), jac, ipass, dpass, fpass);
        if (iv(IV_NFGCAL) == 0) iv(IV_TOOBIG) = 1;
        rdpos = iv(IV_RDIAG) + cells.first - 1;
    };
    for (;;) {
        drn2g_(d, jac, iv_, liv, lv, n, &nb, &cells.first, &cells.last, p, r, v.at(rdpos), v_, x);
        const int32_t c = iv(IV_STATUS);
        if (c > 2) {
            if (iv(IV_REGD) > 0) iv(IV_REGD) = iv(IV_RDIAG);
            return;
        }
        if (c == 2 && *maxrows >= *n) {
            jacobian();
            continue;
        }
        int32_t nf = (c == 1 || c == -1) ? iv(IV_NFCALL) : iv(IV_NFGCAL);
        fnres(n, &nb, &cells.first, &cells.last, p, x, &nf, r, ipass, dpass, fpass);
        if (nf < 1) {
            iv(IV_TOOBIG) = 1;
            continue;
        }
        if (c == -2) {
            fnjac(n, &nb, &cells.first, &cells.last, p, v.at(iv(IV_X0)), &iv(IV_NFJAC), jac, ipass, dpass,
                  fpass);
            if (iv(IV_NFJAC) <= 0) iv(IV_TOOBIG) = 1;
        } else if (c != 1) {
            jacobian();
        }
    }
}

}  // namespace

extern "C" void dn2g_(const int32_t *n, const int32_t *p, double *x, nl2_res_routine fnres,
                      nl2_jac_routine fnjac, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v, int32_t *ipass, double *dpass, void *fpass) {
    static thread_local rows cells;
    run(n, p, x, fnres, fnjac, iv, liv, lv, v, ipass, dpass, fpass, cells);
}

extern "C" void dn2f_(const int32_t *n, const int32_t *p, double *x, nl2_res_routine fnres,
                      int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                      double *dpass, void *fpass) {
    static thread_local rows cells;
    run(n, p, x, fnres, nullptr, iv, liv, lv, v, ipass, dpass, fpass, cells);
}

extern "C" void dn2p_(const int32_t *n, const int32_t *maxrows, const int32_t *p, double *x,
                      nl2_block_res_routine fnres, nl2_block_jac_routine fnjac, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                      double *dpass, void *fpass) {
    static thread_local rows cells;
    if (*maxrows <= 0) {  // drn2g_ refuses a block size that is not positive
        iv[IV_STATUS - 1] = 66;
        return;
    }
    run_blocks(n, maxrows, p, x, fnres, fnjac, iv, liv, lv, v, ipass, dpass, fpass, cells);
}
