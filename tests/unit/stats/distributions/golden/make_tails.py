#!/usr/bin/python3
"""Writes tails.txt: the distribution functions far out in both tails, down
to values near the smallest normal double, computed with mpmath at 60
digits.  One line per case: kernel name, three arguments (unused ones 0)
and the value with 17 significant digits.  Cases whose value is below the
smallest normal double are left out.

  /usr/bin/python3 make_tails.py > tails.txt
"""
import sys

import mpmath as mp

mp.mp.dps = 60
TINY = mp.mpf(2.2250738585072014e-308)
rows = []


def row(name, args, value):
    """value is a function of no arguments; a case mpmath cannot bring to
    its precision is left out and named on standard error."""
    try:
        value = mp.mpf(value())
    except (ValueError, mp.libmp.NoConvergence):
        sys.stderr.write("skipped %s %s\n" % (name, args))
        return
    if value < TINY:
        return
    args = [float(a) for a in args] + [0.0] * (3 - len(args))
    rows.append((name, args, value))


def f17(v):
    return mp.nstr(mp.mpf(v), 17)


def ibeta_below(x, a, b):
    """I_x(a, b) for x below the mean: x^a (1-x)^b / (a B(a, b)) times
    2F1(a + b, 1; a + 1; x), the front taken in logs."""
    front = a * mp.log(x) + b * mp.log1p(-x) - mp.log(a) - (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b))
    return mp.exp(front) * mp.hyp2f1(a + b, 1, a + 1, x)


def ibeta(x, a, b):
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    if x <= a / (a + b):
        return ibeta_below(x, a, b)
    return 1 - ibeta_below(1 - x, b, a)


def ibeta_upper(x, a, b):
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    if x <= a / (a + b):
        return 1 - ibeta_below(x, a, b)
    return ibeta_below(1 - x, b, a)


def pnorm(z):
    return mp.ncdf(z)


def pt(t, df):
    t, df = mp.mpf(t), mp.mpf(df)
    w = df / (df + t * t)
    tail = (ibeta(w, df / 2, mp.mpf(1) / 2) if w < mp.mpf(1) / 2
            else ibeta_upper(t * t / (df + t * t), mp.mpf(1) / 2, df / 2)) / 2
    return 1 - tail if t > 0 else tail


def pgamma(x, a):
    return mp.gammainc(a, 0, x, regularized=True)


def pchisq(x, df):
    return pgamma(mp.mpf(x) / 2, mp.mpf(df) / 2)


def pf(x, m, n):
    x, m, n = mp.mpf(x), mp.mpf(m), mp.mpf(n)
    w = m * x / (m * x + n)
    return ibeta(w, m / 2, n / 2) if w < mp.mpf(1) / 2 else ibeta_upper(n / (m * x + n), n / 2, m / 2)


def pbinom(k, n, p):
    k, n, p = int(k), int(n), mp.mpf(p)
    if k >= n:
        return mp.mpf(1)
    return ibeta_upper(p, k + 1, n - k)


def ppois(k, lam):
    return mp.gammainc(int(k) + 1, lam, mp.inf, regularized=True)


def pnbinom(k, n, p):
    return ibeta(p, n, int(k) + 1)


# Doubles exactly as the test will pass them.
def d(v):
    return float(v)


for z in [-37.5, -37, -30, -20, -10, -5, -1, -1e-8, 0.5, 3, 8, 9]:
    row("pnorm", [z], lambda: pnorm(d(z)))

for df in [1, 2.5, 5, 50, 500, 5000, 50000]:
    for t in [-1e300, -1e100, -1e20, -1e6, -1000, -100, -40, -20, -12, -5, -1, -1e-6, 0.3, 5, 20]:
        row("pt", [t, df], lambda: pt(d(t), d(df)))

for df in [0.1, 1, 3, 10, 100, 1000, 1e5]:
    for x in [1e-300, 1e-100, 1e-20, 1e-5, 0.01, 1, 10, 100, 1000, 3000]:
        row("pchisq", [x, df], lambda: pchisq(d(x), d(df)))

for a in [0.01, 0.5, 2, 30, 400, 20000]:
    for x in [1e-300, 1e-30, 1e-3, 0.5 * a, a, 2 * a, 10 * a + 10, 600]:
        row("pgamma", [x, a], lambda: pgamma(d(x), d(a)))

for m, n in [(1, 1), (2, 7), (5, 50), (30, 3), (100, 400), (1000, 1000), (4, 100000)]:
    for x in [1e-250, 1e-30, 1e-5, 0.01, 0.2, 1, 3, 30, 1e4, 1e10]:
        row("pf", [x, m, n], lambda: pf(d(x), d(m), d(n)))

for a, b in [(0.5, 0.5), (2, 3), (0.01, 5), (40, 2), (300, 700), (5000, 20)]:
    for x in [1e-300, 1e-20, 1e-4, 0.1, 0.5, 0.9, 0.999]:
        row("pbeta", [x, a, b], lambda: ibeta(d(x), d(a), d(b)))

for n, p in [(10, 0.5), (100, 0.3), (1000, 0.01), (1000, 0.9), (100000, 0.5), (60, 0.999)]:
    for k in sorted(set(int(round(f * n)) for f in [0, 0.001, 0.05, 0.2, 0.5, 0.8, 0.95, 0.99])):
        if k < n:
            row("pbinom", [k, n, p], lambda: pbinom(k, n, d(p)))

for lam in [0.001, 1, 10, 100, 1000, 100000]:
    for k in sorted(set(int(f * lam) for f in [0, 0.01, 0.3, 0.8, 1, 1.5, 3])):
        row("ppois", [k, lam], lambda: ppois(k, d(lam)))

for n, p in [(1, 0.5), (3, 0.01), (20, 0.9), (200, 0.3)]:
    for k in [0, 1, 5, 50, 500, 5000]:
        row("pnbinom", [k, n, p], lambda: pnbinom(k, d(n), d(p)))

for p in [1e-12, 1e-4, 0.3]:
    for k in [0, 3, 100]:
        row("pgeom", [k, p], lambda: 1 - (1 - mp.mpf(d(p))) ** (k + 1))

for z in [1e-300, 1e-20, 1e-8, 0.5, 5, 700]:
    row("pexp", [z], lambda: -mp.expm1(-mp.mpf(d(z))))
for z, c in [(1e-100, 2), (1e-10, 0.5), (0.3, 3), (2, 1.5)]:
    row("pweibull", [z, c], lambda: -mp.expm1(-mp.mpf(d(z)) ** mp.mpf(d(c))))
for z in [-1e300, -1e20, -1e5, -3, 0.2, 1e8]:
    row("pcauchy", [z], lambda: mp.mpf(1) / 2 + mp.atan(mp.mpf(d(z))) / mp.pi)
for z in [-700, -40, -1, 2, 30]:
    row("plogis", [z], lambda: 1 / (1 + mp.exp(-mp.mpf(d(z)))))
for x, mu, s in [(1e-200, 0, 1), (1e-5, 1, 0.5), (3, 0, 2), (1e10, 0, 1)]:
    row("plnorm", [x, mu, s], lambda: pnorm((mp.log(mp.mpf(d(x))) - d(mu)) / d(s)))

print("# kernel arg1 arg2 arg3 value (made by make_tails.py)")
for name, args, value in rows:
    print(name, " ".join(repr(a) for a in args), f17(value))
