// The block kernels behind the censored-data likelihood, written on
// four-lane vectors and built for AVX2 and for the plain x86-64 set.  The
// exponentials: x = k ln2 + r with |r| <= ln2/2, e^r - 1 by its Taylor
// series to r^14 (below half a unit of the last place), 2^k put in the
// exponent's bits.  A block's last values short of four lanes go one by
// one through the same operations.
#include "stats/survival/censored_kernels.h"

#include <cstdint>

// The vectors never cross a call: every helper is inlined into a clone.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace censored_kernels {

namespace {

typedef double lanes __attribute__((vector_size(32)));
typedef uint64_t lane_bits __attribute__((vector_size(32)));

// e^x = scale (1 + em1) at four values of x from xp.
[[gnu::always_inline]] inline void reduce(const double *xp, lanes *em1, lanes *scale) {
    constexpr double shift = 0x1.8p52;  // adding it rounds to an integer in the low bits
    constexpr double inv_ln2 = 0x1.71547652b82fep0;
    constexpr double ln2_hi = 0x1.62e42fee00000p-1;  // 32 bits: k ln2_hi is exact
    constexpr double ln2_lo = 0x1.a39ef35793c76p-33;
    lanes x;
    __builtin_memcpy(&x, xp, sizeof x);
    x = x < -700 ? -700 : x;
    x = x > 700 ? 700 : x;
    lanes k = x * inv_ln2 + shift;
    const lane_bits bits = (lane_bits)k;
    k -= shift;
    const lanes r = (x - k * ln2_hi) - k * ln2_lo;
    lanes p = r * (1.0 / 87178291200) + 1.0 / 6227020800;
    p = p * r + 1.0 / 479001600;
    p = p * r + 1.0 / 39916800;
    p = p * r + 1.0 / 3628800;
    p = p * r + 1.0 / 362880;
    p = p * r + 1.0 / 40320;
    p = p * r + 1.0 / 5040;
    p = p * r + 1.0 / 720;
    p = p * r + 1.0 / 120;
    p = p * r + 1.0 / 24;
    p = p * r + 1.0 / 6;
    p = p * r + 0.5;
    *em1 = r + r * r * p;
    // The low bits of shift + k hold k in two's complement; shifted into the
    // exponent they give 2^k, the shift's own bits falling off the top.
    *scale = (lanes)((bits + 1023) << 52);
}

[[gnu::always_inline]] inline void put(double *out, const lanes &v) { __builtin_memcpy(out, &v, sizeof v); }
[[gnu::always_inline]] inline lanes get(const double *in) {
    lanes v;
    __builtin_memcpy(&v, in, sizeof v);
    return v;
}
[[gnu::always_inline]] inline lanes get(const float *in) {
    typedef float four __attribute__((vector_size(16)));
    four v;
    __builtin_memcpy(&v, in, sizeof v);
    return __builtin_convertvector(v, lanes);
}

template <typename T>
[[gnu::always_inline]] inline void standard_lanes(const T *v, const double *mu, double sigma, const z_limits &l,
                                                  bool soft, double *zp, int n) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const lanes z = (get(v + k) - get(mu + k)) / sigma;
        lanes r = z > l.hard_hi ? l.hard_hi : z;
        r = z < l.hard_lo ? l.hard_lo : r;
        if (soft) {
            const lanes a = z - l.soft_hi, b = z - l.soft_lo;
            r = z > l.soft_hi ? l.soft_hi + a / (1 + a / l.soft_hi) : r;
            r = z <= l.soft_lo ? l.soft_lo + b / (1 + b / l.soft_lo) : r;
        }
        put(zp + k, r);
    }
    for (; k < n; k++) zp[k] = bounded((v[k] - mu[k]) / sigma, l, soft);
}

template <typename T>
[[gnu::always_inline]] inline void extreme_lanes(const int32_t *c, const double *z, const double *t, const double *lp,
                                                 const T *y, bool even, const float *w, double lsig, double *term,
                                                 int n) {
    typedef int32_t codes __attribute__((vector_size(16)));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        codes ck;
        __builtin_memcpy(&ck, c + k, sizeof ck);
        const lanes cd = __builtin_convertvector(ck, lanes), tk = get(t + k);
        const lanes zero = {0, 0, 0, 0};
        lanes v = cd == 4 ? get(lp + k) : zero;
        v = cd == 2 ? -tk : v;
        v = cd == 1 ? (get(z + k) - tk) - lsig : v;
        const lanes jac = even && cd == 1 ? -get(y + k) : zero;
        put(term + k, (v + jac) * get(w + k));
    }
    for (; k < n; k++) {
        const double v = c[k] == 1 ? (z[k] - t[k]) - lsig : c[k] == 2 ? -t[k] : c[k] == 4 ? lp[k] : 0;
        term[k] = (v + (even && c[k] == 1 ? -static_cast<double>(y[k]) : 0)) * w[k];
    }
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void exp_block(const double *x, double *out, int n) {
    for (int i = 0; i < n; i += 4) {
        lanes em1, scale;
        reduce(x + i, &em1, &scale);
        put(out + i, scale + scale * em1);
    }
}

[[gnu::target_clones("avx2", "default")]] void expm1_block(const double *x, double *out, int n) {
    for (int i = 0; i < n; i += 4) {
        lanes em1, scale;
        reduce(x + i, &em1, &scale);
        // 2^k - 1 is exact, and 0 when the result is small.
        put(out + i, (scale - 1) + scale * em1);
    }
}

// The kernels that take no helper of their own are templates too, so that
// their vectors stay inside the clones for every compiler.
template <typename T>
[[gnu::always_inline]] inline void location_lanes(const T *xnew, size_t nrow, int nter, const double *gam,
                                                  double shift, double *mu, int n) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        lanes s = {0, 0, 0, 0};
        for (int j = 0; j < nter; j++) s += get(xnew + j * nrow + k) * gam[j];
        put(mu + k, s - shift);
    }
    for (; k < n; k++) {
        double s = 0;
        for (int j = 0; j < nter; j++) s += xnew[j * nrow + k] * gam[j];
        mu[k] = s - shift;
    }
}

template <typename T>
[[gnu::always_inline]] inline double lane_sum_of(const T *x, int n) {
    lanes s = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= n; k += 4) s += get(x + k);
    double tail = 0;
    for (; k < n; k++) tail += x[k];
    return ((s[0] + s[1]) + (s[2] + s[3])) + tail;
}

[[gnu::target_clones("avx2", "default")]] void location_block(const double *xnew, size_t nrow, int nter,
                                                               const double *gam, double shift, double *mu, int n) {
    location_lanes(xnew, nrow, nter, gam, shift, mu, n);
}

[[gnu::target_clones("avx2", "default")]] void standard_block(const float *v, const double *mu, double sigma,
                                                               const z_limits &l, bool soft, double *z, int n) {
    standard_lanes(v, mu, sigma, l, soft, z, n);
}

[[gnu::target_clones("avx2", "default")]] void standard_block(const double *v, const double *mu, double sigma,
                                                               const z_limits &l, bool soft, double *z, int n) {
    standard_lanes(v, mu, sigma, l, soft, z, n);
}

[[gnu::target_clones("avx2", "default")]] void extreme_terms(const int32_t *c, const double *z, const double *t,
                                                              const double *lp, const float *y, bool even,
                                                              const float *w, double lsig, double *term, int n) {
    extreme_lanes(c, z, t, lp, y, even, w, lsig, term, n);
}

[[gnu::target_clones("avx2", "default")]] void extreme_terms(const int32_t *c, const double *z, const double *t,
                                                              const double *lp, const double *y, bool even,
                                                              const float *w, double lsig, double *term, int n) {
    extreme_lanes(c, z, t, lp, y, even, w, lsig, term, n);
}

[[gnu::target_clones("avx2", "default")]] double lane_sum(const double *x, int n) { return lane_sum_of(x, n); }

}  // namespace censored_kernels
