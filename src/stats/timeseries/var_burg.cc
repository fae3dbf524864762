// Vector autoregressions of orders 0..p fitted to centred data by the
// multichannel maximum-entropy lattice (mrauto8_): at each order a
// normalised partial correlation matrix from the forward and backward
// prediction errors, reflection matrices through Cholesky factors of the
// previous innovation variances, errors updated in place, AIC and order
// statistics; the chosen order's coefficients are stepped up at the end.
#include "stats/timeseries/ar_kernels.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/missing_values.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

KELB_ARG_SIGNATURES(ts_burg_signatures) = {
    {"mrauto8",
     "n:int[1] ld:int[1] nser:int[1] maxord:int[1] x:dbl[ld*nser] order:int[1] innov:dbl[nser*nser] "
     "coef:dbl[nser*nser*maxord] bcoef:dbl[nser*nser*maxord] vhist:dbl[nser*nser*(maxord+1)] "
     "uhist:dbl[nser*nser*(maxord+1)] bres:dbl[ld*nser] w1:dbl[nser*nser] w2:dbl[nser*nser] w3:dbl[nser*nser] "
     "w4:dbl[nser*nser] aic:dbl[maxord+1] fstat:dbl[maxord+1] useaic:lgl[1] partial:dbl[nser*nser*maxord] "
     "ier:int[1]"},
};

constexpr double collinear = 1e-12;

}  // namespace

extern "C" {

// Beyond the documented nineteen arguments: partial receives the forward
// reflection matrices A_kk of every order fitted, and ier the order whose
// fit met a matrix that is not positive definite (0 when none did).  Such
// an order ends the loop; orders never fitted have NA in aic, fstat and
// partial, and the order is chosen among the fitted ones only.
void mrauto8_(const int32_t *n_, const int32_t *ld_, const int32_t *nser_, int32_t *maxord, double *x,
              int32_t *order, double *innov, double *coef, double *bcoef, double *vhist, double *uhist, double *bres,
              double *w1, double *w2, double *w3, double *w4, double *aic, double *fstat, const int32_t *useaic,
              double *partial, int32_t *ier) {
    const int32_t n = *n_, m = *nser_;
    const long ld = *ld_;
    if (m < 1 || n < 1 || ld < n || m >= n)
        rtl_abort(("Error: mrauto8: needs 1 <= series < n <= ld (n " + std::to_string(n) + ", ld " +
                   std::to_string(ld) + ", series " + std::to_string(m) + ")")
                      .c_str());
    const int32_t allocated = *maxord;
    if (*maxord > n / (2 * m)) *maxord = n / (2 * m);
    const int32_t p = *maxord < 0 ? 0 : *maxord;
    const long mm = static_cast<long>(m) * m;
    const bool by_aic = (*useaic & 1) != 0;
    *ier = 0;
    for (int32_t k = 0; k < allocated; ++k)
        for (long e = 0; e < mm; ++e) ts_set_missing(partial[k * mm + e]);

    auto X = [&](long t, int32_t i) -> double & { return x[(t - 1) + i * ld]; };
    auto Bres = [&](long t, int32_t i) -> double & { return bres[(t - 1) + i * ld]; };
    auto M = [&](double *a, int32_t i, int32_t j) -> double & { return a[i + j * m]; };
    auto copy = [&](double *to, const double *from) { std::memcpy(to, from, sizeof(double) * mm); };
    auto factor = [&](double *a) { return ar_cholesky(a, m, m, collinear) == 0; };
    // Triangle-only factors: clear the strict upper part before products.
    auto lower_only = [&](double *a) {
        for (int32_t j = 1; j < m; ++j)
            for (int32_t i = 0; i < j; ++i) M(a, i, j) = 0;
    };

    for (int32_t i = 0; i < m; ++i)
        for (long t = 1; t <= n; ++t) Bres(t, i) = X(t, i);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < m; ++j) {
            double s = 0;
            for (long t = 1; t <= n; ++t) s += X(t, i) * X(t, j);
            M(vhist, i, j) = s / n;
        }
    copy(uhist, vhist);
    double det_prev = ar_determinant(vhist, w1, m);
    aic[0] = n * std::log(det_prev);
    double aicmin = aic[0];
    *order = 0;
    int32_t last = 0;  // the last order fitted
    copy(w1, vhist);
    if (!factor(w1)) *ier = 1;

    std::vector<double> fb(m), f_old(m);
    double *lv = w2, *lu = innov;  // factors of V_{k-1} and U_{k-1}
    for (int32_t k = 1; k <= p && *ier == 0; ++k) {
        // Cross products of the order k - 1 errors over t = k + 1..n.
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) {
                double sfb = 0, sff = 0, sbb = 0;
                for (long t = k + 1; t <= n; ++t) {
                    sfb += X(t, i) * Bres(t - k, j);
                    if (j >= i) sff += X(t, i) * X(t, j), sbb += Bres(t - k, i) * Bres(t - k, j);
                }
                M(w1, i, j) = sfb;
                if (j >= i) M(w3, i, j) = M(w3, j, i) = sff, M(w4, i, j) = M(w4, j, i) = sbb;
            }
        if (!factor(w3) || !factor(w4)) {
            *ier = k;
            break;
        }
        forward8_(w3, &m, &m, w1, &m);
        ts_post8_(w4, &m, &m, w1, &m, &m);
        copy(lv, vhist + (k - 1) * mm);
        copy(lu, uhist + (k - 1) * mm);
        if (!factor(lv) || !factor(lu)) {
            *ier = k;
            break;
        }
        lower_only(lv);
        lower_only(lu);
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) {
                double a = 0, b = 0;
                for (int32_t l = 0; l < m; ++l) a += lv[i + l * m] * M(w1, l, j), b += lu[i + l * m] * M(w1, j, l);
                M(w3, i, j) = a, M(w4, i, j) = b;
            }
        double *Akk = coef + (k - 1) * mm, *Bkk = bcoef + (k - 1) * mm;
        copy(Akk, w3);
        copy(Bkk, w4);
        arback8_(lu, &m, &m, Akk, &m, &m);
        arback8_(lv, &m, &m, Bkk, &m, &m);
        copy(partial + (k - 1) * mm, Akk);
        double *V = vhist + k * mm, *U = uhist + k * mm;
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) {
                double sv = 0, su = 0;
                for (int32_t l = 0; l < m; ++l) sv += M(w3, i, l) * M(w3, j, l), su += M(w4, i, l) * M(w4, j, l);
                M(V, i, j) = M(vhist + (k - 1) * mm, i, j) - sv;
                M(U, i, j) = M(uhist + (k - 1) * mm, i, j) - su;
            }
        for (long t = k + 1; t <= n; ++t) {
            for (int32_t i = 0; i < m; ++i) f_old[i] = X(t, i);
            for (int32_t i = 0; i < m; ++i) {
                double sa = 0;
                for (int32_t j = 0; j < m; ++j) sa += M(Akk, i, j) * Bres(t - k, j);
                X(t, i) -= sa;
            }
            for (int32_t i = 0; i < m; ++i) {
                double sb = 0;
                for (int32_t j = 0; j < m; ++j) sb += M(Bkk, i, j) * f_old[j];
                fb[i] = sb;
            }
            for (int32_t i = 0; i < m; ++i) Bres(t - k, i) -= fb[i];
        }
        const double det = ar_determinant(V, w1, m);
        fstat[k] = (det_prev - det) / det * (n - static_cast<double>(k + 1) * m) / m;
        last = k;
        if (det <= 0) {
            ts_set_missing(aic[k]);
            break;
        }
        aic[k] = n * std::log(det) + 2.0 * k * mm;
        if (!by_aic || aic[k] < aicmin) aicmin = aic[k], *order = k;
        det_prev = det;
    }
    // Orders never fitted (or whose determinant ended the loop) take no
    // part in the choice.
    // Up to the order the caller made room for, also above a lowered p.
    const int32_t room = allocated > p ? allocated : p;
    for (int32_t k = last + 1; k <= room; ++k) ts_set_missing(fstat[k]), ts_set_missing(aic[k]);
    copy(innov, vhist + *order * mm);

    const int32_t o = *order;
    std::vector<double> prevA(mm * (o > 0 ? o : 1)), prevB(mm * (o > 0 ? o : 1));
    for (int32_t j = 2; j <= o; ++j) {
        std::memcpy(prevA.data(), coef, sizeof(double) * mm * (j - 1));
        std::memcpy(prevB.data(), bcoef, sizeof(double) * mm * (j - 1));
        const double *Ajj = coef + (j - 1) * mm, *Bjj = bcoef + (j - 1) * mm;
        for (int32_t l = 1; l <= j - 1; ++l) {
            const double *Bjl = prevB.data() + (j - l - 1) * mm, *Ajl = prevA.data() + (j - l - 1) * mm;
            double *Al = coef + (l - 1) * mm, *Bl = bcoef + (l - 1) * mm;
            for (int32_t r = 0; r < m; ++r)
                for (int32_t c = 0; c < m; ++c) {
                    double sa = 0, sb = 0;
                    for (int32_t q = 0; q < m; ++q) sa += Ajj[r + q * m] * Bjl[q + c * m], sb += Bjj[r + q * m] * Ajl[q + c * m];
                    Al[r + c * m] = prevA[(l - 1) * mm + r + c * m] - sa;
                    Bl[r + c * m] = prevB[(l - 1) * mm + r + c * m] - sb;
                }
        }
    }
    for (int32_t k = 0; k <= p; ++k)
        if (!ts_missing(aic[k])) aic[k] -= aicmin;
}

}  // extern "C"
