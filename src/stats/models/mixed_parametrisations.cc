// The five parametrisations of the random-effects variance factor: each
// maps q(q+1)/2 unconstrained values to a q x q factor L with
// Psi / sigma^2 = L'L, for the outer optimiser of the mixed-effects fits.
#include <cmath>
#include <vector>

#include "stats/models/mixed_effects.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

// An unconstrained t as an angle strictly between 0 and pi.
double angle(double t) {
    const double e = std::exp(t);
    return M_PI * e / (e + 1);
}

}  // namespace

extern "C" {

void lme_Cholesky(double *L, const int32_t *qp, const double *par) {
    const int q = *qp;
    long m = 0;
    for (int j = 0; j < q; ++j)
        for (int i = 0; i <= j; ++i) L[long(j) * q + i] = par[m++];
}

void lme_logCholesky(double *L, const int32_t *qp, const double *par) {
    lme_Cholesky(L, qp, par);
    const int q = *qp;
    for (int j = 0; j < q; ++j) L[long(j) * q + j] = std::exp(L[long(j) * q + j]);
}

void lme_spherical(double *L, const int32_t *qp, const double *par) {
    const int q = *qp;
    long m = q;
    for (int j = 0; j < q; ++j) {
        double r = std::exp(par[j]);
        for (int i = 0; i < j; ++i) {
            const double theta = angle(par[m++]);
            L[long(j) * q + i] = r * std::cos(theta);
            r *= std::sin(theta);
        }
        L[long(j) * q + j] = r;
    }
}

void lme_matrixlog(double *L, const int32_t *qp, const double *par) {
    const int q = *qp;
    if (q < 1) return;
    std::vector<double> S(long(q) * q, 0.0), z(long(q) * q), w(q), fv1(q), fv2(q);
    lme_Cholesky(S.data(), qp, par);
    for (int j = 0; j < q; ++j)
        for (int i = j + 1; i < q; ++i) S[long(j) * q + i] = S[long(i) * q + j];
    const int dims[2] = {q, q}, matz = 1;
    int ierr = 0;
    crs_(S.data(), dims, &matz, w.data(), z.data(), fv1.data(), fv2.data(), &ierr);
    if (ierr != 0) {
        // No factor from an unfinished decomposition: NaN marks the trial
        // point as one to reject.
        for (long i = 0; i < long(q) * q; ++i) L[i] = NAN;
        return;
    }
    for (int k = 0; k < q; ++k) {
        const double f = std::exp(w[k] / 2);
        for (int i = 0; i < q; ++i) z[long(k) * q + i] *= f;
    }
    block_copy_transposed(L, q, z.data(), q, q, q);
}

void lme_Givens(double *L, const int32_t *qp, const double *par) {
    const int q = *qp;
    if (q < 1) return;
    if (q == 1) {
        L[0] = par[0];
        return;
    }
    for (int k = 0; k < q; ++k) L[long(k) * q + k] = par[k];
    long m = long(q) * (q + 1) / 2 - 1;
    for (int i = q - 2; i >= 0; --i)
        for (int j = q - 1; j > i; --j) {
            const double theta = angle(par[m--]);
            const double c = std::cos(theta), s = std::sin(theta);
            for (int r = 0; r < q; ++r) {
                const double a = L[long(i) * q + r], b = L[long(j) * q + r];
                L[long(i) * q + r] = c * a - s * b;
                L[long(j) * q + r] = s * a + c * b;
            }
        }
}

}  // extern "C"
