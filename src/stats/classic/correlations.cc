// Plain and trimmed correlations.  corvar_ leaves x and y centred (their
// means pass through r on the way); a constant column has no correlation
// (NA) and no covariance (0).  The trimmed correlation is (a - b)/(a + b)
// of the trimmed variances a and b of x/sx + y/sy and x/sx - y/sy.
#include "stats/classic/correlations.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/deviations.h"
#include "stats/classic/classic.h"

// Fills r, p by q and stored by columns, with the relation of column i of x to column j of y.
// corvar_ centres both matrices in place, forms their cross products in r and then scales them
// there. cormts_ instead calls corssd_ for each cell, lending it one work area of 2n values. Work
// space taken with jstkgt_ is given back with jstkrl_ before a normal return.
KELB_ARG_SIGNATURES(classic_correlation_signatures) = {
    {"corvar_", "x:real[n*p] n:int p:int y:real[n*q] q:int cov:lgl[1] r:real[p*q]"},
    {"cormts_", "x:real[n*p] n:int p:int y:real[n*q] q:int alpha:real[1] r:real[p*q]"},
    {"corssd_", "x:real[n] y:real[n] n:int alpha:real[1] w:real[2*n]"},
};

namespace {

constexpr int32_t real_mode = 3;

float na_real() {
    float v;
    setna2_(&v, &real_mode);
    return v;
}

// Places the trimming positions lo and hi of n values.
void place(float *w, int32_t n, const int32_t positions[2]) {
    const int32_t two = 2;
    psort_(w, &n, positions, &two);
}

}  // namespace

void corvar_(float *x, const int32_t *n, const int32_t *p, float *y, const int32_t *q, const int32_t *cov, float *r) {
    // With p and q at least 1, the p*q cells of r have room for the p means and then the q means
    // that dev_ writes there.
    if (*n < 1 || *p < 1 || *q < 1) rtl_abort("Error: corvar: no observations or no columns");
    dev_(x, n, n, p, x, r);
    dev_(y, n, n, q, y, r);
    matpt_(x, n, n, p, y, n, q, r, p);
    const long cells = static_cast<long>(*p) * *q;
    if (*cov) {
        // A single row leaves no degrees of freedom and gives 0.
        for (long i = 0; i < cells; i++) r[i] = *n - 1 > 0 ? r[i] / (*n - 1) : 0.0f;
        return;
    }
    const int32_t norms = *p + *q, one = 1;
    float *s = reinterpret_cast<float *>(item_address(jstkgt_(&norms, &real_mode)));
    float *t = s + *p;
    // The norms are not divided by n - 1, as that factor cancels: columns 1,2,3 and 2,4,6 have
    // cross product 4 and norms sqrt(2) and sqrt(8), so r = 4/4 = 1.
    for (long i = 0; i < *p; i++) s[i] = std::sqrt(dotv_(x + i * *n, n, x + i * *n));
    for (long j = 0; j < *q; j++) t[j] = std::sqrt(dotv_(y + j * *n, n, y + j * *n));
    const float na = na_real();
    for (long j = 0; j < *q; j++)
        for (long i = 0; i < *p; i++) {
            float d = s[i] * t[j];
            float &cell = r[i + j * *p];
            // A zero or NaN product of norms fails the test and gives NA.
            cell = d > 0 ? cell / d : na;
        }
    jstkrl_(&one);
}

float corssd_(const float *x, const float *y, const int32_t *n, const float *alpha, float *w) {
    if (*n < 2) rtl_abort("Error: corssd: too few points");
    if (*alpha < 0 || *alpha >= 0.5f) rtl_abort("Error: corssd: trimming parameter invalid");
    const int32_t m = *n;
    // For m = 10 and alpha = 0.25, 3.5 is cut to lo = 3, and hi = 8.
    const int32_t lo = static_cast<int32_t>(m * *alpha + 1), hi = m - lo + 1;
    const int32_t positions[2] = {lo, hi};
    // Sorting happens in copies, because x[i] and y[i] must stay paired for the sums and
    // differences below.
    for (long i = 0; i < m; i++) {
        w[i] = x[i];
        w[m + i] = y[i];
    }
    place(w, m, positions);
    place(w + m, m, positions);
    const float sx = std::sqrt(trvar_(w, n, alpha));
    const float sy = std::sqrt(trvar_(w + m, n, alpha));
    if (sx == 0 || sy == 0) return na_real();
    for (long i = 0; i < m; i++) {
        w[i] = x[i] / sx + y[i] / sy;
        w[m + i] = x[i] / sx - y[i] / sy;
    }
    // The sums and differences have an order of their own, so they are placed afresh before
    // trvar_.
    place(w, m, positions);
    place(w + m, m, positions);
    const float a = trvar_(w, n, alpha), b = trvar_(w + m, n, alpha);
    // Without trimming a = 2 + 2r and b = 2 - 2r: r = 0.5 gives (3 - 1)/(3 + 1) = 0.5.
    return (a - b) / (a + b);
}

void cormts_(const float *x, const int32_t *n, const int32_t *p, const float *y, const int32_t *q,
             const float *alpha, float *r) {
    if (*p < 1 || *q < 1) return;
    if (*n < 2) rtl_abort("Error: corssd: too few points");
    const int32_t work = 2 * *n, one = 1;
    float *w = reinterpret_cast<float *>(item_address(jstkgt_(&work, &real_mode)));
    // corssd_ refills w on each call, so nothing carries over between cells.
    for (long j = 0; j < *q; j++)
        for (long i = 0; i < *p; i++) r[i + j * *p] = corssd_(x + i * *n, y + j * *n, n, alpha, w);
    jstkrl_(&one);
}
