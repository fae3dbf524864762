// Householder QR in place with column pivoting by lost norm: the next
// column is the waiting one that has lost the smallest share of its
// squared norm to the columns chosen so far, as if all had equal norms.
// It stops at the first column found dependent on those before it.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/separable/separable.h"

namespace {
// Machine constants: the scaled square roots of the largest and smallest
// doubles, 10 epsilon and the floor of a reflection's scale.
struct qr_constants {
    double big, ten_eps, small, floor;
};
constexpr qr_constants qc{port::machine_constant(5), 10 * port::machine_constant(3),
                          port::machine_constant(2),
                          port::machine_constant(1) * port::machine_constant(6) < 1
                              ? 1 / port::machine_constant(6)
                              : port::machine_constant(1)};
}  // namespace

extern "C" void dq7rfh_(int32_t *status, int32_t *perm, const int32_t *n_, const int32_t *ld_,
                        const int32_t *threshold, const int32_t *p_, double *a, double *rfac,
                        const int32_t *, double *w) {
    const int32_t n = *n_, p = *p_;
    const long ld = *ld_;
    auto col = [&](int32_t j) { return a + (j - 1) * ld; };              // column j, 1-based
    auto R = [&](long i, long j) -> double & { return rfac[j * (j - 1) / 2 + i - 1]; };
    *status = 0;
    const double tol = std::max(n, p) * qc.ten_eps;
    for (int32_t i = 1; i <= p; ++i) {
        perm[i - 1] = i;
        const double t = dv2nrm_(n_, col(i));
        w[i - 1] = t > 0 ? 0.0 : 1.0;
        R(i, i) = t;
    }
    int32_t k = 1;
    for (; k <= p; ++k) {
        if (k > n) return;
        if (k > *threshold && k < p && w[k - 1] > 0) {
            int32_t j = k;
            for (int32_t i = k + 1; i <= p; ++i)
                if (w[i - 1] < w[j - 1]) j = i;
            if (j != k) {
                std::swap(perm[k - 1], perm[j - 1]);
                const double least = w[j - 1];
                w[j - 1] = w[k - 1];
                w[k - 1] = least;
                std::swap(R(k, k), R(j, j));
                std::swap_ranges(col(k), col(k) + n, col(j));
                for (int32_t i = 1; i < k; ++i) std::swap(R(i, k), R(i, j));
            }
        }
        const double anorm = R(k, k);
        if (anorm <= 0) break;
        double t, s;
        if (w[k - 1] < 0.75) {
            s = std::sqrt(1 - w[k - 1]);
            if (s <= tol) break;
            t = s * anorm;
        } else {
            const int32_t rows = n - k + 1;
            t = dv2nrm_(&rows, col(k) + (k - 1));
            if (t / anorm <= tol) break;
        }
        double q = col(k)[k - 1];
        if (qc.small < t && t < qc.big) {
            if (q < 0) t = -t;
            q += t;
            s = std::sqrt(t * q);
        } else {
            s = std::sqrt(t);
            if (q >= 0) {
                q += t;
                s *= std::sqrt(q);
            } else {
                t = -t;
                q += t;
                s *= std::sqrt(-q);
            }
        }
        col(k)[k - 1] = q;
        if (s <= qc.floor) break;
        for (int32_t i = k; i <= n; ++i) col(k)[i - 1] /= s;
        R(k, k) = -t;
        if (k == p) return;
        const int32_t rows = n - k + 1;
        const double *u = col(k) + (k - 1);
        for (int32_t i = k + 1; i <= p; ++i) {
            double *ci = col(i) + (k - 1);
            const double dot = -dd7tpr_(&rows, u, ci);
            for (int32_t m = 0; m < rows; ++m) ci[m] += dot * u[m];
            R(k, i) = ci[0];
            if (R(i, i) > 0) {
                const double f = R(k, i) / R(i, i);
                w[i - 1] += f * f;
            }
        }
    }
    if (k > p) return;
    *status = k;
    for (int32_t i = k; i <= p; ++i)
        for (int32_t m = k; m <= i; ++m) R(m, i) = 0;
}
