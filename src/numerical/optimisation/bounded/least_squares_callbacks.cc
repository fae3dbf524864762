// The bounded least-squares callback drivers: loops over drn2gb_ that call
// the caller's residual and Jacobian routines with all rows in one block
// (dn2gb_), form the Jacobian by differences inside the box (dn2fb_), or
// ask for blocks of at most maxrows rows (dn2pb_).
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

namespace {

// The Jacobian at x by differences about the residuals r, each step inside
// the box and retried at half length (alternating sides when both have
// room); false when a column fails.
bool box_differences(const double *b, const int32_t *n, const int32_t *p, double *x,
                     const double *r, double *jac, const double *d, nl2_res_routine fnres,
                     int32_t *iv_, double *v_, int32_t *ipass, double *dpass, void *fpass) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    // The one gradient already counted is replaced by the number of residual calls made here: with
    // IV_NGCALL = 5 and three free columns that succeed at once, the count ends at 7.
    int32_t cnt = iv(IV_NGCALL) - 1;
    if (iv(IV_STATUS) == -1) iv(IV_NGCOV) -= 1;
    for (int32_t j = 0; j < *p; ++j) {
        const double lo = b[2 * j], hi = b[2 * j + 1], xj = x[j];
        double *col = jac + static_cast<long>(j) * *n;
        // A parameter whose bounds coincide cannot move, so its column is zero and costs no
        // evaluation.
        if (lo >= hi) {
            std::fill(col, col + *n, 0.0);
            continue;
        }
        // The step scales with the larger of |x| and 1/d, which keeps it usable at x = 0 but needs
        // nonzero entries in d.
        const double h0 = v(V_DLTFDJ) * std::max(std::fabs(xj), 1.0 / d[j]);
        const bool up = xj + h0 <= hi, down = xj - h0 >= lo;
        // With x = 0.5 in [0, 1] and h0 = 0.6 neither side has room, and the whole Jacobian is
        // reported as failed through IV_TOOBIG.
        if (!up && !down) {
            iv(IV_TOOBIG) = 1;
            iv(IV_NGCALL) = cnt;
            return false;
        }
        // With room on both sides the trials are h0, -h0/2, h0/4 and -h0/8; the next, h0/16, falls
        // under the 0.1 limit and ends the attempt. With one side free the sign stays the same.
        const double factor = up && down ? -0.5 : 0.5;
        double h = up ? h0 : -h0;
        for (;;) {
            x[j] = xj + h;
            // A copy is passed so that a routine signalling failure through nf leaves IV_NFGCAL
            // intact for the retry.
            int32_t nf = iv(IV_NFGCAL);
            fnres(n, p, x, &nf, col, ipass, dpass, fpass);
            ++cnt;
            if (nf > 0) break;
            h *= factor;
            if (std::fabs(h / h0) < 0.1) {
                x[j] = xj;
                iv(IV_TOOBIG) = 1;
                iv(IV_NGCALL) = cnt;
                return false;
            }
        }
        iv(IV_NGCALL) = cnt;
        x[j] = xj;
        // The column held the residuals at the moved point until now; dividing by the signed h
        // makes backward steps come out right as well.
        for (int32_t i = 0; i < *n; ++i) col[i] = (col[i] - r[i]) / h;
    }
    return true;
}

// Shared loop of dn2gb_ and dn2fb_; a null fnjac selects differences. drn2gb_ hands back a status
// that says what to evaluate at x: 2 asks for the Jacobian alone, 1 for residuals, zero or less
// for both, and 3 or more ends the run.
void run_one_block(const int32_t *n, const int32_t *p, double *x, const double *b,
                   nl2_res_routine fnres, nl2_jac_routine fnjac, int32_t *iv_,
                   const int32_t *liv, const int32_t *lv, double *v_, int32_t *ipass,
                   double *dpass, void *fpass, block_rows &cells) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    if (!nl2sol::lay_out_callback_blocks(b, n, n, p, x, iv_, liv, lv, v_, &cells.first, &cells.last,
                                         fnjac == nullptr))
        return;
    // The offsets in iv can be turned into pointers only once the layout has succeeded.
    double *d = v.at(iv(IV_D)), *r = v.at(iv(IV_RESID)), *rdiag = v.at(iv(IV_RDIAG)), *jac = v.at(iv(IV_J));
    auto jacobian = [&] {
        if (fnjac) {
            fnjac(n, p, x, &iv(IV_NFGCAL), jac, ipass, dpass, fpass);
            if (iv(IV_NFGCAL) == 0) iv(IV_TOOBIG) = 1;
            return;
        }
        // Before the first iteration d may not have been set yet, and box_differences divides by
        // it.
        if (iv(IV_MODE) < 0 && v(V_DINIT) == 0) std::fill(d, d + *p, 1.0);
        // The result can be ignored because a failure is already recorded in IV_TOOBIG, which
        // drn2gb_ sees on the next turn.
        box_differences(b, n, p, x, r, jac, d, fnres, iv_, v_, ipass, dpass, fpass);
    };
    for (;;) {
        drn2gb_(b, d, jac, iv_, liv, lv, n, n, &cells.first, &cells.last, p, r, rdiag, v_, x);
        const int32_t c = iv(IV_STATUS);
        if (c >= 3) return;
        if (c == 2) {
            jacobian();
            continue;
        }
        int32_t nf = iv(IV_NFCALL);
        fnres(n, p, x, &nf, r, ipass, dpass, fpass);
        if (nf <= 0)
            iv(IV_TOOBIG) = 1;
        else if (c <= 0)
            jacobian();  // -1, and -2 answered at x
    }
}

}  // namespace

extern "C" void dn2gb_(const int32_t *n, const int32_t *p, double *x, const double *b,
                       nl2_res_routine fnres, nl2_jac_routine fnjac, int32_t *iv,
                       const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                       double *dpass, void *fpass) {
    // The row range lives in an entry of optimisation_st() kept for this routine, so it outlasts
    // the call and does not mix with that of dn2fb_ or dn2pb_.
    block_rows &cells = optimisation_st().dn2gb_rows;
    run_one_block(n, p, x, b, fnres, fnjac, iv, liv, lv, v, ipass, dpass, fpass, cells);
}

extern "C" void dn2fb_(const int32_t *n, const int32_t *p, double *x, const double *b,
                       nl2_res_routine fnres, int32_t *iv, const int32_t *liv,
                       const int32_t *lv, double *v, int32_t *ipass, double *dpass,
                       void *fpass) {
    block_rows &cells = optimisation_st().dn2fb_rows;
    run_one_block(n, p, x, b, fnres, nullptr, iv, liv, lv, v, ipass, dpass, fpass, cells);
}

extern "C" void dn2pb_(const int32_t *n, const int32_t *maxrows, const int32_t *p, double *x,
                       const double *b, nl2_block_res_routine fnres,
                       nl2_block_jac_routine fnjac, int32_t *iv_, const int32_t *liv,
                       const int32_t *lv, double *v_, int32_t *ipass, double *dpass,
                       void *fpass) {
    block_rows &cells = optimisation_st().dn2pb_rows;
    port::ivec iv{iv_};
    port::dvec v{v_};
    if (*maxrows <= 0) {  // the driver refuses a block size that is not positive
        iv(IV_STATUS) = 66;
        return;
    }
    // Rows per block: n = 10 with maxrows = 4 gives blocks of at most 4 rows, while n = 3 fits in
    // a single block of 3.
    const int32_t nb = std::min(*n, *maxrows);
    if (!nl2sol::lay_out_callback_blocks(b, n, &nb, p, x, iv_, liv, lv, v_, &cells.first,
                                         &cells.last, false))
        return;
    double *d = v.at(iv(IV_D)), *r = v.at(iv(IV_RESID)), *jac = v.at(iv(IV_J));
    // rdiag has storage of its own only when one block holds all rows; otherwise it aliases r, and
    // whatever is written through it lands in the residuals.
    double *rdiag = *n <= *maxrows ? v.at(iv(IV_RDIAG)) : r;
    for (;;) {
        drn2gb_(b, d, jac, iv_, liv, lv, n, &nb, &cells.first, &cells.last, p, r, rdiag, v_, x);
        const int32_t c = iv(IV_STATUS);
        if (c >= 3) return;
        // With a single block r still holds all residuals at x, so the Jacobian is enough. With
        // several blocks r holds one block only, and status 2 falls through to evaluate residuals
        // and Jacobian for the rows asked for.
        if (c == 2 && *n <= *maxrows) {
            fnjac(n, &nb, &cells.first, &cells.last, p, x, &iv(IV_NFGCAL), jac, ipass, dpass, fpass);
            if (iv(IV_NFGCAL) == 0) iv(IV_TOOBIG) = 1;
            continue;
        }
        // Statuses -1, 0 and 1 carry the number of the current evaluation; the others refer to the
        // point whose gradient is wanted, which has its own number.
        int32_t nf = std::abs(c) <= 1 ? iv(IV_NFCALL) : iv(IV_NFGCAL);
        fnres(n, &nb, &cells.first, &cells.last, p, x, &nf, r, ipass, dpass, fpass);
        if (nf <= 0) {
            iv(IV_TOOBIG) = 1;
        } else if (c == -2) {
            // Here the residuals belong to x but the Jacobian to the earlier point X0, so the call
            // takes that point and its evaluation number IV_NFJAC.
            fnjac(n, &nb, &cells.first, &cells.last, p, v.at(iv(IV_X0)), &iv(IV_NFJAC), jac, ipass,
                  dpass, fpass);
            if (iv(IV_NFJAC) <= 0) iv(IV_TOOBIG) = 1;
        } else if (c == -3 || c == -1 || c == 2) {
            fnjac(n, &nb, &cells.first, &cells.last, p, x, &iv(IV_NFGCAL), jac, ipass, dpass, fpass);
            if (iv(IV_NFGCAL) == 0) iv(IV_TOOBIG) = 1;
        }
    }
}
