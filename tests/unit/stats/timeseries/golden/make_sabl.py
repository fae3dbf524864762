#!/usr/bin/env python3
"""Golden values for the seasonal adjustment's median smoothers, by brute
force in numpy: running medians of every window, the interpolating weighted
median (half the weight reached at point q after p, interpolated toward the
next point r) and the weighted repeated-median line.
Run: python3 make_sabl.py > sabl.txt
"""
import numpy as np

rng = np.random.default_rng(1752)


def wmedian(x, w, half):
    order = np.argsort(x, kind='stable')
    live = [i for i in order if w[i] > 2.0 ** -122]
    s, p = 0.0, None
    for n, q in enumerate(live):
        s += w[q]
        if s >= half:
            if p is None or n == len(live) - 1:
                return x[q]
            r = live[n + 1]
            t = (s - half) / w[q]
            return (x[q] + t * x[p] + (1 - t) * x[r]) / 2
        p = q
    return x[live[-1]]


def bisquare(d, c):
    return (1 - (d / c) ** 2) ** 2


def segl(x, c, t):
    """The repeated-median line through x (positions 1..n) with the window of
    scale c about position t, evaluated at t."""
    n = len(x)
    lo, hi = max(1, t - c + 1), min(n, t + c - 1)
    pos = np.arange(lo, hi + 1, dtype=float)
    w = bisquare(np.abs(pos - t), c)
    y = x[lo - 1:hi]
    W = w.sum()
    b = []
    for i in range(len(y)):
        others = [j for j in range(len(y)) if j != i]
        sl = np.array([(y[i] - y[j]) / (pos[i] - pos[j]) for j in others])
        b.append(wmedian(sl, w[others], (W - w[i]) / 2))
    slope = wmedian(np.array(b), w, W / 2)
    level = wmedian(y, w, W / 2)
    centre = wmedian(pos, w, W / 2)
    return level + slope * (t - centre)


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.ravel(v))


x = np.round(rng.standard_normal(40) * 3, 3).astype(np.float32).astype(float)
print('x', fmt(x))
for k in (5, 6, 40, 55):
    kk = min(k, len(x))
    print('dmm%d' % k, fmt([np.median(x[i:i + kk]) for i in range(len(x) - kk + 1)]))
w = np.round(rng.uniform(0.1, 2, 40), 3).astype(np.float32).astype(float)
print('w', fmt(w))
print('wmed', fmt([wmedian(x[:m], w[:m], w[:m].sum() / 2) for m in range(1, 41)]))
print('segl', fmt([segl(x[:9], 6, t) for t in range(1, 10)]))
