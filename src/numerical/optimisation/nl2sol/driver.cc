// The adaptive nonlinear least-squares driver by reverse communication:
// it owns the residual and Jacobian rows, which the caller may hand over
// in blocks of at most ldj rows.  It accumulates f, folds the rows into R
// and Q'r, forms the gradient and the secant vector y, saves residuals so
// that a Jacobian meets the right ones, and runs the final covariance and
// diagnostics pass; the iteration itself is dg7lit_, or dg7itb_ in the box.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

// Serves one call of a loop in which the caller supplies rows and calls again. IV_STATUS on entry
// tells what has arrived; the block is folded in, and either the next row range is returned or,
// after the last block, core() runs the iteration and its new status selects the next request. The
// sums f, G, Y, Q'r and R live in v between calls and are cleared before a new pass. drn2g_ enters
// without bounds, and only that path reaches the covariance pass, which ends in finish_pass.
void nl2sol::drive_rows(bool bounded, const double *b, double *d, double *jac, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *n_,
                        const int32_t *ldj_, int32_t *first_row, int32_t *last_row,
                        const int32_t *p_, double *r, double *rdiag, double *v_, double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t n = *n_, ldj = *ldj_, p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t regression = 1, no = 0, yes = -1;
    int32_t m = *last_row - *first_row + 1;
    auto G = [&] { return v.at(iv(IV_G)); };
    // The bounded layout keeps y behind g and R's last diagonal behind Q'r.
    auto Y = [&] { return bounded ? v.at(iv(IV_G)) + p : v.at(iv(IV_Y)); };
    auto QTR = [&] { return v.at(iv(IV_QTR)); };
    auto DIAG = [&] { return v.at(iv(IV_QTR)) + p; };  // R's diagonal after the last one-block pass
    auto RF = [&] { return v.at(iv(IV_RMAT)); };
    auto zero = [&](double *a, int32_t len) { std::fill(a, a + len, 0.0); };
    auto core = [&] {
        if (bounded)
            dg7itb_(b, d, G(), iv_, liv, lv, p_, p_, v_, x, Y());
        else
            dg7lit_(d, G(), iv_, liv, lv, p_, p_, v_, x, Y());
    };
    auto finish_pass = [&] {
        int32_t lh = pp;
        dc7vfn_(iv_, v.at(iv(IV_LMAT)), &lh, liv, lv, n_, p_, v_);
    };
    int32_t c;

    if (iv(IV_STATUS) == 0) divset_(&regression, iv_, liv, lv, v_);
    c = iv(IV_STATUS);
    if (c <= 2) {
        iv(IV_RESTOR) = 0;
        // A failed evaluation skips the accumulation; the negative pass codes are mapped to 2
        // before the core sees them.
        if (iv(IV_TOOBIG) != 0) {
            if (c != 1) iv(IV_STATUS) = 2;
            goto run_core;
        }
        if (c == 1) {
            double t = dv2nrm_(&m, r);
            // The norm is tested before it is squared, since t * t could overflow; blocks still to
            // come are then not requested.
            if (t > v(V_RLIMIT)) {
                iv(IV_TOOBIG) = 1;
                goto run_core;
            }
            v(V_F) += 0.5 * t * t;
            if (*last_row < n) goto next;
            // IV_RNF names the evaluation that r belongs to, which makes sense only when one block
            // holds all rows. Zero means that r cannot be reused.
            if (*first_row == 1) iv(IV_RNF) = iv(IV_NFCALL);
            goto run_core;
        }
        if (c == -2) {
            for (int32_t k = 0; k < p; ++k) Y()[k] += dd7tpr_(&m, jac + static_cast<long>(k) * ldj, r);
            if (*last_row < n) goto next;
            // y is complete, and a further pass from row 1 builds R and Q'r.
            iv(IV_STATUS) = *first_row <= 1 ? 2 : -3;
            goto first;
        }
        if (!bounded && iv(IV_MODE) > p) {
            int32_t lh = pp;
            dn2lrd_(jac, iv_, v.at(iv(IV_LMAT)), &lh, liv, lv, ldj_, &m, p_, r, rdiag, v_);
            if (*last_row < n) goto next;
            if (*first_row <= 1) {
                zero(RF(), pp);
                dq7rad_(&m, ldj_, p_, r, &no, RF(), jac, r);
                iv(IV_RNF) = 0;
            }
            finish_pass();
            return;
        }
        // Modes 1 to p want a gradient for Hessian differences, so J'r is summed directly and R
        // stays untouched.
        if (iv(IV_MODE) >= 1) {
            iv(IV_STATUS) = 2;
            for (int32_t k = 0; k < p; ++k) G()[k] += dd7tpr_(&m, r, jac + static_cast<long>(k) * ldj);
            goto after;
        }
        // In the opening blockwise pass residuals and Jacobian arrive together, so f is summed
        // here too.
        if (iv(IV_MODE) < 0 && ldj < n) {
            double t = dv2nrm_(&m, r);
            if (t > v(V_RLIMIT)) {
                iv(IV_TOOBIG) = 1;
                iv(IV_STATUS) = 2;
                goto run_core;
            }
            v(V_F) += 0.5 * t * t;
        }
        if (iv(IV_DTYPE) > 0) dd7upd_(d, jac, iv_, liv, lv, n_, ldj_, &m, last_row, p_, v_);
        // Folding overwrites r, which is why IV_RNF is cleared next, and leaves in jac the
        // Householder vectors that a one-block run applies at the next gradient.
        dq7rad_(&m, ldj_, p_, QTR(), &yes, RF(), jac, r);
        iv(IV_RNF) = 0;
        if (bounded && *first_row == 1 && *last_row == n)
            for (long i = 1; i <= p; ++i) DIAG()[i - 1] = RF()[i * (i + 1) / 2 - 1];
    after:
        if (*last_row < n) goto next;
        if (iv(IV_MODE) <= 0) {
            iv(IV_NFJAC) = iv(IV_NFGCAL);
            // R packed by columns is R' packed by rows, so this product is R'Q'r = J'r.
            dl7vml_(p_, G(), RF(), QTR());
            iv(IV_STATUS) = 2;
            // Both f and the gradient are ready, so the core runs first for f with status 1 and,
            // if it answers 2, once more for the gradient.
            if (iv(IV_MODE) != 0 && ldj < n) {
                iv(IV_STATUS) = 1;
                core();
                if (iv(IV_STATUS) != 2) {
                    if (bounded) return;  // no covariance pass in the box
                    goto final;
                }
            }
        }
        goto run_core;
    }

    if (p <= 0 || ldj <= 0 || n <= 0) {
        iv(IV_STATUS) = 66;
        return;
    }
    if (c == 14) goto start;
    if (c > 16) return;
    if (c >= 3 && c <= 11) goto run_core;
    if (c == 12) iv(IV_STATUS) = 13;
    if (bounded) {
        // Room for seven vectors of length p and the packed R: p = 3 gives 21 + 6 = 27. The
        // offsets assigned below must add up to the same amount.
        if (iv(IV_STATUS) == 13) iv(IV_VNEED) += p * (p + 15) / 2;
        dg7itb_(b, d, x, iv_, liv, lv, p_, p_, v_, x, x);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_G) = iv(IV_NEXTV);
        iv(IV_JCN) = iv(IV_G) + 2 * p;
        iv(IV_RMAT) = iv(IV_JCN) + p;
        iv(IV_QTR) = iv(IV_RMAT) + pp;
        iv(IV_DTOL) = iv(IV_QTR) + 2 * p;
        iv(IV_NEXTV) = iv(IV_DTOL) + 2 * p;
        iv(IV_RDREQ) = 0;
    } else {
        if (iv(IV_STATUS) == 13) {
            iv(IV_IVNEED) += p;
            // Six vectors and the packed R here: p = 3 gives 18 + 6 = 24.
            iv(IV_VNEED) += p * (p + 13) / 2;
        }
        dg7lit_(d, x, iv_, liv, lv, p_, p_, v_, x, x);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_IPIVOT) = iv(IV_NEXTIV);
        iv(IV_NEXTIV) += p;
        iv(IV_Y) = iv(IV_NEXTV);
        iv(IV_G) = iv(IV_Y) + p;
        iv(IV_JCN) = iv(IV_G) + p;
        iv(IV_RMAT) = iv(IV_JCN) + p;
        iv(IV_QTR) = iv(IV_RMAT) + pp;
        iv(IV_DTOL) = iv(IV_QTR) + p;
        iv(IV_NEXTV) = iv(IV_DTOL) + 2 * p;
    }
    // Entry code 13 stops after the storage is laid out, while 12 goes on to the first iteration.
    if (c == 13) return;

start:
    if (v(V_DINIT) >= 0) dv7scp_(p_, d, v.at(V_DINIT));
    if (v(V_DTINIT) > 0) dv7scp_(p_, v.at(iv(IV_DTOL)), v.at(V_DTINIT));
    if (v(V_D0INIT) > 0) dv7scp_(p_, v.at(iv(IV_DTOL)) + p, v.at(V_D0INIT));
    iv(IV_REGDNF) = iv(IV_RNF) = 0;
    if (ldj >= n) goto run_core;
    iv(IV_STATUS) = 14;
    core();
    if (iv(IV_STATUS) != 1) {
        if (bounded) return;
        goto final;
    }
    v(V_F) = 0;
    zero(G(), p);
    iv(IV_STATUS) = -1;
    zero(QTR(), p);
    iv(IV_REGD) = 0;
    zero(Y(), p);
    zero(RF(), pp);
    goto first;

run_core:
    core();
    if (iv(IV_STATUS) == 2) {
        zero(G(), p);
        if (iv(IV_MODE) > 0) goto count;
        zero(QTR(), p);
        iv(IV_REGD) = 0;
        if (ldj < n || *first_row != 1) {
            iv(IV_STATUS) = iv(IV_MODE) < 0 ? (bounded ? -3 : -1) : -2;
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        if (iv(IV_MODE) < 0) {
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        // y needs the residuals of evaluation IV_NFGCAL. They come from r or from the copy in
        // rdiag, whichever carries that index; if neither does, status -2 asks for them.
        if (iv(IV_RNF) == iv(IV_NFGCAL)) {
            dv7cpy_(n_, rdiag, r);
        } else if (iv(IV_REGDNF) == iv(IV_NFGCAL)) {
            dv7cpy_(n_, r, rdiag);
        } else {
            iv(IV_STATUS) = -2;
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        const int32_t ierr = 0;
        // jac still holds the previous factorisation, so applying Q' and then R' yields the old J'
        // times the new r. This has to happen before R is cleared.
        dq7apl_(ldj_, n_, p_, jac, rdiag, &ierr);
        if (bounded)
            dr7tvm_(ldj_, p_, Y(), DIAG(), jac, rdiag);
        else
            dl7vml_(p_, Y(), RF(), rdiag);
        zero(RF(), pp);
        goto first;
    }
    if (iv(IV_STATUS) == 1) {
        v(V_F) = 0;
        // Keeps the residuals before the caller overwrites r, so a return to that point needs no
        // new evaluation. rdiag is shared with the diagnostics, hence the reset of IV_REGD.
        if (iv(IV_RNF) != 0 && iv(IV_RESTOR) == 2) {
            iv(IV_REGDNF) = iv(IV_RNF);
            dv7cpy_(n_, rdiag, r);
            iv(IV_REGD) = 0;
        }
        goto first;
    }
    if (bounded) return;

final:
    if (iv(IV_COVMAT) != 0 || iv(IV_REGD) != 0) return;
    if (iv(IV_FDH) <= 0) {
        iv(IV_COVMAT) = iv(IV_FDH);
        iv(IV_REGD) = iv(IV_FDH);
        return;
    }
    if (iv(IV_RDREQ) <= 0) return;
    {
        int32_t k = 0;
        if (iv(IV_RDREQ) % 4 >= 2) k = 1;
        // Request 3 with IV_COVREQ = 1 gives k = 3; with IV_COVREQ = 2 it gives k = 1, and dc7vfn_
        // inverts the Hessian instead of using sandwich sums.
        if (iv(IV_RDREQ) % 2 == 1 && std::abs(iv(IV_COVREQ)) <= 1) k += 2;
        if (k == 0) {
            iv(IV_CNVCOD) = iv(IV_STATUS);
            finish_pass();
            return;
        }
        iv(IV_MODE) = p + k;
        iv(IV_NGCALL) += 1;
        iv(IV_NGCOV) += 1;
        iv(IV_CNVCOD) = iv(IV_STATUS);
        // The factor sits at IV_LMAT, so the Hessian's own storage can take the sums.
        if (k >= 2) zero(v.at(std::abs(iv(IV_H))), pp);
    }

count:
    iv(IV_NFCOV) += 1;
    iv(IV_NFCALL) += 1;
    iv(IV_NFGCAL) = iv(IV_NFCALL);
    iv(IV_STATUS) = -1;

first:
    *last_row = 0;

// With n = 10 and ldj = 4 the ranges are 1-4, 5-8 and 9-10.
next:
    *first_row = *last_row + 1;
    *last_row = std::min(*last_row + ldj, n);
}

extern "C" void drn2g_(double *d, double *jac, int32_t *iv, const int32_t *liv, const int32_t *lv,
                       const int32_t *n, const int32_t *ldj, int32_t *first_row,
                       int32_t *last_row, const int32_t *p, double *r, double *rdiag, double *v,
                       double *x) {
    nl2sol::drive_rows(false, nullptr, d, jac, iv, liv, lv, n, ldj, first_row, last_row, p, r,
                       rdiag, v, x);
}
