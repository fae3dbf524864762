// GM estimation of autoregressions of orders 1..p (Mallows regressor weights
// from the Mahalanobis distance of each lagged vector under the fit so far,
// Huber then bisquare residual weights), over a weighted least-squares
// solver on the Householder kernels, and the plain least-squares AR step.
#include "stats/timeseries/robust_location.h"

#include "ffi/ffi_types.h"
#include "stats/classic/classic.h"
#include "stats/timeseries/robust_kernels.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Fits autoregressions by casting them as regressions on lagged values, all solved by wls_.
// nlsest_ does this once for a single order, while ngmest_ climbs from order 1 to p, because the
// distances that weight the regressors at order k are built from the coefficients and scales of
// the lower orders. Within an order it starts from an unweighted fit, then alternates between
// residual weights and weighted fits. A nonzero status ends the climb, leaving the outputs partly
// filled.
KELB_ARG_SIGNATURES(ts_gm_signatures) = {
    {"wls",
     "n:int[1] p:int[1] x:real[n*p] y:real[n] weighted:lgl[1] w:real[n] xd:dbl[n*p] ipvt:int[p] dwork:dbl[p] "
     "alpha:dbl[p] yd:dbl[n] info:int[1] theta:real[p] resid:real[n]"},
    {"nlsest",
     "x:real[n] n:int[1] r:real[n-p] p:int[1] xmat:real[(n-p)*p] xd:dbl[(n-p)*p] ipvt:int[p] dwork:dbl[p] "
     "alpha:dbl[p] yd:dbl[n-p] info:int[1] phi:real[p] cmat:real[p*p] s2:real[1]"},
    {"ngmest",
     "x:real[n] n:int[1] order:int[1] code:int[1] c:real[1] chr:real[1] bh:real[1] cbr:real[1] bb:real[1] "
     "iterh:int[1] iterb:int[1] sd:real[1] r:real[n] phim:real[order*order] cinv:real[order*order] "
     "xmat:real[n*order] xqr:dbl[n*order] pivot:int[order] sum:dbl[order] alpha:dbl[order] yy:dbl[n] "
     "ising:int[1] wbig:real[n] wsmall:real[n] sinnov:real[order] phiv:real[order] chat:real[order*order]"},
};

constexpr float tiny = robust_tiny;

// Row i (0-based) of an m-row design of k lags of x before time k + i, most
// recent first.
void lag_row(const float *x, long i, long k, float *row, long stride) {
    for (long j = 0; j < k; ++j) row[j * stride] = x[i + k - 1 - j];
}

}  // namespace

extern "C" {

// Only the low bit of weighted counts, so -1 also means yes. info is -1 for impossible sizes; if
// it comes back nonzero, theta and resid are not to be used.
void wls_(const int32_t *n_, const int32_t *p_, const float *x, const float *y, const int32_t *weighted, const float *w,
          double *xd, int32_t *ipvt, double *dwork, double *alpha, double *yd, int32_t *info, float *theta,
          float *resid) {
    const long n = *n_, p = *p_;
    *info = -1;
    if (p > n || p <= 0) return;
    if (!(*weighted & 1)) {
        const int32_t one = 1;
        rltodb_(x, n_, p_, xd);
        rltodb_(y, n_, &one, yd);
    } else {
        for (long i = 0; i < n; ++i) {
            // Scaling a row by the root of its weight makes plain least squares minimise the
            // weighted sum: weight 4 doubles the row. A weight that is not positive blanks the
            // row.
            const double s = w[i] > 0 ? std::sqrt(static_cast<double>(w[i])) : 0.0;
            yd[i] = s * y[i];
            for (long j = 0; j < p; ++j) xd[i + j * n] = s * x[i + j * n];
        }
    }
    dhouse_(n_, p_, xd, ipvt, dwork, alpha, info);
    if (*info > 0) return;
    bhouse_(n_, p_, xd, ipvt, alpha, yd, theta);
    const float zero = 0;
    const int32_t one = 1;
    // Residuals come from the unscaled x and y. They are written after the last use of w, so a
    // caller may pass the same array for both, as ngmest_ does.
    for (long i = 0; i < n; ++i) resid[i] = y[i] - dot_(&zero, x + i, n_, p_, theta, &one);
}

void nlsest_(const float *x, const int32_t *n_, float *r, const int32_t *p_, float *xmat, double *xd, int32_t *ipvt,
             double *dwork, double *alpha, double *yd, int32_t *info, float *phi, float *cmat, float *s2) {
    const long n = *n_, p = *p_;
    *info = -1;
    if (p >= n || p <= 0) return;
    // The first p values have no full set of lags, which leaves n - p equations.
    const int32_t m = static_cast<int32_t>(n - p), no = 0;
    for (long j = 0; j < m; ++j) lag_row(x, j, p, xmat + j, m);
    wls_(&m, p_, xmat, x + p, &no, r, xd, ipvt, dwork, alpha, yd, info, phi, r);
    if (*info != 0) return;
    *s2 = dotv_(r, &m, r) / static_cast<float>(m);
    // Fills the first column with lagged products of x, with no mean removed, divided by n at
    // every lag although higher lags have fewer terms.
    for (long k = 1; k <= p; ++k) {
        double s = 0;
        for (long t = 1; t <= n - k + 1; ++t) s += static_cast<double>(x[t - 1]) * x[t + k - 2];
        cmat[k - 1] = static_cast<float>(s / n);
    }
    // The matrix depends on |i - j| alone, so the other columns are read from the first: row 3,
    // column 2 takes cmat[1].
    for (long j = 2; j <= p; ++j)
        for (long i = 1; i <= p; ++i) cmat[(i - 1) + (j - 1) * p] = cmat[std::labs(i - j)];
}

// ising is 2 for bad arguments, 3 when a scale falls to the tiny limit, 0 on success, or the
// status from wls_. Row k - 1 of phim gets the coefficients of order k for k below p; those of
// order p are left in phiv.
void ngmest_(const float *x, const int32_t *n_, const int32_t *order, const int32_t *code, const float *c,
             const float *chr, const float *bh, const float *cbr, const float *bb, const int32_t *iterh,
             const int32_t *iterb, const float *sd, float *r, float *phim, float *cinv, float *xmat, double *xqr,
             int32_t *pivot, double *sum, double *alpha, double *yy, int32_t *ising, float *wbig, float *wsmall,
             float *sinnov, float *phiv, float *chat) {
    const long n = *n_, p = *order;
    *ising = 2;
    if (p >= n || p <= 0 || *code < 2 || *code > 3 || *c <= tiny || *chr <= tiny || *bh <= tiny ||
        *cbr <= tiny || *bb <= tiny || *sd <= tiny || *iterh < 0 || *iterb < 0)
        return;
    // During the climb sinnov[k - 1] is the scale that order k starts from, beginning with the
    // caller's sd for order 0.
    sinnov[0] = *sd;
    for (long i = 0; i < n; ++i) wsmall[i] = 1;
    const int32_t T = *iterh + *iterb, huber = 2, bisquare = 3, yes = -1, no = 0, one = 1;
    const float unit = 1, zero = 0;
    float scale = 0;
    // The row product z' cinv (k values) is kept in yy's storage as singles.
    float *row = reinterpret_cast<float *>(yy);
    for (long k = 1; k <= p; ++k) {
        *ising = 3;
        if (sinnov[k - 1] <= tiny) return;
        const int32_t K = static_cast<int32_t>(k), P = static_cast<int32_t>(p);
        intcpi_(sinnov, phim, &K, &P, cinv, xmat);
        if (k == p) {
            // The covariance of p consecutive values, before the design
            // overwrites the triangular factor.
            float *winv = reinterpret_cast<float *>(xqr);
            ltinv_(xmat, winv, &K);
            atxb_(chat, winv, winv, &K, &K, &K);
        }
        const long m = n - k;
        const int32_t M = static_cast<int32_t>(m);
        // Value k now serves just as a regressor, so its residual and weights are cleared; lower
        // orders have already cleared those before it.
        r[k - 1] = 0, wbig[k - 1] = 0, wsmall[k - 1] = 0;
        double sw = 0;
        for (long i = 0; i < m; ++i) {
            lag_row(x, i, k, xmat + i, m);
            // d = z' cinv z / k for this row z.
            float z[64], *zp = z;
            std::vector<float> zbig;
            // Orders above 64 do not fit the stack array and use the heap.
            if (k > 64) zbig.resize(k), zp = zbig.data();
            for (long j = 0; j < k; ++j) zp[j] = xmat[i + j * m];
            matp_(zp, &one, &one, &K, cinv, &K, &K, row, &one);
            const float d = dot_(&zero, row, &one, &K, zp, &one) / static_cast<float>(k);
            float wb = 1;
            // The weight is psi(u) / u, with u the root of the distance per lag. It stays 1 when
            // no reweighting was asked for, or where u is so small that the quotient would lose
            // its meaning.
            if (T != 0 && d > tiny) {
                const float u = std::sqrt(d);
                wb = psi_(&u, c, &unit, code) / u;
            }
            wbig[k + i] = wb;
            sw += wb;
        }
        wls_(&M, &K, xmat, x + k, &no, r + k, xqr, pivot, sum, alpha, yy, ising, phiv, r + k);
        if (*ising != 0) return;
        {
            // mad_ about 0 needs its own work: the residuals stay in r.
            std::vector<float> work(static_cast<size_t>(m));
            mad_(r + k, &M, &zero, work.data(), &scale);
        }
        // If more than half of the residuals are near zero, the median-based scale can vanish
        // although the fit is not exact; the root mean square then takes its place. With no
        // reweighting it is the scale outright.
        if (T == 0 || scale <= tiny) {
            double s2 = 0;
            for (long i = 0; i < m; ++i) s2 += static_cast<double>(r[k + i]) * r[k + i];
            const float v = static_cast<float>(s2 / static_cast<float>(m));
            if (v > tiny) scale = std::sqrt(v);
        }
        for (int32_t t = 1; t <= T; ++t) {
            if (scale <= tiny) {
                *ising = 3;
                return;
            }
            // The first iterh passes use the Huber constants, the remaining iterb the bisquare
            // ones, which start from the fit already reached.
            const bool h = t <= *iterh;
            const float *constant = h ? chr : cbr;
            const float b = h ? *bh : *bb;
            const int32_t *pc = h ? &huber : &bisquare;
            for (long i = 0; i < m; ++i) {
                const float rho = r[k + i];
                // A residual near zero gets weight 1 directly, avoiding 0 / 0.
                wsmall[k + i] = (rho >= -tiny && rho <= tiny) ? 1.0f : psi_(&rho, constant, &scale, pc) / rho;
                // r now holds the combined weights; wls_ reads them and then puts the new
                // residuals in the same place.
                r[k + i] = wbig[k + i] * wsmall[k + i];
            }
            wls_(&M, &K, xmat, x + k, &yes, r + k, xqr, pivot, sum, alpha, yy, ising, phiv, r + k);
            if (*ising != 0) return;
            long double a = 0;
            for (long i = 0; i < m; ++i) {
                const long double v = static_cast<long double>(wsmall[k + i]) * r[k + i];
                a += wbig[k + i] * v * v;
            }
            // The root is taken of the weighted sum of (wsmall * r) squared over sw * b. A value
            // at or below the limit is left as it is, and the next pass then stops with status 3.
            scale = static_cast<float>(a / (sw * b));
            if (scale > tiny) scale = std::sqrt(scale);
        }
        if (k < p) {
            sinnov[k] = scale;
            for (long j = 0; j < k; ++j) phim[(k - 1) + j * p] = phiv[j];
        }
    }
    // Drops the starting sd so that sinnov[j] belongs to order j + 1: for p = 2, [sd, s1] becomes
    // [s1, s2].
    for (long j = 0; j + 1 < p; ++j) sinnov[j] = sinnov[j + 1];
    sinnov[p - 1] = scale;
    *ising = 0;
}

}  // extern "C"
