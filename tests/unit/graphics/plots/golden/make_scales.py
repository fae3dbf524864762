#!/usr/bin/python3
# The axis-scale rules modelled in numpy float32, written as the C++ table
# scales_table.inc that scales_test.cc checks the library against.  Run with
# Debian's /usr/bin/python3 (numpy):  /usr/bin/python3 make_scales.py
import os
import numpy as np

F = np.float32


def pow10(p):
    # 10^p rounded once to single precision
    return F(10.0 ** int(p))


def split(x):
    # mantissa and power of ten with 1 <= |m| < 10, in single precision
    x = F(x)
    if x == 0:
        return F(0), 0
    e = int(np.floor(np.log10(np.float64(abs(x)))))
    m = F(abs(x) / np.float64(10.0) ** e)
    while m >= 10:
        m, e = F(m / F(10)), e + 1
    while m < 1:
        m, e = F(m * F(10)), e - 1
    return (m if x > 0 else -m), e


def dist(xmin, xmax, n):
    xmin, xmax = F(xmin), F(xmax)
    n = max(n, 1)
    lo, hi = min(xmin, xmax), max(xmin, xmax)
    if lo == hi:
        d = max(F(0.25) * abs(lo), F(0.01))
        lo, hi, n = F(lo - d), F(hi + d), 1
    a = F((hi - lo) / F(n))
    p = int(np.trunc(np.log10(a)))
    if a < 1:
        p -= 1
    b = F(a / pow10(p))
    step = 1 if b < F(1.414214) else 2 if b < F(3.162278) else 5 if b < F(7.071068) else 10
    return F(F(step) * pow10(p))


def limits(xmin, xmax, d):
    xmin, xmax, d = F(xmin), F(xmax), F(d)
    f1, f2 = F(xmin / d), F(xmax / d)
    m1 = F(np.trunc(f1))
    if f1 < 0:
        m1 = F(m1 - 1)
    if F(F(m1 + 1) - f1) == 0:
        m1 = F(m1 + 1)
    m2 = F(np.trunc(F(f2 + 1)))
    if f2 < -1:
        m2 = F(m2 - 1)
    if F(F(f2 + 1) - m2) == 0:
        m2 = F(m2 - 1)
    lo, hi = F(m1 * d), F(m2 * d)
    return (xmin if lo > xmin else lo), (xmax if hi < xmax else hi), int(abs(m2 - m1))


def uint(xmin, xmax, n):
    d = dist(xmin, xmax, n)
    lo, hi, k = limits(xmin, xmax, d)
    return lo, hi, k, d


def lint(xmin, xmax, n):
    xmin, xmax = F(xmin), F(xmax)
    m1, e1 = split(xmin)
    m2, e2 = split(xmax)
    ndec = abs(e2 - e1) + 1
    s = F(1) if F(xmax - xmin) >= 0 else F(-1)
    r = F(F(ndec - 1) + F(F(0.1) * F(F(F(m2 - m1) * s) - F(1))))
    want = F(F(1.5) * F(n))
    code = 9 if F(9) * r < want else 2 if F(2) * r < want else 1
    P, Q = pow10(e1), pow10(e2)
    lower = P
    if code == 2 and F(5) * P <= xmin:
        lower = F(5) * P
    if code == 9:
        for j in range(2, 10):
            if F(j) * P > xmin:
                break
            lower = F(F(j) * P)
    upper = {1: Q, 2: F(F(5) * Q), 9: F(F(9) * Q)}[code]
    if code == 9:
        for j in range(2, 10):
            if F(j) * Q >= xmax:
                upper = F(F(j) * Q)
                break
    if upper < xmax:
        upper = F(F(10) * Q)
        if s > 0:
            ndec += 1
    if F(upper - lower) * s < 0:
        upper = lower
    return lower, upper, ndec, code


def tint(xmin, xmax, n, f):
    lo, hi, f = F(xmin), F(xmax), F(f)
    span = F(np.trunc(F(abs(F(hi - lo)) + F(0.99))))
    if f > 1 and span < n:
        k = max(F(np.trunc(F(F(F(hi - lo) * f) / F(n)) + F(0.5))), F(1))
        step = 1
        for c in (12, 6, 4 if f <= 4 else 3, 2):
            if k >= c:
                step = c
                break
        l, h, k = limits(F(lo * f), F(hi * f), F(step))
        return F(l / f), F(h / f), k
    if span > 20 * n:
        m = n
    elif span > 4 * n:
        m = (int(span) + 9) // 10
    else:
        m = int(span)
    d = dist(lo, hi, m)
    if d < F(F(1) / f):
        d = F(F(1) / f)
    return limits(lo, hi, d)


def mintv(a, b, k):
    a, b = [F(v) for v in a], [F(v) for v in b]
    c = [F(F(x + y) / F(2)) for x, y in zip(a, b)]
    h = [F(abs(F(x - y)) / F(2)) for x, y in zip(a, b)]
    H = max(h) if h else F(0)
    k2 = (k + 1) // 2
    d = F(H / F(k2))
    _, de = split(d)
    r = []
    for ci, hi in zip(c, h):
        v = F(0)
        if abs(ci) >= d:
            cm, ce = split(ci)
            q = F(abs(cm) * pow10(ce - de))
            v = F(F(np.trunc(F(q + F(0.5)))) * pow10(de))
            if ci < 0:
                v = -v
        H = max(H, F(abs(F(v - ci)) + hi))
        r.append(v)
    _, Hp, _, step = uint(0, H, k2)
    nint = 2 * int(np.trunc(F(F(Hp / step) + F(0.1))))
    return [F(v - Hp) for v in r], [F(v + Hp) for v in r], step, nint


KNOWN = " sier"


def styl(stored, requested):
    codes = {"s": 1, "i": 2, "e": 3, " ": 3, "r": 7}
    if requested == "d":
        return "d", 4
    if stored == "d":
        return "d", 6
    if stored not in KNOWN:
        return requested, 5
    if requested == " ":
        return stored, codes[stored]
    if requested in KNOWN:
        return requested, codes[requested]
    return requested, 4


def lit(v):
    v = float(F(v))
    return "0.0f" if v == 0 else float.hex(v) + "f"


def lit8(v):
    return "0.0" if v == 0 else float.hex(float(v))


out = ["// Written by make_scales.py from its float32 model of the scale rules; do not edit.", ""]

uint_cases = [(0.3, 9.7, 5), (0, 10, 5), (-10, -0.5, 4), (9.7, 0.3, 5), (5, 5, 5), (0, 0, 5), (1, 2, 0),
              (-3.7, 12.2, 6), (12.2, -3.7, 6), (1e-6, 3.3e-6, 5), (3.3e-6, 1e-6, 5), (1e20, 7e20, 4),
              (-1e-3, -1e-3, 3), (123456, 123999, 5), (2.5, -7.5, 4), (0.001, 0.0099, 10), (-1e30, 1e30, 5),
              (1e-30, 5e-30, 5), (-250, -250, 1), (0.1, 0.2, 1), (-0.02, 0.01, 3), (1900, 1990, 7),
              (7.1, 7.1000005, 2), (-5, 5, 2), (999, 1001, 100)]
out.append("const uint_case uint_table[] = {")
for x0, x1, n in uint_cases:
    lo, hi, k, d = uint(x0, x1, n)
    out.append(f"    {{{lit(x0)}, {lit(x1)}, {n}, {lit(lo)}, {lit(hi)}, {k}, {lit(d)}}},")
out.append("};")


def uint8(xmin, xmax, n):
    n = max(n, 1)
    lo, hi = min(xmin, xmax), max(xmin, xmax)
    if lo == hi:
        d = max(0.25 * abs(lo), 0.01)
        lo, hi, n = lo - d, hi + d, 1
    a = (hi - lo) / n
    p = int(np.trunc(np.log10(a)))
    if a < 1:
        p -= 1
    b = a / 10.0 ** p
    step = 1 if b < np.sqrt(2) else 2 if b < np.sqrt(10) else 5 if b < np.sqrt(50) else 10
    d = step * 10.0 ** p
    f1, f2 = xmin / d, xmax / d
    m1 = np.trunc(f1) - (1 if f1 < 0 else 0)
    if m1 + 1 - f1 == 0:
        m1 += 1
    m2 = np.trunc(f2 + 1) - (1 if f2 < -1 else 0)
    if f2 + 1 - m2 == 0:
        m2 -= 1
    l, h = m1 * d, m2 * d
    return (xmin if l > xmin else l), (xmax if h < xmax else h), int(abs(m2 - m1)), d


out.append("const uint8_case uint8_table[] = {")
for x0, x1, n in [(0.3, 9.7, 5), (-10, -0.5, 4), (9.7, 0.3, 5), (5, 5, 5), (1e-12, 7.5e-12, 5),
                  (1234567.25, 1234568.75, 6), (-1e200, 1e200, 4)]:
    lo, hi, k, d = uint8(x0, x1, n)
    out.append(f"    {{{lit8(x0)}, {lit8(x1)}, {n}, {lit8(lo)}, {lit8(hi)}, {k}, {lit8(d)}}},")
out.append("};")

out.append("const lint_case lint_table[] = {")
for x0, x1, n in [(3, 700, 5), (2, 8, 5), (100, 100, 5), (1, 1e6, 5), (0.002, 0.5, 5), (7e-5, 3e-4, 3),
                  (1.5, 1e10, 5), (700, 3, 5), (1, 10, 5), (1, 10, 1), (0.3, 40, 5), (5e-30, 2e-29, 5),
                  (1e30, 3e35, 4), (9.5, 10.5, 5), (1, 1, 5), (2, 2000, 3)]:
    lo, hi, nd, c = lint(x0, x1, n)
    out.append(f"    {{{lit(x0)}, {lit(x1)}, {n}, {lit(lo)}, {lit(hi)}, {nd}, {c}}},")
out.append("};")

out.append("const tint_case tint_table[] = {")
for x0, x1, n, f in [(1990, 1992.5, 5, 12), (1900, 1990, 5, 1), (1950, 1990, 5, 1), (1990, 1991.75, 4, 4),
                     (1990, 1990.5, 6, 12), (1960, 1962, 5, 4), (1900, 2000, 3, 1), (1990, 2010, 5, 12),
                     (1987.25, 1989, 5, 4), (1970, 1970.9166, 4, 12), (1900, 2400, 5, 1),
                     (1979.5, 1983.25, 3, 12), (0, 1, 5, 12), (-3, 1, 5, 4), (1992.5, 1990, 5, 12)]:
    lo, hi, k = tint(x0, x1, n, f)
    out.append(f"    {{{lit(x0)}, {lit(x1)}, {n}, {lit(f)}, {lit(lo)}, {lit(hi)}, {k}}},")
out.append("};")

out.append("const mintv_case mintv_table[] = {")
for a, b, k in [([3], [7], 4), ([0, 10], [1, 13], 4), ([-2.5, 100], [2.5, 103], 6), ([1e-3], [2e-3], 5),
                ([-7], [-3], 3), ([7, 0.5, -40], [3, 0.75, -39], 5), ([1000, 2000], [1010, 2004], 2),
                ([5], [5], 4)]:
    lo, hi, d, nint = mintv(a, b, k)
    m = len(a)
    arr = lambda v: "{" + ", ".join(lit(x) for x in v) + "}"
    out.append(f"    {{{m}, {arr(a)}, {arr(b)}, {k}, {arr(lo)}, {arr(hi)}, {lit(d)}, {nint}}},")
out.append("};")

out.append("const styl_case styl_table[] = {")
for s in " sierdx":
    for r in " sierdx":
        res, c = styl(s, r)
        out.append(f"    {{'{s}', '{r}', '{res}', {c}}},")
out.append("};")

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "scales_table.inc"), "w") as fh:
    fh.write("\n".join(out) + "\n")
