// The seasonal adjustment's power transformation, its inverse, and the
// choice of the power that makes the seasonal effect additive: for each
// candidate a resistant trend and seasonal pattern are removed and a robust
// t-statistic measures how the seasonal effects grow with the trend level.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"

#include <algorithm>
#include <cmath>

namespace {

// pfit_ drives the choice of power: it scales the series, and for each candidate calls ptr_,
// smooths out a trend, takes seasonal means with mmidn_ and passes the remainder to prreg_. The
// candidate whose t-statistic is nearest zero wins. prreg_ sorts its points, gets a resistant line
// from line9_, pulls in outlying values and fits again with line_. Trimmed means from trmn_ serve
// both the seasonal means and the nine groups of line9_, and need input ordered at the trimming
// ranks.
KELB_ARG_SIGNATURES(ts_sabl_power_signatures) = {
    {"ptr", "x:real[n] n:int p:real[1] y:real[n]"},
    {"ptri", "x:real[n] n:int p:real[1] y:real[n]"},
    {"pfit", "x:real[n] n:int np:int[1] powers:real[npow] npow:int crit:real[npow] powout:real[1]"},
    {"mmidn", "x:real m1:int[1] y1:int[1] m2:int[1] y2:int[1] np:int cnt:int[np] mm:real[np]"},
    {"trmn", "x:real[n] n:int g:real[1]"},
    {"prreg", "x:real[n] y:real[n] n:int t:real[1]"},
    {"line9", "x:real[n] y:real[n] n:int yfit:real[n]"},
    {"line", "x:real[n] y:real[n] n:int a:real[1] b:real[1] r:real[1]"},
    {"rangv", "x:real[n] n:int lo:real[1] hi:real[1]"},
};

bool near(float p, float q) { return std::fabs(p - q) <= zero_level; }

// T_p(x), or false when x cannot be transformed.
bool forward(float x, float p, float &y) {
    // The special powers are tested before the sign of p, so a p within zero_level of 0 takes the
    // logarithm. Other negative powers are negated to keep the transform increasing: for p = -2, 2
    // becomes -0.25 and 4 becomes -0.0625. y is written only on success.
    if (near(p, 1)) return y = x, true;
    if (near(p, 0)) return x > 0 && (y = std::log(x), true);
    if (near(p, -1)) return std::fabs(x) >= zero_level && (y = -1 / x, true);
    if (p > 0) return x >= 0 && (y = std::pow(x, p), true);
    return x > 0 && (y = -std::pow(x, p), true);
}

bool inverse(float y, float p, float &x) {
    if (near(p, 1)) return x = y, true;
    // The bound keeps exp within the range of a float.
    if (near(p, 0)) return std::fabs(y) <= 86.643394f && (x = std::exp(y), true);
    if (near(p, -1)) return std::fabs(y) >= zero_level && (x = -1 / y, true);
    if (p > 0) return y >= 0 && (x = std::pow(y, 1 / p), true);
    return y < 0 && (x = std::pow(-y, 1 / p), true);
}

// The median of a sorted run: its middle value, or the mean of the two.
float sorted_median(const float *x, long n) { return n % 2 ? x[n / 2] : (x[n / 2 - 1] + x[n / 2]) / 2; }

// The 25% trimmed mean of v[0..m-1], partially sorted at the trimming ranks.
float quarter_trimmed(float *v, int32_t m) {
    // lo <= m - lo + 1 for every m >= 1.
    const int32_t lo = static_cast<int32_t>(0.25f * static_cast<float>(m) + 1), ranks[2] = {lo, m - lo + 1};
    // When both ranks coincide, as for m = 1, only one is passed. An empty v skips the sort and
    // trmn_ returns 0.
    const int32_t nr = ranks[1] > ranks[0] ? 2 : 1;
    if (m > 0) sortx_(v, &m, ranks, &nr);
    const float g = 0.25f;
    return trmn_(v, &m, &g);
}

} // namespace

extern "C" {

void ptr_(const float *x, const int32_t *n, float *p, float *y) {
    if (*n < 1) sabl_report(163, 2);
    for (long i = 0; i < *n; i++) {
        // p is also an output: one value that cannot be transformed resets it to 1 and returns the
        // whole series unchanged. x and y must be separate arrays, because the copy rereads x
        // after part of y has been written.
        if (forward(x[i], *p, y[i])) continue;
        sabl_status() = 3;
        const int32_t code = 40;
        ewrt_(&code);
        *p = 1;
        std::copy(x, x + *n, y);
        return;
    }
}

// Each value depends only on its own input, so x and y may be the same array, as rev_ uses it.
void ptri_(const float *x, const int32_t *n, const float *p, float *y) {
    if (*n < 1) sabl_report(164, 2);
    for (long i = 0; i < *n; i++)
        if (!inverse(x[i], *p, y[i])) sabl_report(160, 2);
}

void rangv_(const float *x, const int32_t *n, float *lo, float *hi) {
    *lo = *hi = x[0];
    for (long i = 1; i < *n; i++) {
        *lo = std::min(*lo, x[i]);
        *hi = std::max(*hi, x[i]);
    }
}

float trmn_(const float *x, const int32_t *n, const float *g) {
    const long N = *n;
    if (*g < 0 || *g > 0.5f || N < 1) return 0;
    if (*g == 0.5f) return sorted_median(x, N);
    if (*g < zero_level) {
        float s = 0;
        for (long i = 0; i < N; i++) s += x[i];
        return s / static_cast<float>(N);
    }
    // The values at the edge of the trimming count in part. For N = 5 and g = 0.25, a = 1.25, i4 =
    // 3 and i1 = 2: the middle value counts fully, its two neighbours 0.75 each, and the divisor
    // is 2.5. Adding zero_level keeps rounding from losing a whole rank.
    const float a = static_cast<float>(N) * *g;
    const long i4 = static_cast<long>(static_cast<float>(N) - a + zero_level), i1 = N - i4;
    if (i4 < i1) return sorted_median(x, N);
    float s = 0;
    for (long i = i1; i < i4; i++) s += x[i];  // x(i1+1) .. x(i4)
    const float f = static_cast<float>(i1) - a;
    if (f > zero_level) s += f * (x[i1 - 1] + x[i4]);
    return s / (static_cast<float>(N) - 2 * a);
}

void line_(const float *x, const float *y, const int32_t *n, float *a, float *b, float *r) {
    const long N = *n;
    if (N < 2) {
        *a = 0, *b = 1, *r = 1;
        return;
    }
    float mx = 0, my = 0;
    for (long i = 0; i < N; i++) mx += x[i], my += y[i];
    mx /= static_cast<float>(N), my /= static_cast<float>(N);
    float sxx = 0, syy = 0, sxy = 0;
    for (long i = 0; i < N; i++) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Without spread in x or y the slope or correlation would divide by zero, so the line is flat
    // at the mean of y.
    if (sxx > 0 && syy > 0) {
        *b = sxy / sxx, *a = my - *b * mx, *r = sxy / std::sqrt(sxx * syy);
    } else {
        *a = my, *b = 0, *r = 0;
    }
}

void line9_(const float *x, const float *y, const int32_t *n, float *yfit) {
    const long N = *n;
    float a, b, r;
    if (N > 9) {
        float X[9], Y[9];
        sabl_stack_mark mark;
        float *group = mark.reals(N);
        long start = 0;
        for (long g = 1; g <= 9; g++) {
            // This rounds N * g / 9 to the nearest integer, so group sizes differ by at most one:
            // for N = 10 the fifth group has two points and the others one. x must already be
            // sorted, since it is trimmed in place while y goes through a copy.
            const long end = (2 * N * g + 9) / 18;
            const int32_t count = static_cast<int32_t>(end - start);
            const float quarter = 0.25f;
            X[g - 1] = trmn_(x + start, &count, &quarter);
            std::copy(y + start, y + end, group);
            Y[g - 1] = quarter_trimmed(group, count);
            start = end;
        }
        const int32_t nine = 9;
        line_(X, Y, &nine, &a, &b, &r);
    } else {
        line_(x, y, n, &a, &b, &r);
    }
    for (long i = 0; i < N; i++) yfit[i] = b * x[i] + a;
}

void prreg_(float *x, float *y, const int32_t *n, float *t) {
    const long N = *n;
    sabl_stack_mark mark;
    float *yfit = mark.reals(N), *e = mark.reals(N);
    int32_t *ord = mark.integers(N);
    // Both arguments are overwritten: x is sorted, and y is reordered to stay paired with it.
    bsorti_(x, n, ord);
    for (long i = 0; i < N; i++) e[i] = y[ord[i] - 1];
    std::copy(e, e + N, y);
    line9_(x, y, n, yfit);
    for (long i = 0; i < N; i++) e[i] = y[i] - yfit[i];
    sort0_(e, n);
    // Negative and non-negative residuals get separate limits, three times the median of their
    // side: for -30, -2 and -1 the lower limit is -6, so -30 is pulled in to -6. An empty side has
    // no median and sets no limit.
    const long negative = std::lower_bound(e, e + N, 0.0f) - e;
    const bool has_low = negative > 0, has_high = negative < N;
    const float low = has_low ? 3 * sorted_median(e, negative) : 0;
    const float high = has_high ? 3 * sorted_median(e + negative, N - negative) : 0;
    for (long i = 0; i < N; i++) {
        const float d = y[i] - yfit[i];
        if (has_high && d > high) y[i] = yfit[i] + high;
        if (has_low && d < low) y[i] = yfit[i] + low;
    }
    float a, b, r;
    line_(x, y, n, &a, &b, &r);
    // A perfect fit (r^2 = 1) has no finite t: a large finite value stands in.
    const float rest = 1 - r * r;
    if (rest <= 0) {
        *t = r > 0 ? 1e30f : -1e30f;
        return;
    }
    *t = r * std::sqrt(static_cast<float>(N - 2) / rest);
}

void mmidn_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
            const int32_t *np, int32_t *cnt, float *mm) {
    const long P = *np, N = (static_cast<long>(*y2) - *y1) * P + (*m2 - *m1) + 1;
    sabl_stack_mark mark;
    float *v = mark.reals(static_cast<long>(*y2) - *y1 + 1);
    // Taking the remainder twice keeps first non-negative: with m1 = 3 and P = 12, season 1 starts
    // at index 10.
    for (long s = 1; s <= P; s++) {
        // The first value of season s, counted from the season m1 of value 1.
        long first = ((s - *m1) % P + P) % P;
        int32_t m = 0;
        for (long i = first; i < N; i += P) v[m++] = x[i];
        cnt[s - 1] = m;
        mm[s - 1] = quarter_trimmed(v, m);
    }
}

void pfit_(const float *x, const int32_t *n, const int32_t *np_, const float *powers, const int32_t *npow,
           float *crit, float *powout) {
    const int32_t too_few_powers = 166, too_short = 162;
    if (*npow < 1) ewrt_(&too_few_powers);
    const int32_t np = *np_ <= 1 ? 12 : *np_, N = *n;
    if (static_cast<long>(N) < 3L * np) ewrt_(&too_short);
    sabl_stack_mark mark;
    float *z = mark.reals(N), *A = mark.reals(N), *F = mark.reals(N), *B = mark.reals(N);
    float *C = mark.reals(np), *D = mark.reals(np), *w = mark.reals(2 * np + 1);
    int32_t *cnt = mark.integers(np);
    float lo, hi;
    rangv_(x, n, &lo, &hi);
    // An all-zero series has no scale and no power to choose: power 1, with
    // the warning of a series that cannot be transformed.
    const float scale = std::max(std::fabs(lo), hi);
    if (!(scale > 0)) {
        sabl_status() = 3;
        const int32_t code = 40;
        ewrt_(&code);
        *powout = 1;
        return;
    }
    for (long i = 0; i < N; i++) z[i] = x[i] / scale;
    // Two smoothings of length np each shorten the series by np - 1, which leaves L values. They
    // are numbered from season 1 of year 1, so L = 26 and np = 12 end at year 3, period 2.
    const int32_t L = N - 2 * np + 2, window = 2 * np + 1, one = 1, year = 1;
    const int32_t last_year = (L - 1) / np + 1, last_period = (L - 1) % np + 1;
    biswt_(&window, w);
    float best = 0;
    for (int32_t j = 0; j < *npow; j++) {
        float p = powers[j];
        // The status is cleared so that a failure in ptr_ can be told from an earlier one, and put
        // back if there was none.
        const int32_t before = sabl_status();
        sabl_status() = 0;
        ptr_(z, n, &p, A);
        const int32_t reported = sabl_status();
        if (reported == 0) sabl_status() = before;
        // ptr_ has set p to 1, which replaces any earlier choice; the remaining crit entries stay
        // unset.
        if (reported == 3) *powout = p;
        if (reported == 2 || reported == 3) return;
        int32_t len = N - np + 1;
        dmm_(A, n, &np, F);
        // Working in place is sound because y[i] is written after its window is summed, and later
        // windows start beyond i.
        dma_(F, &len, &np, F);
        const int32_t plain = 0, line = 1;
        dwls_(F, &L, &window, w, &one, &L, &plain, nullptr, nullptr, &line, B);
        // F[i] draws on points i to i + 2 * np - 2, whose middle is i + np - 1, hence the shift.
        for (long i = 0; i < L; i++) A[i] = A[i + np - 1] - B[i];
        mmidn_(A, &one, &year, &last_period, &last_year, &np, cnt, C);
        float tbar = 0, cbar = 0;
        for (long i = 0; i < L; i++) tbar += B[i];
        for (long s = 0; s < np; s++) cbar += C[s];
        tbar /= static_cast<float>(L), cbar /= static_cast<float>(np);
        for (long s = 0; s < np; s++) D[s] = C[s] - cbar;
        for (long i = 0; i < L; i++) {
            const long s = i % np;
            A[i] -= C[s];
            B[i] = (B[i] - tbar) * D[s];
        }
        prreg_(B, A, &L, &crit[j]);
        // The strict comparison keeps the earlier power on a tie.
        if (j == 0 || std::fabs(crit[j]) < best) {
            *powout = powers[j];
            best = std::fabs(crit[j]);
        }
    }
}

} // extern "C"
