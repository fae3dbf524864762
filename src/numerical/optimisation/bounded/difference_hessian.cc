// The finite-difference Hessian of the bounded least-squares iteration,
// one evaluation request at a time, from gradient differences (iv(IV_COVREQ) >= 0)
// or from function values: every perturbed point stays in the box, fixed
// parameters are skipped (their rows and columns stay 0), and a failed
// evaluation ends the Hessian at once.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

using port::packed;

// A state machine resumed by each call: iv(IV_MODE) is the column k in progress, and the saved
// coordinate and steps live in v between calls. A call first uses the value just evaluated, then
// sets up the next point in x. Once k has passed p, request stays 4.
extern "C" void df7dhb_(const double *b, const double *d, double *g, int32_t *request,
                        int32_t *iv_, const int32_t *, const int32_t *, const int32_t *p_,
                        double *v_, double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    int32_t k = iv(IV_MODE);
    *request = 4;
    if (k <= 0) {
        nl2sol::start_difference_hessian(iv_, v_);
        std::fill(v.at(std::abs(iv(IV_H))), v.at(std::abs(iv(IV_H))) + packed(p, p), 0.0);
    }
    if (k > p) return;
    double *H = v.at(std::abs(iv(IV_H)));
    auto Hk = [&](long i, long j) -> double & { return H[packed(i, j) - 1]; };
    auto lo = [&](int32_t i) { return b[2 * (i - 1)]; };
    auto hi = [&](int32_t i) { return b[2 * (i - 1) + 1]; };
    auto is_free = [&](int32_t i) { return lo(i) < hi(i); };
    auto next_free = [&](int32_t from) {
        while (from <= p && !is_free(from)) ++from;
        return from;
    };
    double *wp = v.at(iv(IV_W)) + p;  // g0, or the steps h_1..h_p
    const bool gradients = iv(IV_COVREQ) >= 0;
    if (gradients) {
        if (k <= 0) {
            std::copy(g, g + p, wp);
            iv(IV_SWITCH) = iv(IV_NFGCAL);
        } else {
            x[k - 1] = v(V_XSAVE);
            const double h = v(V_HSAVE);
            for (int32_t i = 0; i < p; ++i) g[i] = (g[i] - wp[i]) / h;
            // Column j's own pass already left an estimate in Hk(k, j), so the two are averaged:
            // 4.0 and 4.2 give 4.1. Entries from the diagonal down are stored as they are, to be
            // averaged when their own column comes.
            for (int32_t j = 1; j < k; ++j)
                if (is_free(j)) Hk(k, j) = 0.5 * (Hk(k, j) + g[j - 1]);
            for (int32_t i = k; i <= p; ++i)
                if (is_free(i)) Hk(i, k) = g[i - 1];
        }
        k = next_free(k + 1);
        iv(IV_MODE) = k;
        if (k > p) {
            iv(IV_FDH) = std::abs(iv(IV_H));
            goto finish;
        }
        const double xk = x[k - 1], h = v(V_DLTFDC) * std::max(std::fabs(xk), 1.0 / d[k - 1]);
        // Away from zero first, then the other side; no room: failure.
        const bool up = xk + h <= hi(k), down = xk - h >= lo(k);
        const double step = xk >= 0 ? (up ? h : down ? -h : 0.0) : (down ? -h : up ? h : 0.0);
        if (step == 0.0) {
            iv(IV_FDH) = -2;
            goto finish;
        }
        v(V_XSAVE) = xk;
        x[k - 1] = xk + step;
        v(V_HSAVE) = step;
        *request = 2;
        return;
    }
    {
        const double f0 = v(V_FSAVE);
        // A one-sided column has no room for h on one side; its far point
        // is x + 2 h_k instead of x - h_k.
        auto one_sided = [&](int32_t c) {
            // x[k - 1] is already displaced when this is asked, so the test uses the saved
            // coordinate and the size of the stored step, and gives the same answer both times for
            // a column.
            const double h = std::fabs(wp[c - 1]), xc = v(V_XSAVE);
            return xc + h > hi(c) || xc - h < lo(c);
        };
        int32_t j = 0;
        if (k <= 0) {
            iv(IV_HOFFD) = 0;
            goto next_column;
        }
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_FDH) = -2;
            goto finish;
        }
        if (iv(IV_HOFFD) <= 0) {
            const double fk = v(V_F);
            // Row p serves as storage for the f(x + h_j) of earlier columns until column p
            // replaces it. Hk(k, j) starts as f0 - fk - fj; adding f at the point with both steps
            // and dividing by h_j h_k completes the second difference.
            Hk(p, k) = fk;
            for (j = 1; j < k; ++j) Hk(k, j) = is_free(j) ? f0 - (fk + Hk(p, j)) : 0.0;
            // The far value is added later and the sum divided by h_k squared. For f = x^2 at x =
            // 1 with h = 0.1, 1.21 - 2 + 0.81 = 0.02 gives 2; one-sided, 1 - 2.42 + 1.44 gives 2
            // as well.
            Hk(k, k) = one_sided(k) ? f0 - 2 * fk : fk - 2 * f0;
            j = next_free(1);
            goto evaluate;
        }
        j = iv(IV_HOFFD);
        x[j - 1] = v(V_HSAVE);
        Hk(k, j) = (Hk(k, j) + v(V_F)) / (wp[j - 1] * wp[k - 1]);
        if (j == k) {
            iv(IV_HOFFD) = 0;
            x[k - 1] = v(V_XSAVE);
            goto next_column;
        }
        j = next_free(j + 1);
    evaluate:
        if (j > k) j = k;
        v(V_HSAVE) = x[j - 1];
        iv(IV_HOFFD) = j;
        if (j == k)
            x[k - 1] = one_sided(k) ? v(V_XSAVE) + 2 * wp[k - 1] : v(V_XSAVE) - wp[k - 1];
        else
            x[j - 1] += wp[j - 1];
        *request = 1;
        return;
    next_column:
        k = next_free(k + 1);
        iv(IV_MODE) = k;
        if (k > p) {
            // With p fixed, column p is never processed and its row still holds function values,
            // so it is cleared to the 0 of a fixed parameter.
            if (!is_free(p))
                for (int32_t i = 1; i <= p; ++i) Hk(p, i) = 0.0;
            iv(IV_FDH) = std::abs(iv(IV_H));
            goto finish;
        }
        {
            const double xk = x[k - 1], h = v(V_DELTA0) * std::max(std::fabs(xk), 1.0 / d[k - 1]);
            double step;
            // Near a bound both points must fit on the other side. In the box [0, 1] with xk =
            // 0.95 and h = 0.1, the step is -0.1 because 0.75 is still inside.
            if (xk + h > hi(k))
                step = xk - 2 * h >= lo(k) ? -h : 0.0;
            else if (xk - h < lo(k))
                step = xk + 2 * h <= hi(k) ? h : 0.0;
            else
                step = xk >= 0 ? h : -h;
            if (step == 0.0) {
                iv(IV_FDH) = -2;
                goto finish;
            }
            wp[k - 1] = step;
            v(V_XSAVE) = xk;
            x[k - 1] = xk + step;
        }
        *request = 1;
        return;
    }
finish:
    v(V_F) = v(V_FSAVE);
    *request = 3;
    // Only here does wp hold the starting gradient, which goes back into g; in the other mode it
    // holds the steps.
    if (gradients) {
        iv(IV_NFGCAL) = iv(IV_SWITCH);
        std::copy(wp, wp + p, g);
    }
}
