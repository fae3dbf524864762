// The seasonal adjustment's calendar regression: the irregular part of a
// monthly series regressed robustly (Huber, then bisquare weights) on the
// irregular parts of its weekday and Easter regressors, each of which is
// cleaned of trend and seasonal variation with the series' own robustness
// weights.  Least squares by Givens rotations and back substitution.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <algorithm>
#include <cmath>

namespace {

// Estimates weekday and Easter coefficients from the irregular part of a monthly series. cfit_
// decomposes the series with dcom_, builds regressors with cday_, passes each through cmp_ and
// hands the result to crreg_. crreg_ alternates between weights computed from the residuals and a
// weighted fit by crwls_, which feeds rows to regad_ and solves with backu_; crrs_ then summarises
// the last fit. cmp_ drops six months at each end, so the regression runs on n - 12 rows.
KELB_ARG_SIGNATURES(ts_sabl_calendar_fit_signatures) = {
    {"cfit",
     "x:real[n] m1:int y1:int m2:int y2:int easter:int[1] hw:real[7] tw:int[1] sw:int[1] p:real[1] "
     "coef:real[8] stat:real[1] fitted:real[(y2-y1)*12+m2-m1+1] resid:real[(y2-y1)*12+m2-m1+1]"},
    {"cmp", "y:real[n] irr:real[n] rw:real[n] n:int tw:int[1] sw:int[1]"},
    {"crreg",
     "x:real[ld*q] y:real[m] m:int ld:int q:int nh:int[1] nb:int[1] ch:real[1] cb:real[1] coef:real[q] "
     "stat:real[1] w:real[m] r:real[m+q*q+2*q]"},
    {"crwls", "x:real[ld*q] y:real[m] m:int ld:int q:int w:real[m] coef:real[q] r:real[m+q*q+2*q]"},
    {"regad", "t:real[ld*q] q:int ld:int z:real[q] u:real[q] v:real[1]"},
    {"backu", "t:real[ld*q] q:int ld:int z:real[q] b:real[q]"},
    {"crrs", "r:real[m] y:real[m] w:real[m] m:int stat:real[1]"},
};

// The median of |r|, by partial sorting of a copy.
float median_abs(const float *r, int32_t m, float *work) {
    for (long i = 0; i < m; i++) work[i] = std::fabs(r[i]);
    // Ranks count from 1. For m = 5 only rank 3 is needed, read as work[2]; for m = 6 ranks 3 and
    // 4 are needed, read as work[2] and work[3].
    const int32_t ranks[2] = {m / 2, m / 2 + 1};
    const int32_t *first = m % 2 ? ranks + 1 : ranks, nr = m % 2 ? 1 : 2;
    sortx_(work, &m, first, &nr);
    return m % 2 ? work[m / 2] : (work[m / 2 - 1] + work[m / 2]) / 2;
}

// Local lines through the subseries v[1..m] (plain, or robust with the
// multiplying weights rm and the deciding rc) at 1..m, then the plain line
// through those at m + 1 and 0: m + 2 values into out.
void subseries_lines(const float *v, int32_t m, int32_t sw, const float *ws, const float *rm, const float *rc,
                     float *out) {
    const int32_t robust = 1, plain = 0, line = 1, one = 1, after = m + 1, zero = 0;
    dwls_(v, &m, &sw, ws, &one, &m, &robust, rm, rc, &line, out + 1);
    // Both end values extend the smoothed values in out[1..m], not the raw subseries, so the
    // robust pass has to come first.
    dwls_(out + 1, &m, &sw, ws, &after, &after, &plain, nullptr, nullptr, &line, out + m + 1);
    dwls_(out + 1, &m, &sw, ws, &zero, &zero, &plain, nullptr, nullptr, &line, out);
}

} // namespace

extern "C" {

// Rotates one more row u, with right side v, into the triangle T and its right side z. Both u and
// v are overwritten, so the caller must refill them for each row. T must start at zero or come
// from earlier calls, which keeps its diagonal nonnegative.
void regad_(float *T, const int32_t *q, const int32_t *ld, float *z, float *u, float *v) {
    const long Q = *q, L = *ld;
    for (long k = 0; k < Q; k++) {
        float &tkk = T[k + k * L];
        // A negligible element needs no rotation, and the test also avoids 0 / 0 when both the
        // diagonal and u[k] are 0.
        if (!(std::fabs(u[k]) > tkk * 0x1p-23f)) continue;
        // With tkk = 3 and u[k] = 4, d is 5, c 0.6 and s 0.8. When tkk is still 0, c is 0 and s is
        // the sign of u[k], so the row moves into T and leaves zeros behind.
        const float d = std::sqrt(tkk * tkk + u[k] * u[k]), c = tkk / d, s = u[k] / d;
        tkk = d;
        for (long j = k + 1; j < Q; j++) {
            const float t = T[k + j * L];
            T[k + j * L] = c * t + s * u[j];
            u[j] = c * u[j] - s * t;
        }
        const float zk = z[k];
        z[k] = c * zk + s * *v;
        *v = c * *v - s * zk;
    }
}

void backu_(const float *T, const int32_t *q, const int32_t *ld, const float *z, float *b) {
    const long Q = *q, L = *ld;
    // Solves from the last row upwards, as row k needs the b values after it. A diagonal of about
    // 0 means the columns do not determine a coefficient, and is reported before the division.
    for (long k = Q - 1; k >= 0; k--) {
        if (std::fabs(T[k + k * L]) <= zero_level) {
            sabl_status() = 2;
            const int32_t code = 110;
            ewrt_(&code);
        }
        float s = z[k];
        for (long j = k + 1; j < Q; j++) s -= T[k + j * L] * b[j];
        b[k] = s / T[k + k * L];
    }
}

// r serves twice, first as work space for the triangle and then for the residuals, so it needs
// room for the larger of m and q*q + 2*q values. It must not overlap y, which is read again after
// the solve.
void crwls_(const float *X, const float *y, const int32_t *m, const int32_t *ld, const int32_t *q, const float *w,
            float *coef, float *r) {
    const long M = *m, L = *ld, Q = *q;
    // r's first q*q + 2q values hold the triangle, z and the row buffer.
    float *T = r, *z = r + Q * Q, *u = z + Q;
    std::fill(r, r + Q * Q + 2 * Q, 0.0f);
    for (long i = 0; i < M; i++) {
        // Scaling a row and its y by the root of the weight makes the squared error count w[i]
        // times.
        const float s = std::sqrt(w[i]);
        for (long j = 0; j < Q; j++) u[j] = s * X[i + j * L];
        float v = s * y[i];
        regad_(T, q, q, z, u, &v);
    }
    backu_(T, q, q, z, coef);
    for (long i = 0; i < M; i++) {
        float fit = 0;
        for (long j = 0; j < Q; j++) fit += coef[j] * X[i + j * L];
        // Residuals are unweighted and overwrite the triangle, so the coefficients must be solved
        // first. An observation with weight 0 still gets a residual and can regain weight in the
        // next pass.
        r[i] = y[i] - fit;
    }
}

// Compares the spread of the residuals with that of the fitted values, each sorted separately. The
// ratio B / A is a slope of one on the other: a slope of 0 gives 1 and a slope of 0.5 gives 1 /
// 1.25 = 0.8.
void crrs_(float *r, const float *y, const float *w, const int32_t *m, float *stat) {
    const long M = *m;
    sabl_stack_mark mark;
    float *f = mark.reals(M);
    int32_t *perm = mark.integers(M);
    for (long i = 0; i < M; i++) f[i] = y[i] - r[i];
    sort0_(f, m);
    bsorti_(r, m, perm);
    float num = 0, den = 0;
    for (long i = 0; i < M; i++) {
        // perm holds positions counted from 1, so the weight follows the sorted residual, not the
        // sorted fitted value.
        num += std::sqrt(w[perm[i] - 1]) * f[i];
        den += std::sqrt(w[i]);
    }
    const float c = num / den;
    float A = 0, B = 0;
    for (long i = 0; i < M; i++) {
        const float wi = w[perm[i] - 1], d = f[i] - c;
        A += wi * d * d;
        B += wi * d * r[i];
    }
    // Equal fitted values leave no spread to compare: the statistic is NA.
    if (A > 0) {
        *stat = 1 / (1 + (B / A) * (B / A));
    } else {
        const int32_t real_mode = 3;
        setna2_(stat, &real_mode);
    }
    // r back in its earlier order.
    for (long i = 0; i < M; i++) f[perm[i] - 1] = r[i];
    std::copy(f, f + M, r);
}

void crreg_(const float *X, const float *y, const int32_t *m, const int32_t *ld, const int32_t *q,
            const int32_t *nh_, const int32_t *nb_, const float *ch_, const float *cb_, float *coef, float *stat,
            float *w, float *r) {
    int32_t nh = *nh_, nb = *nb_;
    // Two counts below 1 select both defaults, but a single 0 is kept: nh = 0 with nb = 2 runs no
    // Huber pass.
    if (nh < 1 && nb < 1) nh = 5, nb = 3;
    if (nh < 0) nh = 5;
    if (nb < 0) nb = 3;
    const float ch = *ch_ <= 0 ? 2 : *ch_, cb = *cb_ <= 0 ? 6 : *cb_;
    const long M = *m;
    std::fill(w, w + M, 1.0f);
    crwls_(X, y, m, ld, q, w, coef, r);
    sabl_stack_mark mark;
    float *work = mark.reals(M);
    for (int32_t it = 0; it < nh; it++) {
        const float s = 1.5f * median_abs(r, *m, work) * ch;
        // With a median of 1 and ch = 2, s is 3, and a residual of 6 gets weight 0.5. When s is 0,
        // only nonzero residuals reach the division, and they get weight 0.
        for (long i = 0; i < M; i++) w[i] = std::fabs(r[i]) <= s ? 1 : s / std::fabs(r[i]);
        crwls_(X, y, m, ld, q, w, coef, r);
    }
    for (int32_t it = 0; it < nb; it++) {
        const float s = median_abs(r, *m, work) * cb;
        for (long i = 0; i < M; i++) {
            // A zero scale (more than half the residuals 0) weighs every
            // observation fully instead of dividing 0 by 0.
            const float a = std::fabs(r[i]);
            if (!(s > 0)) {
                w[i] = 1;
                continue;
            }
            const float u = a / s;
            // With a median of 1 and cb = 6, a residual of 3 gives u = 0.5 and weight 0.5625, and
            // one of 6 or more gets 0.
            w[i] = a <= s ? (1 - u * u) * (1 - u * u) : 0;
        }
        crwls_(X, y, m, ld, q, w, coef, r);
    }
    // w still holds the weights that produced this last fit, not weights computed from its
    // residuals.
    crrs_(r, y, w, m, stat);
}

// Replaces y by its irregular part, shifted: on return y[0] belongs to month 7, and only the first
// N - 12 values are results.
void cmp_(float *y, const float *I, const float *R, const int32_t *n, const int32_t *tw_, const int32_t *sw_) {
    const int32_t N = *n, np = 12;
    int32_t tw = *tw_ <= 2 ? 11 : *tw_, sw = *sw_ <= 2 ? 15 : *sw_;
    if (tw % 2 == 0) tw--;
    if (sw % 2 == 0) sw--;
    const int32_t tw2 = 2 * tw + 1, sw2 = 2 * sw + 1;
    sabl_stack_mark mark;
    float *Q = mark.reals(N), *A = mark.reals(N + 24), *B = mark.reals(N + 12), *wt = mark.reals(tw),
          *ws = mark.reals(sw), *w2t = mark.reals(tw2), *w2s = mark.reals(sw2);
    // A season has at most N / 12 + 1 values, and its smooth gains one at each end. For N = 30
    // that is 3 + 2 = 5.
    const long sub = N / np + 3;
    float *deciding = mark.reals(sub), *abs_sub = mark.reals(sub), *multiplying = mark.reals(sub),
          *ysub = mark.reals(sub), *lines = mark.reals(sub);
    biswt_(&tw, wt);
    biswt_(&sw, ws);
    biswt_(&tw2, w2t);
    biswt_(&sw2, w2s);
    for (long i = 0; i < N; i++) Q[i] = std::fabs(I[i]);
    for (int32_t j = 1; j <= np; j++) {
        int32_t m;
        seaot_(R, n, &j, &np, deciding, &m);
        seaot_(Q, n, &j, &np, abs_sub, &m);
        drwt_(abs_sub, &m, &sw2, w2s, multiplying);
        seaot_(y, n, &j, &np, ysub, &m);
        subseries_lines(ysub, m, sw, ws, multiplying, deciding, lines);
        const int32_t m2 = m + 2;
        seain_(lines, &m2, &j, &np, A);
    }
    // A starts one cycle before y, hence the offset of 12.
    for (long i = 0; i < N; i++) y[i] -= A[i + 12];
    int32_t L = N + 24, twelve = 12, two = 2;
    // Averages of 12 and then 2 shorten A from N + 24 to N + 13 and then N + 12 values. They are
    // centred so that position i + 7 matches y[i], which is why the lines run from 7 to N + 6.
    dma_(A, &L, &twelve, A);
    L = N + 13;
    dma_(A, &L, &two, A);
    L = N + 12;
    const int32_t lo = 7, hi = N + 6, plain = 0, line = 1, one = 1, robust = 1;
    dwls_(A, &L, &tw, wt, &lo, &hi, &plain, nullptr, nullptr, &line, B);
    // Puts back the slow movement that the seasonal smooth had absorbed, leaving it to the trend
    // steps below.
    for (long i = 0; i < N; i++) y[i] += B[i];
    for (int32_t j = 1; j <= np; j++) {
        int32_t m;
        seaot_(Q, n, &j, &np, abs_sub, &m);
        drwt_(abs_sub, &m, &tw2, w2t, lines);
        seain_(lines, &m, &j, &np, B);
    }
    dwls_(y, n, &tw, wt, &one, n, &robust, R, B, &line, A);
    for (long i = 0; i < N; i++) y[i] -= A[i];
    // A second smooth of what the first left picks up trend that was missed.
    dwls_(y, n, &tw, wt, &one, n, &robust, R, B, &line, A);
    // Copying forward in place works because each read is six ahead of its write.
    for (long i = 0; i + 12 < N; i++) y[i] = y[i + 6] - A[i + 6];
}

void cfit_(const float *x, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2,
           const int32_t *easter, const float *hw, const int32_t *tw, const int32_t *sw, const float *p,
           float *coef, float *stat, float *fitted, float *resid) {
    int32_t m1 = *m1_, m2 = *m2_;
    const long span = sabl_span(m1, *y1, m2, *y2, 12);
    const bool with_easter = *easter == 1;
    if (span <= 0) {
        sabl_status() = 2;
        const int32_t code = 106;
        ewrt_(&code);
    }
    if (with_easter && (*y1 < 1583 || *y2 > 4999)) {
        sabl_status() = 2;
        const int32_t code = 107;
        ewrt_(&code);
    }
    const int32_t n = static_cast<int32_t>(span), np = 12, iterations = 2;
    const long q = with_easter ? 7 : 6;
    sabl_stack_mark mark;
    float *trend = mark.reals(n), *seasonal = mark.reals(n), *I = mark.reals(n), *R = mark.reals(n);
    // The matrix needs eight columns because cday_ fills all of them with Easter, though at most
    // seven are fitted. The 63 is 7*7 + 2*7, the work space of crwls_ for seven regressors.
    float *X = mark.reals(8L * n), *r = mark.reals(std::max<long>(n, 63));
    dcom_(x, &n, &np, tw, sw, &iterations, trend, seasonal, I, R);
    cday_(&m1, y1, &m2, y2, easter, hw, p, X, &n);
    auto column = [&](long j) { return X + j * n; };
    for (long j = 0; j < 6; j++) {
        // Subtracting the Sunday column builds in the condition that the seven weekday
        // coefficients sum to 0. Column 6 must stay intact until this loop ends, after which
        // Easter may replace it.
        for (long i = 0; i < n; i++) column(j)[i] -= column(6)[i];
        cmp_(column(j), I, R, &n, tw, sw);
    }
    if (with_easter) {
        std::copy(column(7), column(7) + n, column(6));
        cmp_(column(6), I, R, &n, tw, sw);
    }
    const int32_t m = n - 12, Q = static_cast<int32_t>(q), huber = 2, bisq = 1;
    const float ch = 2, cb = 6;
    // I + 6 lines up with the shifted regressors, and fitted is lent as the weight array until the
    // loop below overwrites it.
    crreg_(X, I + 6, &m, &n, &Q, &huber, &bisq, &ch, &cb, coef, stat, fitted, r);
    for (long i = 0; i < m; i++) {
        resid[i] = r[i];
        fitted[i] = I[6 + i] - r[i];
    }
    // coef[6] holds the Easter coefficient at this point and must be moved before Sunday takes its
    // place. Six weekday coefficients of 0.1 give Sunday -0.6.
    if (with_easter) coef[7] = coef[6];
    coef[6] = -(coef[0] + coef[1] + coef[2] + coef[3] + coef[4] + coef[5]);
}

} // extern "C"
