#!/usr/bin/python3
"""Writes tests.txt: reference values of the null distributions of the
classic tests, computed independently of the engine: noncentral chi-square
and beta as Poisson mixtures summed with mpmath at 50 digits, the
Kolmogorov-Smirnov distributions from scipy.stats (kstwo, ksone, kstwobign)
and exact lattice-path counts in integers, rank-sum and signed-rank counts
by exact polynomial generating functions.  One line per case: the routine,
its arguments and the value (17 significant digits).

  /usr/bin/python3 make_tests.py > tests.txt
"""
from fractions import Fraction
from math import comb

import mpmath as mp
import numpy as np
from scipy import stats

mp.mp.dps = 50
rows = []


def row(name, args, value):
    rows.append((name, list(args), value))


def ncchisq(x, df, ncp):
    lam = mp.mpf(ncp) / 2
    total, k = mp.mpf(0), 0
    while True:
        w = mp.exp(-lam) * lam**k / mp.factorial(k)
        total += w * mp.gammainc(mp.mpf(df) / 2 + k, 0, mp.mpf(x) / 2, regularized=True)
        if k > lam and w < mp.mpf(10)**-40:
            return total
        k += 1


def ncbeta(x, a, b, ncp):
    lam = mp.mpf(ncp) / 2
    total, k = mp.mpf(0), 0
    while True:
        w = mp.exp(-lam) * lam**k / mp.factorial(k)
        total += w * mp.betainc(mp.mpf(a) + k, b, 0, x, regularized=True)
        if k > lam and w < mp.mpf(10)**-40:
            return total
        k += 1


for x, df, ncp in [(1, 3, 2), (5, 3, 2), (20, 3, 2), (0.5, 1, 0.5), (50, 10, 30),
                   (15, 10, 30), (120, 10, 80), (1e-3, 2, 1), (300, 50, 200),
                   (3, 4, 1e-3), (900, 20, 800), (2, 0.5, 3)]:
    row("ncchisq", [x, df, ncp], ncchisq(x, df, ncp))
for x, a, b, ncp in [(0.3, 2, 3, 4), (0.7, 2, 3, 4), (0.05, 0.5, 0.5, 1), (0.9, 5, 1, 20),
                     (0.5, 10, 10, 50), (0.99, 2, 8, 100), (0.2, 1, 1, 0.1), (0.6, 30, 3, 10)]:
    row("ncbeta", [x, a, b, ncp], ncbeta(mp.mpf(x), a, b, ncp))

# One-sided one-sample: P(D+ >= d).
for n, d in [(5, 0.3), (10, 0.2), (20, 0.1), (50, 0.15), (100, 0.05), (3, 0.9), (1, 0.5)]:
    row("birnTing", [n, d], stats.ksone.sf(d, n))
# Two-sided one-sample: P(D < d).
for n, d in [(2, 0.5), (5, 0.3), (10, 0.25), (10, 0.5), (20, 0.2), (50, 0.1), (100, 0.08),
             (140, 0.05), (7, 0.9), (30, 0.02), (3, 0.2)]:
    row("pks2", [n, d], stats.kstwo.cdf(d, n))
# Limiting: 1 - K(x).
for x in [0.5, 0.8, 1.0, 1.36, 2.0, 3.0]:
    row("smirnov", [x], stats.kstwobign.sf(x))


def ks2_paths(m, n, k):
    """P(m n D <= k) by counting, in integers, the lattice paths that keep
    |i n - j m| <= k."""
    u = [[0] * (n + 1) for _ in range(m + 1)]
    for i in range(m + 1):
        for j in range(n + 1):
            if abs(i * n - j * m) > k:
                u[i][j] = 0
            elif i == 0 and j == 0:
                u[i][j] = 1
            else:
                u[i][j] = (u[i - 1][j] if i else 0) + (u[i][j - 1] if j else 0)
    return Fraction(u[m][n], comb(m + n, n))


for m, n, k in [(1, 1, 1), (3, 4, 5), (5, 6, 20), (10, 10, 40), (8, 13, 50), (20, 15, 120),
                (30, 40, 400), (2, 50, 60)]:
    f = ks2_paths(m, n, k)
    row("ks2exact", [m, n, k / (m * n)], float(f))


def rank_sum_counts(m, n):
    """Counts of the rank sum of the n-sample among 1..m+n, from its
    minimum n(n+1)/2 upward."""
    # c[s][j]: ways to choose j ranks from those seen so far with sum s
    top = (m + n) * (m + n + 1) // 2
    c = [[0] * (n + 1) for _ in range(top + 1)]
    c[0][0] = 1
    for r in range(1, m + n + 1):
        for s in range(top, r - 1, -1):
            for j in range(n, 0, -1):
                c[s][j] += c[s - r][j - 1]
    lo = n * (n + 1) // 2
    return [c[s][n] for s in range(lo, lo + m * n + 1)]


for m, n in [(2, 2), (3, 5), (7, 4), (10, 10), (49, 3), (20, 25)]:
    counts = rank_sum_counts(m, n)
    lo = n * (n + 1) // 2
    for u in sorted(set([0, 1, len(counts) // 3, len(counts) // 2, len(counts) - 1])):
        row("mw", [m, n, lo + u], counts[u])


def signed_rank_cdf(n):
    c = [0] * (n * (n + 1) // 2 + 1)
    c[0] = 1
    for i in range(1, n + 1):
        for k in range(len(c) - 1, i - 1, -1):
            c[k] += c[k - i]
    run, out = 0, []
    for v in c:
        run += v
        out.append(Fraction(run, 2**n))
    return out


for n in [1, 3, 10, 25, 49]:
    cdf = signed_rank_cdf(n)
    for k in sorted(set([0, 1, len(cdf) // 4, len(cdf) // 2, len(cdf) - 1])):
        row("psignrank", [n, k], float(cdf[k]))



def shapiro(x):
    """W and its p-value by Royston's published algorithm (AS R94) at 50
    digits; scipy.stats.shapiro, which runs the same algorithm in single
    precision and 7-digit normal scores, must agree to 1e-6 in W and 1e-5 in
    p."""
    x = sorted(mp.mpf(v) for v in x)
    n = len(x)
    half = n // 2
    poly = lambda c, v: sum(mp.mpf(ci) * v**i for i, ci in enumerate(c))
    if n == 3:
        a = [mp.mpf("0.70711")]
    else:
        m = [-mp.sqrt(2) * mp.erfinv(1 - 2 * (i + 1 - mp.mpf(3) / 8) / (n + mp.mpf(1) / 4)) for i in range(half)]
        S = 2 * sum(v * v for v in m)
        u = 1 / mp.sqrt(n)
        C1 = ["0.0", "0.221157", "-0.147981", "-2.07119", "4.434685", "-2.706056"]
        C2 = ["0.0", "0.042981", "-0.293762", "-1.752461", "5.682633", "-3.582633"]
        a1 = poly(C1, u) - m[0] / mp.sqrt(S)
        if n <= 5:
            fac = mp.sqrt((S - 2 * m[0]**2) / (1 - 2 * a1**2))
            a = [a1] + [-v / fac for v in m[1:]]
        else:
            a2 = -m[1] / mp.sqrt(S) + poly(C2, u)
            fac = mp.sqrt((S - 2 * m[0]**2 - 2 * m[1]**2) / (1 - 2 * a1**2 - 2 * a2**2))
            a = [a1, a2] + [-v / fac for v in m[2:]]
    e = [-a[i] if i < n - 1 - i else (a[n - 1 - i] if i > n - 1 - i else 0) for i in range(n)]
    me, mx = sum(e) / n, sum(x) / n
    sax = sum((ei - me) * (xi - mx) for ei, xi in zip(e, x))
    W = sax**2 / (sum((ei - me)**2 for ei in e) * sum((xi - mx)**2 for xi in x))
    w1 = 1 - W
    if n == 3:
        p = (mp.asin(mp.sqrt(W)) - mp.mpf("1.047198")) * mp.mpf("1.909859")
    else:
        y, z = mp.log(w1), mp.log(n)
        if n <= 11:
            g = poly(["-2.273", "0.459"], n)
            y = -mp.log(g - y)
            mu = poly(["0.544", "-0.39978", "0.025054", "-0.0006714"], n)
            sigma = mp.exp(poly(["1.3822", "-0.77857", "0.062767", "-0.0020322"], n))
        else:
            mu = poly(["-1.5861", "-0.31082", "-0.083751", "0.0038915"], z)
            sigma = mp.exp(poly(["-0.4803", "-0.082676", "0.0030302"], z))
        p = mp.ncdf(-(y - mu) / sigma)
    ref = stats.shapiro([float(v) for v in x])
    assert abs(ref.statistic - W) < 1e-6 and abs(ref.pvalue - p) < 1e-5, (W, p, ref)
    return W, p


def bivnorm_upper(h, k, r):
    """P(X > h, Y > k) at correlation r by quadrature of the conditional
    tail at 30 digits."""
    mp.mp.dps = 30
    h, k, r = mp.mpf(h), mp.mpf(k), mp.mpf(r)
    s = mp.sqrt(1 - r * r)
    f = lambda x: mp.npdf(x) * mp.ncdf(-(k - r * x) / s)
    v = mp.quad(f, [h, h + 2, h + 6, mp.inf])
    mp.mp.dps = 50
    return v


for h, k, r in [(0, 0, 0.5), (0.5, -0.3, 0.3), (1, 1, -0.7), (-1, 2, 0.9), (2, 1.5, 0.99),
                (-0.8, -1.2, -0.4), (0.3, 0, 0.6), (1.5, -2, 0.5), (-2, -2, 0.2), (0.7, 0.7, 0.999),
                (3, 3, 0.5), (1, 2, 0.95), (-1, 1, -0.95), (0.2, 0.4, 0.0)]:
    row("bivnorm", [h, k, r], bivnorm_upper(h, k, r))

# Studentized range quantiles (scipy.stats.studentized_range), and the t
# quantile that Dunnett's statistic with one comparison reduces to.
for k, df, alpha in [(3, 10, 0.05), (5, 20, 0.05), (10, 30, 0.01), (2, 15, 0.1), (4, 8, 0.05)]:
    row("qtukey", [k, df, alpha], stats.studentized_range.ppf(1 - alpha, k, df))
for df, alpha in [(10, 0.05), (25, 0.01)]:
    row("qdun1", [df, alpha], stats.t.ppf(1 - alpha / 2, df))

rng = np.random.default_rng(5)
samples = [[1.0, 2.0, 4.0], [2.1, 3.5, 3.9, 4.0, 6.2], [0.3, 1.1, 1.5, 2.0, 2.2, 2.9, 3.3, 5.8],
           list(np.round(rng.normal(size=20), 3)), list(np.round(rng.exponential(size=40), 3)),
           list(np.round(rng.uniform(size=150), 4))]
for x in samples:
    W, p = shapiro(x)
    row("shapiro_w", x, W)
    row("shapiro_p", x, p)

for name, args, value in rows:
    print(name, len(args), " ".join(mp.nstr(mp.mpf(a), 17) for a in args), mp.nstr(mp.mpf(value), 17))
