// The eigenvalue iterations' column kernels on four-lane vectors; the last
// elements short of four lanes go one by one through the same operations.
#include "numerical/linear_algebra/eigen_kernels.h"

#include <algorithm>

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

// A run of reflections keeps the rows (or columns) that the next one reads
// in registers: each element is loaded once and stored once per run.  The
// groups of a block are independent chains, side by side to hide the
// latency of each one's steps.  V is a four-lane vector or one double.
template <typename V>
constexpr long width = sizeof(V) / sizeof(double);

// One row of width<V> columns ld apart.
template <typename V>
[[gnu::always_inline]] inline V gather(const double *p, long ld) {
    if constexpr (width<V> == 1) return *p;
    else return V{p[0], p[ld], p[2 * ld], p[3 * ld]};
}
template <typename V>
[[gnu::always_inline]] inline void scatter(double *p, long ld, const V &v) {
    if constexpr (width<V> == 1) {
        *p = v;
    } else {
        p[0] = v[0];
        p[ld] = v[1];
        p[2 * ld] = v[2];
        p[3 * ld] = v[3];
    }
}

// A run's weights, each spread over the lanes of V once for the whole run
// (for single doubles, the weights themselves).
constexpr long run_piece = 32;  // reflections taken at once
template <typename V>
struct Weights {
    V x, y, zz, q, r;
};
template <typename V>
[[gnu::always_inline]] inline void spread(Weights<V> *w, const Reflection *run, long cnt) {
    for (long t = 0; t < cnt; ++t) {
        const Reflection &f = run[t];
        if constexpr (width<V> == 1) w[t] = {f.x, f.y, f.zz, f.q, f.r};
        else w[t] = {V{} + f.x, V{} + f.y, V{} + f.zz, V{} + f.q, V{} + f.r};
    }
}

// A run on W groups of width<V> columns (the row part, rows) or of
// width<V> rows (the column part).  Step t reads and writes the group's
// lines t, t + 1 and t + 2 (rows of the columns, or columns of the rows).
template <typename V, int W, bool rows>
[[gnu::always_inline]] inline void run_group(double *h, long ld, const Weights<V> *run, long cnt, bool last_three) {
    auto line = [h, ld](int w, long t) { return rows ? h + w * width<V> * ld + t : h + w * width<V> + t * ld; };
    const long across = rows ? ld : 1;  // between the lanes of a line
    V a[W], b[W], c[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        a[w] = gather<V>(line(w, 0), across);
        b[w] = gather<V>(line(w, 1), across);
        c[w] = b[w];
    }
    for (long t = 0; t < cnt; ++t) {
        const Weights<V> &f = run[t];
        const bool three = t + 1 < cnt || last_three;
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            V p = rows ? a[w] + f.q * b[w] : f.x * a[w] + f.y * b[w];
            if (three) {
                c[w] = gather<V>(line(w, t + 2), across);
                p += rows ? f.r * c[w] : f.zz * c[w];
                c[w] -= p * (rows ? f.zz : f.r);
            }
            if constexpr (rows) {
                a[w] -= p * f.x;
                b[w] -= p * f.y;
            } else {
                a[w] -= p;
                b[w] -= p * f.q;
            }
            scatter(line(w, t), across, a[w]);
            a[w] = b[w];
            b[w] = c[w];
        }
    }
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) {
        scatter(line(w, cnt), across, a[w]);
        if (last_three) scatter(line(w, cnt + 1), across, b[w]);
    }
}

// A run goes by pieces, each on every column (or row) before the next: an
// element still takes the reflections in their order.  Within a piece,
// groups of row_chains (column_chains) vectors, then of one, then single
// elements.
constexpr int row_chains = 3, column_chains = 4;

template <bool rows>
[[gnu::always_inline]] inline void run_lanes(double *h, long ld, long n, const Reflection *run, long cnt,
                                             bool last_three) {
    constexpr int wide = rows ? row_chains : column_chains;
    const long next = rows ? ld : 1, ahead = rows ? 1 : ld;  // to the next group's line, to the next line
    Weights<lanes> wv[run_piece];
    Weights<double> w1[run_piece];
    for (long t0 = 0; t0 < cnt; t0 += run_piece) {
        const long m = std::min(run_piece, cnt - t0);
        const bool three = t0 + m < cnt || last_three;
        spread(wv, run + t0, m);
        spread(w1, run + t0, m);
        double *ht = h + t0 * ahead;
        long i = 0;
        for (; i + 4 * wide <= n; i += 4 * wide) run_group<lanes, wide, rows>(ht + i * next, ld, wv, m, three);
        for (; i + 4 <= n; i += 4) run_group<lanes, 1, rows>(ht + i * next, ld, wv, m, three);
        for (; i < n; ++i) run_group<double, 1, rows>(ht + i * next, ld, w1, m, three);
    }
}

// The dot products of W groups of four columns with u, the lanes of each
// accumulator being four columns: blocks of four rows come in as one vector
// per column and are turned into one vector per row.
template <int W>
[[gnu::always_inline]] inline void dots_group(const double *u, const double *z, long ld, long n, double *g) {
    lanes acc[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) acc[w] = get(g + 4 * w);
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        const double u0 = u[k], u1 = u[k + 1], u2 = u[k + 2], u3 = u[k + 3];
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            const double *c = z + 4 * w * ld + k;
            const lanes a = get(c), b = get(c + ld), e = get(c + 2 * ld), f = get(c + 3 * ld);
            const lanes lo_ab = __builtin_shufflevector(a, b, 0, 4, 2, 6),
                        hi_ab = __builtin_shufflevector(a, b, 1, 5, 3, 7),
                        lo_ef = __builtin_shufflevector(e, f, 0, 4, 2, 6),
                        hi_ef = __builtin_shufflevector(e, f, 1, 5, 3, 7);
            acc[w] += u0 * __builtin_shufflevector(lo_ab, lo_ef, 0, 1, 4, 5);
            acc[w] += u1 * __builtin_shufflevector(hi_ab, hi_ef, 0, 1, 4, 5);
            acc[w] += u2 * __builtin_shufflevector(lo_ab, lo_ef, 2, 3, 6, 7);
            acc[w] += u3 * __builtin_shufflevector(hi_ab, hi_ef, 2, 3, 6, 7);
        }
    }
    for (; k < n; ++k)
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) acc[w] += u[k] * gather<lanes>(z + 4 * w * ld + k, ld);
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) put(g + 4 * w, acc[w]);
}

constexpr int dot_chains = 2;

template <int = 0>
[[gnu::always_inline]] inline void dots_lanes(const double *u, const double *z, long ld, long n, long nc, double *g) {
    long j = 0;
    for (; j + 4 * dot_chains <= nc; j += 4 * dot_chains) dots_group<dot_chains>(u, z + j * ld, ld, n, g + j);
    for (; j + 4 <= nc; j += 4) dots_group<1>(u, z + j * ld, ld, n, g + j);
    for (; j < nc; ++j) {
        double acc = g[j];
        for (long k = 0; k < n; ++k) acc += u[k] * z[k + j * ld];
        g[j] = acc;
    }
}

// A run of rotations on W groups of width<V> rows: the column that the
// next rotation takes as its y stays in registers.
template <typename V, int W>
[[gnu::always_inline]] inline void rotate_group(double *z, long ld, const V *c, const V *s, long cnt) {
    V y[W];
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) y[w] = gather<V>(z + w * width<V> + cnt * ld, 1);
    for (long t = cnt - 1; t >= 0; --t) {
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            V x = gather<V>(z + w * width<V> + t * ld, 1);
            rotate_one(x, y[w], c[t], s[t]);
            scatter(z + w * width<V> + (t + 1) * ld, 1, y[w]);
            y[w] = x;
        }
    }
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) scatter(z + w * width<V>, 1, y[w]);
}

// Short pieces: the columns of one stay in the second cache for every row.
constexpr int rotation_chains = 4;
constexpr long rotation_piece = 8;

template <int = 0>
[[gnu::always_inline]] inline void rotate_run_lanes(double *z, long ld, long n, const double *c, const double *s,
                                                    long cnt) {
    lanes cv[rotation_piece], sv[rotation_piece];
    // Pieces from the last rotation down, each on every row before the next.
    for (long hi = cnt; hi > 0; hi -= rotation_piece) {
        const long m = std::min(rotation_piece, hi), lo = hi - m;
        for (long t = 0; t < m; ++t) {
            cv[t] = lanes{} + c[lo + t];
            sv[t] = lanes{} + s[lo + t];
        }
        double *zt = z + lo * ld;
        long i = 0;
        for (; i + 4 * rotation_chains <= n; i += 4 * rotation_chains)
            rotate_group<lanes, rotation_chains>(zt + i, ld, cv, sv, m);
        for (; i + 4 <= n; i += 4) rotate_group<lanes, 1>(zt + i, ld, cv, sv, m);
        for (; i < n; ++i) rotate_group<double, 1>(zt + i, ld, c + lo, s + lo, m);
    }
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
    // Sixteen rows at a time: four sums side by side, and whole lines of z.
    long i = 0;
    for (; i + 16 <= n; i += 16) {
        lanes acc0 = {0, 0, 0, 0}, acc1 = acc0, acc2 = acc0, acc3 = acc0;
        for (long k = 0; k < kn; ++k) {
            const double *c = z + i + k * ld;
            acc0 += get(c) * h[k];
            acc1 += get(c + 4) * h[k];
            acc2 += get(c + 8) * h[k];
            acc3 += get(c + 12) * h[k];
        }
        put(out + i, acc0);
        put(out + i + 4, acc1);
        put(out + i + 8, acc2);
        put(out + i + 12, acc3);
    }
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

[[gnu::target_clones("avx2", "default")]] void rotate_run(double *z, long ld, long n, const double *c,
                                                           const double *s, long cnt) {
    rotate_run_lanes(z, ld, n, c, s, cnt);
}

[[gnu::target_clones("avx2", "default")]] void reflect(double *a, double *b, double *c, long n, double x, double y,
                                                        double zz, double q, double r) {
    reflect_lanes(a, b, c, n, x, y, zz, q, r);
}

[[gnu::target_clones("avx2", "default")]] void reflect_rows(double *h, long ld, long nc, const Reflection *run,
                                                             long cnt, bool last_three) {
    if (cnt > 0) run_lanes<true>(h, ld, nc, run, cnt, last_three);
}

[[gnu::target_clones("avx2", "default")]] void reflect_columns(double *h, long ld, long n, const Reflection *run,
                                                                long cnt, bool last_three) {
    if (cnt > 0) run_lanes<false>(h, ld, n, run, cnt, last_three);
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

[[gnu::target_clones("avx2", "default")]] void dots(const double *u, const double *z, long ld, long n, long nc,
                                                     double *g) {
    dots_lanes(u, z, ld, n, nc, g);
}

[[gnu::target_clones("avx2", "default")]] void combine(const double *z, long ld, const double *h, long kn, double *out,
                                                        long n) {
    combine_lanes(z, ld, h, kn, out, n);
}

}  // namespace eigen_kernels
