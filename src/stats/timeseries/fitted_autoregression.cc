// The spectral matrix of a fitted vector autoregression (arspec8_) on an
// equally spaced grid from 0 to the Nyquist frequency: spectra in
// decibels, squared coherency, phase and integrated coherency, packed as
// the periodogram packs them (spcout8_ unpacks both); and the one-step
// residuals of such a fit (arres8_).
#include "stats/timeseries/ar_kernels.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/missing_values.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

namespace {

KELB_ARG_SIGNATURES(ts_ar_spectrum_signatures) = {
    {"arspec8",
     "nser:int[1] order:int[1] innov:dbl[nser*nser] coef:dbl[nser*nser*order] nf:int[1] dt:dbl[1] "
     "spec:dbl[nf*nser*nser] amat:cpx[nser*nser] smat:cpx[nser*nser] ier:int[1]"},
    {"arres8",
     "coef:dbl[nser*nser*order] order:int[1] x:dbl[ld*nser] nser:int[1] resid:dbl[ld*nser] n:int[1] "
     "start:int[1] ld:int[1]"},
};

using cplx = std::complex<double>;

constexpr long RESIDUAL_STRETCH = 512;
constexpr double LARGE_VARIANCE = 0x1p500;  // innovation variances scaled above this

typedef double lane_pair __attribute__((vector_size(16)));

// sums[u] += c·x[u] for u < len, two places at a time.
void add_scaled(double *sums, const double *x, double c, long len) {
    const lane_pair cc = {c, c};
    long u = 0;
    for (; u + 2 <= len; u += 2) {
        lane_pair a, b;
        std::memcpy(&a, sums + u, sizeof a);
        std::memcpy(&b, x + u, sizeof b);
        a += cc * b;
        std::memcpy(sums + u, &a, sizeof a);
    }
    for (; u < len; ++u) sums[u] += c * x[u];
}

}  // namespace

extern "C" {

// ier is cleared on entry and counts the frequency rows whose transfer
// matrix could not be inverted; those rows are NA, and so is the
// integrated coherency of every pair.
void arspec8_(const int32_t *nser_, const int32_t *order_, const double *innov, const double *coef,
              const int32_t *nf_, const double *dt_, double *spec, double *amat_, double *smat_, int32_t *ier) {
    const int32_t m = *nser_, p = *order_, nf = *nf_;
    const double dt = *dt_;
    if (m < 1 || p < 0 || nf < 3 || !(dt > 0) || !std::isfinite(dt))
        rtl_abort(("Error: arspec8: needs series >= 1, order >= 0, at least 3 rows and a positive interval "
                   "(series " + std::to_string(m) + ", order " + std::to_string(p) + ", rows " +
                   std::to_string(nf) + ")")
                      .c_str());
    const long mm = static_cast<long>(m) * m;
    auto *amat = reinterpret_cast<cplx *>(amat_);
    auto *smat = reinterpret_cast<cplx *>(smat_);
    auto S = [&](int32_t r, int32_t i, int32_t j) -> double & {
        return spec[(r - 1) + static_cast<long>(i - 1) * nf + static_cast<long>(j - 1) * nf * m];
    };
    *ier = 0;
    for (int32_t j = 2; j <= m; ++j)
        for (int32_t i = 1; i < j; ++i) S(nf, i, j) = 0;
    const double step = 1.0 / (2.0 * dt * (nf - 2));
    // 2 pi as the single-precision constant, and cosine and sine rounded to
    // single precision: the spectra agree with that rounding, not better.
    const double two_pi = 6.2831854820251465;
    // Innovation variances near the largest double would overflow the
    // complex products below: a power of two is taken out of them there
    // and put back into the decibels.
    double largest = 0;
    for (long e = 0; e < mm; ++e) largest = std::max(largest, std::fabs(innov[e]));
    const int shift = std::isfinite(largest) && largest > LARGE_VARIANCE ? std::ilogb(largest) : 0;
    const double shift_db = 10.0 * std::log10(2.0) * shift;
    double f = 0.0;
    for (int32_t r = 1; r <= nf - 1; ++r, f += step) {
        for (long e = 0; e < mm; ++e) amat[e] = 0;
        for (int32_t i = 0; i < m; ++i) amat[i + i * m] = 1;
        if (p > 0) {
            const double theta = dt * two_pi * f;
            const cplx z1(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)));
            cplx z = z1;
            for (int32_t l = 1; l <= p; ++l, z *= z1)
                for (long e = 0; e < mm; ++e) amat[e] -= coef[(l - 1) * mm + e] * z;
        }
        int32_t singular = 0;
        cvert16_(amat_, &m, &singular);
        if (singular) {
            ++*ier;
            for (int32_t i = 1; i <= m; ++i)
                for (int32_t j = 1; j <= m; ++j) ts_set_missing(S(r, i, j));
            continue;
        }
        // smat = amat·V·amat*
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) {
                cplx s = 0;
                for (int32_t a = 0; a < m; ++a) {
                    cplx t = 0;
                    for (int32_t b = 0; b < m; ++b)
                        t += std::ldexp(innov[a + b * m], -shift) * std::conj(amat[j + b * m]);
                    s += amat[i + a * m] * t;
                }
                smat[i + j * m] = s;
            }
        for (int32_t i = 1; i <= m; ++i)
            S(r, i, i) = 10.0 * std::log10(dt * smat[(i - 1) * (m + 1)].real()) + shift_db;
        for (int32_t j = 2; j <= m; ++j)
            for (int32_t i = 1; i < j; ++i) {
                const cplx sij = smat[(i - 1) + (j - 1) * m];
                const double coh = std::norm(sij) / (smat[(i - 1) * (m + 1)].real() * smat[(j - 1) * (m + 1)].real());
                S(r, i, j) = coh;
                S(nf, i, j) -= std::log(1.0 - coh);
                S(r, j, i) = std::atan2(-sij.imag(), sij.real());
            }
    }
    for (int32_t j = 2; j <= m; ++j)
        for (int32_t i = 1; i < j; ++i) {
            if (*ier) ts_set_missing(S(nf, i, j));
            else S(nf, i, j) *= 2.0 * step;
        }
}

void arres8_(const double *coef, const int32_t *order_, double *x, const int32_t *nser_, double *resid,
             const int32_t *n_, const int32_t *start_, const int32_t *ld_) {
    const int32_t p = *order_, m = *nser_, n = *n_, start = *start_;
    const long ld = *ld_;
    if (m < 1 || p < 0 || n < 0 || start < 1 || ld < static_cast<long>(start) + n - 1)
        rtl_abort(("Error: arres8: needs series >= 1, order >= 0, n >= 0, start >= 1 and start + n - 1 <= ld "
                   "(series " + std::to_string(m) + ", order " + std::to_string(p) + ", n " + std::to_string(n) +
                   ", start " + std::to_string(start) + ", ld " + std::to_string(ld) + ")")
                      .c_str());
    const long mm = static_cast<long>(m) * m;
    auto X = [&](long t, int32_t i) -> double & { return x[(t - 1) + i * ld]; };
    auto R = [&](long t, int32_t i) -> double & { return resid[(t - 1) + i * ld]; };
    for (int32_t i = 0; i < m && n > 0; ++i) {
        double s = 0;
        for (long t = start; t < start + n; ++t) s += X(t, i);
        const double mean = s / n;
        for (long t = start; t < start + n; ++t) R(t, i) = X(t, i) - mean, X(t, i) -= mean;
    }
    const long marked = (p < n ? p : n) + start - 1;
    for (int32_t i = 0; i < m; ++i)
        for (long r = 1; r <= marked; ++r) ts_set_missing(R(r, i));
    // Each residual from place start + p on takes off the sum of its p
    // lags' terms, added lag by lag and series by series.  The sums of a
    // stretch of places are formed side by side, term by term, so that each
    // is added in that order and the stretch goes by in pairs.
    double sums[RESIDUAL_STRETCH];
    for (long t0 = start + p; t0 < start + n; t0 += RESIDUAL_STRETCH) {
        const long len = std::min<long>(RESIDUAL_STRETCH, start + n - t0);
        for (int32_t i = 0; i < m; ++i) {
            std::fill(sums, sums + len, 0.0);
            for (long l = 1; l <= p; ++l)
                for (int32_t j = 0; j < m; ++j) add_scaled(sums, &X(t0 - l, j), coef[(l - 1) * mm + i + j * m], len);
            double *r = &R(t0, i);
            for (long u = 0; u < len; ++u) r[u] -= sums[u];
        }
    }
}

}  // extern "C"
