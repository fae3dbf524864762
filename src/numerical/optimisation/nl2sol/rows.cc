// The row-block pieces of the least-squares driver: folding rows of the
// Jacobian into a packed R by Householder reflections, and the scale
// update from running column maxima.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

namespace {

// Machine-derived thresholds.
struct thresholds {
    // Columns whose norm is under tiny are skipped by dq7rad_; only between tinyrt and bigrt is t
    // * wi formed under a single square root.
    double tiny, tinyrt, bigrt;
};

constexpr thresholds make_limits() {
    thresholds r{port::machine_constant(1), port::machine_constant(2), port::machine_constant(5)};
    if (r.tiny * port::machine_constant(6) < 1.0) r.tiny = 1.0 / port::machine_constant(6);
    return r;
}
constexpr thresholds limits_table = make_limits();
const thresholds &limits() { return limits_table; }

// R(i, j), i <= j, packed by columns.
inline long rpos(long i, long j) { return j * (j - 1) / 2 + i; }

}  // namespace

// Goes column by column, with k the first row of w not yet absorbed into R and nk the rows left
// from there. Where R(i, i) is zero, row k is reflected and becomes row i of R; otherwise the
// reflection mixes row i with all nk rows and k stays. m must be at least 1, since the first
// column is read at once.
extern "C" void dq7rad_(const int32_t *m, const int32_t *ldw, const int32_t *p, double *qtr,
                        const int32_t *with_qtr, double *rfac, double *w, double *y) {
    const thresholds &lim = limits();
    const bool qt = (*with_qtr & 1) != 0;
    const long ld = *ldw;
    const int32_t np = *p;
    port::dvec R{rfac}, Q{qtr}, Y{y};
    auto W = [&](long i, long j) -> double & { return w[(i - 1) + (j - 1) * ld]; };
    long k = 1;
    int32_t nk = *m;
    for (int32_t i = 1; i <= np; ++i) {
        double *u = &W(k, i);
        double t = nk <= 1 ? std::fabs(*u) : dv2nrm_(&nk, u);
        if (t < lim.tiny) continue;
        double ri = R(rpos(i, i));
        if (ri == 0.0) {
            if (nk <= 1) {
                for (int32_t j = i; j <= np; ++j) R(rpos(i, j)) = W(k, j);
                if (qt) Q(i) = Y(k);
                W(k, i) = 0.0;
                return;
            }
            double wi = W(k, i), s;
            // t takes the sign of wi so that wi + t cannot cancel. For the column (3, 4): t = 5,
            // wi = 8, s = sqrt(40), the reflection is I - u u' with u = (8, 4) / s, and the
            // diagonal becomes -5.
            if (lim.tinyrt < t && t < lim.bigrt) {
                if (wi < 0) t = -t;
                wi += t;
                s = std::sqrt(t * wi);
            } else {
                // Outside the middle range the root is taken in two factors, because t * wi itself
                // could overflow or underflow. The root of t must come before t changes sign.
                s = std::sqrt(t);
                if (wi < 0) {
                    t = -t;
                    wi += t;
                    s *= std::sqrt(-wi);
                } else {
                    wi += t;
                    s *= std::sqrt(wi);
                }
            }
            W(k, i) = wi;
            double inv = 1.0 / s;
            dv7scl_(&nk, u, &inv, u);
            R(rpos(i, i)) = -t;
            if (qt) {
                double c = -dd7tpr_(&nk, Y.at(k), u);
                dv2axy_(&nk, Y.at(k), &c, u, Y.at(k));
                Q(i) = Y(k);
            }
            if (i == np) return;
            for (int32_t j = i + 1; j <= np; ++j) {
                double *wj = &W(k, j);
                double c = -dd7tpr_(&nk, wj, u);
                dv2axy_(&nk, wj, &c, u, wj);
                R(rpos(i, j)) = W(k, j);
            }
            // Row k now lives in R, so later columns reflect only the rows below it. nk was above
            // 1 here and stays at least 1.
            ++k;
            --nk;
            continue;
        }
        // Merge the remaining rows into the existing row i of R.
        double ar = std::fabs(ri);
        t = t < ar ? ar * std::sqrt(1.0 + (t / ar) * (t / ar))
                   : t * std::sqrt(1.0 + (ar / t) * (ar / t));
        if (ri < 0) t = -t;
        ri += t;
        R(rpos(i, i)) = -t;
        // Once the column is divided by ri the reflection vector is (1, u), with s as multiplier.
        // For ri = 3 and a single entry 4: t = 5, ri = 8, s = -1.6, wi = 0.5, and the multiple
        // -1.6 * (3 + 4 * 0.5) = -8 takes 3 to -5 and 4 to 0.
        double s = -ri / t;
        if (nk <= 1) {
            double wi = W(k, i) / ri;
            W(k, i) = wi;
            double tq = 0;
            if (qt) {
                tq = s * (Q(i) + Y(k) * wi);
                Q(i) += tq;
            }
            if (i == np) return;
            if (qt) Y(k) += tq * wi;
            for (int32_t j = i + 1; j <= np; ++j) {
                double tj = s * (R(rpos(i, j)) + W(k, j) * wi);
                W(k, j) += tj * wi;
                R(rpos(i, j)) += tj;
            }
        } else {
            double inv = 1.0 / ri;
            dv7scl_(&nk, u, &inv, u);
            double tq = 0;
            if (qt) {
                tq = s * (Q(i) + dd7tpr_(&nk, Y.at(k), u));
                Q(i) += tq;
            }
            // qtr(p) is final by now; returning here leaves the last reflection off y.
            if (i == np) return;
            if (qt) dv2axy_(&nk, Y.at(k), &tq, u, Y.at(k));
            for (int32_t j = i + 1; j <= np; ++j) {
                double *wj = &W(k, j);
                double tj = s * (R(rpos(i, j)) + dd7tpr_(&nk, wj, u));
                dv2axy_(&nk, wj, &tj, u, wj);
                R(rpos(i, j)) += tj;
            }
        }
    }
}

extern "C" void dd7upd_(double *d, const double *jac, int32_t *iv, const int32_t *liv,
                        const int32_t *lv, const int32_t *n, const int32_t *ldj, const int32_t *m,
                        const int32_t *last_row, const int32_t *p, double *v) {
    (void)liv;
    (void)lv;
    port::ivec IV{iv};
    port::dvec V{v}, D{d};
    if (IV(IV_DTYPE) != 1 && IV(IV_NITER) > 0) return;
    bool first = IV(IV_JCN) >= 0;
    // The sign of iv(IV_JCN) marks a pass in progress: the first block turns it negative and
    // clears the maxima, later blocks add to them, and d changes only with the block that reaches
    // row n.
    if (first) IV(IV_JCN) = -IV(IV_JCN);
    double *c = V.at(IV(IV_JCN) < 0 ? -IV(IV_JCN) : IV(IV_JCN));
    const int32_t np = *p;
    if (first) std::fill(c, c + np, 0.0);
    const long ld = *ldj;
    for (int32_t k = 0; k < np; ++k)
        for (int32_t i = 0; i < *m; ++i) c[k] = std::max(c[k], std::fabs(jac[i + k * ld]));
    if (*last_row < *n) return;
    const double *dtol = V.at(IV(IV_DTOL));
    const double *d0 = dtol + np;
    for (int32_t k = 1; k <= np; ++k) {
        double t = c[k - 1];
        // The diagonal of the packed S: k = 3 is its sixth word.
        double skk = V(IV(IV_S) + k * (k + 1) / 2 - 1);
        if (skk > 0) t = std::max(std::sqrt(skk), t);
        if (t < dtol[k - 1]) t = std::max(d0[k - 1], dtol[k - 1]);
        // The old scale times v(V_DFAC) is a floor: with a factor of 0.6, an old scale of 10 and t
        // = 2, the new scale is 6.
        D(k) = std::max(V(V_DFAC) * D(k), t);
    }
}
