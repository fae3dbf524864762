#!/usr/bin/python3
"""Writes large_df.txt: the t and F kernels at huge and infinite degrees of
freedom.  Infinite df (and 1e300, where the difference is far below a
double's precision) take the normal and chi-square limits from scipy;
finite huge df the exact forms from mpmath at 60 digits, since scipy's own
t and F lose their digits there.  One line per case: kernel, three
arguments, the value and the relative tolerance.

  /usr/bin/python3 make_large_df.py > large_df.txt
"""
import math

import mpmath as mp
from scipy import stats

mp.mp.dps = 60
inf = math.inf
rows = []


def row(name, a, b, c, value, tol=1e-13):
    rows.append(f"{name} {a!r} {b!r} {c!r} {float(value)!r} {tol!r}")


def limit(df):
    return df == inf or df >= 1e300


def t_cdf(t, n):
    t, n = mp.mpf(t), mp.mpf(n)
    tail = mp.betainc(n / 2, 0.5, 0, n / (n + t * t), regularized=True) / 2
    return 1 - tail if t > 0 else tail


def t_pdf(t, n):
    t, n = mp.mpf(t), mp.mpf(n)
    return mp.exp(mp.loggamma((n + 1) / 2) - mp.loggamma(n / 2) - mp.log(n * mp.pi) / 2
                  - (n + 1) / 2 * mp.log1p(t * t / n))


def f_cdf(x, m, n):
    x, m, n = mp.mpf(x), mp.mpf(m), mp.mpf(n)
    return mp.betainc(m / 2, n / 2, 0, m * x / (m * x + n), regularized=True)


def f_pdf(x, m, n):
    x, m, n = mp.mpf(x), mp.mpf(m), mp.mpf(n)
    return mp.exp(mp.loggamma((m + n) / 2) - mp.loggamma(m / 2) - mp.loggamma(n / 2)
                  + m / 2 * mp.log(m / n) + (m / 2 - 1) * mp.log(x)
                  - (m + n) / 2 * mp.log1p(x * m / n))


for df in [1e6, 1e10, 1e300, inf]:
    for t in [-2.5, 0.3, 1.5]:
        # The normal form of the t distribution function from 1e5 df on
        # is good to about 1e-11.
        row("pt", t, df, 0, stats.norm.cdf(t) if limit(df) else t_cdf(t, df), 5e-11)
    for t in [0.0, 1.5, -4.0]:
        row("dt", t, df, 0, stats.norm.pdf(t) if limit(df) else t_pdf(t, df))
for df in [1e5, 1e8, 1e300, inf]:
    for p in [0.025, 0.3, 0.975]:
        row("qt", p, df, 0, stats.norm.ppf(p) if limit(df) else stats.t.ppf(p, df), 1e-12)

# One df infinite or dwarfing the other: chi-square over its df.
for n in [1e9, 1e12, 1e16, 1e300, inf]:
    for x in [0.5, 2.0]:
        m = 3.0
        row("pf", x, m, n, stats.chi2.cdf(m * x, m) if limit(n) else f_cdf(x, m, n))
        row("df", x, m, n, m * stats.chi2.pdf(m * x, m) if limit(n) else f_pdf(x, m, n))
        # The same with the df exchanged: n / chi-square(n) for F(Inf, n).
        row("pf", x, n, m, stats.chi2.sf(m / x, m) if limit(n) else f_cdf(x, n, m))
        row("df", x, n, m, m / x ** 2 * stats.chi2.pdf(m / x, m) if limit(n) else f_pdf(x, n, m))
# Where the general form hands over (one df 1e5 times the other, or more):
# the gamma form is good to about (m/n)^2 times a factor growing with m.
for m, n in [(3.0, 1e6), (3.0, 1e7), (100.0, 1e8)]:
    for x in [0.5, 1.0, 2.0]:
        row("pf", x, m, n, f_cdf(x, m, n), 2e-11)
        row("df", x, m, n, f_pdf(x, m, n), 2e-11)
for n in [1e12, 1e300, inf]:
    for p in [0.3, 0.9]:
        if limit(n):
            row("qf", p, 3.0, n, stats.chi2.ppf(p, 3) / 3, 1e-12)
            row("qf", p, n, 3.0, 3 / stats.chi2.ppf(1 - p, 3), 1e-12)
# Both huge: F is 1 in the limit; P(F(m, m) <= 1) is 1/2 for every m.
for m in [1e12, 1e20, 1e300, inf]:
    row("pf", 1.0, m, m, 0.5)
    row("qf", 0.5, m, m, 1.0)
for x, value in [(1 - 1e-9, 0.0), (1 + 1e-9, 1.0)]:
    row("pf", x, 1e300, 1e300, value)
    row("pf", x, inf, inf, value)
# log F(m, n) is normal with variance 2/m + 2/n to O(1/sqrt(df)).
m = 1e20
x = 1 + 2e-10
row("pf", x, m, m, stats.norm.cdf(math.log(x) / math.sqrt(4 / m)), 1e-9)

print("# kernel arg1 arg2 arg3 value tolerance (made by make_large_df.py)")
print("\n".join(rows))
