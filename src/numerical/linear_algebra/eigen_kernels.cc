// The eigenvalue iterations' column kernels on four-lane vectors; the last
// elements short of four lanes go one by one through the same operations.
#include "numerical/linear_algebra/eigen_kernels.h"

// The vectors never cross a call: every helper is inlined into a clone.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eigen_kernels {

namespace {

typedef double lanes __attribute__((vector_size(32)));

[[gnu::always_inline]] inline lanes get(const double *in) {
    lanes v;
    __builtin_memcpy(&v, in, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void put(double *out, const lanes &v) { __builtin_memcpy(out, &v, sizeof v); }

// The kernels are templates on the element type's operations so that their
// vectors stay inside the clones for every compiler.
template <typename V, typename S>
[[gnu::always_inline]] inline void rotate_one(V &x, V &y, S c, S s) {
    const V y0 = y;
    y = s * x + c * y0;
    x = c * x - s * y0;
}

template <typename V, typename S>
[[gnu::always_inline]] inline void reflect_one(V &a, V &b, V *c, S x, S y, S zz, S q, S r) {
    V p = x * a + y * b;
    if (c) {
        p += zz * *c;
        *c -= p * r;
    }
    a -= p;
    b -= p * q;
}

template <int = 0>
[[gnu::always_inline]] inline void rotate_lanes(double *x, double *y, long n, double c, double s) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        lanes vx = get(x + k), vy = get(y + k);
        rotate_one(vx, vy, c, s);
        put(x + k, vx);
        put(y + k, vy);
    }
    for (; k < n; ++k) rotate_one(x[k], y[k], c, s);
}

template <int = 0>
[[gnu::always_inline]] inline void reflect_lanes(double *a, double *b, double *c, long n, double x, double y,
                                                 double zz, double q, double r) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        lanes va = get(a + k), vb = get(b + k), vc = {0, 0, 0, 0};
        if (c) vc = get(c + k);
        reflect_one(va, vb, c ? &vc : nullptr, x, y, zz, q, r);
        put(a + k, va);
        put(b + k, vb);
        if (c) put(c + k, vc);
    }
    for (; k < n; ++k) reflect_one(a[k], b[k], c ? c + k : nullptr, x, y, zz, q, r);
}

template <bool add>
[[gnu::always_inline]] inline void scaled_lanes(double *y, const double *x, long n, double a) {
    long k = 0;
    for (; k + 4 <= n; k += 4) put(y + k, add ? get(y + k) + a * get(x + k) : get(y + k) - a * get(x + k));
    for (; k < n; ++k) y[k] = add ? y[k] + a * x[k] : y[k] - a * x[k];
}

template <int = 0>
[[gnu::always_inline]] inline void scaled4_lanes(double *y, const double *x0, const double *x1, const double *x2,
                                                 const double *x3, long n, const double *a) {
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    long k = 0;
    for (; k + 4 <= n; k += 4)
        put(y + k, (((get(y + k) + a0 * get(x0 + k)) + a1 * get(x1 + k)) + a2 * get(x2 + k)) + a3 * get(x3 + k));
    for (; k < n; ++k) y[k] = (((y[k] + a0 * x0[k]) + a1 * x1[k]) + a2 * x2[k]) + a3 * x3[k];
}

template <int = 0>
[[gnu::always_inline]] inline void rank_two_lanes(double *m, const double *e, const double *d, long n, double f,
                                                  double g) {
    long k = 0;
    for (; k + 4 <= n; k += 4) put(m + k, (get(m + k) - f * get(e + k)) - g * get(d + k));
    for (; k < n; ++k) m[k] = (m[k] - f * e[k]) - g * d[k];
}

template <int = 0>
[[gnu::always_inline]] inline void combine_lanes(const double *z, long ld, const double *h, long kn, double *out,
                                                 long n) {
    long i = 0;
    for (; i + 4 <= n; i += 4) {
        lanes acc = {0, 0, 0, 0};
        for (long k = 0; k < kn; ++k) acc += get(z + i + k * ld) * h[k];
        put(out + i, acc);
    }
    for (; i < n; ++i) {
        double acc = 0.0;
        for (long k = 0; k < kn; ++k) acc += z[i + k * ld] * h[k];
        out[i] = acc;
    }
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void rotate(double *x, double *y, long n, double c, double s) {
    rotate_lanes(x, y, n, c, s);
}

[[gnu::target_clones("avx2", "default")]] void reflect(double *a, double *b, double *c, long n, double x, double y,
                                                        double zz, double q, double r) {
    reflect_lanes(a, b, c, n, x, y, zz, q, r);
}

[[gnu::target_clones("avx2", "default")]] void subtract_scaled(double *y, const double *x, long n, double a) {
    scaled_lanes<false>(y, x, n, a);
}

[[gnu::target_clones("avx2", "default")]] void add_scaled(double *y, const double *x, long n, double a) {
    scaled_lanes<true>(y, x, n, a);
}

[[gnu::target_clones("avx2", "default")]] void add_scaled4(double *y, const double *x0, const double *x1,
                                                            const double *x2, const double *x3, long n,
                                                            const double *a) {
    scaled4_lanes(y, x0, x1, x2, x3, n, a);
}

[[gnu::target_clones("avx2", "default")]] void rank_two(double *m, const double *e, const double *d, long n, double f,
                                                         double g) {
    rank_two_lanes(m, e, d, n, f, g);
}

[[gnu::target_clones("avx2", "default")]] void combine(const double *z, long ld, const double *h, long kn, double *out,
                                                        long n) {
    combine_lanes(z, ld, h, kn, out, n);
}

}  // namespace eigen_kernels
