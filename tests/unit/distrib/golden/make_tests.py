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

for name, args, value in rows:
    print(name, len(args), " ".join(mp.nstr(mp.mpf(a), 17) for a in args), mp.nstr(mp.mpf(value), 17))
