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
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/port.h"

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
    auto G = [&] { return v.at(iv(28)); };
    // The bounded layout keeps y behind g and R's last diagonal behind Q'r.
    auto Y = [&] { return bounded ? v.at(iv(28)) + p : v.at(iv(48)); };
    auto QTR = [&] { return v.at(iv(77)); };
    auto DIAG = [&] { return v.at(iv(77)) + p; };  // R's diagonal after the last one-block pass
    auto RF = [&] { return v.at(iv(78)); };
    auto zero = [&](double *a, int32_t len) { std::fill(a, a + len, 0.0); };
    auto core = [&] {
        if (bounded)
            dg7itb_(b, d, G(), iv_, liv, lv, p_, p_, v_, x, Y());
        else
            dg7lit_(d, G(), iv_, liv, lv, p_, p_, v_, x, Y());
    };
    auto finish_pass = [&] {
        int32_t lh = pp;
        dc7vfn_(iv_, v.at(iv(42)), &lh, liv, lv, n_, p_, v_);
    };
    int32_t c;

    if (iv(1) == 0) divset_(&regression, iv_, liv, lv, v_);
    c = iv(1);
    if (c <= 2) {
        iv(9) = 0;
        if (iv(2) != 0) {
            if (c != 1) iv(1) = 2;
            goto run_core;
        }
        if (c == 1) {
            double t = dv2nrm_(&m, r);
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
            for (int32_t k = 0; k < p; ++k) Y()[k] += dd7tpr_(&m, jac + static_cast<long>(k) * ldj, r);
            if (*last_row < n) goto next;
            iv(1) = *first_row <= 1 ? 2 : -3;
            goto first;
        }
        if (!bounded && iv(35) > p) {
            int32_t lh = pp;
            dn2lrd_(jac, iv_, v.at(iv(42)), &lh, liv, lv, ldj_, &m, p_, r, rdiag, v_);
            if (*last_row < n) goto next;
            if (*first_row <= 1) {
                zero(RF(), pp);
                dq7rad_(&m, ldj_, p_, r, &no, RF(), jac, r);
                iv(69) = 0;
            }
            finish_pass();
            return;
        }
        if (iv(35) >= 1) {
            iv(1) = 2;
            for (int32_t k = 0; k < p; ++k) G()[k] += dd7tpr_(&m, r, jac + static_cast<long>(k) * ldj);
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
        iv(69) = 0;
        if (bounded && *first_row == 1 && *last_row == n)
            for (long i = 1; i <= p; ++i) DIAG()[i - 1] = RF()[i * (i + 1) / 2 - 1];
    after:
        if (*last_row < n) goto next;
        if (iv(35) <= 0) {
            iv(81) = iv(7);
            dl7vml_(p_, G(), RF(), QTR());
            iv(1) = 2;
            if (iv(35) != 0 && ldj < n) {
                iv(1) = 1;
                core();
                if (iv(1) != 2) {
                    if (bounded) return;  // no covariance pass in the box
                    goto final;
                }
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
    if (bounded) {
        if (iv(1) == 13) iv(4) += p * (p + 15) / 2;
        dg7itb_(b, d, x, iv_, liv, lv, p_, p_, v_, x, x);
        if (iv(1) != 14) return;
        iv(28) = iv(47);
        iv(66) = iv(28) + 2 * p;
        iv(78) = iv(66) + p;
        iv(77) = iv(78) + pp;
        iv(59) = iv(77) + 2 * p;
        iv(47) = iv(59) + 2 * p;
        iv(57) = 0;
    } else {
        if (iv(1) == 13) {
            iv(3) += p;
            iv(4) += p * (p + 13) / 2;
        }
        dg7lit_(d, x, iv_, liv, lv, p_, p_, v_, x, x);
        if (iv(1) != 14) return;
        iv(76) = iv(46);
        iv(46) += p;
        iv(48) = iv(47);
        iv(28) = iv(48) + p;
        iv(66) = iv(28) + p;
        iv(78) = iv(66) + p;
        iv(77) = iv(78) + pp;
        iv(59) = iv(77) + p;
        iv(47) = iv(59) + 2 * p;
    }
    if (c == 13) return;

start:
    if (v(38) >= 0) dv7scp_(p_, d, v.at(38));
    if (v(39) > 0) dv7scp_(p_, v.at(iv(59)), v.at(39));
    if (v(40) > 0) dv7scp_(p_, v.at(iv(59)) + p, v.at(40));
    iv(68) = iv(69) = 0;
    if (ldj >= n) goto run_core;
    iv(1) = 14;
    core();
    if (iv(1) != 1) {
        if (bounded) return;
        goto final;
    }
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
            iv(1) = iv(35) < 0 ? (bounded ? -3 : -1) : -2;
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
        if (iv(35) < 0) {
            zero(Y(), p);
            zero(RF(), pp);
            goto first;
        }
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
        if (bounded)
            dr7tvm_(ldj_, p_, Y(), DIAG(), jac, rdiag);
        else
            dl7vml_(p_, Y(), RF(), rdiag);
        zero(RF(), pp);
        goto first;
    }
    if (iv(1) == 1) {
        v(10) = 0;
        if (iv(69) != 0 && iv(9) == 2) {
            iv(68) = iv(69);
            dv7cpy_(n_, rdiag, r);
            iv(67) = 0;
        }
        goto first;
    }
    if (bounded) return;

final:
    if (iv(26) != 0 || iv(67) != 0) return;
    if (iv(74) <= 0) {
        iv(26) = iv(74);
        iv(67) = iv(74);
        return;
    }
    if (iv(57) <= 0) return;
    {
        int32_t k = 0;
        if (iv(57) % 4 >= 2) k = 1;
        if (iv(57) % 2 == 1 && std::abs(iv(15)) <= 1) k += 2;
        if (k == 0) {
            iv(55) = iv(1);
            finish_pass();
            return;
        }
        iv(35) = p + k;
        iv(30) += 1;
        iv(53) += 1;
        iv(55) = iv(1);
        if (k >= 2) zero(v.at(std::abs(iv(56))), pp);
    }

count:
    iv(52) += 1;
    iv(6) += 1;
    iv(7) = iv(6);
    iv(1) = -1;

first:
    *last_row = 0;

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
