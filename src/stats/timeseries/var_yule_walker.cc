// Vector autoregressions of every order 0..p fitted to given
// autocovariances by Whittle's recursion (ar8_): forward and backward
// coefficients side by side, partial autoregression matrices, order
// statistics and AIC selection.  C(h)(i, j) = Cov(X[t+h, i], X[t, j]).
#include "stats/timeseries/ar_kernels.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

KELB_ARG_SIGNATURES(ts_yule_walker_signatures) = {
    {"ar8",
     "n:int[1] nser:int[1] maxord:int[1] acv:dbl[nser*nser*(maxord+1)] order:int[1] innov:dbl[nser*nser] "
     "coef:dbl[nser*nser*maxord] aic:dbl[maxord+1] fstat:dbl[maxord+1] bcoef:dbl[nser*nser*maxord] "
     "selcoef:dbl[nser*nser*maxord] vwork:dbl[nser*nser] uwork:dbl[nser*nser] w1:dbl[nser*nser] "
     "w2:dbl[nser*nser] partial:dbl[nser*nser*maxord] ier:int[1]"},
};

// Below this share of its diagonal a Cholesky pivot of an innovation
// variance means the series are collinear (or too short for the order).
constexpr double collinear = 1e-12;

}  // namespace

extern "C" {

// ier, when not 0, is one more than the order whose innovation variance is
// singular (1: C(0) itself); the routine then returns at once, as on a zero
// pivot, with aic raw and innov unscaled.
void ar8_(const int32_t *n_, const int32_t *nser_, const int32_t *maxord_, const double *acv, int32_t *order,
          double *innov, double *coef, double *aic, double *fstat, double *bcoef, double *selcoef, double *vwork,
          double *uwork, double *w1, double *w2, double *partial, int32_t *ier) {
    const int32_t n = *n_, m = *nser_, p = *maxord_;
    if (m < 1 || p < 0 || n < 1 || p >= n || static_cast<long>(m) * (p + 1) >= n)
        rtl_abort(("Error: ar8: needs series >= 1, 0 <= order < n and series * (order + 1) < n (n " +
                   std::to_string(n) + ", series " + std::to_string(m) + ", order " + std::to_string(p) + ")")
                      .c_str());
    const long mm = static_cast<long>(m) * m;
    auto C = [&](int32_t h) { return acv + h * mm; };
    auto A = [&](int32_t l) { return coef + (l - 1) * mm; };
    auto B = [&](int32_t l) { return bcoef + (l - 1) * mm; };
    // z ← z + sign·x·y, or with y transposed
    auto muladd = [&](double *z, const double *x, const double *y, double sign, bool ytrans) {
        for (int32_t j = 0; j < m; ++j)
            for (int32_t l = 0; l < m; ++l) {
                const double ylj = ytrans ? y[j + l * m] : y[l + j * m];
                if (ylj == 0) continue;
                for (int32_t i = 0; i < m; ++i) z[i + j * m] += sign * x[i + l * m] * ylj;
            }
    };
    std::vector<double> check(mm), nextA(mm), nextB(mm);
    auto singular = [&](const double *v) {
        std::memcpy(check.data(), v, sizeof(double) * mm);
        return ar_cholesky(check.data(), m, m, collinear) != 0;
    };

    std::memcpy(vwork, C(0), sizeof(double) * mm);
    double det_prev = ar_determinant(C(0), w1, m);
    std::memcpy(innov, C(0), sizeof(double) * mm);
    *order = 0;
    aic[0] = n * std::log(det_prev);
    double aicmin = aic[0];
    if (singular(C(0))) {
        *ier = 1;
        return;
    }
    for (int32_t k = 1; k <= p; ++k) {
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) w1[i + j * m] = C(k)[j + i * m], w2[i + j * m] = C(k)[i + j * m];
        if (!ar_invert(vwork, m, m)) {
            *ier = k;
            return;
        }
        if (k == 1) {
            std::memcpy(uwork, vwork, sizeof(double) * mm);
        } else {
            for (int32_t l = 1; l <= k - 1; ++l) {
                muladd(w1, B(l), C(k - l), -1, true);
                muladd(w2, A(l), C(k - l), -1, false);
            }
            if (!ar_invert(uwork, m, m)) {
                *ier = k;
                return;
            }
        }
        double *Akk = A(k), *Bkk = B(k);
        std::memset(Bkk, 0, sizeof(double) * mm);
        std::memset(Akk, 0, sizeof(double) * mm);
        muladd(Bkk, w1, vwork, 1, false);
        muladd(Akk, w2, uwork, 1, false);
        // Lags l and k - l are updated as a pair from the order k - 1 values.
        for (int32_t l = 1; 2 * l <= k; ++l) {
            const int32_t r = k - l;
            if (l == r) {
                std::memcpy(nextA.data(), A(l), sizeof(double) * mm);
                std::memcpy(nextB.data(), B(l), sizeof(double) * mm);
                muladd(nextA.data(), Akk, B(l), -1, false);
                muladd(nextB.data(), Bkk, A(l), -1, false);
                std::memcpy(A(l), nextA.data(), sizeof(double) * mm);
                std::memcpy(B(l), nextB.data(), sizeof(double) * mm);
            } else {
                std::vector<double> al(A(l), A(l) + mm), ar(A(r), A(r) + mm), bl(B(l), B(l) + mm),
                    br(B(r), B(r) + mm);
                muladd(A(l), Akk, br.data(), -1, false);
                muladd(A(r), Akk, bl.data(), -1, false);
                muladd(B(l), Bkk, ar.data(), -1, false);
                muladd(B(r), Bkk, al.data(), -1, false);
            }
        }
        std::memcpy(vwork, C(0), sizeof(double) * mm);
        std::memcpy(uwork, C(0), sizeof(double) * mm);
        for (int32_t l = 1; l <= k; ++l) {
            muladd(vwork, A(l), C(l), -1, true);
            muladd(uwork, B(l), C(l), -1, false);
        }
        const double det = ar_determinant(vwork, w1, m);
        fstat[k] = (det_prev - det) / det * (n - static_cast<double>(k + 1) * m) / m;
        aic[k] = n * std::log(det) + 2.0 * k * mm;
        std::memcpy(partial + (k - 1) * mm, Akk, sizeof(double) * mm);
        if (aic[k] < aicmin) {
            aicmin = aic[k];
            *order = k;
            std::memcpy(innov, vwork, sizeof(double) * mm);
            std::memcpy(selcoef, coef, sizeof(double) * mm * k);
        }
        det_prev = det;
        if (singular(vwork)) {
            *ier = k + 1;
            return;
        }
    }
    for (int32_t i = 0; i <= p; ++i) aic[i] -= aicmin;
    const double dsel = n - static_cast<double>(*order + 1) * m, dmax = n - static_cast<double>(p + 1) * m;
    for (long e = 0; e < mm; ++e) innov[e] /= dsel, vwork[e] /= dmax;
    std::memcpy(bcoef, coef, sizeof(double) * mm * *order);
    std::memcpy(coef, selcoef, sizeof(double) * mm * *order);
    if (p > 0) *ier = 0;
}

}  // extern "C"
