// Newton-Raphson on the censored-data log-likelihood.  The iteration runs
// without the start shift (the location is xnew gam alone) on the scaled
// coefficients and log sigma; each row's derivatives are those of the
// deviance terms (sigma-scaled derivatives in the location and the scale),
// brought to log sigma.  The rows go in blocks over the worker threads,
// each block's sums added in block order, so the result does not depend
// on the number of threads.
#include "stats/survival/censored_newton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/platform.h"
#include "stats/survival/censored_kernels.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_likelihood.h"

namespace {

using censored_kernels::z_limits;

constexpr int32_t rows_per_task = 4096;

// The score and information of the free parameters at v (coefficients,
// then log sigma), with q = 0: g[a] and h[a*m + b] over the m free ones.
// False when a standardised value lies beyond the family's limits.
struct derivative_pass {
    const censored_problem &p;
    const std::vector<int32_t> &free;  // indices of the free parameters
    int32_t nparm;

    bool run(const double *v, std::vector<double> &g, std::vector<double> &h) const {
        const int32_t m = static_cast<int32_t>(free.size()), nrow = p.nrow, nter = p.nter;
        const int32_t mc = m > 0 && free[m - 1] == nparm - 1 ? m - 1 : m;  // free coefficients
        const double sigma = std::exp(v[nparm - 1]);
        const double inv_sigma = 1 / sigma;
        const z_limits &l = censored_z_limits(p.kdist);
        const bool extreme = p.kdist != 3 && p.kdist != 4 && p.kdist != 5 && p.kdist != 6;
        const long tasks = (nrow + rows_per_task - 1) / rows_per_task;
        const size_t width = static_cast<size_t>(m) + static_cast<size_t>(m) * m + 1;
        std::vector<double> part(static_cast<size_t>(tasks) * width, 0.0);
        run_parallel(tasks, [&](long task) {
            double *gs = part.data() + static_cast<size_t>(task) * width, *hs = gs + m, *beyond = hs + m * m;
            const int32_t i0 = static_cast<int32_t>(task) * rows_per_task, i1 = std::min(nrow, i0 + rows_per_task);
            const int32_t two = 2;
            double a[64];
            double w = 0;
            auto limited = [&](double z) {
                if (w != 0 && (z > l.hard_hi || z < l.hard_lo)) *beyond = 1;
                return censored_kernels::bounded(z, l, false);
            };
            for (int32_t i = i0; i < i1; i++) {
                const int32_t c = censored_code(p.codes[i]);
                if (c == 0) continue;
                w = p.weights[i];
                const double mu = censored_mu(static_cast<size_t>(i), p.xnew, nrow, nter, v, 0, sigma);
                const double z1 = limited((p.y[i] - mu) / sigma);
                const double z2 = c == 4 ? limited((p.y[i + static_cast<size_t>(p.ny - 1) * nrow] - mu) / sigma) : 0;
                int32_t t = 1;
                double tz1 = 0, tz2 = 0;
                if (p.nty > 0) {
                    t = censored_code(p.tcodes[i]);
                    if (t != 1) tz1 = limited((p.ty[i] - mu) / sigma);
                    if (t == 4) tz2 = limited((p.ty[i + static_cast<size_t>(nrow)] - mu) / sigma);
                }
                double d[5];
                if (extreme && (c == 1 || c == 2) && t == 1) {
                    // the smallest extreme value's density and upper tail,
                    // whose terms are polynomials in z and e^z
                    const double e = std::exp(z1), ze = z1 * e;
                    if (c == 1) {
                        d[0] = e - 1, d[1] = ze - z1 - 1, d[2] = e, d[3] = ze + e - 1;
                        d[4] = 2 * d[1] + ze * z1 + 1;
                    } else {
                        d[0] = e, d[1] = ze, d[2] = e, d[3] = ze + e, d[4] = ze * z1 + 2 * ze;
                    }
                } else {
                    derivt_(d, &c, &z1, &z2, &p.nty, &t, &tz1, &tz2, &p.kdist, &two);
                }
                // first derivatives and minus the second in each free
                // parameter: the free coefficients first, then the scale
                // when it is free (the last parameter, so the last index)
                for (int32_t k = 0; k < mc; k++) a[k] = p.xnew[static_cast<size_t>(free[k]) * nrow + i] * inv_sigma;
                const double w0 = w * d[0], w2 = w * d[2];
                for (int32_t k = 0; k < mc; k++) {
                    gs[k] += w0 * a[k];
                    const double ak = w2 * a[k];
                    for (int32_t r = 0; r <= k; r++) hs[r * m + k] += ak * a[r];
                }
                if (mc < m) {
                    const double w3 = w * d[3];
                    gs[mc] += w * d[1];
                    for (int32_t r = 0; r < mc; r++) hs[r * m + mc] += w3 * a[r];
                    hs[mc * m + mc] += w * (d[4] - d[1]);
                }
            }
        });
        g.assign(m, 0.0);
        h.assign(static_cast<size_t>(m) * m, 0.0);
        bool inside = true;
        for (long task = 0; task < tasks; task++) {
            const double *gs = part.data() + static_cast<size_t>(task) * width, *hs = gs + m;
            for (int32_t k = 0; k < m; k++) g[k] += gs[k];
            for (int32_t k = 0; k < m * m; k++) h[k] += hs[k];
            inside = inside && hs[m * m] == 0;
        }
        return inside;
    }
};

// Solves (h + ridge I) x = g in place of g by Cholesky (h's upper
// triangle, r <= k at h[r*m + k]); false when that is not positive definite.
bool cholesky_solve(std::vector<double> h, double ridge, std::vector<double> &g, int32_t m) {
    auto H = [&](int32_t r, int32_t k) -> double & { return h[static_cast<size_t>(r) * m + k]; };
    for (int32_t k = 0; k < m; k++) H(k, k) += ridge;
    for (int32_t k = 0; k < m; k++) {
        for (int32_t r = 0; r < k; r++) {
            double s = H(r, k);
            for (int32_t j = 0; j < r; j++) s -= H(j, r) * H(j, k);
            H(r, k) = s / H(r, r);
        }
        double s = H(k, k);
        for (int32_t j = 0; j < k; j++) s -= H(j, k) * H(j, k);
        if (!(s > 1e-300)) return false;
        H(k, k) = std::sqrt(s);
    }
    for (int32_t k = 0; k < m; k++) {
        double s = g[k];
        for (int32_t j = 0; j < k; j++) s -= H(j, k) * g[j];
        g[k] = s / H(k, k);
    }
    for (int32_t k = m - 1; k >= 0; k--) {
        double s = g[k];
        for (int32_t j = k + 1; j < m; j++) s -= H(k, j) * g[j];
        g[k] = s / H(k, k);
    }
    return true;
}

}  // namespace

bool censored_newton(const censored_problem &p, double *gam, const int32_t *lfix, int32_t nparm, double q,
                     int32_t maxit, float *xlike) {
    std::vector<int32_t> free;
    for (int32_t j = 0; j < nparm; j++)
        if (!censored_true(lfix[j])) free.push_back(j);
    const int32_t m = static_cast<int32_t>(free.size());
    if (m == 0 || m > 64 || p.kdist < 1 || p.kdist > 6) return false;
    // Without the shift: the first coefficient takes q sigma off.
    const double sigma0 = std::exp(gam[nparm - 1]);
    std::vector<double> beta(nparm), v(nparm), trial(nparm);
    combet_(gam, p.dvec, p.tmat, &nparm, beta.data());
    beta[0] -= q * sigma0;
    comgam_(beta.data(), p.dvec, p.tmat, &nparm, v.data());
    v[nparm - 1] = gam[nparm - 1];
    const double none = 0;
    auto loglik = [&](const double *at) {
        if (at[nparm - 1] < -39 || at[nparm - 1] > 39) return -HUGE_VAL;
        return -flike_(p.y, p.xnew, p.codes, p.weights, &p.nty, p.ty, p.tcodes, &p.nrow, &p.nter, &p.ny, p.dvec,
                       p.tmat, nullptr, &p.kdist, at, &nparm, &none);
    };
    const derivative_pass pass{p, free, nparm};
    std::vector<double> g, h;
    double L = loglik(v.data());
    if (!std::isfinite(L)) return false;
    bool converged = false;
    for (int32_t it = 0; it < maxit && !converged; it++) {
        pass.run(v.data(), g, h);  // the limits are checked at the point reached
        // Far from the optimum the information may not be positive
        // definite: a ridge on its diagonal, grown until it is.
        double top = 1e-300, ridge = 0;
        for (int32_t k = 0; k < m; k++) top = std::max(top, std::fabs(h[static_cast<size_t>(k) * m + k]));
        std::vector<double> step = g;
        while (!cholesky_solve(h, ridge, step, m)) {
            ridge = ridge == 0 ? 1e-6 * top : 10 * ridge;
            if (ridge > 1e6 * top) return false;
            step = g;
        }
        double decrement = 0;
        for (int32_t k = 0; k < m; k++) decrement += g[k] * step[k];
        if (!(decrement >= 0) || !std::isfinite(decrement)) return false;
        // Halve the step until the likelihood does not fall.
        double t = 1, Lt = -HUGE_VAL;
        for (int halving = 0; halving < 40; halving++, t /= 2) {
            trial = v;
            for (int32_t k = 0; k < m; k++) trial[free[k]] += t * step[k];
            Lt = loglik(trial.data());
            if (Lt >= L) break;
        }
        if (!(Lt >= L)) {
            // No rise even at a tiny step: at the optimum to rounding, when
            // the Newton decrement says so.
            if (decrement > 1e-9 * std::max(1.0, std::fabs(L))) return false;
            converged = true;
            break;
        }
        v = trial;
        L = Lt;
        converged = ridge == 0 && decrement < 1e-12 * std::max(1.0, std::fabs(L));
    }
    if (!converged) return false;
    // At the point reached: every standardised value within the limits and
    // the information still positive definite.
    if (!pass.run(v.data(), g, h)) return false;
    std::vector<double> step = g;
    if (!cholesky_solve(h, 0, step, m)) return false;
    double decrement = 0;
    for (int32_t k = 0; k < m; k++) decrement += g[k] * step[k];
    if (!(decrement < 1e-8 * std::max(1.0, std::fabs(L)))) return false;
    const double sigma = std::exp(v[nparm - 1]);
    combet_(v.data(), p.dvec, p.tmat, &nparm, beta.data());
    beta[0] += q * sigma;
    comgam_(beta.data(), p.dvec, p.tmat, &nparm, gam);
    gam[nparm - 1] = v[nparm - 1];
    *xlike = static_cast<float>(L);
    return true;
}
