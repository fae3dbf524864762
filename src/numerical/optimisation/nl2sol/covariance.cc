// Covariance and regression diagnostics of a least-squares fit: the
// finite-difference Hessian (from gradients or from function values), the
// per-row diagnostics and sandwich sums, and the final scaling by sigma^2.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

using port::packed;

// Turns the Hessian or Cholesky factor of a finished fit into a covariance matrix and per-row
// diagnostics. df7hes_ is entered once per evaluation: it perturbs x, asks for a function value
// (request 1) or a gradient (request 2), and resumes from counters in iv and v, which must survive
// between calls. dn2lrd_ then sums row contributions block by block, and dc7vfn_ restores the
// status and scales the result. IV_MODE is a column index in the first part and p plus a job code
// in the other two.
void nl2sol::start_difference_hessian(int32_t *iv_, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    iv(IV_H) = -std::abs(iv(IV_H));
    v(V_FSAVE) = v(V_F);
    iv(IV_KAGQT) = -1;
    iv(IV_FDH) = 0;
}

// On entry k <= 0 starts a run and 1 to p means that an evaluation for column k has come back.
// Request 3 reports the end, with IV_FDH holding the Hessian's position or -2 on failure.
extern "C" void df7hes_(const double *d, double *g, int32_t *request, int32_t *iv_,
                        const int32_t *, const int32_t *, const int32_t *p_, double *v_,
                        double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    int32_t k = iv(IV_MODE);
    *request = 4;
    if (k <= 0) nl2sol::start_difference_hessian(iv_, v_);
    if (k > p) return;
    double *H = v.at(std::abs(iv(IV_H)));
    auto Hk = [&](long i, long j) -> double & { return H[packed(i, j) - 1]; };
    double *wp = v.at(iv(IV_W)) + p;  // g0, or the steps h_1..h_p
    // Steps away from zero, with 1/dk as the least size assumed for x: xk = -4, dk = 1, rel = 0.01
    // gives -0.04.
    auto side = [&](double xk, double dk, double rel) {
        double h = rel * std::max(std::fabs(xk), 1.0 / dk);
        return xk < 0 ? -h : h;
    };
    if (iv(IV_COVREQ) >= 0) {
        if (k <= 0) {
            std::copy(g, g + p, wp);
            iv(IV_SWITCH) = iv(IV_NFGCAL);
        } else {
            x[k - 1] = v(V_XSAVE);
            double h = v(V_HSAVE);
            if (iv(IV_TOOBIG) != 0) {
                // The first step has the sign of x, so a failed evaluation is retried at minus
                // half the step; after that the signs differ and a second failure ends the run.
                if (h * x[k - 1] > 0) {
                    h = -h / 2;
                    x[k - 1] = v(V_XSAVE) + h;
                    v(V_HSAVE) = h;
                    *request = 2;
                    return;
                }
                iv(IV_FDH) = -2;
                goto finish;
            }
            for (int32_t i = 0; i < p; ++i) g[i] = (g[i] - wp[i]) / h;
            // Row k already holds estimates from the earlier columns, so both are averaged to keep
            // H symmetric.
            for (int32_t j = 1; j < k; ++j) Hk(k, j) = 0.5 * (Hk(k, j) + g[j - 1]);
            for (int32_t i = k; i <= p; ++i) Hk(i, k) = g[i - 1];
        }
        ++k;
        iv(IV_MODE) = k;
        if (k > p) {
            iv(IV_FDH) = std::abs(iv(IV_H));
            goto finish;
        }
        double h = side(x[k - 1], d[k - 1], v(V_DLTFDC));
        v(V_XSAVE) = x[k - 1];
        x[k - 1] += h;
        v(V_HSAVE) = h;
        *request = 2;
        return;
    }
    {
        const double f0 = v(V_FSAVE);
        int32_t j = 0;
        if (k <= 0) {
            iv(IV_HOFFD) = 0;
            goto next_column;
        }
        if (iv(IV_HOFFD) <= 0) {
            if (iv(IV_TOOBIG) != 0) {
                if (wp[k - 1] * v(V_XSAVE) > 0) {
                    wp[k - 1] = -wp[k - 1] / 2;
                    x[k - 1] = v(V_XSAVE) + wp[k - 1];
                    *request = 1;
                    return;
                }
                iv(IV_FDH) = -2;
                goto finish;
            }
            const double fk = v(V_F);
            // The last row stores the single-step values f(x + h_j e_j) until column p replaces
            // them, reading each one first.
            Hk(p, k) = fk;
            for (j = 1; j < k; ++j) Hk(k, j) = f0 - (fk + Hk(p, j));
            Hk(k, k) = fk - 2 * f0;
            j = 1;
            goto evaluate;
        }
        j = iv(IV_HOFFD);
        x[j - 1] = v(V_HSAVE);
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_FDH) = -2;
            goto finish;
        }
        // Off the diagonal this is (f0 - fk - fj + fjk) / (h_j h_k): values 1, 2, 3 and 6 with
        // unit steps give 2.
        Hk(k, j) = (Hk(k, j) + v(V_F)) / (wp[j - 1] * wp[k - 1]);
        ++j;
        if (j <= k) goto evaluate;
        iv(IV_HOFFD) = 0;
        x[k - 1] = v(V_XSAVE);
    next_column:
        ++k;
        iv(IV_MODE) = k;
        if (k > p) {
            iv(IV_FDH) = std::abs(iv(IV_H));
            goto finish;
        }
        wp[k - 1] = side(x[k - 1], d[k - 1], v(V_DELTA0));
        v(V_XSAVE) = x[k - 1];
        x[k - 1] += wp[k - 1];
        *request = 1;
        return;
    evaluate:
        v(V_HSAVE) = x[j - 1];
        iv(IV_HOFFD) = j;
        // The diagonal needs x_k on the other side of its base for a central second difference;
        // otherwise x_j moves while x_k stays stepped.
        if (j == k)
            x[k - 1] = v(V_XSAVE) - wp[k - 1];
        else
            x[j - 1] += wp[j - 1];
        *request = 1;
        return;
    }
finish:
    // The trial evaluations overwrote f, and in the gradient form also g and the evaluation index,
    // so the saved values go back.
    v(V_F) = v(V_FSAVE);
    *request = 3;
    if (iv(IV_COVREQ) >= 0) {
        iv(IV_NFGCAL) = iv(IV_SWITCH);
        std::copy(wp, wp + p, g);
    }
}

extern "C" void dn2lrd_(const double *jac, int32_t *iv_, const double *lfac, const int32_t *,
                        const int32_t *, const int32_t *, const int32_t *ldj, const int32_t *m,
                        const int32_t *p, const double *r, double *rdiag, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    if (iv(IV_RDREQ) <= 0) return;
    double *u = v.at(iv(IV_STEP));
    const long ld = *ldj;
    auto load = [&](int32_t i) {
        for (int32_t k = 0; k < *p; ++k) u[k] = jac[i + k * ld];
        dl7ivm_(p, u, lfac, u);
    };
    if (iv(IV_RDREQ) % 4 >= 2) {
        const double s = v(V_F) != 0 ? 1.0 / std::sqrt(std::fabs(v(V_F))) : 1.0;
        for (int32_t i = 0; i < *m; ++i) {
            rdiag[i] = -1;
            load(i);
            double t = dd7tpr_(p, u, u);
            // The entry stays -1 where t reaches 1 and the quotient is not finite. With r = 2, t =
            // 0.5 and f = 4, s is 0.5 and the entry 1.
            if (1 - t > 0) rdiag[i] = s * std::sqrt(r[i] * r[i] * t / (1 - t));
        }
    }
    if (iv(IV_MODE) - *p < 2) return;
    double *cov = v.at(std::abs(iv(IV_H)));
    const int32_t one = 1;
    const double weight = 1.0;
    for (int32_t i = 0; i < *m; ++i) {
        load(i);
        // The second solve makes u = (LL')^-1 J_i', whose outer product is added to cov. The sums
        // run across blocks, so cov must be zero before the first one.
        dl7itv_(p, u, lfac, u);
        do7prd_(&one, p, p, cov, &weight, u, u);
    }
}

extern "C" void dc7vfn_(int32_t *iv_, const double *lfac, const int32_t *lh, const int32_t *,
                        const int32_t *, const int32_t *n, const int32_t *p, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    // Job code 1 means diagnostics, 2 the sandwich sums, 3 both; it has to be read before IV_MODE
    // is cleared.
    const int32_t k = iv(IV_MODE) - *p;
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_MODE) = 0;
    iv(IV_CNVCOD) = 0;
    if (iv(IV_FDH) <= 0) return;
    if (k == 1 || k == 3) iv(IV_REGD) = 1;
    if (iv(IV_RDREQ) % 2 == 0) return;
    const int32_t c = std::abs(iv(IV_H));
    iv(IV_FDH) = 0;
    if (iv(IV_COVMAT) != 0) return;
    double *cov = v.at(c);
    // Without sandwich sums the covariance starts as (LL')^-1, built in place from L^-1.
    if (k < 2) {
        dl7nvr_(p, cov, lfac);
        dl7tsq_(p, cov, cov);
    }
    const double df = std::max(*n - *p, 1);
    // f is half the sum of squares, hence the 0.5: f = 7, n = 10, p = 3 give 7 / 3.5 = 2. The
    // limit of 1 keeps the divisor positive when n <= p.
    const double t = v(V_F) / (0.5 * df);
    dv7scl_(lh, cov, &t, cov);
    iv(IV_COVMAT) = c;
}
