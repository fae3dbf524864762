// The mixed-radix discrete Fourier transform of complex data of any length,
// in place along one dimension of an array: `fft` (the .C entry) and `fft2`.
// Each series is gathered, transformed by a recursive decimation in time
// over the factors 4, 2, 3, 5 and any other prime, and scattered back.
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "numlib/eigen.h"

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

struct Plan {
    long n;
    std::vector<long> factors;  // radices, outermost first
    cplx *w;                    // roots of unity of order n
    cplx *tmp;                  // one butterfly of the largest radix
};

// Factors n; w and tmp each need room for n values.
void make_plan(Plan &pl, long n, int sigma, cplx *w, cplx *tmp) {
    pl.n = n;
    long k = n;
    while (k % 4 == 0) { pl.factors.push_back(4); k /= 4; }
    while (k % 2 == 0) { pl.factors.push_back(2); k /= 2; }
    for (long p = 3; p * p <= k; p += 2)
        while (k % p == 0) { pl.factors.push_back(p); k /= p; }
    if (k > 1) pl.factors.push_back(k);
    pl.w = w;
    pl.tmp = tmp;
    roots_of_unity(n, sigma, w);
}

// out[0..n) = DFT of in[0], in[stride], ...; level indexes pl.factors.
void transform(Plan &pl, const cplx *in, long stride, cplx *out, long n, size_t level) {
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    const long p = pl.factors[level], m = n / p, wstep = pl.n / n;
    for (long q = 0; q < p; ++q) transform(pl, in + q * stride, stride * p, out + q * m, m, level + 1);
    const cplx *w = pl.w;
    if (p == 2) {
        for (long k = 0; k < m; ++k) {
            cplx a = out[k], b = out[k + m] * w[k * wstep];
            out[k] = a + b;
            out[k + m] = a - b;
        }
    } else if (p == 4) {
        const cplx j = w[pl.n / 4];  // sigma i
        for (long k = 0; k < m; ++k) {
            cplx a0 = out[k], a1 = out[k + m] * w[k * wstep], a2 = out[k + 2 * m] * w[2 * k * wstep],
                 a3 = out[k + 3 * m] * w[3 * k * wstep];
            cplx s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, d13 = (a1 - a3) * j;
            out[k] = s02 + s13;
            out[k + m] = d02 + d13;
            out[k + 2 * m] = s02 - s13;
            out[k + 3 * m] = d02 - d13;
        }
    } else {
        cplx *t = pl.tmp;
        const long pstep = pl.n / p;
        for (long k = 0; k < m; ++k) {
            for (long r = 0; r < p; ++r) t[r] = out[k + r * m] * w[r * k * wstep];
            for (long s = 0; s < p; ++s) {
                cplx acc = t[0];
                long idx = 0;
                for (long r = 1; r < p; ++r) {
                    idx += s;
                    if (idx >= p) idx -= p;
                    acc += t[r] * w[idx * pstep];
                }
                out[k + s * m] = acc;
            }
        }
    }
}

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
    auto *buf = static_cast<cplx *>(S_ok_calloc(4 * static_cast<size_t>(n), sizeof(cplx), ev));
    Plan pl;
    make_plan(pl, n, isn > 0 ? 1 : -1, buf + 2 * n, buf + 3 * n);
    cplx *in = buf, *out = buf + n;
    auto *data = reinterpret_cast<cplx *>(z);
    for (long b = 0; b + ks <= nt; b += ks)
        for (long o = 0; o < jc; o += inc) {
            cplx *s = data + b + o;
            for (long j = 0; j < n; ++j) in[j] = s[j * jc];
            transform(pl, in, 1, out, n, 0);
            for (long j = 0; j < n; ++j) s[j * jc] = out[j];
        }
    S_ok_free(buf, ev);
}

void fft(s_complex *z, const int *ntot, const int *n, const int *nspan, const int *isn) {
    fft2(z, *ntot, *n, *nspan, -*isn, S_evaluator);
}

}  // extern "C"
