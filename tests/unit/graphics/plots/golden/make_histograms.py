#!/usr/bin/python3
# The histogram rules modelled in numpy (class count from log2 n and the
# skewness, breaks from the float32 scale model of make_scales.py shifted
# off the data and by half a class when most values sit on breaks, counts
# over left-open classes, prob heights), written as the C++ table
# histograms_table.inc that charts_test.cc checks the library against.
# Run with Debian's /usr/bin/python3:  /usr/bin/python3 make_histograms.py
# (importing make_scales rewrites its own table unchanged).
import os
import sys
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_scales import uint, lit  # noqa: E402

F = np.float32


def classes(x):
    n = len(x)
    kb = int(np.log10(np.float64(F(n))) / np.float64(F(0.30103)) + 2)
    if n < 3:
        return kb, 0
    v = np.asarray(x, dtype=np.float64)
    e = v - v.mean()
    m2, m3 = np.mean(e ** 2), np.mean(e ** 3)
    if not m2 > 0:
        return kb, 0
    sigma = np.sqrt(6.0 * (n - 2) / ((n + 1.0) * (n + 3.0)))
    g1 = np.sqrt(m3 * m3 / m2 ** 3)
    ks = int(np.log10(1 + g1 / sigma) / np.float64(F(0.30103)) + 0.5)
    return kb + ks, ks


def breaks(x, k):
    x = np.asarray(x, dtype=F)
    lo, hi = F(x.min()), F(x.max())
    L, H, _, d = uint(lo, hi, k - 1)
    while not L < lo:
        L = F(L - (F(1) if L == H else F(F(0.001) * F(H - L))))
        L, H, _, d = uint(L, H, k - 1)
    n = len(x)
    if n >= 3:
        on = sum(1 for v in x if np.fmod(F(F(v - L) + F(5e-8)), d) < F(1e-7))
        if on > (n + 2) // 3:
            L = F(L - F(d / F(2)))
    b = [L]
    while not b[-1] > hi:
        b.append(F(b[-1] + d))
    return b


def counts(x, b, prob):
    c = np.zeros(len(b) - 1)
    for v in np.asarray(x, dtype=F):
        if v > b[0] and v <= b[-1]:
            c[np.searchsorted(np.asarray(b, dtype=F), v, side="left") - 1] += 1
    if prob and c.sum() > 0:
        R = np.float64(F(b[-1] - b[0]))
        w = np.diff(np.asarray(b, dtype=F)).astype(np.float64)
        c = (c / c.sum()) / (w / R)
        c = c / c.sum()
    return c


rng = np.random.default_rng(54)
samples = [
    ("one value", [3.5]),
    ("two values", [1.0, 2.0]),
    ("equal values", [2.0, 2.0, 2.0, 2.0, 2.0]),
    ("power of two n=4", [1.0, 2.0, 3.0, 4.0]),
    ("power of two n=8", list(np.arange(8) * 0.7)),
    ("power of two n=1024", list(rng.normal(10, 3, 1024))),
    ("n=5", [0.3, 1.1, 2.4, 2.6, 5.0]),
    ("n=100", list(rng.uniform(-4, 9, 100))),
    ("skewed exponential", list(rng.exponential(2.0, 200))),
    ("skewed lognormal", list(rng.lognormal(0, 1.2, 1000))),
    ("integers on breaks", list(rng.poisson(4, 60).astype(float))),
    ("integers wide", list(rng.integers(0, 40, 90).astype(float))),
    ("negative", list(rng.normal(-500, 40, 77))),
]

out = ["// Written by make_histograms.py from its numpy model of the histogram rules; do not edit.", ""]
out.append("const histogram_case histogram_table[] = {")
for name, x in samples:
    x = [F(v) for v in x]
    k, ks = classes(x)
    b = breaks(x, k)
    c = counts(x, b, False)
    p = counts(x, b, True)
    out.append('    {"%s", {%s}, %d, %d, {%s}, {%s}, {%s}},' % (
        name, ", ".join(lit(v) for v in x), k, ks, ", ".join(lit(v) for v in b),
        ", ".join("%d" % v for v in c), ", ".join(repr(float(v)) for v in p)))
out.append("};")
out.append("")
# Given breaks, values on their ends and outside.
out.append("const given_breaks_case given_breaks_table[] = {")
for b, x in [([0, 1, 2], [0, 1, 1.5, 2, 3]),
             ([-1, 0, 0.5, 4], [-1, -0.5, 0, 0.25, 0.5, 0.75, 4, 4.5, -2]),
             ([10, 20], [10, 10.5, 20, 20.5])]:
    b = [F(v) for v in b]
    x = [F(v) for v in x]
    c = counts(x, b, False)
    p = counts(x, b, True)
    out.append("    {{%s}, {%s}, {%s}, {%s}}," % (", ".join(lit(v) for v in b), ", ".join(lit(v) for v in x),
                                                 ", ".join("%d" % v for v in c),
                                                 ", ".join(repr(float(v)) for v in p)))
out.append("};")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "histograms_table.inc"), "w") as f:
    f.write("\n".join(out) + "\n")
