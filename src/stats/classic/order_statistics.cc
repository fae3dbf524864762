// Quantiles, the normal quantile, the median and the trimmed moments.  The
// routines on unsorted data partially sort just the order statistics their
// sorted twins read.
#include "stats/classic/classic.h"

#include <cmath>

#include "ffi/ffi.h"

namespace {

// The α-trimmed mean of sorted x(1..n): the boundary observations get the
// weight k - nα, so a fraction of an observation is trimmed.
template <typename T>
double trimmed_mean(const T *x, int32_t n, double alpha) {
    if (alpha < 0 || alpha > 0.5)
        rtl_abort("Error: trmean: Trimming parameter must be between 0 and .5 inclusive");
    if (n < 1) rtl_abort("Error: trmean: Number of points not positive");
    // At 0.5 the result is the median: n = 5 reads x(3) twice, n = 4 averages x(2) and x(3). The
    // general path below would return x(3) alone for n = 4.
    if (alpha == 0.5) return (static_cast<double>(x[(n + 1) / 2 - 1]) + x[(n + 2) / 2 - 1]) / 2;
    const double r = n * alpha;
    // k and m are the lowest and highest ranks that keep any weight. With n = 10 and alpha = 0.25,
    // r = 2.5, k = 3, m = 8 and w = 0.5: x(4)..x(7) count fully, x(3) and x(8) by half, and the
    // weights add up to the divisor 10 - 5 = 5.
    const long k = static_cast<long>(r + 1), m = n - k + 1;
    // With k equal to m only the middle value is left, and the formula below would add it twice.
    if (k >= m) return x[k - 1];
    const double w = k - r;
    double s = 0;
    for (long i = k + 1; i <= m - 1; i++) s += x[i - 1];
    s += w * (static_cast<double>(x[k - 1]) + x[m - 1]);
    return s / (n - 2 * r);
}

// Places the order statistics lo and hi = n - lo + 1 that the trimmed
// routines read (trim > 0 and n > 1).
template <typename T, typename Sort>
void place_trim_bounds(T *x, int32_t n, double trim, Sort sort) {
    if (!(trim > 0 && n > 1)) return;
    const int32_t j = static_cast<int32_t>(n * trim);
    // These are the ranks k and m of trimmed_mean: n = 10 and trim = 0.25 give 3 and 8. The values
    // between them may stay unordered because they are only summed. If j + 1 passes the middle, lo
    // falls back to j; n = 5 with trim = 0.5 places ranks 2 and 4, which leaves the median alone
    // between them.
    const int32_t lo = j + 1 <= n / 2 ? j + 1 : j;
    const int32_t at[2] = {lo, n - lo + 1};
    const int32_t count = at[0] == at[1] ? 1 : 2;
    sort(x, &n, at, &count);
}

}  // namespace

void qantle_(const float *x, const int32_t *n, float *q, const float *p, const int32_t *np) {
    if (*n < 0 || *np < 0) rtl_abort("Error: qantle: number of items < 0");
    if (*n == 0) return;
    const long nn = *n;
    for (int32_t k = 0; k < *np; k++) {
        const float pk = p[k];
        if (!(pk >= 0 && pk <= 1)) rtl_abort("Error: qantle: probability not in [0,1]");
        const bool lower = pk <= 0.5f;
        // Probabilities above one half are counted down from the top of x, so both halves share
        // one rule.
        const double r = nn * static_cast<double>(lower ? pk : 1 - pk);
        // The small addition lets a product that falls just short of a whole number count as that
        // number.
        const long j = static_cast<long>(r + 1e-5);
        // At p of 0 or 1 (or n p rounding to 0) the ends themselves.
        if (j == 0 && std::fabs(r) <= 1e-5) {
            q[k] = lower ? x[0] : x[nn - 1];
        } else if (std::fabs(r - j) > 1e-5) {
            // With n p not whole, one observation is the quantile: n = 5 and p = 0.5 give r = 2.5,
            // j = 2 and the middle value x[2].
            q[k] = lower ? x[j] : x[nn - j - 1];
        } else {
            // With n p whole, the quantile lies between two observations and is their mean: n = 4
            // and p = 0.75 give r = 1 and the mean of x[2] and x[3].
            q[k] = lower ? (x[j - 1] + x[j]) / 2 : (x[nn - j - 1] + x[nn - j]) / 2;
        }
    }
}

float qnorms_(const float *p) {
    const float v = *p;
    if (!(v > 0 && v < 1)) rtl_abort("Error: qnorms: Probability out of range (0,1)");
    // The approximation works on the smaller tail and gives a positive y; the sign comes back in
    // the return. For p = 0.975, pp is 0.025, t about 2.716 and y about 1.960.
    const double pp = v <= 0.5f ? v : 1 - static_cast<double>(v);
    const double t = std::sqrt(-2 * std::log(pp));
    const double y = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                             (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return static_cast<float>(v <= 0.5f ? -y : y);
}

float xmedu_(float *x, const int32_t *n) {
    if (*n <= 0) rtl_abort("Error: xmedu: too few points");
    if (*n == 1) return x[0];
    const int32_t m = (*n + 1) / 2;
    if (*n % 2 == 1) {
        const int32_t one = 1;
        psort_(x, n, &m, &one);
        return x[m - 1];
    }
    // An even count needs both middle ranks in place, 2 and 3 for n = 4. As in the odd case, the
    // caller's x is reordered.
    const int32_t at[2] = {m, m + 1}, two = 2;
    psort_(x, n, at, &two);
    return (x[m - 1] + x[m]) / 2;
}

float trmean_(const float *x, const int32_t *n, const float *alpha) {
    return static_cast<float>(trimmed_mean(x, *n, *alpha));
}

double trmean8_(const double *x, const int32_t *n, const double *alpha) {
    return trimmed_mean(x, *n, *alpha);
}

double trmnu8_(double *x, const int32_t *n, const double *trim) {
    if (*trim < 0 || *trim > 0.5) rtl_abort("Error: trmnu: TRIM out of range");
    if (*n < 1) rtl_abort("Error: trmnu: Number of points not positive");
    place_trim_bounds(x, *n, *trim, psort8_);
    return trmean8_(x, n, trim);
}

float trvar_(const float *x, const int32_t *n, const float *alpha) {
    const float a = *alpha;
    if (a < 0 || a >= 0.5f) rtl_abort("Error: trvar: alpha must be positive and less than .5");
    if (*n < 1) rtl_abort("Error: trvar: must be at least 1 point");
    if (*n == 1) return 0;
    // The variance of the standard normal restricted to its central 1 - 2α.
    float c = 1;
    // With a = 0 nothing is cut off and c stays 1; qnorms_ would abort on a probability of 1.
    if (a > 0) {
        const float upper = 1 - a;
        const double z = qnorms_(&upper);
        c = static_cast<float>(1 - 0.7978845 * z * std::exp(-z * z / 2) / (1 - 2 * static_cast<double>(a)));
    }
    const double t = trmean_(x, n, alpha);
    const double r = *n * static_cast<double>(a);
    // Ranks l to h count in full. For n = 10 and a = 0.25, r = 2.5, h = 7, l = 4 and f = 0.5, so
    // x(3) and x(8) enter at half weight. The 1e-6 keeps h from dropping by one when r is a
    // rounding error above a whole number.
    const long h = static_cast<long>(*n - r + 1e-6), l = *n - h + 1;
    const double d = *n - 2 * r - 1;
    if (d <= 0) return 0;
    double s = 0;
    for (long i = l; i <= h; i++) s += (x[i - 1] - t) * (x[i - 1] - t);
    const double f = (l - 1) - r;
    // The test also keeps x[h] and x[l - 2] from being read at a = 0, where both lie outside the
    // array.
    if (f > 1e-6) s += f * ((x[h] - t) * (x[h] - t) + (x[l - 2] - t) * (x[l - 2] - t));
    return static_cast<float>(s / d / c);
}

float trvaru_(float *x, const int32_t *n, const float *trim) {
    if (*trim < 0 || *trim > 0.5f) rtl_abort("Error: trvaru: trim out of range");
    if (*n < 1) rtl_abort("Error: trvaru: length not positive");
    place_trim_bounds(x, *n, *trim, psort_);
    return trvar_(x, n, trim);
}
