// The mixed-radix discrete Fourier transform of complex data of any length,
// in place along one dimension of an array: `fft` (the .C entry) and `fft2`.
// Each series is gathered, transformed by self-sorting passes, one per
// factor (4, 2, 3, 5, any other prime), and scattered back; a large prime
// factor is a chirp convolution (of a length with factors 2, 3 and 5), so
// every length is n log n.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/linear_algebra_state.h"

namespace {

using cplx = std::complex<double>;

// exp(sigma 2 pi i k / n) for k = 0..n-1, from a coarse and a fine table so
// that every entry is within a few ulps.
void roots_of_unity(long n, int sigma, cplx *w) {
    long b = 1;
    while (b * b < n) ++b;
    const double step = sigma * 6.283185307179586 / static_cast<double>(n);
    std::vector<cplx> fine(b), coarse((n + b - 1) / b);
    for (long i = 0; i < b; ++i) fine[i] = std::polar(1.0, step * static_cast<double>(i));
    for (long i = 0; i < static_cast<long>(coarse.size()); ++i)
        coarse[i] = std::polar(1.0, step * static_cast<double>(i * b));
    for (long k = 0; k < n; ++k) w[k] = coarse[k / b] * fine[k % b];
    // The points on the axes exactly.
    if (n % 2 == 0) w[n / 2] = -1.0;
    if (n % 4 == 0) {
        w[n / 4] = cplx(0.0, sigma);
        w[3 * n / 4] = cplx(0.0, -sigma);
    }
}

struct Chirp;

struct Plan {
    long n;
    std::vector<long> factors;  // radices, outermost first
    cplx *w;                    // roots of unity of order n
    int sigma;                  // sign of the exponent
    cplx *tmp;                  // one butterfly of the largest odd radix
    std::vector<Chirp> chirps;  // one per distinct prime done by convolution
    long *work;                 // points combined since the last interrupt check
    evaluator_record *ev;
};

// A prime radix p above the direct limit is a DFT of length p done as a
// circular convolution of length m (a power of two, m >= 2p - 1):
// X(s) = c(s) sum_r t(r) c(r) conj(c(s - r)), c(j) = exp(sigma pi i j^2 / p).
struct Chirp {
    long p, m;
    cplx *c;      // c(0..p)
    cplx *kernel; // transform of conj(c) wrapped to length m, over m
    cplx *a, *b;  // work, m each
    Plan sub;     // the length m transform, sigma -1
};

// Between interrupt checks: a few milliseconds of work.
constexpr long check_interval = 1L << 20;

void count_work(Plan &pl, long points) {
    *pl.work += points;
    if (*pl.work >= check_interval) {
        *pl.work = 0;
        check_signals(pl.ev);
    }
}

// The least m >= 2p - 1 whose factors are 2, 3 and 5 (the passes with
// butterflies of their own), at most a third above 2p - 1 where the least
// power of two can be twice as long.
long convolution_length(long p) {
    const long least = 2 * p - 1;
    long best = 1;
    while (best < least) best *= 2;
    for (long a = 2; a < best; a *= 2)
        for (long b = a; b < best; b *= 3)
            for (long c = b; c < best; c *= 5)
                if (c >= least) best = c;
    return best;
}

// The factors of n; the set of distinct primes above the direct limit.
std::vector<long> factor(long n) {
    std::vector<long> f;
    long k = n;
    while (k % 4 == 0) { f.push_back(4); k /= 4; }
    while (k % 2 == 0) { f.push_back(2); k /= 2; }
    for (long p = 3; p * p <= k; p += 2)
        while (k % p == 0) { f.push_back(p); k /= p; }
    if (k > 1) f.push_back(k);
    return f;
}

std::vector<long> chirp_primes(const std::vector<long> &f) {
    std::vector<long> big;
    for (long p : f)
        if (p > linear_algebra_st().fft_direct_limit && (big.empty() || big.back() != p)) big.push_back(p);
    return big;
}

// Complex values of work space a plan of n needs beyond its two series:
// the roots and the butterfly, and for each chirp prime its tables.
size_t plan_space(long n) {
    std::vector<long> f = factor(n);
    size_t space = static_cast<size_t>(n + *std::max_element(f.begin(), f.end()));
    for (long p : chirp_primes(f)) {
        long m = convolution_length(p);
        space += static_cast<size_t>(p + 1 + 4 * m);
    }
    return space;
}

void transform(Plan &pl, cplx *x, cplx *y);

// The product without the library's NaN recovery, in the inner loops.
inline cplx mul(cplx a, cplx b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

inline cplx times_i(cplx z) { return {-z.imag(), z.real()}; }

// Takes what the plan of n needs from space (plan_space(n) values).
void make_plan(Plan &pl, long n, int sigma, cplx *space, long *work, evaluator_record *ev) {
    pl.n = n;
    pl.factors = factor(n);
    pl.work = work;
    pl.ev = ev;
    pl.w = space;
    space += n;
    roots_of_unity(n, sigma, pl.w);
    pl.sigma = sigma;
    pl.tmp = space;
    space += *std::max_element(pl.factors.begin(), pl.factors.end());
    const std::vector<long> primes = chirp_primes(pl.factors);
    for (long p : primes) {
        Chirp &ch = pl.chirps.emplace_back();
        ch.p = p;
        ch.m = convolution_length(p);
        ch.c = space;
        space += p + 1;
        ch.kernel = space;
        space += ch.m;
        ch.a = space;
        space += ch.m;
        ch.b = space;
        space += ch.m;
        cplx *roots = space;
        space += ch.m;
        // A plan of one chirp prime takes its tables from the last
        // transform's when they are the same, and keeps its own for the next.
        fft_chirp_tables &kept = linear_algebra_st().fft_chirp;
        const bool one_prime = primes.size() == 1;
        if (one_prime && kept.p == p && kept.m == ch.m && kept.sigma == sigma) {
            ch.c = kept.c.data();
            ch.kernel = kept.kernel.data();
            ch.sub.n = ch.m;
            ch.sub.factors = factor(ch.m);
            ch.sub.sigma = -1;
            ch.sub.w = kept.roots.data();
            ch.sub.tmp = nullptr;
            ch.sub.work = work;
            ch.sub.ev = ev;
            continue;
        }
        // The sub-plan's factors are 2, 3 and 5: no butterfly space, no
        // chirps.
        ch.sub.n = ch.m;
        ch.sub.factors = factor(ch.m);
        ch.sub.sigma = -1;
        ch.sub.w = roots;
        ch.sub.tmp = nullptr;
        ch.sub.work = work;
        ch.sub.ev = ev;
        roots_of_unity(ch.m, -1, roots);
        // c(j) = exp(sigma pi i q / p) with q = j^2 mod 2p, which keeps the
        // angle small and exact for large j: a root of unity of order 2p,
        // from their table (a few sines and cosines, not one per j).
        const unsigned long twice = 2 * static_cast<unsigned long>(p);
        std::vector<cplx> order_2p(twice);
        roots_of_unity(static_cast<long>(twice), sigma, order_2p.data());
        for (long j = 0; j <= p; ++j) {
            unsigned long uj = static_cast<unsigned long>(j);
            ch.c[j] = order_2p[(uj * uj) % twice];
        }
        const double scale = 1.0 / static_cast<double>(ch.m);
        for (long j = 0; j < ch.m; ++j) ch.a[j] = 0.0;
        ch.a[0] = std::conj(ch.c[0]) * scale;
        for (long j = 1; j < p; ++j) ch.a[j] = ch.a[ch.m - j] = std::conj(ch.c[j]) * scale;
        transform(ch.sub, ch.a, ch.b);
        std::copy(ch.a, ch.a + ch.m, ch.kernel);
        if (one_prime) {
            kept.p = 0;  // nothing kept should the copies fail
            kept.c.assign(ch.c, ch.c + p + 1);
            kept.kernel.assign(ch.kernel, ch.kernel + ch.m);
            kept.roots.assign(roots, roots + ch.m);
            kept.p = p;
            kept.m = ch.m;
            kept.sigma = sigma;
        }
    }
}

// out[s] = sum_r t[r] exp(sigma 2 pi i r s / p) for s = 0..p-1, with t[r]
// already in ch.a[r] multiplied by c(r) and ch.a zero beyond p.
void chirp_dft(Chirp &ch, cplx *out, long out_stride) {
    transform(ch.sub, ch.a, ch.b);
    // The inverse transform as the conjugate of the forward one.
    for (long j = 0; j < ch.m; ++j) ch.a[j] = std::conj(mul(ch.a[j], ch.kernel[j]));
    transform(ch.sub, ch.a, ch.b);
    for (long s = 0; s < ch.p; ++s) out[s * out_stride] = mul(ch.c[s], std::conj(ch.a[s]));
}

// x = DFT of x, y scratch of the same length: a self-sorting (Stockham)
// pass per factor.  A pass of radix p over the remaining length n = p m at
// stride s takes a_r = x(k + s (q + r m)), r < p, and writes their DFT,
// output j turned by w^(j q s), to y(k + s (p q + j)); each pass reads one
// buffer in order and writes the other, and the result of the last pass
// is copied back when it ends in y.
void transform(Plan &pl, cplx *x, cplx *y) {
    const long big = pl.n;
    const cplx *w = pl.w;
    const double sg = pl.sigma;
    cplx *src = x, *dst = y;
    long n = big, s = 1;
    for (long p : pl.factors) {
        const long m = n / p;
        // Each group (q, k) reads a[r as], r < p, and writes its outputs to
        // b[j bs], turned by w[j step].
        auto group = [&](auto butterfly) {
            for (long q = 0; q < m; ++q) {
                const long step = q * s;
                for (long k = 0; k < s; ++k) butterfly(src + k + s * q, m * s, dst + k + s * p * q, s, step);
            }
        };
        auto turned = [&](cplx v, long j, long step) { return j && step ? mul(v, w[j * step]) : v; };
        if (p == 4) {
            // The hot pass of the long transforms: twiddles hoisted out of
            // the run of s contiguous values.
            const cplx j = sg * cplx(0.0, 1.0);
            for (long q = 0; q < m; ++q) {
                const cplx w1 = w[q * s], w2 = w[2 * q * s], w3 = w[3 * q * s];
                const cplx *a0 = src + s * q, *a1 = a0 + s * m, *a2 = a1 + s * m, *a3 = a2 + s * m;
                cplx *b = dst + s * 4 * q;
                for (long k = 0; k < s; ++k) {
                    const cplx apc = a0[k] + a2[k], amc = a0[k] - a2[k], bpd = a1[k] + a3[k],
                               jbmd = mul(j, a1[k] - a3[k]);
                    b[k] = apc + bpd;
                    b[k + s] = mul(w1, amc + jbmd);
                    b[k + 2 * s] = mul(w2, apc - bpd);
                    b[k + 3 * s] = mul(w3, amc - jbmd);
                }
            }
        } else if (p == 2) {
            for (long q = 0; q < m; ++q) {
                const cplx w1 = w[q * s];
                const cplx *a0 = src + s * q, *a1 = a0 + s * m;
                cplx *b = dst + s * 2 * q;
                for (long k = 0; k < s; ++k) {
                    b[k] = a0[k] + a1[k];
                    b[k + s] = mul(w1, a0[k] - a1[k]);
                }
            }
        } else if (p == 3) {
            const double h = sg * 0.8660254037844386;  // sigma sin(2 pi / 3)
            group([&](const cplx *a, long as, cplx *b, long bs, long step) {
                const cplx sum = a[as] + a[2 * as], t = a[0] - 0.5 * sum, d = h * times_i(a[as] - a[2 * as]);
                b[0] = a[0] + sum;
                b[bs] = turned(t + d, 1, step);
                b[2 * bs] = turned(t - d, 2, step);
            });
        } else if (p == 5) {
            const double c1 = 0.30901699437494745, c2 = -0.8090169943749475;  // cos(2 pi k / 5)
            const double s1 = sg * 0.9510565162951535, s2 = sg * 0.5877852522924731;
            group([&](const cplx *a, long as, cplx *b, long bs, long step) {
                const cplx p1 = a[as] + a[4 * as], q1 = times_i(a[as] - a[4 * as]);
                const cplx p2 = a[2 * as] + a[3 * as], q2 = times_i(a[2 * as] - a[3 * as]);
                const cplx r1 = a[0] + c1 * p1 + c2 * p2, i1 = s1 * q1 + s2 * q2;
                const cplx r2 = a[0] + c2 * p1 + c1 * p2, i2 = s2 * q1 - s1 * q2;
                b[0] = a[0] + p1 + p2;
                b[bs] = turned(r1 + i1, 1, step);
                b[2 * bs] = turned(r2 + i2, 2, step);
                b[3 * bs] = turned(r2 - i2, 3, step);
                b[4 * bs] = turned(r1 - i1, 4, step);
            });
        } else if (p > linear_algebra_st().fft_direct_limit) {
            Chirp *ch = &pl.chirps[0];
            while (ch->p != p) ++ch;
            cplx *t = pl.tmp;
            group([&](const cplx *a, long as, cplx *b, long bs, long step) {
                for (long r = 0; r < p; ++r) ch->a[r] = mul(a[r * as], ch->c[r]);
                std::fill(ch->a + p, ch->a + ch->m, cplx(0.0));
                chirp_dft(*ch, t, 1);
                for (long j = 0; j < p; ++j) b[j * bs] = turned(t[j], j, step);
            });
        } else {
            cplx *t = pl.tmp;
            const long pstep = big / p;
            group([&](const cplx *a, long as, cplx *b, long bs, long step) {
                for (long r = 0; r < p; ++r) t[r] = a[r * as];
                for (long j = 0; j < p; ++j) {
                    cplx acc = t[0];
                    long idx = 0;
                    for (long r = 1; r < p; ++r) {
                        idx += j;
                        if (idx >= p) idx -= p;
                        acc += mul(t[r], w[idx * pstep]);
                    }
                    b[j * bs] = turned(acc, j, step);
                }
            });
            count_work(pl, big * (p - 1));
        }
        std::swap(src, dst);
        n = m;
        s *= p;
        count_work(pl, big);
    }
    if (src != x) std::copy(src, src + big, x);
}

// The work space of one call, released however the call ends (an
// interrupt unwinds through it).
struct Space {
    void *block;
    evaluator_record *ev;
    ~Space() { S_ok_free(block, ev); }
};

}  // namespace

extern "C" {

// X(k) = sum_j x(j) exp(sign(isn) 2 pi i j k / n) for every series; the
// series of length n are jc = nspan/n apart within blocks of nspan values.
void fft2(s_complex *z, int ntot, int n, int nspan, int isn, struct evaluator_record *ev) {
    if (n < 2 || isn == 0) return;
    const long inc = isn < 0 ? -static_cast<long>(isn) : isn;
    const long nt = inc * ntot, ks = inc * nspan, jc = ks / n;
    // Work space from the evaluator, so a failure is an S error before any
    // value is changed.
    const size_t space = 2 * static_cast<size_t>(n) + plan_space(n);
    Space held{S_ok_calloc(space, sizeof(cplx), ev), ev};
    auto *buf = static_cast<cplx *>(held.block);
    long work = 0;
    Plan pl;
    make_plan(pl, n, isn > 0 ? 1 : -1, buf + 2 * n, &work, ev);
    cplx *in = buf, *out = buf + n;
    auto *data = reinterpret_cast<cplx *>(z);
    for (long b = 0; b + ks <= nt; b += ks)
        for (long o = 0; o < jc; o += inc) {
            cplx *s = data + b + o;
            for (long j = 0; j < n; ++j) in[j] = s[j * jc];
            transform(pl, in, out);
            for (long j = 0; j < n; ++j) s[j * jc] = in[j];
            count_work(pl, n);
        }
}

long fft_direct_limit(long limit) {
    long &direct_limit = linear_algebra_st().fft_direct_limit;
    long old = direct_limit;
    if (limit > 0) direct_limit = limit;
    return old;
}

void fft(s_complex *z, const int *ntot, const int *n, const int *nspan, const int *isn) {
    fft2(z, *ntot, *n, *nspan, -*isn, S_evaluator);
}

}  // extern "C"
