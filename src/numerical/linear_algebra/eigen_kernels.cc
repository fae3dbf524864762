// The eigenvalue iterations' column kernels on vectors of four or eight
// lanes; the last elements short of a vector go through a vector of four or
// one by one, always through the same operations.
#include "numerical/linear_algebra/eigen_kernels.h"

#include <algorithm>
#include <type_traits>

// The vectors never cross a call: every helper is inlined into a clone.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace eigen_kernels {

namespace {

// Four lanes for AVX2 and the plain set, eight where AVX-512 is there.
typedef double lanes __attribute__((vector_size(32)));
typedef double lanes8 __attribute__((vector_size(64)));

template <typename V = lanes>
[[gnu::always_inline]] inline V get(const double *in) {
    V v;
    __builtin_memcpy(&v, in, sizeof v);
    return v;
}
template <typename V>
[[gnu::always_inline]] inline void put(double *out, const V &v) { __builtin_memcpy(out, &v, sizeof v); }

// The kernels are templates on the element type's operations so that their
// vectors stay inside the clones for every compiler.
template <typename V, typename S>
[[gnu::always_inline]] inline void rotate_one(V &x, V &y, const S &c, const S &s) {
    const V y0 = y;
    y = s * x + c * y0;
    x = c * x - s * y0;
}

template <typename V, typename S>
[[gnu::always_inline]] inline void reflect_one(V &a, V &b, V *c, const S &x, const S &y, const S &zz, const S &q, const S &r) {
    V p = x * a + y * b;
    if (c) {
        p += zz * *c;
        *c -= p * r;
    }
    a -= p;
    b -= p * q;
}

// The lanes of V (one for a double).
template <typename V>
constexpr long width = sizeof(V) / sizeof(double);

// step<V>(k) over k < n: whole vectors of L, then (for eight lanes) one of
// four, then single doubles.
template <typename L, typename Step>
[[gnu::always_inline]] inline void by_lanes(long n, Step step) {
    long k = 0;
    for (; k + width<L> <= n; k += width<L>) step.template operator()<L>(k);
    if constexpr (width<L> > 4)
        if (k + 4 <= n) {
            step.template operator()<lanes>(k);
            k += 4;
        }
    for (; k < n; ++k) step.template operator()<double>(k);
}

template <typename V>
[[gnu::always_inline]] inline V load(const double *in) {
    if constexpr (std::is_same_v<V, double>) return *in;
    else return get<V>(in);
}
template <typename V>
[[gnu::always_inline]] inline void store(double *out, const V &v) {
    if constexpr (std::is_same_v<V, double>) *out = v;
    else put(out, v);
}

template <typename L>
[[gnu::always_inline]] inline void rotate_lanes(double *x, double *y, long n, double c, double s) {
    by_lanes<L>(n, [=]<typename V>(long k) __attribute__((always_inline)) {
        V vx = load<V>(x + k), vy = load<V>(y + k);
        rotate_one(vx, vy, c, s);
        store(x + k, vx);
        store(y + k, vy);
    });
}

template <typename L>
[[gnu::always_inline]] inline void reflect_lanes(double *a, double *b, double *c, long n, double x, double y,
                                                 double zz, double q, double r) {
    by_lanes<L>(n, [=]<typename V>(long k) __attribute__((always_inline)) {
        V va = load<V>(a + k), vb = load<V>(b + k), vc = {};
        if (c) vc = load<V>(c + k);
        reflect_one(va, vb, c ? &vc : nullptr, x, y, zz, q, r);
        store(a + k, va);
        store(b + k, vb);
        if (c) store(c + k, vc);
    });
}

// A run of reflections keeps the rows (or columns) that the next one reads
// in registers: each element is loaded once and stored once per run.  The
// groups of a block are independent chains, side by side to hide the
// latency of each one's steps.  V is a vector of lanes or one double.

// One row of width<V> columns ld apart (with ld 1, width<V> elements).
template <typename V>
[[gnu::always_inline]] inline V gather(const double *p, long ld) {
    if constexpr (width<V> == 1) {
        return *p;
    } else {
        if (ld == 1) return get<V>(p);
        V v;
#pragma GCC unroll 8
        for (int i = 0; i < width<V>; ++i) v[i] = p[i * ld];
        return v;
    }
}
template <typename V>
[[gnu::always_inline]] inline void scatter(double *p, long ld, const V &v) {
    if constexpr (width<V> == 1) {
        *p = v;
    } else {
        if (ld == 1) return put(p, v);
#pragma GCC unroll 8
        for (int i = 0; i < width<V>; ++i) p[i * ld] = v[i];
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

template <typename L, bool rows>
[[gnu::always_inline]] inline void run_lanes(double *h, long ld, long n, const Reflection *run, long cnt,
                                             bool last_three) {
    constexpr int wide = rows ? row_chains : column_chains;
    constexpr long lw = width<L>;
    const long next = rows ? ld : 1, ahead = rows ? 1 : ld;  // to the next group's line, to the next line
    Weights<L> wl[run_piece];
    Weights<lanes> wv[run_piece];
    Weights<double> w1[run_piece];
    for (long t0 = 0; t0 < cnt; t0 += run_piece) {
        const long m = std::min(run_piece, cnt - t0);
        const bool three = t0 + m < cnt || last_three;
        spread(wl, run + t0, m);
        if constexpr (lw > 4) spread(wv, run + t0, m);
        spread(w1, run + t0, m);
        double *ht = h + t0 * ahead;
        long i = 0;
        for (; i + lw * wide <= n; i += lw * wide) run_group<L, wide, rows>(ht + i * next, ld, wl, m, three);
        for (; i + lw <= n; i += lw) run_group<L, 1, rows>(ht + i * next, ld, wl, m, three);
        if constexpr (lw > 4)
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
constexpr long rotation_piece = 16;

template <typename L>
[[gnu::always_inline]] inline void rotate_run_lanes(double *z, long ld, long n, const double *c, const double *s,
                                                    long cnt) {
    constexpr long lw = width<L>;
    L cl[rotation_piece], sl[rotation_piece];
    lanes cv[rotation_piece], sv[rotation_piece];
    // Pieces from the last rotation down, each on every row before the next.
    for (long hi = cnt; hi > 0; hi -= rotation_piece) {
        const long m = std::min(rotation_piece, hi), lo = hi - m;
        for (long t = 0; t < m; ++t) {
            cl[t] = L{} + c[lo + t];
            sl[t] = L{} + s[lo + t];
            cv[t] = lanes{} + c[lo + t];
            sv[t] = lanes{} + s[lo + t];
        }
        double *zt = z + lo * ld;
        long i = 0;
        for (; i + lw * rotation_chains <= n; i += lw * rotation_chains)
            rotate_group<L, rotation_chains>(zt + i, ld, cl, sl, m);
        for (; i + lw <= n; i += lw) rotate_group<L, 1>(zt + i, ld, cl, sl, m);
        if constexpr (lw > 4)
            for (; i + 4 <= n; i += 4) rotate_group<lanes, 1>(zt + i, ld, cv, sv, m);
        for (; i < n; ++i) rotate_group<double, 1>(zt + i, ld, c + lo, s + lo, m);
    }
}

template <typename L, bool add>
[[gnu::always_inline]] inline void scaled_lanes(double *y, const double *x, long n, double a) {
    by_lanes<L>(n, [=]<typename V>(long k) __attribute__((always_inline)) {
        store(y + k, add ? load<V>(y + k) + a * load<V>(x + k) : load<V>(y + k) - a * load<V>(x + k));
    });
}

template <typename L>
[[gnu::always_inline]] inline void scaled4_lanes(double *y, const double *x0, const double *x1, const double *x2,
                                                 const double *x3, long n, const double *a) {
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    by_lanes<L>(n, [=]<typename V>(long k) __attribute__((always_inline)) {
        store(y + k, (((load<V>(y + k) + a0 * load<V>(x0 + k)) + a1 * load<V>(x1 + k)) + a2 * load<V>(x2 + k)) +
                         a3 * load<V>(x3 + k));
    });
}

template <typename L>
[[gnu::always_inline]] inline void rank_two_lanes(double *m, const double *e, const double *d, long n, double f,
                                                  double g) {
    by_lanes<L>(n, [=]<typename V>(long k) __attribute__((always_inline)) {
        store(m + k, (load<V>(m + k) - f * load<V>(e + k)) - g * load<V>(d + k));
    });
}

template <typename L>
[[gnu::always_inline]] inline void combine_lanes(const double *z, long ld, const double *h, long kn, double *out,
                                                 long n) {
    // Four vectors of rows at a time: four sums side by side, and whole
    // lines of z.
    constexpr long lw = width<L>;
    long i = 0;
    for (; i + 4 * lw <= n; i += 4 * lw) {
        L acc0 = {}, acc1 = acc0, acc2 = acc0, acc3 = acc0;
        for (long k = 0; k < kn; ++k) {
            const double *c = z + i + k * ld;
            acc0 += get<L>(c) * h[k];
            acc1 += get<L>(c + lw) * h[k];
            acc2 += get<L>(c + 2 * lw) * h[k];
            acc3 += get<L>(c + 3 * lw) * h[k];
        }
        put(out + i, acc0);
        put(out + i + lw, acc1);
        put(out + i + 2 * lw, acc2);
        put(out + i + 3 * lw, acc3);
    }
    by_lanes<L>(n - i, [=]<typename V>(long k) __attribute__((always_inline)) {
        V acc = {};
        for (long j = 0; j < kn; ++j) acc += load<V>(z + i + k + j * ld) * h[j];
        store(out + i + k, acc);
    });
}

// The kernels as the builds below call them, on lanes L.
template <typename L>
struct build {
    [[gnu::always_inline]] static void rotate(double *x, double *y, long n, double c, double s) { rotate_lanes<L>(x, y, n, c, s); }
    [[gnu::always_inline]] static void rotate_run(double *z, long ld, long n, const double *c, const double *s, long cnt) {
        rotate_run_lanes<L>(z, ld, n, c, s, cnt);
    }
    [[gnu::always_inline]] static void reflect(double *a, double *b, double *c, long n, double x, double y, double zz, double q,
                        double r) {
        reflect_lanes<L>(a, b, c, n, x, y, zz, q, r);
    }
    [[gnu::always_inline]] static void reflect_rows(double *h, long ld, long nc, const Reflection *run, long cnt, bool last_three) {
        if (cnt > 0) run_lanes<L, true>(h, ld, nc, run, cnt, last_three);
    }
    [[gnu::always_inline]] static void reflect_columns(double *h, long ld, long n, const Reflection *run, long cnt, bool last_three) {
        if (cnt > 0) run_lanes<L, false>(h, ld, n, run, cnt, last_three);
    }
    [[gnu::always_inline]] static void subtract_scaled(double *y, const double *x, long n, double a) { scaled_lanes<L, false>(y, x, n, a); }
    [[gnu::always_inline]] static void add_scaled(double *y, const double *x, long n, double a) { scaled_lanes<L, true>(y, x, n, a); }
    [[gnu::always_inline]] static void add_scaled4(double *y, const double *x0, const double *x1, const double *x2, const double *x3,
                            long n, const double *a) {
        scaled4_lanes<L>(y, x0, x1, x2, x3, n, a);
    }
    [[gnu::always_inline]] static void rank_two(double *m, const double *e, const double *d, long n, double f, double g) {
        rank_two_lanes<L>(m, e, d, n, f, g);
    }
    [[gnu::always_inline]] static void dots(const double *u, const double *z, long ld, long n, long nc, double *g) {
        dots_lanes(u, z, ld, n, nc, g);
    }
    [[gnu::always_inline]] static void combine(const double *z, long ld, const double *h, long kn, double *out, long n) {
        combine_lanes<L>(z, ld, h, kn, out, n);
    }
};

}  // namespace

// Every kernel has three builds: four lanes on the plain set and on AVX2
// (clones chosen when the library is loaded) and `eight` lanes on AVX-512,
// chosen at each call (the test reads a word set at start-up).  The lanes
// decide how many elements go at once, never an element's operations.  The
// dot products keep four lanes (their transposition is of four by four) and
// so does the row part of the reflections, whose lanes each come from
// another column.
#define EIGEN_KERNEL(name, eight, params, args)                                                                   \
    [[gnu::target_clones("avx2", "default")]] static void name##_four params { build<lanes>::name args; }      \
    [[gnu::target("avx512f")]] static void name##_eight params { build<eight>::name args; }                    \
    void name params { __builtin_cpu_supports("avx512f") ? name##_eight args : name##_four args; }

EIGEN_KERNEL(rotate, lanes8, (double *x, double *y, long n, double c, double s), (x, y, n, c, s))
EIGEN_KERNEL(rotate_run, lanes8, (double *z, long ld, long n, const double *c, const double *s, long cnt),
             (z, ld, n, c, s, cnt))
EIGEN_KERNEL(reflect, lanes8,
             (double *a, double *b, double *c, long n, double x, double y, double zz, double q, double r),
             (a, b, c, n, x, y, zz, q, r))
EIGEN_KERNEL(reflect_rows, lanes, (double *h, long ld, long nc, const Reflection *run, long cnt, bool last_three),
             (h, ld, nc, run, cnt, last_three))
EIGEN_KERNEL(reflect_columns, lanes8, (double *h, long ld, long n, const Reflection *run, long cnt, bool last_three),
             (h, ld, n, run, cnt, last_three))
EIGEN_KERNEL(subtract_scaled, lanes8, (double *y, const double *x, long n, double a), (y, x, n, a))
EIGEN_KERNEL(add_scaled, lanes8, (double *y, const double *x, long n, double a), (y, x, n, a))
EIGEN_KERNEL(add_scaled4, lanes8,
             (double *y, const double *x0, const double *x1, const double *x2, const double *x3, long n,
              const double *a),
             (y, x0, x1, x2, x3, n, a))
EIGEN_KERNEL(rank_two, lanes8, (double *m, const double *e, const double *d, long n, double f, double g),
             (m, e, d, n, f, g))
EIGEN_KERNEL(dots, lanes, (const double *u, const double *z, long ld, long n, long nc, double *g),
             (u, z, ld, n, nc, g))
EIGEN_KERNEL(combine, lanes8, (const double *z, long ld, const double *h, long kn, double *out, long n),
             (z, ld, h, kn, out, n))

#undef EIGEN_KERNEL

}  // namespace eigen_kernels
