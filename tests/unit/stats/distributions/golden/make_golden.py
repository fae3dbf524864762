#!/usr/bin/python3
"""Writes distributions.txt: reference values of the distribution kernels
computed with mpmath at 50 digits (scipy only gives starting points for the
quantile root searches).  One line per case: kernel name, three arguments
(unused ones 0) and the value, each printed with 17 significant digits.

  /usr/bin/python3 make_golden.py > distributions.txt
"""
import mpmath as mp
from scipy import stats

mp.mp.dps = 50
rows = []


def row(name, args, value, density=0):
    args = list(args) + [0] * (3 - len(args))
    rows.append((name, args, value, density))


def discrete_row(name, args, k, lo, hi):
    """A quantile case at p half way between F(k - 1) = lo and F(k) = hi,
    kept only when p as a double still lies strictly between them and above
    1e-12 (the discrete distribution functions are accurate in absolute
    terms only, so a search far down the lower tail cannot tell k apart)."""
    p = mp.mpf(float((lo + hi) / 2))
    if lo < p < hi and p > 1e-12:
        row(name, [p] + list(args), k)


def f17(v):
    return mp.nstr(mp.mpf(v), 17, min_fixed=-mp.inf, max_fixed=mp.inf) if mp.isfinite(v) else (
        'inf' if v > 0 else '-inf')


def root(fn, x0, lo=None, hi=None):
    """The root of an increasing fn near x0: a bracket, then bisection to
    well beyond double precision."""
    x0 = mp.mpf(x0)
    if lo is None:
        step = abs(x0) * mp.mpf('1e-3') + mp.mpf('1e-300')
        lo, hi = x0 - step, x0 + step
        positive = x0 > 0
        while fn(lo) > 0:
            lo = lo / 2 if positive else lo - 2 * (hi - lo)
        while fn(hi) < 0:
            hi = hi * 2 if positive else hi + 2 * (hi - lo)
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    for _ in range(400):
        mid = (lo + hi) / 2
        if fn(mid) < 0:
            lo = mid
        else:
            hi = mid
        if hi - lo <= abs(mid) * mp.mpf('1e-40'):
            break
    return (lo + hi) / 2


def pgamma(x, a):
    x, a = mp.mpf(x), mp.mpf(a)
    if x > a:
        return 1 - mp.gammainc(a, x, mp.inf, regularized=True)
    # the lower series x^a e^-x / Gamma(a + 1) * 1F1(1; a + 1; x)
    return mp.exp(a * mp.log(x) - x - mp.loggamma(a + 1)) * mp.hyp1f1(1, a + 1, x, maxterms=10**7)


def pbeta(x, a, b):
    return mp.betainc(a, b, 0, x, regularized=True)


def pt(t, df):
    t, df = mp.mpf(t), mp.mpf(df)
    w = df / (df + t * t)
    tail = pbeta(w, df / 2, mp.mpf(1) / 2) / 2
    return 1 - tail if t > 0 else tail


# erf, erfc and the normal kernels, tails included
for x in [1e-10, 0.1, 0.46875, 0.5, 1, 2, 3.9, 4, 5, 10, 26, -0.3, -2, -5]:
    row('erf', [x], mp.erf(x))
    row('erfc', [x], mp.erfc(x))
for z in [-37, -30, -20, -10, -8, -5, -3, -1.5, -0.5, 0.25, 1, 1.96, 3, 5, 8]:
    row('pnorm', [z], mp.ncdf(z))
for z in [-10, -3, 0, 0.5, 4]:
    row('dnorm', [z], mp.npdf(z))
for p in [1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.001, 0.025, 0.3, 0.5, 0.7, 0.975, 0.999,
          1 - 1e-10]:
    p = mp.mpf(p)
    # 2p - 1 must keep p's digits even at p = 1e-300.
    with mp.workdps(700):
        x = mp.sqrt(2) * mp.erfinv(2 * p - 1)
    row('qnorm', [p], x, mp.npdf(x))

# gamma, chi-square and Poisson
shapes = [0.1, 0.5, 1, 2.5, 10, 100, 1e4, 1e6]
for a in shapes:
    for q in [1e-6, 0.01, 0.3, 0.5, 0.9, 0.999999]:
        x = mp.mpf(stats.gamma.ppf(q, a))
        if x <= 0:
            continue
        row('pgamma', [x, a], pgamma(x, a))
        row('dgamma', [x, a], mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a)))
    for p in [1e-8, 0.01, 0.5, 0.95, 1 - 1e-9]:
        x0 = stats.gamma.ppf(p, a)
        if x0 <= 0:
            continue
        x = root(lambda x: pgamma(x, a) - p, x0)
        row('qgamma', [p, a], x, mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a)))
for x, df in [(0.5, 1), (3, 4), (30, 10), (1e-3, 2), (150, 100)]:
    row('pchisq', [x, df], pgamma(mp.mpf(x) / 2, mp.mpf(df) / 2))
    row('dchisq', [x, df], mp.exp((mp.mpf(df) / 2 - 1) * mp.log(mp.mpf(x) / 2) - mp.mpf(x) / 2
                                   - mp.loggamma(mp.mpf(df) / 2)) / 2)
for lam in [0.01, 1, 3.5, 50, 1000]:
    for k in sorted(set([0, 1, int(lam), int(lam * 2) + 3])):
        row('ppois', [k, lam], mp.gammainc(k + 1, lam, mp.inf, regularized=True))
        row('dpois', [k, lam], mp.exp(k * mp.log(lam) - lam - mp.loggamma(k + 1)))
    # quantiles: p half way between two consecutive values of F
    for k in sorted(set([1, int(lam) + 1, int(lam * 2) + 3])):
        lo = mp.gammainc(k, lam, mp.inf, regularized=True)
        hi = mp.gammainc(k + 1, lam, mp.inf, regularized=True)
        discrete_row('qpois', [lam], k, lo, hi)

# beta, F, t, binomial and negative binomial
pairs = [(0.5, 0.5), (1, 1), (2, 3), (0.1, 5), (5, 0.1), (30, 40), (200, 3), (1e3, 1e3)]
for a, b in pairs:
    for q in [1e-6, 0.05, 0.5, 0.9, 0.999999]:
        x = mp.mpf(stats.beta.ppf(q, a, b))
        if not 0 < x < 1:
            continue
        row('pbeta', [x, a, b], pbeta(x, a, b))
        row('dbeta', [x, a, b], mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log(1 - x) - mp.log(mp.beta(a, b))))
    for p in [1e-6, 0.05, 0.5, 0.9, 1 - 1e-6]:
        x0 = stats.beta.ppf(p, a, b)
        if not 0 < x0 < 1:
            continue
        x = root(lambda x: pbeta(x, a, b) - p, x0, x0 * 0.5, min(1, x0 + (1 - x0) * 0.5))
        row('qbeta', [p, a, b], x,
            mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log(1 - x) - mp.log(mp.beta(a, b))))
for t in [-40, -3, -1, -0.1, 0.5, 2, 10]:
    for df in [1, 2.5, 10, 300]:
        row('pt', [t, df], pt(t, df))
        row('dt', [t, df], mp.exp(mp.loggamma((mp.mpf(df) + 1) / 2) - mp.loggamma(mp.mpf(df) / 2))
            / mp.sqrt(df * mp.pi) * (1 + mp.mpf(t) ** 2 / df) ** (-(mp.mpf(df) + 1) / 2))
for p in [1e-6, 0.025, 0.3, 0.75, 0.999]:
    for df in [1, 3, 30]:
        x0 = stats.t.ppf(p, df)
        x = root(lambda x: pt(x, df) - p, x0)
        row('qt', [p, df], x, mp.exp(mp.loggamma((mp.mpf(df) + 1) / 2) - mp.loggamma(mp.mpf(df) / 2))
            / mp.sqrt(df * mp.pi) * (1 + x ** 2 / df) ** (-(mp.mpf(df) + 1) / 2))
for x, m, n in [(0.5, 1, 1), (2, 5, 10), (10, 3, 50), (0.01, 20, 20)]:
    w = mp.mpf(m) * x / (mp.mpf(m) * x + n)
    row('pf', [x, m, n], pbeta(w, mp.mpf(m) / 2, mp.mpf(n) / 2))
    row('df', [x, m, n], mp.exp((mp.mpf(m) / 2) * mp.log(mp.mpf(m) / n) + (mp.mpf(m) / 2 - 1) * mp.log(x)
                                 - mp.log(mp.beta(mp.mpf(m) / 2, mp.mpf(n) / 2))
                                 - ((mp.mpf(m) + n) / 2) * mp.log(1 + mp.mpf(x) * m / n)))
for n, pr in [(10, 0.3), (1, 0.5), (100, 0.01), (1000, 0.9), (30, 0.999)]:
    mpr = mp.mpf(pr)
    for k in sorted(set(k for k in [0, 1, int(n * pr), n - 1] if k < n)):
        row('pbinom', [k, n, pr], pbeta(1 - mpr, n - k, k + 1))
        row('dbinom', [k, n, pr], mp.binomial(n, k) * mpr ** k * (1 - mpr) ** (n - k))
    for k in sorted(set([1, int(n * pr) + 1, n - 1])):
        if k < 1 or k >= n:
            continue
        lo, hi = pbeta(1 - mpr, n - k + 1, k), pbeta(1 - mpr, n - k, k + 1)
        discrete_row('qbinom', [n, pr], k, lo, hi)
for n, pr in [(1, 0.5), (3, 0.2), (20, 0.9), (2, 0.01)]:
    mpr = mp.mpf(pr)
    for k in [0, 2, 10, 100]:
        row('pnbinom', [k, n, pr], pbeta(mpr, n, k + 1))
        row('dnbinom', [k, n, pr], mp.binomial(n + k - 1, k) * mpr ** n * (1 - mpr) ** k)
    for k in [1, 3, 12]:
        lo, hi = pbeta(mpr, n, k), pbeta(mpr, n, k + 1)
        discrete_row('qnbinom', [n, pr], k, lo, hi)

# closed forms
for z in [-50, -2, 0.3, 7]:
    row('pcauchy', [z], mp.atan(z) / mp.pi + mp.mpf(1) / 2)
    row('plogis', [z], 1 / (1 + mp.exp(-z)))
    row('dlogis', [z], mp.exp(z) / (1 + mp.exp(z)) ** 2)
for p in [1e-8, 0.2, 0.5, 0.9]:
    row('qcauchy', [p], mp.tan((mp.mpf(p) - mp.mpf(1) / 2) * mp.pi))
    row('qlogis', [p], -mp.log(1 / mp.mpf(p) - 1))
    row('qexp', [p], -mp.log(1 - mp.mpf(p)))
    row('qweibull', [p, 2.5], (-mp.log(1 - mp.mpf(p))) ** (1 / mp.mpf(2.5)))
for z in [1e-8, 0.5, 3, 40]:
    row('pexp', [z], 1 - mp.exp(-mp.mpf(z)))
    row('pweibull', [z, 0.7], 1 - mp.exp(-mp.mpf(z) ** mp.mpf(0.7)))
    row('dweibull', [z, 0.7], mp.mpf(0.7) * mp.mpf(z) ** (mp.mpf(0.7) - 1) * mp.exp(-mp.mpf(z) ** mp.mpf(0.7)))
    row('plnorm', [z, 0.5, 2], mp.ncdf((mp.log(z) - mp.mpf(0.5)) / 2))
    row('dlnorm', [z, 0.5, 2], mp.npdf((mp.log(z) - mp.mpf(0.5)) / 2) / (2 * mp.mpf(z)))
for k, pr in [(0, 0.3), (5, 0.3), (40, 0.05)]:
    row('pgeom', [k, pr], 1 - (1 - mp.mpf(pr)) ** (k + 1))
    row('dgeom', [k, pr], (1 - mp.mpf(pr)) ** k * mp.mpf(pr))

print('# kernel arg1 arg2 arg3 value density-at-a-quantile (made by make_golden.py)')
for name, args, value, density in rows:
    print(name, ' '.join(f17(mp.mpf(a)) for a in args), f17(value), f17(density))
