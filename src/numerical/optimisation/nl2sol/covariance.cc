// Covariance and regression diagnostics of a least-squares fit: the
// finite-difference Hessian (from gradients or from function values), the
// per-row diagnostics and sandwich sums, and the final scaling by sigma^2.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/port.h"

using port::packed;

void nl2sol::start_difference_hessian(int32_t *iv_, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    iv(56) = -std::abs(iv(56));
    v(53) = v(10);
    iv(33) = -1;
    iv(74) = 0;
}

extern "C" void df7hes_(const double *d, double *g, int32_t *request, int32_t *iv_,
                        const int32_t *, const int32_t *, const int32_t *p_, double *v_,
                        double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    int32_t k = iv(35);
    *request = 4;
    if (k <= 0) nl2sol::start_difference_hessian(iv_, v_);
    if (k > p) return;
    double *H = v.at(std::abs(iv(56)));
    auto Hk = [&](long i, long j) -> double & { return H[packed(i, j) - 1]; };
    double *wp = v.at(iv(65)) + p;  // g0, or the steps h_1..h_p
    auto side = [&](double xk, double dk, double rel) {
        double h = rel * std::max(std::fabs(xk), 1.0 / dk);
        return xk < 0 ? -h : h;
    };
    if (iv(15) >= 0) {
        if (k <= 0) {
            std::copy(g, g + p, wp);
            iv(12) = iv(7);
        } else {
            x[k - 1] = v(51);
            double h = v(52);
            if (iv(2) != 0) {
                if (h * x[k - 1] > 0) {
                    h = -h / 2;
                    x[k - 1] = v(51) + h;
                    v(52) = h;
                    *request = 2;
                    return;
                }
                iv(74) = -2;
                goto finish;
            }
            for (int32_t i = 0; i < p; ++i) g[i] = (g[i] - wp[i]) / h;
            for (int32_t j = 1; j < k; ++j) Hk(k, j) = 0.5 * (Hk(k, j) + g[j - 1]);
            for (int32_t i = k; i <= p; ++i) Hk(i, k) = g[i - 1];
        }
        ++k;
        iv(35) = k;
        if (k > p) {
            iv(74) = std::abs(iv(56));
            goto finish;
        }
        double h = side(x[k - 1], d[k - 1], v(44));
        v(51) = x[k - 1];
        x[k - 1] += h;
        v(52) = h;
        *request = 2;
        return;
    }
    {
        const double f0 = v(53);
        int32_t j = 0;
        if (k <= 0) {
            iv(63) = 0;
            goto next_column;
        }
        if (iv(63) <= 0) {
            if (iv(2) != 0) {
                if (wp[k - 1] * v(51) > 0) {
                    wp[k - 1] = -wp[k - 1] / 2;
                    x[k - 1] = v(51) + wp[k - 1];
                    *request = 1;
                    return;
                }
                iv(74) = -2;
                goto finish;
            }
            const double fk = v(10);
            Hk(p, k) = fk;
            for (j = 1; j < k; ++j) Hk(k, j) = f0 - (fk + Hk(p, j));
            Hk(k, k) = fk - 2 * f0;
            j = 1;
            goto evaluate;
        }
        j = iv(63);
        x[j - 1] = v(52);
        if (iv(2) != 0) {
            iv(74) = -2;
            goto finish;
        }
        Hk(k, j) = (Hk(k, j) + v(10)) / (wp[j - 1] * wp[k - 1]);
        ++j;
        if (j <= k) goto evaluate;
        iv(63) = 0;
        x[k - 1] = v(51);
    next_column:
        ++k;
        iv(35) = k;
        if (k > p) {
            iv(74) = std::abs(iv(56));
            goto finish;
        }
        wp[k - 1] = side(x[k - 1], d[k - 1], v(42));
        v(51) = x[k - 1];
        x[k - 1] += wp[k - 1];
        *request = 1;
        return;
    evaluate:
        v(52) = x[j - 1];
        iv(63) = j;
        if (j == k)
            x[k - 1] = v(51) - wp[k - 1];
        else
            x[j - 1] += wp[j - 1];
        *request = 1;
        return;
    }
finish:
    v(10) = v(53);
    *request = 3;
    if (iv(15) >= 0) {
        iv(7) = iv(12);
        std::copy(wp, wp + p, g);
    }
}

extern "C" void dn2lrd_(const double *jac, int32_t *iv_, const double *lfac, const int32_t *,
                        const int32_t *, const int32_t *, const int32_t *ldj, const int32_t *m,
                        const int32_t *p, const double *r, double *rdiag, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    if (iv(57) <= 0) return;
    double *u = v.at(iv(40));
    const long ld = *ldj;
    auto load = [&](int32_t i) {
        for (int32_t k = 0; k < *p; ++k) u[k] = jac[i + k * ld];
        dl7ivm_(p, u, lfac, u);
    };
    if (iv(57) % 4 >= 2) {
        const double s = v(10) != 0 ? 1.0 / std::sqrt(std::fabs(v(10))) : 1.0;
        for (int32_t i = 0; i < *m; ++i) {
            rdiag[i] = -1;
            load(i);
            double t = dd7tpr_(p, u, u);
            if (1 - t > 0) rdiag[i] = s * std::sqrt(r[i] * r[i] * t / (1 - t));
        }
    }
    if (iv(35) - *p < 2) return;
    double *cov = v.at(std::abs(iv(56)));
    const int32_t one = 1;
    const double weight = 1.0;
    for (int32_t i = 0; i < *m; ++i) {
        load(i);
        dl7itv_(p, u, lfac, u);
        do7prd_(&one, p, p, cov, &weight, u, u);
    }
}

extern "C" void dc7vfn_(int32_t *iv_, const double *lfac, const int32_t *lh, const int32_t *,
                        const int32_t *, const int32_t *n, const int32_t *p, double *v_) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t k = iv(35) - *p;
    iv(1) = iv(55);
    iv(35) = 0;
    iv(55) = 0;
    if (iv(74) <= 0) return;
    if (k == 1 || k == 3) iv(67) = 1;
    if (iv(57) % 2 == 0) return;
    const int32_t c = std::abs(iv(56));
    iv(74) = 0;
    if (iv(26) != 0) return;
    double *cov = v.at(c);
    if (k < 2) {
        dl7nvr_(p, cov, lfac);
        dl7tsq_(p, cov, cov);
    }
    const double df = std::max(*n - *p, 1);
    const double t = v(10) / (0.5 * df);
    dv7scl_(lh, cov, &t, cov);
    iv(26) = c;
}
