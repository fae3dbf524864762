// The .Fortran entry of the nonparametric estimate (cdfsss_) and its
// driver: checks, innermost intervals, truncation ranges, the estimate by
// product-limit passes or self-consistency, standard errors, and the
// output rows (each a stretch of time on which F is constant; +-1e29 for
// +-infinity).  The rows' F and standard errors are also returned in
// double precision, in dwork(1..mout) and dwork(nrow+2..nrow+1+mout).
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "ffi/ffi_types.h"
#include "stats/survival/cdf_estimate.h"
#include "stats/survival/censored_layout.h"

// The estimate runs from cdfsss_ through cdfest_ to cdfes1_, which passes the data through checks,
// intervals and truncation ranges before it picks a method, and stops at the first positive error
// code. cdfllk_ repeats the same preparation on the same data to turn returned rows back into
// masses and evaluate their log-likelihood. Both cut the caller's iwork and rwork at the same
// offsets, so a change of layout must be made in both and in the lengths declared in the
// signatures. lower and upper first carry the innermost intervals and, in cdfes1_, are then
// overwritten by the output rows.
extern "C" int realpr_(const char *label, const int *nchar, const float *x, const int *n, size_t length);

KELB_ARG_SIGNATURES(survival_cdf_estimate_signatures) = {
    {"cdfsss_",
     "icontrol:int[10] y:real[nrow*icontrol@1] codes:real[nrow] weights:real[nrow] ty:real[nrow*icontrol@2] "
     "tcodes:real[nrow] nrow:int dwork:dbl[2*nrow+2] rwork:real[7*nrow+5] iwork:int[6*nrow+2] tol:real[1] "
     "lower:real[nrow+1] upper:real[nrow+1] prob:real[nrow+1] se:real[nrow+1] change:real[1]"},
    {"cdfllk_",
     "icontrol:int[10] y:real[nrow*icontrol@1] codes:real[nrow] weights:real[nrow] ty:real[nrow*icontrol@2] "
     "tcodes:real[nrow] nrow:int rows:dbl[nrow+1] mout:int rwork:real[7*nrow+5] iwork:int[6*nrow+2] "
     "lower:real[nrow+1] upper:real[nrow+1] loglik:dbl[1]"},
};

namespace {

struct cdf_result {
    int32_t mout = 0;
    bool seflag = true;
    int32_t ier = 0;
};

void cdfes1_(const float *y, int32_t ny, const float *codes, const float *weights, const float *ty, int32_t nty,
             const float *tcodes, int32_t nrow, int32_t nstart, int32_t maxit, float tol, int32_t maxfree,
             float *ends, float *lower, float *upper, float *prob, float *se, double *dwork, int32_t *iwork,
             int32_t kprint, float *change, cdf_result &res) {
    const size_t n = static_cast<size_t>(nrow);
    res = cdf_result{};
    *change = 0;
    cdfckd_(y, ny, ty, nty, codes, weights, tcodes, nrow, tol, &res.ier);
    if (res.ier > 0) return;
    // first and last take n + 1 elements each, tfirst and tlast n each, and order 2n, since it
    // first receives the sorted positions of all 2n ends: 6n + 2 in total.
    int32_t *first = iwork, *last = iwork + n + 1, *tfirst = iwork + 2 * n + 2, *tlast = iwork + 3 * n + 2;
    int32_t *order = iwork + 4 * n + 2;
    int32_t m = 0;
    cdfstr_(y, ny, ends, order, first, last, codes, weights, nrow, lower, upper, &m);
    res.mout = m;
    if (m == 0) {
        res.ier = 14;
        return;
    }
    // Start masses are given one per innermost interval, so their number can only be checked once
    // m is known.
    if (nstart > 0 && nstart != m) {
        res.ier = 15;
        return;
    }
    cdftru_(ends, ty, nty, tcodes, nrow, lower, upper, m, tfirst, tlast, &res.ier);
    if (kprint >= 2) cdfgra_(tfirst, tlast, first, last, m, nrow, nty, weights);
    if (res.ier > 0) return;
    std::vector<double> F(m), E(m), masses(m);
    bool limit_path = false;
    if (nstart <= 0) {
        cdfgkm_(weights, first, last, tfirst, tlast, nrow, m, nty, F.data(), E.data(), &res.ier);
        if (res.ier > 0) return;
        // A negative code means that the product-limit passes do not suit the data. It is no
        // failure: the self-consistency branch runs instead, and cdfesi_ replaces the code.
        limit_path = res.ier == 0;
    }
    if (!limit_path) {
        for (int32_t k = 0; k < m; k++) F[k] = prob[k];
        // dwork is scratch during the iteration, and the output rows later overwrite both halves.
        double *p = dwork, *pnew = dwork + n + 1;
        cdfema_(weights, codes, first, last, tfirst, tlast, F.data(), p, pnew, nrow, m, nty, nstart, maxit, tol,
                change);
        for (int32_t k = 0; k < m; k++) masses[k] = pnew[k];
        cdfesi_(weights, first, last, tfirst, tlast, masses.data(), E.data(), m, nrow, 1e-15, nty, &res.ier,
                maxfree);
        // Code 23 keeps the flag set: with fewer than two positive masses nothing is free to vary,
        // and the zero errors stand. Codes 21 and 22 mark errors that cannot be used.
        res.seflag = res.ier != 21 && res.ier != 22;
    } else {
        // Only the gradient printed at level 2 needs these differences; the rows take F and E
        // directly.
        for (int32_t k = 0; k < m; k++) masses[k] = F[k] - (k ? F[k - 1] : 0);
    }
    if (kprint >= 2) {
        // The log-likelihood's gradient at the estimate is printed, not returned.
        std::vector<double> g(m);
        cdfegr_(first, last, tfirst, tlast, weights, nty, nrow, masses.data(), m, g.data());
        std::vector<float> gf(g.begin(), g.end());
        gf[m - 1] = 0;
        const char label[] = "gradient";
        const int nchar = static_cast<int>(std::strlen(label)), count = m;
        realpr_(label, &nchar, gf.data(), &count, std::strlen(label));
    }
    // The rows: from the close of interval k to the opening of k + 1.
    const int32_t *open = order, *close = order + m;
    auto upper_y = [&](int32_t obs) { return y[(ny - 1) * n + obs - 1]; };
    // The rows are built aside because upper still holds the interval ends, which the loop and the
    // move of the open last interval read, and because a leading row shifts them by one.
    std::vector<float> lo(m + 1), hi(m + 1);
    std::vector<double> pr(m + 1), sd(m + 1);
    int32_t rows = 0;
    for (int32_t k = 0; k < m; k++) {
        // An open last interval gives no row, as F does not reach 1 at a finite time. Exact values
        // 1 and 2 with a right-censored 3 give m = 3 but two rows here, from 1 to 2 and from 2 to
        // 3; with the leading zero row mout is 3.
        if (k == m - 1 && !(upper[m - 1] < 1e29f)) break;
        lo[rows] = upper_y(close[k]);
        hi[rows] = k < m - 1 ? y[open[k + 1] - 1] : 1e29f;
        pr[rows] = F[k];
        sd[rows] = E[k];
        rows++;
    }
    const int32_t c1 = static_cast<int32_t>(codes[open[0] - 1] + 0.001f);
    // These codes open the first interval at a finite time, so F is 0 on a stretch before it. An
    // interval opened by code 3 starts at minus infinity and has no such stretch.
    const bool lead = c1 == 1 || c1 == 4 || c1 == 5;
    int32_t at = 0;
    if (lead) {
        lower[0] = -1e29f, upper[0] = y[open[0] - 1], prob[0] = 0, se[0] = 0;
        dwork[0] = 0;
        dwork[n + 1] = 0;
        at = 1;
    }
    if (rows < m) {
        // The open last interval keeps its ends past the rows.
        lower[m - 1 + at] = lower[m - 1];
        upper[m - 1 + at] = upper[m - 1];
    }
    for (int32_t r = 0; r < rows; r++) {
        lower[r + at] = lo[r];
        upper[r + at] = hi[r];
        prob[r + at] = static_cast<float>(pr[r]);
        se[r + at] = static_cast<float>(sd[r]);
        dwork[r + at] = pr[r];
        dwork[n + 1 + r + at] = sd[r];
    }
    res.mout = rows + at;
}

}  // namespace

void cdfgra_(const int32_t *, const int32_t *, const int32_t *, const int32_t *, int32_t, int32_t, int32_t,
             const float *) {}

float rsqrt_(const float *x) { return std::sqrt(*x); }

void cdfest_(const float *y, const int32_t *ny, const float *codes, const float *weights, const float *ty,
             const int32_t *nty, const float *tcodes, const int32_t *nrow, const int32_t *nstart, double *dwork,
             float *rwork, int32_t *iwork, const int32_t *kprint, const int32_t *maxit, const float *tol,
             const int32_t *maxfree, float *lower, float *upper, float *prob, float *se, int32_t *mout,
             float *change, int32_t *seflag, int32_t *ier) {
    const size_t n = static_cast<size_t>(*nrow);
    cdf_result res;
    // The ends block of rwork starts at element 5n+6.
    cdfes1_(y, *ny, codes, weights, ty, *nty, tcodes, *nrow, *nstart, *maxit, *tol, *maxfree, rwork + 5 * n + 5, lower,
            upper, prob, se, dwork, iwork, *kprint, change, res);
    *mout = res.mout;
    *seflag = res.seflag ? -1 : 0;
    *ier = res.ier;
}

void cdfsss_(int32_t *icontrol, const float *y, const float *codes, const float *weights, const float *ty,
             const float *tcodes, const int32_t *nrow, double *dwork, float *rwork, int32_t *iwork, const float *tol,
             float *lower, float *upper, float *prob, float *se, float *change) {
    int32_t mout = 0, seflag = 0, ier = 0;
    cdfest_(y, &icontrol[0], codes, weights, ty, &icontrol[1], tcodes, nrow, &icontrol[3], dwork, rwork, iwork,
            &icontrol[4], &icontrol[5], tol, &icontrol[6], lower, upper, prob, se, &mout, change, &seflag, &ier);
    // Results go back in the elements after the inputs; the flag, -1 or 0 inside, becomes 1 or 0.
    icontrol[7] = mout;
    icontrol[8] = seflag != 0 ? 1 : 0;
    icontrol[9] = ier;
}

// Any early return leaves NaN in loglik, which is how the caller learns of a failure, since no
// error code is passed back. lower and upper are overwritten with the interval ends.
void cdfllk_(const int32_t *icontrol, const float *y, const float *codes, const float *weights, const float *ty,
             const float *tcodes, const int32_t *nrow, const double *rows, const int32_t *mout, float *rwork,
             int32_t *iwork, float *lower, float *upper, double *loglik) {
    const int32_t n = *nrow, ny = icontrol[0], nty = icontrol[1];
    const size_t nn = static_cast<size_t>(n);
    *loglik = std::numeric_limits<double>::quiet_NaN();
    int32_t ier = 0, m = 0;
    // No iteration runs here, so a tolerance of 0 just passes the check.
    cdfckd_(y, ny, ty, nty, codes, weights, tcodes, n, 0, &ier);
    if (ier > 0) return;
    int32_t *first = iwork, *last = iwork + nn + 1, *tfirst = iwork + 2 * nn + 2, *tlast = iwork + 3 * nn + 2;
    int32_t *order = iwork + 4 * nn + 2;
    float *ends = rwork + 5 * nn + 5;
    cdfstr_(y, ny, ends, order, first, last, codes, weights, n, lower, upper, &m);
    if (m == 0) return;
    cdftru_(ends, ty, nty, tcodes, n, lower, upper, m, tfirst, tlast, &ier);
    if (ier > 0) return;
    // The rows as the estimate assembled them: a leading zero row, then F at
    // the end of each innermost interval, the last one left out when open.
    const int32_t c1 = static_cast<int32_t>(codes[order[0] - 1] + 0.001f);
    const int32_t at = c1 == 1 || c1 == 4 || c1 == 5 ? 1 : 0;
    const int32_t have = *mout - at;
    // Rows that fit neither a closed nor an open last interval cannot belong to these data.
    if (have != m && have != m - 1) return;
    std::vector<double> p(m);
    double before = 0;
    for (int32_t k = 0; k < m; k++) {
        // Past the stored rows F is 1, which gives an open last interval the remaining mass: rows
        // 0, 0.25, 0.6 with at = 1 and m = 3 give masses 0.25, 0.35, 0.4.
        const double F = k < have ? rows[k + at] : 1;
        p[k] = F - before;
        before = F;
    }
    *loglik = cdf_loglik(first, last, tfirst, tlast, weights, nty, n, p.data(), m);
}
