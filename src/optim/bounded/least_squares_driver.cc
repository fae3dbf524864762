// The bounded nonlinear least-squares driver by reverse communication: the
// row-block protocol of drn2g_ around the bounded core dg7itb_, without a
// covariance pass; its layer that forms Jacobians by differences inside the
// box; and the entries S calls once per round with all rows in one block.
#include <algorithm>
#include <cmath>

#include "optim/bounded/bounded.h"
#include "optim/nl2sol/nl2sol.h"
#include "optim/port/arrays.h"
#include "optim/port/port.h"

extern "C" void drn2gb_(const double *b, double *d, double *jac, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *n_,
                        const int32_t *ldj_, int32_t *first_row, int32_t *last_row,
                        const int32_t *p_, double *r, double *rdiag, double *v_, double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t n = *n_, ldj = *ldj_, p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t regression = 1, yes = -1;
    int32_t m = *last_row - *first_row + 1;
    // These look up their offsets in iv at each use because the offsets are not set until the
    // storage round further down.
    auto G = [&] { return v.at(iv(28)); };
    auto Y = [&] { return v.at(iv(28)) + p; };
    auto QTR = [&] { return v.at(iv(77)); };
    auto DIAG = [&] { return v.at(iv(77)) + p; };  // R's diagonal after the last one-block pass
    auto RF = [&] { return v.at(iv(78)); };
    auto zero = [&](double *a, int32_t len) { std::fill(a, a + len, 0.0); };
    auto core = [&] { dg7itb_(b, d, G(), iv_, liv, lv, p_, p_, v_, x, Y()); };
    int32_t c;

    if (iv(1) == 0) divset_(&regression, iv_, liv, lv, v_);
    c = iv(1);
    if (c <= 2) {
        iv(9) = 0;
        // The caller sets iv(2) nonzero when it could not evaluate at x; the core is run at once
        // to deal with it, and the remaining row blocks are skipped.
        if (iv(2) != 0) {
            if (c != 1) iv(1) = 2;
            goto run_core;
        }
        if (c == 1) {
            double t = dv2nrm_(&m, r);
            // A block norm above v(46) is treated like a failed evaluation, before it is squared
            // into the sum.
            if (t > v(46)) {
                iv(2) = 1;
                goto run_core;
            }
            v(10) += 0.5 * t * t;
            if (*last_row < n) goto next;
            if (*first_row == 1) iv(69) = iv(6);
            goto run_core;
        }
        if (c == -2) {
            // Y gathers the transposed Jacobian times r over the blocks; after the last block the
            // rows are started again for the next request.
            for (int32_t k = 0; k < p; ++k)
                Y()[k] += dd7tpr_(&m, jac + static_cast<long>(k) * ldj, r);
            if (*last_row < n) goto next;
            iv(1) = *first_row <= 1 ? 2 : -3;
            goto first;
        }
        // With iv(35) positive only the gradient is summed, and the triangular factor in RF stays
        // as it is.
        if (iv(35) >= 1) {
            iv(1) = 2;
            for (int32_t k = 0; k < p; ++k)
                G()[k] += dd7tpr_(&m, r, jac + static_cast<long>(k) * ldj);
            goto after;
        }
        if (iv(35) < 0 && ldj < n) {
            double t = dv2nrm_(&m, r);
            if (t > v(46)) {
                iv(2) = 1;
                iv(1) = 2;
                goto run_core;
            }
            v(10) += 0.5 * t * t;
        }
        if (iv(16) > 0) dd7upd_(d, jac, iv_, liv, lv, n_, ldj_, &m, last_row, p_, v_);
        dq7rad_(&m, ldj_, p_, QTR(), &yes, RF(), jac, r);
        // Clearing iv(69) keeps a later round from taking r for the residuals of a numbered
        // evaluation.
        iv(69) = 0;
        // RF is packed by rows of a lower triangle, so diagonal i is at i(i + 1)/2 - 1: 0, 2 and 5
        // for p = 3. The copy is needed because RF is zeroed before the diagonal is used again.
        if (*first_row == 1 && *last_row == n)
            for (long i = 1; i <= p; ++i) DIAG()[i - 1] = RF()[i * (i + 1) / 2 - 1];
    after:
        if (*last_row < n) goto next;
        if (iv(35) <= 0) {
            iv(81) = iv(7);
            // RF holds the transpose of R, so its product with QTR is the gradient, without
            // another pass over the rows.
            dl7vml_(p_, G(), RF(), QTR());
            iv(1) = 2;
            if (iv(35) != 0 && ldj < n) {
                // These blocks brought residuals and Jacobian together, so the core first gets the
                // function value in v(10), and the gradient only if it answers by asking for one.
                iv(1) = 1;
                core();
                if (iv(1) != 2) return;
            }
        }
        goto run_core;
    }

    if (p <= 0 || ldj <= 0 || n <= 0) {
        iv(1) = 66;
        return;
    }
    if (c == 14) goto start;
    if (c > 16) return;
    if (c >= 3 && c <= 11) goto run_core;
    if (c == 12) iv(1) = 13;
    // Room for the arrays placed below: 7p for the vectors plus p(p + 1)/2 for RF. For p = 3 that
    // is 21 + 6 = 27.
    if (iv(1) == 13) iv(4) += p * (p + 15) / 2;
    // G and Y have no storage yet, so x stands in for both in this round.
    dg7itb_(b, d, x, iv_, liv, lv, p_, p_, v_, x, x);
    if (iv(1) != 14) return;
    iv(28) = iv(47);
    iv(66) = iv(28) + 2 * p;
    iv(78) = iv(66) + p;
    iv(77) = iv(78) + pp;
    iv(59) = iv(77) + 2 * p;
    iv(47) = iv(59) + 2 * p;
    iv(57) = 0;
    if (c == 13) return;

start:
    if (v(38) >= 0) dv7scp_(p_, d, v.at(38));
    if (v(39) > 0) dv7scp_(p_, v.at(iv(59)), v.at(39));
    if (v(40) > 0) dv7scp_(p_, v.at(iv(59)) + p, v.at(40));
    iv(68) = iv(69) = 0;
    // When a block holds all rows the core starts directly; otherwise its first request is taken
    // here and turned into -1, with the sums cleared before the first block.
    if (ldj >= n) goto run_core;
    iv(1) = 14;
    core();
    if (iv(1) != 1) return;
    v(10) = 0;
    zero(G(), p);
    iv(1) = -1;
    zero(QTR(), p);
    iv(67) = 0;
    zero(Y(), p);
    zero(RF(), pp);
    goto first;

run_core:
    core();
    if (iv(1) == 2) {
        zero(G(), p);
        if (iv(35) > 0) goto count;
        zero(QTR(), p);
        iv(67) = 0;
        if (ldj < n || *first_row != 1) {
            iv(1) = iv(35) < 0 ? -3 : -2;
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        if (iv(35) < 0) {
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        // iv(7) numbers the evaluation whose residuals are wanted. If r still holds them they are
        // copied to rdiag, if rdiag holds them they are copied back to r, and otherwise the caller
        // must supply them again through request -2.
        if (iv(69) == iv(7)) {
            dv7cpy_(n_, rdiag, r);
        } else if (iv(68) == iv(7)) {
            dv7cpy_(n_, r, rdiag);
        } else {
            iv(1) = -2;
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        const int32_t ierr = 0;
        dq7apl_(ldj_, n_, p_, jac, rdiag, &ierr);
        // jac still holds the previous factorization, so Y becomes that Jacobian's transpose times
        // the current residuals without asking the caller. R's diagonal comes from DIAG.
        dr7tvm_(ldj_, p_, Y(), DIAG(), jac, rdiag);
        zero(RF(), pp);
        goto first;
    }
    if (iv(1) != 1) return;
    v(10) = 0;
    // The caller is about to overwrite r, so the residuals and their evaluation number are put
    // aside in rdiag and iv(68).
    if (iv(69) != 0 && iv(9) == 2) {
        iv(68) = iv(69);
        dv7cpy_(n_, rdiag, r);
        iv(67) = 0;
    }
    goto first;

count:
    iv(52) += 1;
    iv(6) += 1;
    iv(7) = iv(6);
    iv(1) = -1;

first:
    *last_row = 0;

// With n = 10 and ldj = 4 the blocks are rows 1 to 4, 5 to 8 and 9 to 10.
next:
    *first_row = *last_row + 1;
    *last_row = std::min(*last_row + ldj, n);
}

// ---- Difference Jacobians inside the box --------------------------------

namespace {
// The Jacobian in progress between the calls of drn2fb_.
struct difference_state {
    int32_t column = 0;     // column whose difference point the caller evaluates; 0: none
    int32_t answer = 0;     // the driver's request that the Jacobian answers (2 or -1)
    int32_t count = 0;      // residual evaluations, the driver's iv(30)
    bool want_r = false;    // residuals at x asked for before a gradient of a difference Hessian
    double saved = 0;       // x(column) before the step
    double step = 0;        // signed difference step of the column
};
// One state serves the whole program, so the rounds of two problems must not be interleaved.
difference_state fd;
}  // namespace

// Each return asks for one residual vector or ends the run. With col = 0 the caller puts the
// residuals in r, with col = j in column j of jac. Columns are taken n apart, so ldj must equal n.
extern "C" void drn2fb_(const double *b, double *d, double *jac, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *n_,
                        const int32_t *ldj, int32_t *first_row, int32_t *last_row,
                        const int32_t *p_, double *r, double *rdiag, double *v_, double *x,
                        int32_t *col) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t n = *n_, p = *p_;
    int32_t j = 0;
    *col = 0;
    if (iv(1) > 2 || iv(1) == 0) fd = difference_state{};  // a start or continuation
    if (fd.want_r) {
        fd.want_r = false;
        if (iv(2) != 0) {
            iv(1) = fd.answer;
            goto driver;
        }
        goto jacobian;
    }
    if (fd.column > 0) {
        j = fd.column;
        fd.column = 0;
        // x is restored before anything else, so a failed evaluation also leaves the driver with
        // the true point.
        x[j - 1] = fd.saved;
        if (iv(2) != 0) {
            iv(1) = fd.answer;
            goto driver;
        }
        fd.count += 1;
        iv(30) = fd.count;
        double *cj = jac + static_cast<long>(j - 1) * n;
        for (int32_t i = 0; i < n; ++i) cj[i] = (cj[i] - r[i]) / fd.step;
        goto columns;
    }

driver:
    for (;;) {
        drn2gb_(b, d, jac, iv_, liv, lv, n_, ldj, first_row, last_row, p_, r, rdiag, v_, x);
        fd.answer = iv(1);
        if (fd.answer == -1) {
            // A gradient at a difference point of the Hessian: the residuals
            // there come first, the Jacobian is formed about them.
            iv(53) -= 1;
            fd.want_r = true;
            iv(1) = 1;
            return;
        }
        if (fd.answer != 2) return;
    jacobian:
        // With v(38) = 0 the driver's start filled d with zeros; ones keep 1.0 / d finite in the
        // step below.
        if (iv(35) < 0 && v(38) == 0) std::fill(d, d + p, 1.0);
        // One is taken off and each differenced column adds one: from iv(30) = 5, two free columns
        // give 4, 5, 6.
        fd.count = iv(30) - 1;
        j = 0;
    columns:
        for (++j; j <= p; ++j) {
            const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], xj = x[j - 1];
            double *cj = jac + static_cast<long>(j - 1) * n;
            // A variable fixed by its bounds cannot move, so its column is zero and costs no
            // evaluation.
            if (lo >= hi) {
                std::fill(cj, cj + n, 0.0);
                continue;
            }
            const double h0 = v(43) * std::max(std::fabs(xj), 1.0 / d[j - 1]);
            double h;
            // A forward step is preferred, a backward one is taken if it would cross the upper
            // bound. With x = 1, h0 = 0.01 and bounds 0 and 1.005 the step is -0.01.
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
            iv(1) = 2;
            return;
        }
        iv(30) = fd.count;
        // j is still at most p only if the loop broke off for lack of room; the driver then sees a
        // failed evaluation.
        if (j <= p) iv(2) = 1;
        iv(1) = fd.answer;
    }
}

// ---- Entries for S ------------------------------------------------------

extern "C" void n2b1_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                      double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                      const int32_t *lv, double *v) {
    // The row range need not survive between calls: with ldj = n the single block is rows 1 to n
    // in each round.
    int32_t first = 1, last = *n;
    drn2gb_(b, d, jac, iv, liv, lv, n, n, &first, &last, p, r, rdiag, v, x);
}

extern "C" void n2b0_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                      double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                      const int32_t *lv, double *v, int32_t *col) {
    // The column in progress is kept in fd, not in the arguments, so S must pass the same arrays
    // back unchanged except for the residuals asked for and iv(2).
    int32_t first = 1, last = *n;
    drn2fb_(b, d, jac, iv, liv, lv, n, n, &first, &last, p, r, rdiag, v, x, col);
}
